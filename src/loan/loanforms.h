#pragma once
// The purchase-fund loan send form: a header record "12", two records "22"
// per ready invoice (kind 1, the bill and the invoice; kind 2, the payment
// and the loan) and a trailer "32", each 148 bytes. The bank answers in the
// same records with its result code in the kind-2 record and its figures in
// the trailer, so the result reader derives its records from these.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <vector>

#include "send/recordlayout.h"
#include "send/sendlines.h"

namespace orvan {

inline const QString kLoanForm = QStringLiteral("loan.standard");
constexpr int kLoanRecordLength = 148;

struct LoanLayouts {
  const RecordLayout* header = nullptr;   // "12"
  const RecordLayout* bill = nullptr;     // "22" kind 1
  const RecordLayout* loan = nullptr;     // "22" kind 2
  const RecordLayout* trailer = nullptr;  // "32"
};
const LoanLayouts& LoanSendLayouts();

// One loan batch: the CHBTrade row and its CHBTradeSub lines, keyed by column
// name (compared without regard to case).
struct LoanBatch {
  QVariantHash master;
  SendLines lines;  // lines whose State is not 1 are skipped
  QString loginId;
};

struct LoanBlockInfo {
  int count = 0;   // invoices written
  qint64 sum = 0;  // their DaeChulPrice
  std::vector<int> writtenLines;  // indices into LoanBatch::lines
};

// The refusal text as the kind-2 record's four-digit field holds it: its
// digits when the text is a number of at most four digits, else zeros (a
// Korean text there would put half characters into a number field).
QByteArray LoanRefusalDigits(const QString& notRslt);

// Appends the NEHEAD line, "12", the two "22" of each ready line and "32"
// with CR LF. Both records of a line carry its place among the batch's
// lines. A batch that cannot be written whole (an amount negative or too
// long, a batch or institution number too long for its field) leaves `out`
// unchanged, returns false and says why in Korean, naming the batch and line.
bool WriteLoanBlock(const LoanBatch& batch, QByteArray& out, LoanBlockInfo* info, QString* error);

}  // namespace orvan
