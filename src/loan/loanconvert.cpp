/*
 * Turns one record of a company's own file into the values of a loan line, and runs that over a
 * whole file into one batch's CHBTradeSub rows. CutLoanRecord takes each item through the
 * conversion layout, trimmed, and sets it on the line in layout order. The first date or amount
 * that fails to read refuses the line with the offending text and a reason, and the line is
 * returned as far as it got. ImportLoanLines hands CutLoanRecord to RunLineImport, and the
 * registration below offers the same import under the loan business.
 */
#include "loan/loanconvert.h"

#include "loan/loanops.h"

namespace orvan {

RecordOutcome CutLoanRecord(const QByteArray& record, const ConversionLayout& layout) {
  RecordOutcome line;
  auto item = [&](int k) { return ItemText(record, layout.item(k)).trimmed(); };
  // A date or amount item, or a stop with its reason.
  auto date = [&](int k, const char* column, const QString& reason) {
    QString text = item(k);
    // Hyphens are removed first, so a hyphenated date reads the same as a plain one.
    text.remove(QLatin1Char('-'));
    const std::optional<QDate> day = ImportDate(text);
    if (!day) {
      line.refuse(text, reason);
      return false;
    }
    line.set(QString::fromLatin1(column), *day);
    return true;
  };
  auto amount = [&](int k, const char* column, const QString& reason) {
    const QString text = item(k);
    const std::optional<qint64> won = ImportAmount(text);
    if (!won) {
      line.refuse(text, reason);
      return false;
    }
    line.set(QString::fromLatin1(column), *won);
    return true;
  };
  line.set(QStringLiteral("MainNo"), item(LoanItemMainNo));
  line.set(QStringLiteral("SubNo"), item(LoanItemSubNo));
  line.set(QStringLiteral("TaxNo"), item(LoanItemTaxNo));
  const QString taxGubun = item(LoanItemTaxGubun);
  // An empty invoice kind becomes "0", the same default newLineDefaults gives.
  line.set(QStringLiteral("TaxGubun"), taxGubun.isEmpty() ? QStringLiteral("0") : taxGubun);
  if (!date(LoanItemTaxDt, "TaxDt", QStringLiteral("는 적절하지 않은 세금계산서 작성일 데이타입니다."))) return line;
  if (!amount(LoanItemTaxMoney, "TaxMoney", QStringLiteral("는 적절하지 않은 총 공급가액 데이타입니다."))) return line;
  line.set(QStringLiteral("GoodsName"), item(LoanItemGoods));
  if (!date(LoanItemRfndFDt, "RfndFDt", QStringLiteral("는 적절하지 않은 환어음발행일 데이타입니다."))) return line;
  if (!date(LoanItemRfndTDt, "RfndTDt", QStringLiteral("는 적절하지 않은 환어음제시일 데이타입니다."))) return line;
  if (!amount(LoanItemRfndPrice, "RfndPrice", QStringLiteral("는 적절하지 않은 환어음 금액 데이타입니다."))) return line;
  if (!date(LoanItemTranDt, "TranDt", QStringLiteral("는 적절하지 않은 구매대금지급일 데이타입니다."))) return line;
  line.set(QStringLiteral("DaeChulBNo"), item(LoanItemLoanAccount));
  if (!amount(LoanItemLoanPrice, "DaeChulPrice", QStringLiteral("는 적절하지 않은 대출금액 데이타입니다."))) return line;
  const QString sungIn = item(LoanItemSungIn);
  // Only a loan has a due date: a record of own funds or a refused payment
  // with none is stored without it, while a date that is there must be one.
  if (LoanBoxesOpen(sungIn) || !item(LoanItemLoanDue).isEmpty()) {
    if (!date(LoanItemLoanDue, "DaeChulLstDt", QStringLiteral("는 적절하지 않은 대출상환 만기일 데이타입니다.")))
      return line;
  }
  line.set(QStringLiteral("JiGubBNo"), item(LoanItemPayAccount));
  line.set(QStringLiteral("SungIn"), sungIn);
  // The refusal code is taken only when the approval allows one; no refusal text is ever read from
  // the file.
  if (RefusalListOpen(sungIn)) line.set(QStringLiteral("NotCode"), item(LoanItemNotCode));
  return line;
}

LineImport ImportLoanLines(TFbDM& dm, int batchId, const ConversionLayout& layout, const QString& fileName) {
  const LineImportTarget target{QStringLiteral("CHBTradeSub"), QStringLiteral("CHBTradeID"), batchId, 0};
  return RunLineImport(dm, target, layout, fileName, CutLoanRecord);
}

namespace {
// The batch import ignores the string and int arguments and runs the same ImportLoanLines.
const CtlLineImportRegistration ctlImport([] {
  return BatchCtlLineImport(QStringLiteral("loan"), LoanBusiness, LoanBatchRules, QStringLiteral("CatchCHBTrade"),
                            [](TFbDM& dm, int id, const QString&, int, const ConversionLayout& layout,
                               const QString& file) { return ImportLoanLines(dm, id, layout, file); });
});
}  // namespace

}  // namespace orvan
