/*
 * Turns one record of a company's own trade file into the columns of a TradeSub line, and
 * registers that import with the shared batch import under "trade". CutTradeRecord copies the
 * three numbers without hyphens. It then checks the dates and amounts in a fixed order and stops
 * at the first value that fails, refusing the line with that text and its reason. The goods, the
 * other information and a full execution date come last. ImportTradeLines hands this cutter to
 * RunLineImport, which reads the file and appends the lines to the given trade batch.
 */
#include "trade/tradeconvert.h"

#include "trade/tradeops.h"

namespace orvan {

RecordOutcome CutTradeRecord(const QByteArray& record, const ConversionLayout& layout) {
  RecordOutcome line;
  auto item = [&](int k) { return ItemText(record, layout.item(k)); };
  line.set(QStringLiteral("MainNo"), WithoutHyphens(item(TradeItemMainNo)));
  line.set(QStringLiteral("SubNo"), WithoutHyphens(item(TradeItemSubNo)));
  line.set(QStringLiteral("TaxNo"), WithoutHyphens(item(TradeItemTaxNo)));

  // The table order is the order of the checks: when both the issue date and an amount are bad,
  // only the date is reported.
  const struct {
    int item;
    const char* column;
    QString reason;
    bool amount;
  } checked[] = {
      {TradeItemTaxDate, "TaxDate", QStringLiteral("는 적절하지 않은 발급일 데이타입니다."), false},
      {TradeItemTradeDate, "TradeDate", QStringLiteral("는 적절하지 않은 구매/매출일 데이타입니다."), false},
      {TradeItemTaxMoney, "TaxMoney", QStringLiteral("는 적절하지 않은 발급액 데이타입니다."), true},
      {TradeItemMoney, "Money", QStringLiteral("는 적절하지 않은 대금지급금액 데이타입니다."), true},
      {TradeItemTranDate, "TranDate", QStringLiteral("는 적절하지 않은 대금결제일자 데이타입니다."), false},
  };
  for (const auto& c : checked) {
    QString text = item(c.item).trimmed();
    // Amounts keep their text as typed, apart from trimming; the conversion is left wholly to
    // ImportAmount.
    if (c.amount) {
      const std::optional<qint64> won = ImportAmount(text);
      if (!won) {
        line.refuse(text, c.reason);
        return line;
      }
      line.set(QString::fromLatin1(c.column), *won);
    } else {
      // Hyphens are removed so that a dashed date reaches ImportDate as plain digits, the same as
      // an undashed one.
      text.remove(QLatin1Char('-'));
      const std::optional<QDate> day = ImportDate(text);
      if (!day) {
        line.refuse(text, c.reason);
        return line;
      }
      line.set(QString::fromLatin1(c.column), *day);
    }
  }
  line.set(QStringLiteral("GoodsName"), item(TradeItemGoods).trimmed());
  line.set(QStringLiteral("EtcInfo"), item(TradeItemEtc).trimmed());

  // Only a full date is an execution date; an impossible one is refused
  // rather than stored as some other day.
  QString exe = item(TradeItemExeDate).trimmed();
  exe.remove(QLatin1Char('-'));
  // An execution date of any other length, an empty one included, leaves ExeDate unset instead of
  // refusing the line.
  if (exe.size() == 8) {
    const std::optional<QDate> day = ImportDate(exe);
    if (!day) {
      line.refuse(exe, QStringLiteral("는 적절하지 않은 일괄실행일자 데이타입니다."));
      return line;
    }
    line.set(QStringLiteral("ExeDate"), *day);
  }
  return line;
}

LineImport ImportTradeLines(TFbDM& dm, int tradeId, const ConversionLayout& layout, const QString& fileName) {
  const LineImportTarget target{QStringLiteral("TradeSub"), QStringLiteral("TradeID"), tradeId, 0};
  return RunLineImport(dm, target, layout, fileName, CutTradeRecord);
}

namespace {
const CtlLineImportRegistration ctlImport([] {
  return BatchCtlLineImport(QStringLiteral("trade"), TradeBusiness, TradeBatchRules, QStringLiteral("CatchTrade"),
                            [](TFbDM& dm, int id, const QString&, int, const ConversionLayout& layout,
                               const QString& file) { return ImportTradeLines(dm, id, layout, file); });
});
}  // namespace

}  // namespace orvan
