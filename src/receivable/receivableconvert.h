#pragma once
// E-receivable claims converted from a company's own file: each record cut
// by a "전자외상매출" layout into the claim number, kind, amount, business
// number, claim account, maturity date and settlement account. The first
// value that fails ends the run with its reason; the lines before it stay.
#include "convert/lineimport.h"

namespace orvan {

// The items of a claim record, in layout order.
enum ReceivableItem {
  ReceivableItemNo = 1, ReceivableItemKind, ReceivableItemAmount, ReceivableItemSaNo, ReceivableItemAccount,
  ReceivableItemEndDate, ReceivableItemSettlement
};

RecordOutcome CutReceivableRecord(const QByteArray& record, const ConversionLayout& layout);

// The run of the lines window: the file read by the layout and appended to
// receivable batch `batchId` after its last line.
LineImport ImportReceivableLines(TFbDM& dm, int batchId, const ConversionLayout& layout, const QString& fileName);

}  // namespace orvan
