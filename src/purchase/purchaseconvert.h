#pragma once
// Card lines converted from a company's own file: each record cut by a
// "자료변환" layout of the card kind. A bank code the table does not hold, an
// account that is not digits (or that the user declines) and a resident
// number the batch's bank no longer takes put the record on the error list
// and leave it out; an impossible date or amount ends the run with its
// reason, the lines before it staying.
#include <functional>

#include "convert/lineimport.h"

namespace orvan {

enum PurchaseItem {
  PurchaseItemComp = 1, PurchaseItemBank, PurchaseItemAccount, PurchaseItemSaupNo, PurchaseItemJoinNo,
  PurchaseItemIcheDate, PurchaseItemSetDate, PurchaseItemAllotTerm, PurchaseItemAmt, PurchaseItemJooruAmt,
  PurchaseItemNJooruAmt, PurchaseItemCMSCd, PurchaseItemLimitAmt, PurchaseItemComment, PurchaseItemExcGbn,
  PurchaseItemCorpGbn
};

// The checks of one record for a batch of that bank and kind.
RecordCutter PurchaseRecordCutter(TFbDM& dm, const QString& batchBank, const QString& gubun);

// The run of the lines window: the file read by the layout and appended to
// card batch `batchId` of kind `gubun` after its last line, with the wait and
// progress windows, the error list (written to the program's Temp folder and
// offered to open), the refusal box and the count of records processed.
LineImport ImportPurchaseLines(TFbDM& dm, int batchId, const QString& gubun, const ConversionLayout& layout,
                               const QString& fileName, const std::function<void(const QString&)>& openFile = {});

}  // namespace orvan
