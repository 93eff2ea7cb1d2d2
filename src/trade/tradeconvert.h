#pragma once
// Trade invoice lines converted from a company's own file: each record cut
// by a "매매정보 자료변환" layout into the business numbers, the invoice
// number and dates, the amounts, goods and other information and the batch
// execution date. The first value that fails ends the run with its reason;
// the lines before it stay.
#include "convert/lineimport.h"

namespace orvan {

// The items of a trade record, in layout order.
enum TradeItem {
  TradeItemMainNo = 1, TradeItemSubNo, TradeItemTaxNo, TradeItemTaxDate, TradeItemTradeDate, TradeItemTaxMoney,
  TradeItemMoney, TradeItemTranDate, TradeItemGoods, TradeItemEtc, TradeItemExeDate
};

// The checks of one record.
RecordOutcome CutTradeRecord(const QByteArray& record, const ConversionLayout& layout);

// The run of the lines window: the file read by the layout and appended to
// trade batch `tradeId` after its last line, with the wait and progress
// windows, the refusal box and the count. What was stored is returned.
LineImport ImportTradeLines(TFbDM& dm, int tradeId, const ConversionLayout& layout, const QString& fileName);

}  // namespace orvan
