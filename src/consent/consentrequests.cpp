// The consent request files: one file per institution with waiting
// consents, written whole or not at all.
#include <QSet>
#include <QSqlQuery>
#include <QVariantHash>

#include "common/fixedwidth.h"
#include "common/messages.h"
#include "comm/checksenddate.h"
#include "consent/consentforms.h"
#include "consent/consentregister.h"
#include "consent/evidence.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "send/nehead.h"
#include "send/prepare.h"

namespace orvan {
namespace {

// Shown once for each institution whose consent settings are incomplete. That institution then
// gets no file in this run, while the other institutions go on.
const QString kNoSettings = QStringLiteral("환경설정(기관코드설정)에서 출금동의신청 관련 내용을 입력하세요!");

// One institution's consent request settings. requestName comes from TREGISTEROUT, upper-cased.
// Exempt institutions skip the evidence check in WriteConsentRequests, and buildFile gives them
// the NEHEAD header instead of the SM head.
struct Institution {
  QString code, name, bankId, bCode, requestName, sendKigwan, authSendType;
  bool settingsFilled = false;
  bool exempt() const { return authSendType.trimmed() == QStringLiteral("면제"); }
};

// The institution's row with the consent settings filled, when it has one
// among its rows of several work kinds.
std::optional<Institution> institutionOf(const QSqlDatabase& db, const QString& code) {
  // Rows with TREGISTERIN, TREGISTEROUT and REGISTER_SENDKIGWAN all filled sort first, then by
  // Part and KiGwanID, and only the first row is read. So settingsFilled is false only when no row
  // of the code has all three.
  QSqlQuery q = ExecSql(
      db,
      QStringLiteral("SELECT KiGwanName, BankID, BCode, TREGISTERIN, TREGISTEROUT, REGISTER_SENDKIGWAN, AUTHSENDTYPE "
                     "FROM KiGwan WHERE TRIM(CorCode) = ? ORDER BY "
                     "CASE WHEN TRIM(COALESCE(TREGISTERIN, '')) <> '' AND TRIM(COALESCE(TREGISTEROUT, '')) <> '' "
                     "AND TRIM(COALESCE(REGISTER_SENDKIGWAN, '')) <> '' THEN 0 ELSE 1 END, Part, KiGwanID"),
      {code.trimmed()});
  if (!q.next()) return std::nullopt;
  Institution i;
  i.code = code.trimmed();
  i.name = q.value(0).toString();
  i.bankId = q.value(1).toString().trimmed();
  i.bCode = q.value(2).toString().trimmed();
  i.requestName = q.value(4).toString().trimmed().toUpper();
  i.sendKigwan = q.value(5).toString().trimmed();
  i.authSendType = q.value(6).toString();
  i.settingsFilled = !q.value(3).toString().trimmed().isEmpty() && !i.requestName.isEmpty() && !i.sendKigwan.isEmpty();
  return i;
}

// A bank with no BankCode row, or whose trimmed SENDVERSION is anything but "1", gets no consent
// requests.
bool sendVersion1(const QSqlDatabase& db, const QString& bank) {
  QSqlQuery q = ExecSql(db, QStringLiteral("SELECT SENDVERSION FROM BankCode WHERE ID = ?"), {bank});
  return q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
}

// A missing BankCode row counts as no check, so every record of that bank carries JuminCheck "N".
bool juminCheckOf(const QSqlDatabase& db, const QString& bank) {
  QSqlQuery q = ExecSql(db, QStringLiteral("SELECT JUMINCHECK FROM BankCode WHERE ID = ?"), {bank});
  return q.next() && q.value(0).toBool();
}

// A waiting consent as it goes into a data record. Status 0 becomes request "1" (registration) and
// any other status, here 4, becomes "2" (termination).
struct Waiting {
  qint64 rowid = 0;
  QString bank, account, payerNo, jumin, bankSub;
  int status = 0;
  QVariant autoDay, requestDate;
  QString name;
};

// Status 0 and 4 are the waiting registrations and terminations. The order by bank, account and
// payer number fixes the line numbers of the data records.
std::vector<Waiting> waitingRows(const QSqlDatabase& db, const QString& giganid) {
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("SELECT rowid, Bankcd, Bankno, NapbuNO, JuminNO, BanksubCD, Status, "
                                       "Autoichedate, RequestDate, NAME FROM TongRegister "
                                       "WHERE Giganid = ? AND Status IN (0, 4) ORDER BY Bankcd, Bankno, NapbuNO"),
                        {giganid});
  std::vector<Waiting> rows;
  while (q.next())
    rows.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                    q.value(3).toString().trimmed(), q.value(4).toString().trimmed(), q.value(5).toString().trimmed(),
                    q.value(6).toInt(), q.value(7), q.value(8), q.value(9).toString().trimmed()});
  return rows;
}

