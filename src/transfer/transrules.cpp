/*
 * Computes the per-bank verification code of a waiting transfer batch and runs the entry checks of
 * batches and lines. CalcBackCode reads the current batch row and its waiting lines (State 1) into
 * a BackCodeInput. ComputeBackCode passes that input to one of five per-bank routines by bank
 * code, and the result is written back to BackCode; bank 23 instead yields a management number for
 * which the user types the code. JuminBanned and MergedBankCode are used both by the line check
 * here and by batch copies. CheckLineEntry stops at the first failing rule and rewrites the bank
 * code and resident number of an entry it passes.
 */
#include "transfer/transrules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

#include "batches/batchops.h"
#include "common/fixedwidth.h"
#include "common/calendar.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/userinput.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"

namespace orvan {

namespace {

// Any non-digit counts as zero, so "12-3" adds up to 6.
int digitValue(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0; }

int digitSum(const QString& s) {
  int n = 0;
  for (QChar c : s) n += digitValue(c);
  return n;
}

// Pads with leading zeros but never cuts: zeroPad(12345, 4) gives "12345".
QString zeroPad(qint64 v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// A part of an account read as a number, as the bank's rule reads it: a part
// that is not a number stops the computation.
struct Conversion {
  // Keeps only the first failure; later reads still run and return 0.
  QString error;
  qint64 read(const QString& s, int from, int count) {
    // from is 1-based, so read("12345678901", 4, 2) gives 45. A part that is empty or holds a
    // non-digit fails.
    const QString part = s.mid(from - 1, count);
    bool ok = false;
    qint64 v = part.toLongLong(&ok);
    if (!ok && error.isEmpty()) error = QStringLiteral("'%1'은(는) 올바른 정수 값이 아닙니다.").arg(part);
    return ok ? v : 0;
  }
};

QString withoutHyphens(const QString& s) {
  QString out = s;
  out.remove(QLatin1Char('-'));
  return out;
}

// Sums the amounts into w and takes one account digit per line into d. The code is the first four
// decimals of (n+d+w)/(p+n). Example: two lines of 1000 and 500 with digits 3 and 4, and pass
// "10", give 1509/12 = 125.75, so "7500".
QString code04(const BackCodeInput& in) {
  const qint64 n = static_cast<qint64>(in.lines.size());
  qint64 w = 0, d = 0;
  for (const BackCodeLine& l : in.lines) {
    w += l.amount;
    const QString t = withoutHyphens(l.account).trimmed();
    if (in.peopleLocalOnly) {
      // With hyphens removed, this takes the twelfth character of an account longer than 12, else
      // the last one. Without the flag it takes the tenth character, and shorter accounts add
      // nothing.
      if (t.size() > 12)
        d += digitValue(t.at(11));
      else if (!t.isEmpty())
        d += digitValue(t.back());
    } else if (t.size() >= 10) {
      d += digitValue(t.at(9));
    }
  }
  bool numeric = false;
  qint64 p = in.pass.trimmed().toLongLong(&numeric);
  // A non-numeric pass, or one with p+n at or below zero, leaves the divisor as n, which is at
  // least 1 because ComputeBackCode returns early for no lines.
  if (!numeric || p + n <= 0) p = 0;
  const double q = static_cast<double>(n + d + w) / static_cast<double>(p + n);
  const qint64 code = static_cast<qint64>(std::trunc((q - std::trunc(q)) * 10000.0));
  return zeroPad(code, 4);
}

// Each account is read as parts of 3, 2, 5 and 1 digits, summed into a. With the date taken as the
// number YYYYMMDD and m as MMDD, t = date + n + a + w. The code is the last four digits of the
// integer part of t/m after rounding to four decimals: t/m = 12345.67891 gives q4 = 123456789 and
// the code "2345".
BackCodeOutcome code05(const BackCodeInput& in) {
  Conversion conv;
  qint64 w = 0, a = 0;
  for (const BackCodeLine& l : in.lines) {
    w += l.amount;
    // Zeros are added before the hyphens are removed, so at least eleven characters remain and a
    // short account reads its missing parts as zeros; a non-digit among them fails the code.
    const QString s = withoutHyphens(l.account.trimmed() + QStringLiteral("00000000000"));
    a += conv.read(s, 1, 3) + conv.read(s, 4, 2) + conv.read(s, 6, 5) + conv.read(s, 11, 1);
  }
  if (!conv.error.isEmpty()) return {BackCodeOutcome::Failed, {}, {}, conv.error};
  const qint64 n = static_cast<qint64>(in.lines.size());
  const QDate& d = in.trsDate;
  const qint64 t = (d.year() * 10000LL + d.month() * 100 + d.day()) + n + a + w;
  const qint64 m = d.month() * 100 + d.day();
  // Four decimals, rounded half up, in whole numbers.
  const qint64 q4 = (t * 10000 * 2 + m) / (2 * m);
  return {BackCodeOutcome::Code, zeroPad((q4 / 10000) % 10000, 4), {}, {}};
}

// Builds 20 digits: the line count padded to 7 and the total padded to 13. Digit k is weighted 3,
// 1, 7 by k%3 and added to sum k%4, and the last digit of each of the four sums forms the code.
// One line of 500 gives c = {0, 35, 3, 0}, so "0530".
QString code06(const BackCodeInput& in) {
  qint64 w = 0;
  for (const BackCodeLine& l : in.lines) w += l.amount;
  const QString s = zeroPad(static_cast<qint64>(in.lines.size()), 7) + zeroPad(w, 13);
  static const int weights[3] = {3, 1, 7};
  int c[4] = {0, 0, 0, 0};
  // Only the first 20 characters count, so a total longer than 13 digits loses its tail.
  for (int k = 0; k < 20 && k < s.size(); ++k) c[k % 4] += digitValue(s.at(k)) * weights[k % 3];
  QString out;
  for (int v : c) out += QChar(QLatin1Char('0').unicode() + v % 10);
  return out;
}

// For line k (1-based), s adds the digit sums of the date as YYMMDD, of k, of the first 11 account
// characters (hyphens count as zero and take a place) and of the amount. The last digit of each v
// goes into a. The code is t padded to 3 followed by a mod t padded to 3.
QString code22(const BackCodeInput& in) {
  const QString yymmdd = in.trsDate.toString(QStringLiteral("yyMMdd"));
  qint64 a = 0, w = 0;
  int k = 0;
  for (const BackCodeLine& l : in.lines) {
    ++k;
    w += l.amount;
    const QString& no = l.account;
    int accountDigits = 0;
    for (int i = 0; i < 11 && i < no.size(); ++i) accountDigits += digitValue(no.at(i));
    const qint64 s = digitSum(yymmdd) + digitSum(QString::number(k)) + accountDigits + digitSum(QString::number(l.amount));
    const int first = no.isEmpty() ? 0 : digitValue(no.at(0));
    const int second = no.size() < 2 ? 0 : digitValue(no.at(1));
    // s is at least 1 because the digit sum of k is, so the modulo is always defined.
    const qint64 v = (l.amount % s) + first + (s + k % 10) * 1000 - second;
    a += v % 10;
  }
  // t is at least 1 because the line count is, so a % t is defined.
  const qint64 t = digitSum(yymmdd) + digitSum(QString::number(in.lines.size())) + digitSum(QString::number(w));
  const qint64 r = a % t;
  return zeroPad(t, 3) + zeroPad(r, 3);
}

// For each line, x is the 3-, 2- and 5-digit account parts plus the amount, padded to 13 digits.
// Its first 13 digits are weighted and summed, and (k + sigma) % 13 adds to m. The result is not a
// code but the management number for the code prompt.
BackCodeOutcome code23(const BackCodeInput& in) {
  static const int weights[13] = {61, 53, 51, 49, 47, 43, 41, 37, 31, 29, 23, 19, 17};
  Conversion conv;
  qint64 m = 0;
  int k = 0;
  for (const BackCodeLine& l : in.lines) {
    ++k;
    const QString s = withoutHyphens(l.account.trimmed() + QStringLiteral("0000000000"));
    const qint64 x = conv.read(s, 1, 3) + conv.read(s, 4, 2) + conv.read(s, 6, 5) + l.amount;
    const QString xs = zeroPad(x, 13);
    qint64 sigma = 0;
    for (int j = 0; j < 13; ++j) sigma += digitValue(xs.at(j)) * weights[j];
    m += (k + sigma) % 13;
  }
  if (!conv.error.isEmpty()) return {BackCodeOutcome::Failed, {}, {}, conv.error};
  // Adds 5 for a CodeA of "B", and otherwise the numeric LocalBank, or 0 when LocalBank is not a
  // number.
  if (in.codeA.trimmed() == QLatin1String("B")) {
    m += 5;
  } else {
    bool ok = false;
    qint64 local = in.localBank.trimmed().toLongLong(&ok);
    m += ok ? local : 0;
  }
  return {BackCodeOutcome::AskCode, {}, zeroPad(m, 4), {}};
}

}  // namespace

// The bank code is parsed as an integer, so "03" and "3" match the same way and a non-numeric bank
// gives 0, which no list holds. The groups build up: a day on or after the last cut-off bans all
// four groups.
bool JuminBanned(const QString& bank, const QString& jumin, const QString& date) {
  const int code = bank.trimmed().toInt();
  // A date that cannot be read is no proof of a day before the ban: the ban
  // applies, so a full number is refused rather than let through.
  const QDate read = QDate::fromString(date.trimmed(), QStringLiteral("yyyyMMdd"));
  const qint64 day = read.isValid() ? date.trimmed().toLongLong() : std::numeric_limits<qint64>::max();
  static const int list0804[] = {3,  4,  6,  7,  9,  19, 20, 22, 24, 25, 27, 29, 31, 33, 34, 35, 36, 37, 39, 45,
                                 46, 47, 48, 49, 53, 71, 72, 73, 74, 75, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87};
  bool banned = false;
  // Dates are compared as YYYYMMDD numbers, which order the same way as the days.
  if (day >= 20140804)
    for (int c : list0804) banned = banned || c == code;
  if (day >= 20140805 && (code == 2 || code == 5)) banned = true;
  if (day >= 20140806 && (code == 21 || code == 26 || code == 28 || code == 88)) banned = true;
  if (day >= 20140807 && ((code >= 10 && code <= 18) || code == 23 || code == 32)) banned = true;
  // Only a number over 12 characters after trimming counts as full, so a shorter entry passes even
  // at a banned bank.
  return banned && jumin.trimmed().size() > 12;
}

QString FormatJumin(const QString& jumin) { return Text(FormatBizNo(Bytes(jumin))); }

// Compares the text untrimmed, so a padded code comes back unchanged. The date test is strict, so
// on the cut-off day itself "05" stays.
QString MergedBankCode(const QString& bank, const QDate& when, const QString& codeA) {
  if (bank == QLatin1String("21") || bank == QLatin1String("26")) return QStringLiteral("88");
  if (bank == QLatin1String("05") && when > QDate(2016, 6, 3) && codeA.trimmed() != QLatin1String("B"))
    return QStringLiteral("81");
  return bank;
}

// Exact, untrimmed match against the five banks that ComputeBackCode handles.
bool HasBackCode(const QString& bank) {
  for (const char* b : {"04", "05", "06", "22", "23"})
    if (bank == QLatin1String(b)) return true;
  return false;
}

BackCodeOutcome ComputeBackCode(const BackCodeInput& in) {
  // Unchanged for other banks; a batch with no lines gets an empty code.
  if (!HasBackCode(in.bank)) return {};
  if (in.lines.empty()) return {BackCodeOutcome::Code, QString(), {}, {}};
  if (in.bank == QLatin1String("04")) return {BackCodeOutcome::Code, code04(in), {}, {}};
  if (in.bank == QLatin1String("05")) return code05(in);
  if (in.bank == QLatin1String("06")) return {BackCodeOutcome::Code, code06(in), {}, {}};
  if (in.bank == QLatin1String("22")) return {BackCodeOutcome::Code, code22(in), {}, {}};
  // Only bank "23" reaches this point.
  return code23(in);
}

bool CalcBackCode(TFbDM& dm) {
  DbTable& batch = dm.tblTrans();
  // Returns true and writes nothing when no batch is open or current, or the batch is not waiting.
  if (!batch.isOpen() || batch.recNo() < 0 || batch.toInt(QStringLiteral("State")) != 1) return true;
  BackCodeInput in;
  in.bank = batch.text(QStringLiteral("BankID")).trimmed();
  if (!HasBackCode(in.bank)) return true;
  in.trsDate = batch.value(QStringLiteral("TrsDate")).toDate();
  in.codeA = batch.text(QStringLiteral("CodeA"));
  in.pass = batch.text(QStringLiteral("Pass"));
  in.localBank = batch.text(QStringLiteral("LocalBank"));
  in.peopleLocalOnly = flags().peopleLocalOnly;
  const int id = batch.toInt(QStringLiteral("ID"));
  {
    // When the institution (Part '1') is found, its Pass and LocalBank replace the batch row's
    // values.
    QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT Pass, LocalBank FROM KiGwan WHERE Part = '1' AND KiGwanID = ?"),
                          {batch.value(QStringLiteral("KiGwanID"))});
    if (q.next()) {
      in.pass = q.value(0).toString();
      in.localBank = q.value(1).toString();
    }
  }
  // The lines in the order last chosen in the lines window; bank 22 counts
  // its lines in line order.
  QStringList order;
  // rowid is the final sort key, so lines with equal keys keep a fixed order; this matters because
  // codes 22 and 23 weigh lines by their position.
  const QStringList chosen = in.bank == QLatin1String("22") ? QStringList{QStringLiteral("TransID"), QStringLiteral("ID")}
                                                              : dm.tblTranSub().order();
  for (const QString& c : chosen) order << QLatin1Char('"') + c + QLatin1Char('"');
  order << QStringLiteral("rowid");
  QSqlQuery q(dm.db());
  q.prepare(QStringLiteral("SELECT BankNo, TrsWon FROM TranSub WHERE TransID = ? AND State = 1 ORDER BY ") +
            order.join(QLatin1Char(',')));
  q.addBindValue(id);
  // A failed query is reported, and BackCode keeps its previous value.
  if (!q.exec()) {
    ReportError(q.lastError().text());
    return false;
  }
  while (q.next()) in.lines.push_back({q.value(0).toString(), q.value(1).toLongLong()});
  q.finish();

