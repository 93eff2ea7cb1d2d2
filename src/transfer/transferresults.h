#pragma once
// The banks' answers to fund-transfer batches: the batch header comes back
// with its identifiers, every line with a processing flag, an error code and
// the amount left unprocessed, and the trailer with the bank's totals. The
// readers find the sent batch (Trans) and its lines (TranSub), mark them
// received and store the results. A file is checked whole before anything
// is written: its record lengths, record kinds and order, its bytes, its
// identifiers and its totals.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "recv/recvdispatch.h"
#include "send/recordlayout.h"

namespace orvan {

enum class TransferResultForm {
  Standard100,  // 100-byte records
  Default80,    // every bank without a form of its own, and bank 06
  Bank202224,
  Bank21,       // plain and grouped headers
  Bank04,
  Bank05,
};

// Applies the file in the caller's transaction; throws RecvFileError for a
// file that is refused as a whole.
void ReadTransferResult(TransferResultForm form, RecvContext& ctx, const RecvFile& file);

// The record descriptions a form reads (the bank-21 and bank-20 forms have
// two line layouts). Shared with the local VAN operator, which answers a
// send file in the same positions.
struct TransferResultLayouts {
  int length = 0;
  const RecordLayout* header = nullptr;
  const RecordLayout* line = nullptr;
  const RecordLayout* lineAlt = nullptr;  // bank 20 under login BK02405; bank 21 grouped
  const RecordLayout* trailer = nullptr;
  const RecordLayout* headerAlt = nullptr;  // bank 21 grouped
};
const TransferResultLayouts& ResultLayoutsOf(TransferResultForm form);

// Field conversions of the result files.
// The trimmed account, hyphenated only when the account-number library
// accepts it for the bank.
QString ResultAccountIfValid(const QString& bank, const QString& account);
// Resident or business number: hyphens removed, 10 digits as 3-2-5, 13 as 6-7.
QString ResultIdNumber(const QString& text);

}  // namespace orvan
