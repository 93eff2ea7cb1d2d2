/*
 * Holds the rules of the code, bank and institution windows that need no widget. It maps a menu
 * tag to a kind letter, picks the text a failed save shows, and reads lookup lists from the
 * database. It keeps the bank's send-version choice and its two consent switches in line, and
 * checks an institution entry before saving. The bank functions share one BankSwitches value:
 * BankSwitchesOf builds it from a stored row, the Choose and Tick functions apply each user action
 * and force the other fields to agree, and CheckBankSwitches is asked last. CheckInstitutionEntry
 * returns a verdict the caller acts on: accept with the account to store, refuse with a focus box,
 * or ask.
 */
#include "maint/codetables.h"

#include "common/files.h"

#include <QSqlQuery>

#include "db/accountno.h"
#include "db/sqlstatement.h"

namespace orvan {

const QString kBankErrorCaption = QStringLiteral("입력오류");
const QStringList kSendVersionItems = {QStringLiteral("전금법전(0)"), QStringLiteral("전금법후(1)")};

QString CodeKindLetter(int tag) {
  // Only tags 1 to 14 give a letter; tag 3 gives 'A' + 2, that is "C".
  if (tag < 1 || tag > 14) return {};
  return QString(QChar(u'A' + (tag - 1)));
}

QString SaveErrorText(CodeWindow window, DbError::Kind kind) {
  // A missing required value is the user's omission; anything the engine
  // refuses (a duplicate key above all) means the entry itself is wrong.
  const bool omission = kind == DbError::RequiredMissing;
  // Each window has its own pair of texts; the final empty return is reached only for a value
  // outside the three enumerators.
  switch (window) {
    case CodeWindow::Codes:
      return omission ? QStringLiteral("필수 입력 항목을 입력하지 않았습니다.")
                      : QStringLiteral("잘못 입력하셨습니다\r입력한 데이타를 확인하여 주십시오.");
    case CodeWindow::Banks:
      return omission ? QStringLiteral("필수항목이 누락되었습니다. ") : QStringLiteral("코드가 중복됩니다.");
    case CodeWindow::Institutions:
      return omission ? QStringLiteral("필요한 항목들을 모두 입력하여 주십시오.")
                      : QStringLiteral("입력 내용을 확인하시기 바랍니다.");
  }
  return {};
}

namespace {
// Column 0 is trimmed and taken as the value, column 1 as the shown name, in the row order the SQL
// gives; no rows gives an empty list.
Choices choices(const QSqlDatabase& db, const QString& sql) {
  Choices out;
  QSqlQuery q = ExecSql(db, sql);
  while (q.next()) out.emplace_back(q.value(0).toString().trimmed(), q.value(1).toString());
  return out;
}
}  // namespace

Choices BankChoices(const QSqlDatabase& db) {
  return choices(db, QStringLiteral("SELECT ID, Name FROM BankCode ORDER BY ID"));
}

Choices WorkKindChoices(const QSqlDatabase& db) {
  return choices(db, QStringLiteral("SELECT ID, Name FROM CodeP ORDER BY ID"));
}

BankSwitches BankSwitchesOf(const QString& sendVersion, bool moneyLaw, bool juminCheck) {
  BankSwitches s;
  const QString v = sendVersion.trimmed();
  bool ok = true;
  // An empty text counts as version 0. Otherwise toInt decides: "1" gives 1, while "7" (no list
  // entry) and "x" (ok false) both give -1.
  const int n = v.isEmpty() ? 0 : v.toInt(&ok);
  s.version = ok && n >= 0 && n < kSendVersionItems.size() ? n : -1;
  s.moneyLaw = moneyLaw;
  s.juminCheck = juminCheck;
  return s;
}

void ChooseSendVersion(BankSwitches& s, int index) {
  s.version = index;
  // The switches belong only to version 1, so choosing version 0 turns both off.
  if (index == 0) s.moneyLaw = s.juminCheck = false;
}

void TickMoneyLaw(BankSwitches& s, bool on) {
  s.moneyLaw = on;
  // Turning the switch off leaves the chosen version as it was.
  if (on) s.version = 1;
}

void TickJuminCheck(BankSwitches& s, bool on) {
  s.juminCheck = on;
  // The real-name check needs money law, so ticking it also turns money law on and moves to
  // version 1.
  if (on) {
    s.moneyLaw = true;
    s.version = 1;
  }
}

std::optional<Refusal> CheckBankSwitches(const BankSwitches& s) {
  // The switch conflict is tested before the missing version, so that refusal is shown first.
  if (s.juminCheck && !s.moneyLaw)
    return Refusal{QStringLiteral("출금동의서적용이 되어야 실명번호검사적용이 가능합니다.\r실명번호 검사  체크를 해제 하세요!"),
                   QStringLiteral("JUMINCHECK")};
  if (s.version < 0) return Refusal{QStringLiteral("은행송신전문 선택하세요 "), QStringLiteral("SENDVERSION")};
  return std::nullopt;
}

std::optional<InstitutionFiles> InstitutionAutoFill(const QString& part, const QString& bank) {
  // Only bank 21 fixes names. Kind 1 gets receive file JH201 and send JH200; kind 5 gets JH301 for
  // both. Any other kind gets nothing.
  if (bank.trimmed() != QLatin1String("21")) return std::nullopt;
  const QString p = part.trimmed();
  if (p == QLatin1String("1"))
    return InstitutionFiles{QStringLiteral("CHBBANK"), QStringLiteral("JH200"), QStringLiteral("JH201")};
  if (p == QLatin1String("5"))
    return InstitutionFiles{QStringLiteral("CHBBANK"), QStringLiteral("JH301"), QStringLiteral("JH301")};
  return std::nullopt;
}

bool InstitutionWithoutAccount(const QString& part, const QString& bank) {
  return part.trimmed() == QLatin1String("3") && bank.trimmed() == QLatin1String("81");
}

InstitutionVerdict CheckInstitutionEntry(const InstitutionEntry& e) {
  // Builds a Refuse verdict; the account stays empty in it.
  auto refuse = [](const QString& text, const QString& focus) {
    InstitutionVerdict v;
    v.kind = InstitutionVerdict::Refuse;
    v.refusal = {text, focus};
    return v;
  };
  // The checks stop at the first failure: bank, password, a 7-character bank ID, a 5-character
  // receive name, the send name if given, then the account.
  if (e.bank.trimmed().isEmpty()) return refuse(QStringLiteral("은행명을 입력하지 않았습니다."), QStringLiteral("BankID"));
  if (e.pass.trimmed().isEmpty()) return refuse(QStringLiteral("비밀번호를 입력 하세요."), QStringLiteral("Pass"));
  if (e.bcode.trimmed().size() != 7)
    return refuse(QStringLiteral("은행ID를 정확히 를 입력 하세요."), QStringLiteral("BCode"));
  if (e.recvName.trimmed().size() != 5)
    return refuse(QStringLiteral("수신파일명을 정확히 를 입력 하세요."), QStringLiteral("RecvName"));
  // A send name that cannot be a file would hold back every batch of the institution.
  if (const QString name = e.sendName.trimmed(); !name.isEmpty())
    if (const QString problem = SendFileNameProblem(name); !problem.isEmpty())
      return refuse(problem, QStringLiteral("SendName"));
  InstitutionVerdict v;
  // Bank 81 kind 3 skips all account checks and stores what was typed, even an empty text.
  if (InstitutionWithoutAccount(e.part, e.bank)) {
    v.account = e.account.trimmed();
    return v;
  }
  // Hyphens are stripped before checking, so "12-345" is checked as "12345"; an accepted account
  // is stored hyphenated in the bank's layout.
  const QString digits = StripHyphens(e.account.trimmed());
  if (digits.trimmed().isEmpty())
    return refuse(QStringLiteral("계좌번호를 입력하지 않았습니다."), QStringLiteral("BankNo"));
  if (IsAccountNoValid(e.bank.trimmed(), digits)) {
    v.account = HyphenateAccountNo(e.bank.trimmed(), digits);
    return v;
  }
  // An account the bank's rule rejects is not refused outright; the caller asks, and on Yes stores
  // it as typed.
  v.kind = InstitutionVerdict::AskAccount;
  v.refusal = {QStringLiteral("계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?"), QStringLiteral("BankNo")};
  v.account = e.account.trimmed();
  return v;
}

int NextKiGwanId(const QSqlDatabase& db) {
  QSqlQuery q = ExecSql(db, QStringLiteral("SELECT Max(KiGwanID) FROM KiGwan"));
  // Max over an empty table yields NULL, which toInt turns into 0, so the first row gets 1; with
  // IDs up to 5 the next is 6.
  return (q.next() ? q.value(0).toInt() : 0) + 1;
}

}  // namespace orvan
