/*
 * Supplies the trade business's settings to the shared batch machinery, and the checks used when
 * trade batches and lines are saved. tradeRules fills a BatchRules, which TradeBatchRules builds
 * once and keeps in a static. TradeOperations pairs those rules with the registered "trade"
 * descriptor. The remaining functions stand alone: entry checks that return the first failure with
 * the column to focus, number cleanup, a query for reported transfers, and the SQL filters for
 * printing.
 */
#include "trade/tradeops.h"

#include <QSqlQuery>

#include "business/business.h"
#include "common/conversions.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"

namespace orvan {
namespace {

// The same eleven columns serve both when a batch is copied and when its lines are copied, so a
// new line column must be added here once.
QStringList lineColumns() {
  return {QStringLiteral("MainNo"),    QStringLiteral("SubNo"),   QStringLiteral("TaxNo"),
          QStringLiteral("TaxDate"),   QStringLiteral("TradeDate"), QStringLiteral("TaxMoney"),
          QStringLiteral("Money"),     QStringLiteral("TranDate"), QStringLiteral("GoodsName"),
          QStringLiteral("EtcInfo"),   QStringLiteral("ExeDate")};
}

BatchRules tradeRules() {
  BatchRules r;
  r.amountColumn = QStringLiteral("Money");
  // The batch totals are the line count and the sum of the lines' Money, matching the trailer
  // written for the bank.
  r.lineTotals = {{QStringLiteral("TxTotCnt"), QStringLiteral("Count(*)")},
                  {QStringLiteral("TxTotWon"), QStringLiteral("Sum(Money)")}};
  r.resultColumn = QStringLiteral("CodeH");
  r.processedCode = QStringLiteral("0000");
  // The reader stores "0000" for a processed line: only another code failed.
  r.failedCondition = QStringLiteral("coalesce(CodeH, '') NOT IN ('', '0000')");
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"), QStringLiteral("CorCode"),  QStringLiteral("BankID"),
                          QStringLiteral("Gubun"),    QStringLiteral("Pass"),     QStringLiteral("CorNo"),
                          QStringLiteral("ContractNo"), QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon"),
                          QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.copyDateColumns = {QStringLiteral("InfoDate")};
  r.copyDatesOnBusinessDay = false;
  // A copy's ProcDate is computed when the copy is made, not copied from the source batch.
  r.copyComputedColumns = {{QStringLiteral("ProcDate"), [] { return QVariant(NextWorkdayNoSunday()); }}};
  r.copyZeroColumns = {QStringLiteral("TotCnt"), QStringLiteral("TotWon")};
  r.copiedLineColumns = lineColumns();
  r.lineFigures = StateLineFigures(QStringLiteral("CodeH = '0000'"),
                                   QStringLiteral("coalesce(CodeH, '') <> '0000'"));
  r.batchFigures = ReportedBatchFigures();
  r.institutionColumns = {QStringLiteral("BankID"),   QStringLiteral("CorCode"),  QStringLiteral("Pass"),
                          QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.lineCopyColumns = lineColumns();
  return r;
}

}  // namespace

const BusinessDescriptor& TradeBusiness() { return RegisteredBusiness(QStringLiteral("trade")); }

const BatchRules& TradeBatchRules() {
  static const BatchRules rules = tradeRules();
  return rules;
}

BatchOperations TradeOperations(TFbDM& dm) { return BatchOperations(dm, TradeBusiness(), TradeBatchRules()); }

const QList<QPair<QString, QString>>& TradeKinds() {
  static const QList<QPair<QString, QString>> kinds{{QStringLiteral("1"), QStringLiteral("납품대금지급")},
                                                     {QStringLiteral("2"), QStringLiteral("수금(일괄)")},
                                                     {QStringLiteral("3"), QStringLiteral("외상매출수금")}};
  return kinds;
}

// Only a trade date before the file date fails, so equal dates pass even though the message asks
// for the next day.
EntryCheck CheckTradeBatchDates(const QDate& infoDate, const QDate& procDate) {
  if (!infoDate.isValid())
    return EntryCheck::fail(QStringLiteral("\"화일전송일\" 항목이 입력되지 않았습니다."), QStringLiteral("InfoDate"));
  if (!procDate.isValid())
    return EntryCheck::fail(QStringLiteral("\"거래(처리)일자\" 항목이 입력되지 않았습니다."), QStringLiteral("ProcDate"));
  if (procDate < infoDate)
    return EntryCheck::fail(QStringLiteral("\"거래(처리)일\" 은 \"화일전송일\" 의 익일로 설정하여야 합니다."),
                            QStringLiteral("ProcDate"));
  return {};
}

// The checks run in order and the first failure is returned. The box texts are tested before the
// amounts, so an empty box is reported as missing rather than read as 0.
EntryCheck CheckTradeLineEntry(const TradeLineBatch& batch, const TradeLineEntry& e) {
  if (e.mainNo.trimmed().isEmpty())
    return EntryCheck::fail(QStringLiteral("\"주 사업자번호\" 항목이 입력되지 않았습니다."), QStringLiteral("MainNo"));
  if (e.subNo.trimmed().isEmpty())
    return EntryCheck::fail(QStringLiteral("\"부 사업자번호\" 항목이 입력되지 않았습니다."), QStringLiteral("SubNo"));
  if (e.taxMoneyText.trimmed().isEmpty())
    return EntryCheck::fail(QStringLiteral("\"세금계산서 발급액\" 항목이 입력되지 않았습니다."), QStringLiteral("TaxMoney"));
  if (e.moneyText.trimmed().isEmpty())
    return EntryCheck::fail(QStringLiteral("\"대금지급금액\" 항목이 입력되지 않았습니다."), QStringLiteral("Money"));
  if (!e.tranDate.isValid())
    return EntryCheck::fail(QStringLiteral("\"대금결제일\" 항목이 입력되지 않았습니다."), QStringLiteral("TranDate"));
  if (e.taxMoney < 0)
    return EntryCheck::fail(QStringLiteral("\"세금계산서 발급액\" 항목의 입력값이 적절하지 않습니다."),
                            QStringLiteral("TaxMoney"));
  if (e.money < 0)
    return EntryCheck::fail(QStringLiteral("\"대금지급금액\" 항목의 입력값이 적절하지 않았습니다."), QStringLiteral("Money"));
  // Equal amounts pass; for example, TaxMoney 1000 with Money 1200 is refused on Money.
  if (e.taxMoney < e.money)
    return EntryCheck::fail(QStringLiteral("\"대금지급금액\" 은 \"세금계산서 발급액\" 보다 작거나 같아야 합니다."),
                            QStringLiteral("Money"));
  // A given execution date must lie in [procDate, tranDate): with the trade date on day 10 and the
  // payment date on day 20, day 10 passes and day 20 fails.
  if (e.exeDate.isValid() && (e.exeDate < batch.procDate || e.exeDate >= e.tranDate))
    return EntryCheck::fail(QStringLiteral("일괄실행 일자는 거래일자보다 크거나 같고 대금결제일보다는 적어야 한다."),
                            QStringLiteral("ExeDate"));
  // The payment date must be strictly after the file date and, when an issue date is given,
  // strictly after it too.
  if (e.tranDate <= batch.infoDate || (e.taxDate.isValid() && e.tranDate <= e.taxDate))
    return EntryCheck::fail(QStringLiteral("\"대금결제일\" 은 \"화일전송일\", \"세금계산서 발급일\" 보다 커야 합니다."),
                            QStringLiteral("TranDate"));
  return {};
}

QString PlainTradeNumber(const QString& typed) {
  QString s = typed;
  s.remove(QLatin1Char('-'));
  s.remove(QLatin1Char(' '));
  // Trimming after the removals only affects other whitespace, such as tabs at either end.
  return s.trimmed();
}

bool HasTradeTransfers(TFbDM& dm, int tradeId) {
  // Only whether one row exists is asked, so LIMIT 1 stops the query at the first transfer.
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT 1 FROM TradeIche WHERE TradeID = ? LIMIT 1"), {tradeId});
  return q.next();
}

// 1 selects the processed received lines and 2 the others; any other value gives an empty string.
QString TradeLineFilter(int data) {
  if (data == 1) return QStringLiteral("State = 3 AND CodeH = '0000'");
  // TRIM makes a CodeH of blanks count as unanswered here, as NULL and empty do.
  if (data == 2) return QStringLiteral("State = 3 AND coalesce(TRIM(CodeH), '') NOT IN ('', '0000')");
  return {};
}

}  // namespace orvan