  // Asks only when there are lines. Declining keeps the old code and returns true; with no lines,
  // bank 23 writes an empty code without asking.
  if (in.bank == QLatin1String("23") && !in.lines.empty() &&
      !AskYesNo(QStringLiteral("복기부호를 계산하시겠습니까?"), true))
    return true;
  BackCodeOutcome out = ComputeBackCode(in);
  QString code;
  switch (out.kind) {
    case BackCodeOutcome::Unchanged: return true;
    case BackCodeOutcome::Failed: ReportError(out.error); return false;
    case BackCodeOutcome::Code: code = out.code; break;
    case BackCodeOutcome::AskCode:
      // A cancelled prompt writes an empty code.
      if (!AskVerificationCode(QStringLiteral("제일은행"), out.managementNo, code)) code.clear();
      break;
  }
  try {
    batch.edit();
    batch.setValue(QStringLiteral("BackCode"), code);
    batch.post();
  } catch (const DbError& e) {
    // Cancels the edit so the row does not stay in edit state after a failed write.
    batch.cancel();
    ReportError(e);
    return false;
  }
  return true;
}

// The checks run in a fixed order and the first failure is returned with its field; an empty
// EntryCheck means the dates pass. The end-date Sunday and order failures point to TrsDate.
EntryCheck CheckBatchDates(const QDate& trsDate, const QDate& endDate, const QDate& today) {
  const QString trs = QStringLiteral("TrsDate");
  if (!trsDate.isValid()) return EntryCheck::fail(QStringLiteral("이체일자를 입력 하시기 바랍니다."), trs);
  if (!endDate.isValid())
    return EntryCheck::fail(QStringLiteral("이체 종료 일자를 입력 하시기 바랍니다."), QStringLiteral("TrsEndDate"));
  if (trsDate < today) return EntryCheck::fail(QStringLiteral("이체일자는 과거가 될수 없습니다."), trs);
  if (IsHoliday(trsDate)) return EntryCheck::fail(QStringLiteral("설정된 이체일자가 공휴일입니다."), trs);
  if (endDate.dayOfWeek() == Qt::Sunday)
    return EntryCheck::fail(QStringLiteral("설정된 이체종료일자가 일요일입니다."), trs);
  if (endDate < trsDate) return EntryCheck::fail(QStringLiteral("이체일자가 이체종료일자보다 이후입니다."), trs);
  return {};
}

namespace {

// True when the query returns at least one row.
bool exists(TFbDM& dm, const QString& sql, const QVariantList& values) {
  return ExecSql(dm.db(), sql, values).next();
}


const QString kAdd88 = QStringLiteral("신규 신한은행 코드[88]를 추가 하십시오!   ");

}  // namespace

// Each failure names the field to focus. The bank code is trimmed in place before the first check,
// so a later failure still leaves it trimmed.
EntryCheck CheckLineEntry(TFbDM& dm, const LineBatch& batch, LineEntry& e) {
  e.bank = e.bank.trimmed();
  if (e.bank.isEmpty()) return EntryCheck::fail(QStringLiteral("은행코드 항목이 누락되었습니다."), QStringLiteral("BankId"));
  if (!dm.BankExists(e.bank))
    return EntryCheck::fail(e.bank == QLatin1String("88") ? kAdd88 : QStringLiteral("등록되어 있지 않은 은행코드입니다."),
                            QStringLiteral("BankId"));

  const QString day = e.day.trimmed();
  if (!day.isEmpty()) {
    bool ok = false;
    int d = day.toInt(&ok);
    // The day is optional, but when given it must be a whole number from 1 to 31.
    if (!ok || d < 1 || d > 31)
      return EntryCheck::fail(QStringLiteral("이체일 데이타는 1부터 31까지만 가능합니다."), QStringLiteral("TrsDate"));
  }

  const QString codeD = e.codeD.trimmed();
  // The code must exist for the batch's bank or for the shared bank "00".
  if (!codeD.isEmpty() &&
      !exists(dm, QStringLiteral("SELECT 1 FROM FBCodes WHERE Kind = 'D' AND ID = ? AND BankID IN (?, '00')"),
              {codeD, batch.bank}))
    return EntryCheck::fail(QStringLiteral("등록되어 있지 않은 거래구분코드입니다."), QStringLiteral("CodeD"));

  // Unlike a copy, the merger here is judged by the batch's transfer date.
  const QDate when = QDate::fromString(batch.date8, QStringLiteral("yyyyMMdd"));
  const QString merged = MergedBankCode(e.bank, when, batch.codeA);
  if (merged != e.bank) {
    InfoBox(merged == QLatin1String("88")
                ? QStringLiteral("조흥/신한은행 통합으로 신규 신한은행코드[88]로 자동으로 바뀌었습니다.")
                : QStringLiteral("외환/하나은행 통합으로 KEB하나은행코드[81]로 자동으로 바뀌었습니다."));
    e.bank = merged;
    // Only a change to "88" is checked again for registration.
    if (e.bank == QLatin1String("88") && !dm.BankExists(e.bank)) return EntryCheck::fail(kAdd88, QStringLiteral("BankId"));
  }
  if (e.account.trimmed().isEmpty())
    return EntryCheck::fail(QStringLiteral("계좌번호를 입력하지 않았습니다."), QStringLiteral("BankNo"));
  if (!AcceptEnteredAccount(e.bank, e.account)) return EntryCheck::fail(QString(), QStringLiteral("BankNo"));
  // A zero or negative amount passes when the user confirms.
  if (e.amount <= 0 && !AskYesNo(QStringLiteral("이체금액은 0보다 커야 합니다.\r\r계속 진행하시겠습니까?")))
    return EntryCheck::fail(QString(), QStringLiteral("TrsWon"));
  // The ban uses the batch's bank and date, not the line's bank.
  if (JuminBanned(batch.bank, e.jumin, batch.date8))
    return EntryCheck::fail(
        QStringLiteral("실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다."),
        QStringLiteral("Jumin"));
  if (e.bank == QLatin1String("88") && e.napbuNo.trimmed().size() > 20)
    return EntryCheck::fail(QStringLiteral("신한은행(통합)의 납부자번호는 최대 20자리입니다."), QStringLiteral("NapbuNo"));
  // The resident number is stored formatted, or as an empty string when it is blank.
  e.jumin = e.jumin.trimmed().isEmpty() ? QString() : FormatJumin(e.jumin);
  return {};
}

}  // namespace orvan
