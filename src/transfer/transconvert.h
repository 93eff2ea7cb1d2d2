#pragma once
// Fund-transfer lines converted from a company's own file: each record cut
// by a conversion layout into the ten items (bank, account, kind, amount,
// day, holder, resident number, passbook text, tag, payer number), checked
// item by item and appended to a batch. Rejected records are listed with
// their reasons; nothing of an import is stored unless all of it could be.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "convert/records.h"
#include "transfer/transrules.h"

namespace orvan {

class TFbDM;

// The items of a fund-transfer record, in layout order.
enum TransferItem {
  ItemBank = 1, ItemAccount, ItemKind, ItemAmount, ItemDay, ItemHolder, ItemJumin, ItemNinja, ItemTag, ItemPayer
};
// The item names as the layout dialog lists them.
const QStringList& TransferItemNames();

struct TransferImport {
  int processed = 0;    // records taken, rejected ones included
  int stored = 0;       // lines added
  QStringList errors;   // one entry per fault: the record followed by its label
  bool merged88 = false;  // a code 21 or 26 became 88
  bool merged81 = false;  // a code 05 became 81
  int highestLineId = 0;  // after the import
  bool completed = false;  // the file was read and the lines written
};

// Where converted lines go and which checks they pass: the lines of a
// batch with every check of its lines window, or the lines of a saved group
// with only the group's (bank known, day 1 to 31, kind given and known,
// account given and accepted or confirmed; no merger, resident-number or
// payer-number rule, as a group is no transfer yet).
struct TransferImportTarget {
  QString table = QStringLiteral("TranSub");
  bool groupChecks = false;
};
inline TransferImportTarget GroupImportTarget() { return {QStringLiteral("GBankSub"), true}; }

// Appends a line per good record to the batch, in one transaction; line
// numbers follow highestLineId, one per record (rejected records leave
// gaps). An account the library refuses is asked about through the
// prompter. A line the database refuses is listed with the reason. Throws
// DbError when the transaction cannot be written; the batch is unchanged.
TransferImport ImportTransferRecords(TFbDM& dm, const LineBatch& batch, const ConversionLayout& layout,
                                     const QList<QByteArray>& records, int highestLineId,
                                     const std::function<void()>& step = {},
                                     const TransferImportTarget& target = {});

// The whole run as the lines window and orvanctl start it: the records
// read, the progress shown, the import, the error list saved as
// Temp/ErrorList.Txt under the application folder with the offer to open it
// (`openFile` opens a file with its program; empty: nothing is opened), the
// count and the merger notices. Failures reach the user; the result counts
// what was done.
TransferImport RunTransferImport(TFbDM& dm, const LineBatch& batch, const ConversionLayout& layout,
                                 const QString& fileName, int highestLineId,
                                 const std::function<void(const QString&)>& openFile = {},
                                 const TransferImportTarget& target = {});

// The error list's place.
QString ErrorListPath();

}  // namespace orvan

namespace orvan {
struct CtlContext;
// orvanctl import --layout NAME FILE --batch ID; orvanctl export --batch ID FILE.xlsx
int CtlImport(CtlContext& ctx);
int CtlExport(CtlContext& ctx);
}  // namespace orvan
