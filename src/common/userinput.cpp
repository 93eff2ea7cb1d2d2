/*
 * Holds the rules of the program's small input dialogs, handed to the prompter as validate
 * callbacks that accept, retry or cancel each entry. It also holds the terminal reading used where
 * there are no windows. Every dialog goes through runDialog, which hides the wait window first.
 * The terminal path reads one line with echo off, both for the database password and for the
 * password reset command.
 */
#include "common/userinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "common/paths.h"
#include "common/messages.h"
#include "common/wait.h"
#include "platform/prompter.h"

namespace orvan {
namespace {
// The dialog hides the wait window when it opens and shows it again on OK.
std::optional<QString> runDialog(const InputRequest& req) {
  HideWait();
  auto r = prompter().input(req);
  // On cancel the wait window stays hidden.
  if (r) ReshowWait();
  return r;
}
}  // namespace

bool AskText(const QString& caption, const QString& label, QString& value) {
  InputRequest req;
  req.caption = caption;
  req.label = label + QStringLiteral(" :");
  req.value = value;
  req.validate = [](const QString& entry) {
    return entry.isEmpty() ? InputVerdict::retry() : InputVerdict::accept();
  };
  auto r = runDialog(req);
  // On cancel the caller's value is emptied; the return value tells a cancel from an OK.
  value = r.value_or(QString());
  return r.has_value();
}

bool ConfirmProgramPassword() {
  const StoredPassword stored = ReadStoredPassword();
  // These two states are reported here because CheckProgramPassword only returns false for them,
  // and the user would otherwise see just three wrong entries.
  if (stored.state == StoredPassword::Unreadable) {
    ErrorBox(QStringLiteral("설정 파일을 읽을 수 없어 진행할 수 없습니다.\r\n%1\r\n(%2)")
                 .arg(QDir::toNativeSeparators(paths().iniPath), stored.reason));
    return false;
  }
  if (stored.state == StoredPassword::Damaged) {
    ErrorBox(QStringLiteral("저장된 프로그램 비밀번호가 손상되어 확인할 수 없습니다.\r\n"
                            "이 컴퓨터의 같은 사용자로 'orvanctl password reset'을 실행하여\r\n"
                            "새 비밀번호를 정하십시오."));
    return false;
  }
  const QString label = QStringLiteral("비밀번호");
  int wrong = 0;
  InputRequest req;
  req.caption = QStringLiteral("비밀번호 확인");
  req.label = label;
  req.masked = true;
  req.validate = [&](const QString& entry) {
    if (CheckProgramPassword(entry)) return InputVerdict::accept();
    QString msg = QStringLiteral("%1가 다릅니다.").arg(label);
    // The counter lives in this frame for the one dialog. The first two wrong entries retry with
    // the message, and the third cancels with it.
    if (++wrong >= 3) return InputVerdict::cancel(msg);
    return InputVerdict::retry(msg);
  };
  return runDialog(req).has_value();
}

bool AskVerificationCode(const QString& name, const QString& managementNo, QString& value) {
  constexpr int kLength = 4;
  int tries = 0;
  InputRequest req;
  req.caption = name + QStringLiteral("의 복기부호 입력");
  req.label = QStringLiteral("관리번호 : ") + managementNo;
  req.value = value;
  req.maxLength = kLength;
  req.validate = [&](const QString& entry) {
    if (entry.size() == kLength) return InputVerdict::accept();
    // Counted before the empty check, so empty entries also use up the thousand tries.
    if (++tries >= 1000) return InputVerdict::cancel();
    if (entry.isEmpty()) return InputVerdict::retry();
    return InputVerdict::retry(QStringLiteral("%1 글자를 입력해야 합니다.").arg(kLength));
  };
  auto r = runDialog(req);
  value = r.value_or(QString());
  return r.has_value();
}

namespace {

// One line of standard input, not shown on a terminal.
std::optional<QString> readSecretLine(QTextStream& out, const char* prompt) {
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  // The settings are saved so that exactly these are put back after the line, whatever getline
  // returns.
  termios saved{};
  if (terminal) {
    out << prompt;
    out.flush();
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  const bool got = bool(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The user's Enter was not echoed, so this newline ends the prompt's line.
    out << '\n';
  }
  if (!got) return std::nullopt;
  // A line ending in CR LF is cut down to its text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

}  // namespace

QString AskDatabasePassword(const QString& where) {
  // A program with only a QCoreApplication has no windows and takes the terminal path.
  if (QCoreApplication::instance() && QCoreApplication::instance()->inherits("QGuiApplication")) {
    InputRequest req;
    req.caption = QStringLiteral("데이터베이스 연결");
    req.label = where + QStringLiteral("\n비밀번호 :");
    req.masked = true;
    return runDialog(req).value_or(QString());
  }
  // When standard input is not a terminal, nothing is read and an empty password is returned at
  // once.
  if (::isatty(STDIN_FILENO) != 1) return {};
  QTextStream err(stderr);
  const QByteArray prompt = (where + QStringLiteral(" password: ")).toLocal8Bit();
  return readSecretLine(err, prompt.constData()).value_or(QString());
}

int CtlPassword(CtlContext& ctx) {
  if (ctx.args != QStringList{QStringLiteral("reset")}) {
    ctx.err << "usage: orvanctl password reset\n";
    return 2;
  }
  // A damaged password is not refused, because replacing it is what this command is for.
  const StoredPassword stored = ReadStoredPassword();
  if (stored.state == StoredPassword::Unreadable) {
    // Writing now would replace every other setting of the file.
    ctx.err << "orvanctl: " << paths().iniPath << " cannot be read: " << stored.reason << '\n';
    return 1;
  }
  const auto first = readSecretLine(ctx.out, "new password: ");
  // The second line is read only when the first one was.
  const auto second = first ? readSecretLine(ctx.out, "again: ") : std::nullopt;
  if (!first || !second || first->isEmpty()) {
    ctx.err << "orvanctl: the new password is read twice from standard input and cannot be empty\n";
    return 1;
  }
  if (*first != *second) {
    ctx.err << "orvanctl: the two entries differ; nothing was changed\n";
    return 1;
  }
  try {
    WriteProgramPassword(*first);
  } catch (const std::exception& e) {
    ctx.err << "orvanctl: " << e.what() << '\n';
    return 1;
  }
  ctx.out << "The program password was set.\n";
  return 0;
}

}  // namespace orvan