// The uploaded evidence row of a consent; 0 when there is none. The row
// under the consent's own code comes first, then the rest of its group.
qint64 uploadedEvidence(const QSqlDatabase& db, const QString& institution, const Waiting& w) {
  // The placeholder list follows the group's size. The extra trailing value feeds ORDER BY BANKCD
  // <> ?, which puts the consent's own code first. Only evidence with SENDSTATE '1' counts.
  const QStringList banks = EvidenceBankGroup(w.bank);
  QVariantList values{w.payerNo, w.account, institution};
  for (const QString& b : banks) values << b;
  values << w.bank.trimmed();
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("SELECT rowid FROM Evidential WHERE CMSSERIALNO = ? AND ACCTNO = ? AND CUSTNO = ? "
                                       "AND SENDSTATE = '1' AND BANKCD IN (") +
                            QStringList(banks.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QStringLiteral(") ORDER BY BANKCD <> ?, rowid"),
                        values);
  return q.next() ? q.value(0).toLongLong() : 0;
}

// The NACF family goes out under two codes: "10" and "11" as "11", "12" to "15" as "12". For
// example, "13" is sent as "12", and "010" parses to 10 and becomes "11". Any other code, or text
// that is not a number, passes unchanged.
QString requestBank(const QString& bank) {
  bool ok = false;
  const int n = bank.toInt(&ok);
  if (ok && (n == 10 || n == 11)) return QStringLiteral("11");
  if (ok && n >= 12 && n <= 15) return QStringLiteral("12");
  return bank;
}

// Two digits for the withdrawal day: "5" gives "05". Zero, blank or non-numeric text gives two
// spaces.
QString autoDay(const QVariant& v) {
  bool ok = false;
  const int n = v.toString().trimmed().toInt(&ok);
  return ok && n != 0 ? QString::number(n).rightJustified(2, QLatin1Char('0')) : QStringLiteral("  ");
}

QString faultText(const Institution& inst, const FormatFault& f) {
  return QStringLiteral("출금동의 신청 파일(기관 %1)의 %2 값 \"%3\"을(를) 쓸 수 없습니다.")
      .arg(inst.code, f.label, f.value);
}

// The file's bytes; false with the reason when a value does not fit.
bool buildFile(const QSqlDatabase& db, const Institution& inst, const QString& loginId,
               const std::vector<Waiting>& rows, QByteArray& out, QString* error) {
  // The body is built before the head because the head's block length needs the record count. out
  // receives nothing until every body record has fitted.
  const QDate today = Today();
  const int r = inst.bankId.toInt();
  // Banks 21, 26 and 88 share one start record, kind "C9" under bank "88". Every other bank uses
  // "E1" with its own bank ID.
  const bool group88 = r == 21 || r == 26 || r == 88;
  FormatFault fault;
  QByteArray body;
  const QVariantHash start{{QStringLiteral("Kind"), group88 ? QStringLiteral("C9") : QStringLiteral("E1")},
                           {QStringLiteral("Giganid"), inst.code},
                           {QStringLiteral("Bank"), group88 ? QStringLiteral("88") : inst.bankId},
                           {QStringLiteral("Today"), today},
                           {QStringLiteral("ProcessDate"), today},
                           {QStringLiteral("SendKigwan"), inst.sendKigwan}};
  if (!FormatRecord(ConsentRequestStart(), start, body, &fault)) return *error = faultText(inst, fault), false;
  body.append("\r\n");

  QHash<QString, bool> juminCheck;
  int line = 0, registrations = 0, terminations = 0;
  for (const Waiting& w : rows) {
    if (!juminCheck.contains(w.bank)) juminCheck.insert(w.bank, juminCheckOf(db, w.bank));
    QByteArray payer = cp949::encode(w.payerNo);
    // The institution's bank, not the consent's, decides this. For bank ID 4 the payer number is
    // fitted to 15 bytes, the same limit PayerNumberLimit gives "04".
    if (r == 4) payer = FitText(payer, 15, true);
    // A request date that is not a valid date falls back to today.
    const QDate requested = DateOf(w.requestDate);
    const QVariantHash data{
        {QStringLiteral("Line"), ++line},
        {QStringLiteral("Bankcd"), requestBank(w.bank)},
        {QStringLiteral("Bankno"), DigitsOnly(cp949::encode(w.account))},
        {QStringLiteral("Request"), w.status == 0 ? QStringLiteral("1") : QStringLiteral("2")},
        {QStringLiteral("Autoichedate"), autoDay(w.autoDay)},
        {QStringLiteral("BanksubCD"), w.bankSub},
        {QStringLiteral("RequestDate"), requested.isValid() ? requested : today},
        {QStringLiteral("JuminCheck"),
         juminCheck.value(w.bank) && !w.jumin.isEmpty() ? QStringLiteral("Y") : QStringLiteral("N")},
        {QStringLiteral("JuminNO"), DigitsOnly(cp949::encode(w.jumin))},
        {QStringLiteral("NapbuNO"), payer},
    };
    if (!FormatRecord(ConsentRequestData(), data, body, &fault)) return *error = faultText(inst, fault), false;
    body.append("\r\n");
    (w.status == 0 ? registrations : terminations)++;
  }
  // Records also counts the start and end records. Three consents leave line at 3, so Records is 5
  // and the block length covers five records.
  const QVariantHash end{{QStringLiteral("Records"), line + 2},
                         {QStringLiteral("Registrations"), registrations},
                         {QStringLiteral("Terminations"), terminations}};
  if (!FormatRecord(ConsentRequestEnd(), end, body, &fault)) return *error = faultText(inst, fault), false;
  body.append("\r\n");

  // The length counts the records of this file, whichever header opens it.
  const qint64 length = NeHeadBlockLength(kConsentRecordLength, line + 2);
  // The exempt choice picks which header precedes the body; in both cases the length is the same
  // value.
  if (inst.exempt()) {
    if (!AppendNeHead(out, loginId, inst.requestName, inst.bCode, length, &fault))
      return *error = faultText(inst, fault), false;
  } else {
    const QVariantHash head{{QStringLiteral("BlockLength"), length},
                            {QStringLiteral("LoginID"), loginId},
                            {QStringLiteral("SendName"), inst.requestName},
                            {QStringLiteral("BCode"), inst.bCode}};
    if (!FormatRecord(ConsentSmHeadLayout(), head, out, &fault)) return *error = faultText(inst, fault), false;
    out.append("\r\n");
  }
  out.append(body);
  return true;
}

}  // namespace

