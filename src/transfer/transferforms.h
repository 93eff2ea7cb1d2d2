#pragma once
// The fund-transfer send forms: the records of each and the block (header,
// start record, data records, end record) written for a batch. Which form a
// batch's bank takes is the form registry's to say.
// Works over plain rows so the send preparation can feed it from any table
// object and the result readers can reuse the record descriptions.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <vector>

#include "send/recordlayout.h"
#include "send/sendlines.h"

namespace orvan {

// The names of the fund-transfer forms. A send form and the result form
// that reads its answer share a name where the bank's answer is that form's
// records with the bank's fields filled in.
inline const QString kFormGeneral100 = QStringLiteral("transfer.general100");  // Chk100 banks
inline const QString kFormSavings100 = QStringLiteral("transfer.savings100");  // Chk100 and bank 45
inline const QString kFormGeneral80 = QStringLiteral("transfer.general80");    // banks without a form of their own
inline const QString kFormBank20 = QStringLiteral("transfer.bank20");          // banks 20, 22, 24
inline const QString kFormBank21 = QStringLiteral("transfer.bank21");
inline const QString kFormBank04 = QStringLiteral("transfer.bank04");
inline const QString kFormBank05 = QStringLiteral("transfer.bank05");
inline const QString kFormBank81 = QStringLiteral("transfer.bank81");
inline const QString kFormBank03 = QStringLiteral("transfer.bank03");
inline const QString kFormBank07 = QStringLiteral("transfer.bank07");
inline const QString kFormNacf = QStringLiteral("transfer.nacf");    // banks 11, 12
inline const QString kFormFb790 = QStringLiteral("transfer.fb790");  // the bank's name inquiry

// The record descriptions of a form. A form may have several data layouts;
// the first whose condition value is true for the line (or that has no
// condition) is used.
struct TransferDataLayout {
  const char* condition;  // key of a boolean line value, "" = always
  const RecordLayout* layout;
};
struct TransferLayouts {
  // The bank's check value in the end record.
  enum class Check {
    None,
    DigitSums,      // bank 20: digit sums of the accounts modulo those of the amounts
    PasswordTotal,  // bank 81: end date, fixed password, count and total less the accounts' share
    Bank03FoldAmounts,  // bank 03: a code of four digits with every amount and the end date added in
    Bank03FoldDate,     // bank 03: the same code with only the end date added in
    NacfDigits,         // NACF: check digits on every line and over the file, counts by bank
  };
  // Whether writing the batch tells the send window that a collection
  // transfer went out.
  enum class Collection { ByCodeA, Always, Never };
  const RecordLayout* start = nullptr;
  std::vector<TransferDataLayout> data;
  const RecordLayout* end = nullptr;
  Check check = Check::None;
  Collection collection = Collection::ByCodeA;
};
// Empty (null start) for a form the program does not write.
const TransferLayouts& LayoutsOf(const QString& form);
// The layout sets a form writes: the form itself, or for the banks whose
// form depends on the batch (21, 03) each of its sub-forms, the usual first.
QStringList TransferSubForms(const QString& form);
// The forms the program writes, by name.
const QStringList& WrittenTransferForms();
// Every description above, for the tiling check.
std::vector<const RecordLayout*> AllTransferLayouts();

// One batch as the preparation reads it. Rows are keyed by the column names
// of `Trans`, `TranSub` and `BankCode` (compared without regard to case);
// dates are QDate or 'YYYY-MM-DD' text, money whole won.
struct TransferBatch {
  QVariantHash master;                 // the Trans row
  SendLines lines;                     // its ready TranSub rows; rows whose State is not 1 are skipped
  QVariantHash bank;                   // the BankCode row of master BankID: Chk100, ChkJumin, SENDVERSION
  QString loginId;                     // LoginID of the communication settings
  QHash<QString, QString> codeDNames;  // FBCodes kind "D" names by ID, for the bank 20 form
  bool joheungNumber = false;          // the ini switch JoheungNumber, for the bank 21 payment form
};

struct TransferBlockInfo {
  QString form;
  int count = 0;                       // data records written
  qint64 total = 0;                    // their amounts
  bool hasCollectionTransfer = false;  // CodeA "B"
  QString sendVersion;                 // the bank's SENDVERSION, for the send window
  std::vector<int> writtenLines;       // places in TransferBatch::lines of the lines written
  QString leftOut;                     // why ready lines were left out of a written batch; empty: none were
};

// Appends the NEHEAD line and the S, D..., E records, each with CR LF, in
// the form the form registry chooses for the batch's bank row (the bank 21
// payment form writes one such block per group of lines). A batch that
// cannot be written correctly (a form not built, a number too large for its
// field, no check value) leaves `out` unchanged, returns false and explains
// why in Korean, naming the batch.
bool WriteTransferBlock(const TransferBatch& batch, QByteArray& out, TransferBlockInfo* info, QString* error);
// The same in the given form.
bool WriteTransferBlockAs(const QString& form, const TransferBatch& batch, QByteArray& out, TransferBlockInfo* info,
                          QString* error);

}  // namespace orvan
