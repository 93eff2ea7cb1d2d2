#pragma once
// The bank's answer to trade-information batches: one file of 78-byte
// records in families, told by the digit at byte 78. Family 1 returns the
// batches with a result per invoice line; families 2 and 3 are the fund
// transfers and repayments the bank made against them. The whole file is
// checked before anything is written and applied in one transaction; a file
// that cannot be read whole is refused and kept.
#include "forms/forms.h"

namespace orvan {

RecvReader TradeResultReader();
FormRecords TradeResultRecords();

// The result records by kind, shared with the local VAN operator that
// writes them.
struct TradeResultLayouts {
  RecordLayout header, invoice, payment, result, processed, trailer;  // family 1
  RecordLayout transferHeader, transfer, transferDetail;              // families 2 and 3; trailer as family 1
};
const TradeResultLayouts& TradeResultLayoutsOf();

// What the transfer family digit stores in TradeIcheSub.GuBun.
QString TradeTransferKindText(int family);

}  // namespace orvan