// Returns true both when there is nothing to send and when missing evidence stops the step after
// its message. Returns false only after an error has been reported.
bool WriteConsentRequests(TSendPreparation& prep) {
  const QSqlDatabase db = prep.dm().db();
  if (!TableExists(db, QStringLiteral("TongRegister"))) return true;
  try {
    // Grouping by institution and bank lets each bank's send version and cut-off be checked. The
    // file then takes every waiting consent of the institution, whatever its bank.
    QSqlQuery g = ExecSql(db, QStringLiteral("SELECT Giganid, Bankcd FROM TongRegister WHERE Status IN (0, 4) "
                                             "GROUP BY Giganid, Bankcd ORDER BY Giganid, Bankcd"));
    std::vector<std::pair<QString, QString>> groups;
    while (g.next()) groups.emplace_back(g.value(0).toString(), g.value(1).toString().trimmed());

    // An institution's consents at several banks go into its one file once.
    QSet<QString> handled;
    int k = 0;
    const QString stamp = Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const auto& [giganid, bank] : groups) {
      // An institution is marked handled only once one of its banks passes both checks, so a
      // failing first bank lets the next bank claim it. Missing settings still mark it, so their
      // message shows only once.
      if (handled.contains(giganid)) continue;
      if (!sendVersion1(db, bank) || !ConsentCutOffOk(db, bank)) continue;
      handled.insert(giganid);
      const std::optional<Institution> inst = institutionOf(db, giganid);
      if (!inst) continue;
      if (!inst->settingsFilled) {
        InfoBox(kNoSettings);
        continue;
      }
      const std::vector<Waiting> rows = waitingRows(db, giganid);
      // Every consent's evidence is checked before anything of the
      // institution is written: a file is sent whole or not at all.
      std::vector<qint64> evidence;
      QStringList missing;
      // Exempt institutions skip the check and record no evidence rows.
      for (const Waiting& w : rows) {
        if (inst->exempt()) continue;
        const qint64 id = uploadedEvidence(db, inst->code, w);
        if (id == 0) missing << ConsentLabel(w.name, w.payerNo, w.bank, w.account);
        evidence.push_back(id);
      }
      if (!missing.isEmpty()) {
        InfoBox(MissingEvidenceText(missing));
        // Returning here ends the whole step. Later institutions are not written in this run, and
        // files already appended for earlier ones stay.
        return true;
      }
      QByteArray file;
      QString error;
      if (!buildFile(db, *inst, prep.loginId(), rows, file, &error)) {
        ReportError(error);
        return false;
      }
      // k counts only the files actually appended, so the names stay consecutive across skipped
      // institutions.
      const QString name = ConsentRequestFileName(++k);
      if (!prep.AppendToSendFile(name, file, &error)) {
        ReportError(error);
        return false;
      }
      for (const Waiting& w : rows) {
        // Every row gets the same stamp, taken before the loop. The rows and the evidence ids both
        // go into prep.record().
        ExecSql(db, QStringLiteral("UPDATE TongRegister SET Senddate = ? WHERE rowid = ?"), {stamp, w.rowid});
        prep.record().add(QStringLiteral("TongRegister"), w.rowid);
      }
      for (qint64 id : evidence) prep.record().add(QStringLiteral("Evidential"), id);
      prep.report().ShowRecvInfo({inst->name, inst->requestName, kConsentReportKind, int(rows.size())});
    }
  } catch (const DbError& e) {
    ReportError(e);
    return false;
  }
  return true;
}

}  // namespace orvan
