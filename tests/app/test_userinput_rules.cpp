/*
 * Tests the prompting rules: confirming the program password, recovering a damaged one through the
 * orvanctl tool, and the text and verification-code prompts. prompter_ plays scripted entries
 * queued with type() or cancelInput(), and records the messages shown and each input dialog asked
 * for. Tests call prompter_.clear() before a new round, so the recorded counts belong to that
 * round only.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "common/paths.h"
#include "common/userinput.h"
#include "platform/inifile.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::AppFolderTest;

class UserInputRules : public AppFolderTest {};

TEST_F(UserInputRules, ProgramPassword) {
  // The stored password, the entries typed in order, the expected result, and how many "wrong
  // password" messages appear.
  struct Case {
    QString stored;
    QStringList entries;
    bool confirmed;
    int wrongMessages;
  } cases[] = {
      {QString(), {QString()}, true, 0},
      {QStringLiteral("pw"), {QStringLiteral("pw")}, true, 0},
      {QStringLiteral("pw"), {QStringLiteral("x"), QStringLiteral("pw")}, true, 1},
      {QStringLiteral("pw"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("pw")}, false, 3},
      {QStringLiteral("pw"), {QString()}, false, 1},  // empty entry with a stored password, then no more tries
  };
  for (const auto& c : cases) {
    // Clears the script and the records from the previous case.
    prompter_.clear();
    WriteProgramPassword(c.stored);
    for (const QString& e : c.entries) prompter_.type(e);
    EXPECT_EQ(ConfirmProgramPassword(), c.confirmed) << c.entries.join(',').toStdString();
    EXPECT_EQ(static_cast<int>(prompter_.shown().size()), c.wrongMessages);
    for (const auto& s : prompter_.shown()) EXPECT_EQ(s.text, QStringLiteral("비밀번호가 다릅니다."));
    // Every case opens at least one masked prompt with the same caption.
    ASSERT_FALSE(prompter_.inputs().empty());
    EXPECT_EQ(prompter_.inputs()[0].caption, QStringLiteral("비밀번호 확인"));
    EXPECT_TRUE(prompter_.inputs()[0].masked);
  }
}

// A damaged hash stops at a message naming the way out, which sets a new
// password; an ini that cannot be read stops at its reason.
TEST_F(UserInputRules, ADamagedPasswordIsToldAndResetFromOrvanctl) {
  WriteProgramPassword(QStringLiteral("old secret"));
  IniFile ini(paths().iniPath);
  // Set here so the reset can later be shown to keep the other settings.
  ini.writeString(QStringLiteral("General"), QStringLiteral("JoheungNumber"), QStringLiteral("1"));
  const QByteArray good = ini.readRaw(QStringLiteral("General"), QStringLiteral("Password"));
  // Keeping only the first half of the stored value damages it.
  ini.writeRaw(QStringLiteral("General"), QStringLiteral("Password"), good.left(good.size() / 2));
  prompter_.type(QStringLiteral("old secret"));
  EXPECT_FALSE(ConfirmProgramPassword());
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].kind, MsgKind::Error);
  EXPECT_TRUE(prompter_.lastText().contains(QStringLiteral("orvanctl password reset"))) << prompter_.lastText().toStdString();
  // A damaged password stops before any input is asked.
  EXPECT_TRUE(prompter_.inputs().empty());

  // Runs "orvanctl password reset" with the given text on its standard input. It collects both
  // output streams and returns the exit code, or -1 if the tool is still running after 60 seconds.
  auto reset = [](const QByteArray& typed, QString* output) {
    QProcess p;
    p.start(qEnvironmentVariable("ORVAN_STAGE_DIR") + QStringLiteral("/orvanctl"),
            {QStringLiteral("password"), QStringLiteral("reset")});  // ORVAN_HOME is inherited
    p.write(typed);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) return -1;
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
  };
  QString output;
  // The two entries differ, so the tool exits with 1 and the password stays damaged.
  EXPECT_EQ(reset("new 비밀😀\nnew 비밀😁\n", &output), 1) << output.toStdString();
  EXPECT_EQ(ReadStoredPassword().state, StoredPassword::Damaged);
  EXPECT_EQ(reset("new 비밀😀\nnew 비밀😀\n", &output), 0) << output.toStdString();
  EXPECT_TRUE(CheckProgramPassword(QStringLiteral("new 비밀😀")));
  EXPECT_TRUE(ReadIniSwitch(QStringLiteral("JoheungNumber")));  // the other settings stay
  prompter_.clear();
  prompter_.type(QStringLiteral("new 비밀😀"));
  EXPECT_TRUE(ConfirmProgramPassword());

  // An ini in the way that cannot be read: no password is not assumed.
  QFile::remove(paths().iniPath);
  ASSERT_TRUE(QDir().mkpath(paths().iniPath));
  prompter_.clear();
  EXPECT_FALSE(ConfirmProgramPassword());
  // The message names the ini path in native separators.
  EXPECT_TRUE(prompter_.lastText().contains(QDir::toNativeSeparators(paths().iniPath))) << prompter_.lastText().toStdString();
  EXPECT_TRUE(prompter_.inputs().empty());
  // The tool also refuses, and leaves the folder at the ini path as it was.
  EXPECT_EQ(reset("x\nx\n", &output), 1);
  EXPECT_TRUE(QFileInfo(paths().iniPath).isDir());
}

TEST_F(UserInputRules, AskTextRefusesEmptyAndCancelGivesEmpty) {
  QString v = QStringLiteral("1000");
  // The empty entry is refused and the prompt returns with "2500".
  prompter_.type(QString()).type(QStringLiteral("2500"));
  EXPECT_TRUE(AskText(QStringLiteral("이체금액 입력"), QStringLiteral("이체금액"), v));
  EXPECT_EQ(v, QStringLiteral("2500"));
  // The label gets " :" appended, and the field starts with v's previous value.
  EXPECT_EQ(prompter_.inputs()[0].label, QStringLiteral("이체금액 :"));
  EXPECT_EQ(prompter_.inputs()[0].value, QStringLiteral("1000"));
  prompter_.cancelInput();
  EXPECT_FALSE(AskText(QStringLiteral("c"), QStringLiteral("l"), v));
  // Cancelling returns false and empties v.
  EXPECT_TRUE(v.isEmpty());
}

TEST_F(UserInputRules, VerificationCodeNeedsFourCharacters) {
  QString v;
  // "12" is refused with one message and the prompt returns with "1234".
  prompter_.type(QStringLiteral("12")).type(QStringLiteral("1234"));
  EXPECT_TRUE(AskVerificationCode(QStringLiteral("국민은행"), QStringLiteral("0012"), v));
  EXPECT_EQ(v, QStringLiteral("1234"));
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("4 글자를 입력해야 합니다.")});
  EXPECT_EQ(prompter_.inputs()[0].caption, QStringLiteral("국민은행의 복기부호 입력"));
  // The caption is the bank name followed by "의 복기부호 입력", the label is "관리번호 : " followed by the
  // code, and the field is limited to four characters.
  EXPECT_EQ(prompter_.inputs()[0].label, QStringLiteral("관리번호 : 0012"));
  EXPECT_EQ(prompter_.inputs()[0].maxLength, 4);
  prompter_.cancelInput();
  EXPECT_FALSE(AskVerificationCode(QStringLiteral("n"), QStringLiteral("m"), v));
  EXPECT_TRUE(v.isEmpty());
}
