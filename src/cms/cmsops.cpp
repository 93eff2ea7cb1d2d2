/*
 * Gives CMS request batches their part in the shared batch operations. cmsRules fills one
 * BatchRules with the CMS columns, the SQL conditions and the figure rows, and CmsBatchRules
 * builds it once and keeps it for the program's life. CmsOperations joins those rules, the
 * registered "cms" business and a data module into a BatchOperations. The two Check functions run
 * the save-time checks of a batch and of one request line, and stop at the first failure with its
 * message and the field to focus.
 */
#include "cms/cmsops.h"

#include <QSqlQuery>

#include "business/business.h"
#include "common/messages.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "transfer/transops.h"
#include "transfer/transrules.h"

namespace orvan {

namespace {

// Builds an SQL sum that counts the lines of one request kind. For example, byKind("2") gives
// Sum(CASE WHEN TRIM(CodeF) = '2' THEN 1 ELSE 0 END). The trim lets a padded code still match.
QString byKind(const char* kind) {
  return QStringLiteral("Sum(CASE WHEN TRIM(CodeF) = '%1' THEN 1 ELSE 0 END)").arg(QLatin1String(kind));
}

BatchRules cmsRules() {
  BatchRules r;
  r.lineTotals = {{QStringLiteral("TxNewSCnt"), byKind("1")},
                  {QStringLiteral("TxDelSCnt"), byKind("2")},
                  {QStringLiteral("TxEditSCnt"), byKind("3")}};
  // A line's result is read from CodeG. A result that is not blank and not 'Y' counts as failed,
  // so both a blank and NULL count as no answer yet.
  r.resultColumn = QStringLiteral("CodeG");
  r.unprocessedCode = QStringLiteral("N");
  r.failedCondition = QStringLiteral("coalesce(CodeG, '') <> '' AND CodeG <> 'Y'");
  r.residentColumn = QStringLiteral("Jumin");
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"),  QStringLiteral("CodeA"),     QStringLiteral("CorCode"),
                          QStringLiteral("BankID"),    QStringLiteral("CodeB"),     QStringLiteral("CodeC"),
                          QStringLiteral("GyRo"),      QStringLiteral("Pass"),      QStringLiteral("VANCODE"),
                          QStringLiteral("WillCnt"),   QStringLiteral("BackCode"),  QStringLiteral("TxNewSCnt"),
                          QStringLiteral("TxDelSCnt"), QStringLiteral("TxEditSCnt"), QStringLiteral("SendName"),
                          QStringLiteral("RecvName"),  QStringLiteral("BCode")};
  // These dates are copied as they stand, because the business-day flag below is off.
  r.copyDateColumns = {QStringLiteral("TrsDate"), QStringLiteral("TrsStartDate"), QStringLiteral("TrsEndDate")};
  r.copyDatesOnBusinessDay = false;
  // A copy starts these counts at zero.
  r.copyZeroColumns = {QStringLiteral("TotCnt"), QStringLiteral("NewSCnt"), QStringLiteral("DelSCnt"),
                       QStringLiteral("EditSCnt")};
  // The lines copied with a batch keep TrsDate. The separate lineCopyColumns list below drops it
  // and adds NapbuNo.
  r.copiedLineColumns = {QStringLiteral("BankID"),   QStringLiteral("BankNo"),  QStringLiteral("CodeF"),
                         QStringLiteral("CodeD"),    QStringLiteral("AutoDate"), QStringLiteral("ChyCode"),
                         QStringLiteral("TrsDate"),  QStringLiteral("Jumin"),   QStringLiteral("ExName"),
                         QStringLiteral("GuBunJa")};
  // A received batch copied whole stays received; only a sent one waits again.
  r.copiedState = [](int s) { return s == 2 ? 1 : s; };
  r.copyRefusal = ResidentNumberCopyRefusal;
  // Each figure is a label and a condition on the CmsSub lines. Entries with the third value true
  // are the new, cancel and change split of the row above them.
  r.lineFigures = {
      {QStringLiteral("송신 불가 건수"), QStringLiteral("State = 0")},
      {QStringLiteral("송신 대기 건수"), QStringLiteral("State = 1")},
      {QStringLiteral("신 규 등 록"), QStringLiteral("State = 1 AND TRIM(CodeF) = '1'"), true},
      {QStringLiteral("해 지 등 록"), QStringLiteral("State = 1 AND TRIM(CodeF) = '2'"), true},
      {QStringLiteral("변 경 등 록"), QStringLiteral("State = 1 AND TRIM(CodeF) = '3'"), true},
      {QStringLiteral("송신 완료 건수"), QStringLiteral("State = 2")},
      {QStringLiteral("수신 완료 건수"), QStringLiteral("State = 3")},
      {QStringLiteral("정 상 건 수"), QStringLiteral("CodeG = 'Y'")},
      {QStringLiteral("신규등록"), QStringLiteral("CodeG = 'Y' AND TRIM(CodeF) = '1'"), true},
      {QStringLiteral("해지등록"), QStringLiteral("CodeG = 'Y' AND TRIM(CodeF) = '2'"), true},
      {QStringLiteral("변경등록"), QStringLiteral("CodeG = 'Y' AND TRIM(CodeF) = '3'"), true},
      // Received lines the bank did not accept; a count, never below zero.
      {QStringLiteral("불 능 건 수"), QStringLiteral("State = 3 AND coalesce(CodeG, '') <> 'Y'")},
  };
  // Batch figures are read from stored Cms columns, not counted from the lines.
  r.batchFigures = {{QStringLiteral("총 의 뢰 건 수"), QStringLiteral("TotCnt"), {}},
                    {QStringLiteral("신규 의뢰"), QStringLiteral("NewSCnt"), {}, true},
                    {QStringLiteral("해지 의뢰"), QStringLiteral("DelSCnt"), {}, true},
                    {QStringLiteral("변경 의뢰"), QStringLiteral("EditSCnt"), {}, true},
                    {QStringLiteral("정상 처리 건수"), QStringLiteral("OkCnt"), {}},
                    {QStringLiteral("신규 처리"), QStringLiteral("NewCnt"), {}, true},
                    {QStringLiteral("해지 처리"), QStringLiteral("DelCnt"), {}, true},
                    {QStringLiteral("변경 처리"), QStringLiteral("EditCnt"), {}, true},
                    {QStringLiteral("불 능 건 수"), QStringLiteral("NoCnt"), {}}};
  r.institutionColumns = {QStringLiteral("BankID"),   QStringLiteral("BankNo"),   QStringLiteral("CorCode"),
                          QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.lineCopyColumns = {QStringLiteral("BankID"),  QStringLiteral("BankNo"),  QStringLiteral("CodeF"),
                       QStringLiteral("CodeD"),   QStringLiteral("AutoDate"), QStringLiteral("ChyCode"),
                       QStringLiteral("Jumin"),   QStringLiteral("NapbuNo"), QStringLiteral("ExName"),
                       QStringLiteral("GuBunJa")};
  return r;
}

}  // namespace

const BusinessDescriptor& CmsBusiness() {
  return RegisteredBusiness(QStringLiteral("cms"));
}

const BatchRules& CmsBatchRules() {
  // A function-local static is built on the first call only, and C++ makes that first build
  // thread-safe. Every caller gets the same object.
  static const BatchRules rules = cmsRules();
  return rules;
}

BatchOperations CmsOperations(TFbDM& dm) { return BatchOperations(dm, CmsBusiness(), CmsBatchRules()); }

EntryCheck CheckCmsBatchDates(const QDate& startDate, const QDate& endDate) {
  // The check runs only when both dates are valid, so an empty date passes. The same day passes,
  // and an end one day before the start fails.
  if (startDate.isValid() && endDate.isValid() && endDate < startDate)
    return EntryCheck::fail(QStringLiteral("거래개시일자가 거래종료일자보다 이후입니다."), QStringLiteral("TrsStartDate"));
  return {};
}

EntryCheck CheckCmsLineEntry(TFbDM& dm, const CmsLineBatch& batch, CmsLineEntry& e) {
  // The trimmed bank code is written back into the caller's entry.
  e.bank = e.bank.trimmed();
  if (e.bank.isEmpty()) return EntryCheck::fail(QStringLiteral("은행코드 항목이 누락되었습니다."), QStringLiteral("BankID"));
  if (!dm.BankExists(e.bank))
    return EntryCheck::fail(QStringLiteral("등록되어 있지 않은 은행코드입니다."), QStringLiteral("BankID"));
  // An empty payment day is allowed. Text must parse as a whole number from 1 to 31, so "07"
  // passes, while "0", "32" and "1a" fail.
  const QString day = e.autoDate.trimmed();
  if (!day.isEmpty()) {
    bool ok = false;
    const int d = day.toInt(&ok);
    if (!ok || d < 1 || d > 31)
      return EntryCheck::fail(QStringLiteral("자동납부일 데이타는 1부터 31까지만 가능합니다."), QStringLiteral("AutoDate"));
  }
  if (e.account.trimmed().isEmpty())
    return EntryCheck::fail(QStringLiteral("계좌번호를 입력하십시오."), QStringLiteral("BankNo"));
  // This failure carries no message of its own, only the field to focus.
  if (!AcceptEnteredAccount(e.bank, e.account)) return EntryCheck::fail(QString(), QStringLiteral("BankNo"));
  // Uses the batch's bank, not the line's bank. The application date goes in as yyyyMMdd, and an
  // invalid date gives empty text.
  if (JuminBanned(batch.bank, e.jumin, e.trsDate.toString(QStringLiteral("yyyyMMdd"))))
    return EntryCheck::fail(
        QStringLiteral("실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다."),
        QStringLiteral("Jumin"));
  return {};
}

}  // namespace orvan
