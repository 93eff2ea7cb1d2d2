#pragma once
// The banks' answers to fund-transfer batches: the batch header comes back
// with its identifiers, every line with a processing flag, an error code and
// the amount left unprocessed, and the trailer with the bank's totals. The
// readers find the sent batch (Trans) and its lines (TranSub), mark them
// received and store the results; a batch the database does not hold is
// created from the answer. A file is checked whole before anything is
// written: its record lengths, record kinds and order, its bytes, its
// identifiers and its totals.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "recv/recvdispatch.h"
#include "forms/forms.h"
#include "send/recordlayout.h"

namespace orvan {

// The reader of a result form ("transfer.general80"); empty for a form
// without one. Applies a file in the caller's transaction; throws
// RecvFileError for a file that is refused as a whole.
RecvReader TransferResultReader(const QString& form);
// The record descriptions the reader of a form reads (the bank-21 form has
// a grouped header and line besides its plain ones, the bank-20 form a line
// for login BK02405). Empty for a form without a reader.
FormRecords TransferResultRecords(const QString& form);

// Field conversions of the result files.
// The trimmed account, hyphenated only when the account-number library
// accepts it for the bank.
QString ResultAccountIfValid(const QString& bank, const QString& account);
// Resident or business number: hyphens removed, 10 digits as 3-2-5, 13 as 6-7.
QString ResultIdNumber(const QString& text);

}  // namespace orvan
