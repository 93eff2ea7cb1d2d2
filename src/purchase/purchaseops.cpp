/*
 * Supplies the purchase-card specifics that the shared batch operations run with: one BatchRules
 * value built on first use, the business descriptor registered as "purchase", and free functions
 * for the batch and line save checks, the kind table, the CoInfo company look-up and the print
 * filters. The processed and failed SQL conditions split lines on Result, so a blank or "0000"
 * code counts as processed in the result figures and the print filters alike. PurchaseOperations
 * binds a TFbDM to these rules anew on every call.
 */
#include "purchase/purchaseops.h"

#include <QSqlQuery>

#include "business/business.h"
#include "common/messages.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "transfer/transops.h"
#include "transfer/transrules.h"

namespace orvan {
namespace {

// What a copy of a line takes over, in the batch copy and in the lines
// window alike: an approval number belongs to the transfer that got it and
// never goes out again, the transfer date and comment do.
QStringList lineColumns() {
  // Returned by value on each call, so copiedLineColumns and lineCopyColumns each hold their own
  // list; a column added here reaches both the batch copy and the lines window copy.
  return {QStringLiteral("Gubun"),    QStringLiteral("AllotTerm"), QStringLiteral("SaupNo"),
          QStringLiteral("JoinNo"),   QStringLiteral("BankID"),    QStringLiteral("BankNo"),
          QStringLiteral("Comp"),     QStringLiteral("Amt"),       QStringLiteral("IcheDate"),
          QStringLiteral("SetDate"),  QStringLiteral("JooruAmt"),  QStringLiteral("NJooruAmt"),
          QStringLiteral("CMSCd"),    QStringLiteral("LimitAmt"),  QStringLiteral("Comment"),
          QStringLiteral("ExcGbn"),   QStringLiteral("CorpGbn")};
}

// The two conditions are exact complements: coalesce folds NULL into blank and TRIM removes spaces
// before the test, so every line falls in exactly one of them; e.g. a Result of " 0000 " is
// processed and "0012" failed.
const QString kProcessed = QStringLiteral("coalesce(TRIM(Result), '') IN ('', '0000')");
const QString kFailed = QStringLiteral("coalesce(TRIM(Result), '') NOT IN ('', '0000')");

// Fills the whole rule set in one pass; PurchaseBatchRules calls it once and keeps the result for
// the rest of the run.
BatchRules purchaseRules() {
  BatchRules r;
  r.amountColumn = QStringLiteral("Amt");
  // The batch's transfer totals are recomputed from its lines as their count and the sum of Amt.
  r.lineTotals = {{QStringLiteral("TxTotCnt"), QStringLiteral("Count(*)")},
                  {QStringLiteral("TxTotWon"), QStringLiteral("Sum(Amt)")}};
  r.resultColumn = QStringLiteral("Result");
  r.processedCode = QStringLiteral("0000");
  r.failedCondition = kFailed;
  r.residentColumn = QStringLiteral("SaupNo");
  r.copyRefusal = ResidentNumberCopyRefusal;
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"), QStringLiteral("Gubun"),    QStringLiteral("CorCode"),
                          QStringLiteral("BankID"),   QStringLiteral("MoBankNo"), QStringLiteral("Pass"),
                          QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon"), QStringLiteral("SendName"),
                          QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.copyDateColumns = {QStringLiteral("InfoDate"), QStringLiteral("ProcDate")};
  r.copyDatesOnBusinessDay = false;
  // A copied batch starts with the received totals TotCnt and TotWon at zero.
  r.copyZeroColumns = {QStringLiteral("TotCnt"), QStringLiteral("TotWon")};
  r.copiedLineColumns = lineColumns();
  // Receive cancel zeroes every received and result figure of the batch, clears RecvDate and
  // returns each line to State 2 with a blank Result.
  r.receiveCancelZeroed = {QStringLiteral("TotCnt"), QStringLiteral("TotWon"),  QStringLiteral("OKCnt"),
                           QStringLiteral("OKWon"),  QStringLiteral("FailCnt"), QStringLiteral("FailWon")};
  r.receiveCancelCleared = {QStringLiteral("RecvDate")};
  r.receiveCancelLineValues = {{QStringLiteral("Result"), QString()}, {QStringLiteral("State"), 2}};
  // Built from the same kProcessed and kFailed conditions as PurchaseLineFilter, so the printed
  // figures and the printed selections count the same lines.
  r.lineFigures = StateLineFigures(kProcessed, kFailed);
  r.batchFigures = ReportedBatchFigures(QStringLiteral("OKCnt"), QStringLiteral("OKWon"));
  r.institutionColumns = {QStringLiteral("BankID"),   QStringLiteral("CorCode"),  QStringLiteral("Pass"),
                          QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.lineCopyColumns = lineColumns();
  return r;
}

}  // namespace

const BusinessDescriptor& PurchaseBusiness() { return RegisteredBusiness(QStringLiteral("purchase")); }

const BatchRules& PurchaseBatchRules() {
  // A function-local static: built on the first call, with initialisation guarded by the language,
  // and the returned reference stays valid for the whole run.
  static const BatchRules rules = purchaseRules();
  return rules;
}

BatchOperations PurchaseOperations(TFbDM& dm) { return BatchOperations(dm, PurchaseBusiness(), PurchaseBatchRules()); }

const PurchaseKind& PurchaseKindOf(const QString& gubun) {
  static const PurchaseKind purchase{QStringLiteral("1"), QStringLiteral("구매"), QStringLiteral("8"),
                                     QStringLiteral("기업 구매카드 - 의뢰인정보")};
  static const PurchaseKind reverse{QStringLiteral("2"), QStringLiteral("역구매"), QStringLiteral("9"),
                                    QStringLiteral("기업 역구매카드 - 의뢰인정보")};
  // Only a trimmed "2" selects reverse purchase; blank or any other value falls back to purchase,
  // e.g. " 2" gives reverse and "3" gives purchase.
  return gubun.trimmed() == QLatin1String("2") ? reverse : purchase;
}

EntryCheck CheckPurchaseBatchDates(const QDate& infoDate, const QDate& procDate) {
  // With either date unset nothing is checked and the entry passes; equal dates also pass, since
  // only a request day strictly earlier than the data day fails.
  if (!infoDate.isValid() || !procDate.isValid()) return {};
  const QString focus = QStringLiteral("InfoDate");
  // Every failure here puts the focus on InfoDate, even when the Sunday is the ProcDate.
  if (infoDate.dayOfWeek() == Qt::Sunday)
    return EntryCheck::fail(QStringLiteral("설정된 자료 작성일자가 일요일입니다."), focus);
  if (procDate.dayOfWeek() == Qt::Sunday)
    return EntryCheck::fail(QStringLiteral("설정된 처리 요청일자가 일요일입니다."), focus);
  if (procDate < infoDate) return EntryCheck::fail(QStringLiteral("작성일자가 요청일자보다 이후입니다."), focus);
  return {};
}

EntryCheck CheckPurchaseLineEntry(TFbDM& dm, const QString& batchBank, PurchaseLineEntry& e) {
  // The checks run in a fixed order and stop at the first failure; `e` is modified in place, so
  // the caller sees the trimmed bank even when a later check fails.
  e.bank = e.bank.trimmed();
  if (e.bank.isEmpty()) return EntryCheck::fail(QStringLiteral("은행코드 항목이 누락되었습니다."), QStringLiteral("BankID"));
  if (!dm.BankExists(e.bank))
    return EntryCheck::fail(QStringLiteral("등록되어 있지 않은 은행코드입니다."), QStringLiteral("BankID"));
  if (StripHyphens(e.account).trimmed().isEmpty())
    return EntryCheck::fail(QStringLiteral("계좌번호를 입력하지 않았습니다."), QStringLiteral("BankNo"));
  // The account is kept as typed either way.
  if (!IsAccountNoValid(e.bank, StripHyphens(e.account).trimmed()) &&
      !AskYesNo(QStringLiteral("계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?")))
    return EntryCheck::fail(QString(), QStringLiteral("BankNo"));
  if (e.amount <= 0 && !AskYesNo(QStringLiteral("이체금액은 0보다 커야 합니다.\r\r계속 진행하시겠습니까?")))
    return EntryCheck::fail(QString(), QStringLiteral("Amt"));
  // The stored real-name number loses its hyphens here, before the emptiness test, so "--" counts
  // as not entered.
  e.saupNo = e.saupNo.remove(QLatin1Char('-')).trimmed();
  if (e.saupNo.isEmpty()) return EntryCheck::fail(QStringLiteral("실명번호를 입력하셔야 합니다."), QStringLiteral("SaupNo"));
  if (JuminBanned(batchBank, e.saupNo, e.icheDate.toString(QStringLiteral("yyyyMMdd"))))
    return EntryCheck::fail(
        QStringLiteral("실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다."),
        QStringLiteral("SaupNo"));
  if (!e.icheDate.isValid())
    return EntryCheck::fail(QStringLiteral("이체일자를 입력하셔야 합니다."), QStringLiteral("IcheDate"));
  return {};
}

// Both sides are compared without hyphens and surrounding spaces, so "123-45-67890" and
// "1234567890" find the same CoInfo row; with several matches the lowest rowid wins, and an empty
// number returns nothing without querying.
std::optional<CardCompany> FindCardCompany(TFbDM& dm, const QString& saupNo) {
  QString number = saupNo;
  number = number.remove(QLatin1Char('-')).trimmed();
  if (number.isEmpty()) return std::nullopt;
  QSqlQuery q = ExecSql(dm.db(),
                        QStringLiteral("SELECT Comp, BankNo, BankID, JoinNo FROM CoInfo "
                                       "WHERE REPLACE(TRIM(COALESCE(SaupNo, '')), '-', '') = ? ORDER BY rowid LIMIT 1"),
                        {number});
  if (!q.next()) return std::nullopt;
  // Columns are read by position in the SELECT order Comp, BankNo, BankID, JoinNo, matching
  // CardCompany's member order.
  return CardCompany{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                     q.value(3).toString().trimmed()};
}

// 1 selects received lines (State 3) the bank processed and 2 those it refused; any other value
// yields an empty string.
QString PurchaseLineFilter(int data) {
  if (data == 1) return QStringLiteral("State = 3 AND ") + kProcessed;
  if (data == 2) return QStringLiteral("State = 3 AND ") + kFailed;
  return {};
}

const QStringList& PurchaseExportFields() {
  // Built once and returned by reference; its order is the column order of the text export.
  static const QStringList fields{
      QStringLiteral("AllotTerm"), QStringLiteral("SaupNo"),  QStringLiteral("JoinNo"),    QStringLiteral("BankID"),
      QStringLiteral("BankName"),  QStringLiteral("BankNo"),  QStringLiteral("Comp"),      QStringLiteral("Amt"),
      QStringLiteral("SetDate"),   QStringLiteral("State"),   QStringLiteral("Result"),    QStringLiteral("AppNo"),
      QStringLiteral("JooruAmt"),  QStringLiteral("NJooruAmt"), QStringLiteral("CMSCd"),   QStringLiteral("LimitAmt"),
      QStringLiteral("Comment"),   QStringLiteral("ExcGbn"),  QStringLiteral("CorpGbn")};
  return fields;
}

}  // namespace orvan
