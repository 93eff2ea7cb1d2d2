/*
 * Turns one company record into a claim line using the layout's numbered items, each trimmed, and
 * runs such cuts over a whole file into CTradeSub. It also registers the same import for
 * control-driven runs with the CatchCTrade layouts.
 */
#include "receivable/receivableconvert.h"

#include "db/accountno.h"
#include "receivable/receivableops.h"

namespace orvan {

RecordOutcome CutReceivableRecord(const QByteArray& record, const ConversionLayout& layout) {
  RecordOutcome line;
  auto item = [&](int k) { return ItemText(record, layout.item(k)).trimmed(); };
  line.set(QStringLiteral("YSangNo"), item(ReceivableItemNo));
  line.set(QStringLiteral("Gubun"), item(ReceivableItemKind));
  // An amount that cannot be read stops the run: read as 0, the claim
  // would go to the bank for nothing.
  const QString amount = item(ReceivableItemAmount);
  const std::optional<qint64> won = ImportAmount(amount);
  if (!won) {
    // The refusal carries the trimmed text as read, and the fields after it are never set.
    line.refuse(amount, QStringLiteral("는 적절하지 않은 외상채권금액 데이타입니다."));
    return line;
  }
  line.set(QStringLiteral("YSangWon"), *won);
  line.set(QStringLiteral("SaNo"), item(ReceivableItemSaNo));
  line.set(QStringLiteral("YSangBankNo"), item(ReceivableItemAccount));
  QString due = item(ReceivableItemEndDate);
  // Hyphens are dropped so dashed and plain due dates read alike.
  due.remove(QLatin1Char('-'));
  const std::optional<QDate> day = ImportDate(due);
  if (!day) {
    line.refuse(due, QStringLiteral("는 적절하지 않은 만기일자 데이타입니다."));
    return line;
  }
  line.set(QStringLiteral("EndDate"), *day);
  // Kept as the window keeps it: hyphenated by the bank's rules.
  line.set(QStringLiteral("ResultBankNo"), HyphenateAccountNo(QStringLiteral("21"), item(ReceivableItemSettlement)));
  return line;
}

LineImport ImportReceivableLines(TFbDM& dm, int batchId, const ConversionLayout& layout, const QString& fileName) {
  // Lines go to CTradeSub under CTradeID equal to batchId.
  const LineImportTarget target{QStringLiteral("CTradeSub"), QStringLiteral("CTradeID"), batchId, 0};
  return RunLineImport(dm, target, layout, fileName, CutReceivableRecord);
}

namespace {
// The control run passes a string and an int that this import ignores.
const CtlLineImportRegistration ctlImport([] {
  return BatchCtlLineImport(QStringLiteral("receivable"), ReceivableBusiness, ReceivableBatchRules,
                            QStringLiteral("CatchCTrade"),
                            [](TFbDM& dm, int id, const QString&, int, const ConversionLayout& layout,
                               const QString& file) { return ImportReceivableLines(dm, id, layout, file); });
});
}  // namespace

}  // namespace orvan
