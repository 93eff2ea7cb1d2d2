#pragma once
// The e-receivable send form: a header record "10", one claim record "20"
// per ready line and a trailer "30", each 148 bytes. The bank answers in the
// same records with its result code in the claim's blanks and its figures in
// the trailer's, so the result reader derives its records from these.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <vector>

#include "send/recordlayout.h"
#include "send/sendlines.h"

namespace orvan {

inline const QString kReceivableForm = QStringLiteral("receivable.standard");
constexpr int kReceivableRecordLength = 148;

struct ReceivableLayouts {
  const RecordLayout* header = nullptr;   // "10"
  const RecordLayout* claim = nullptr;    // "20"
  const RecordLayout* trailer = nullptr;  // "30"
};
const ReceivableLayouts& ReceivableSendLayouts();

// One receivable batch: the CTrade row and its CTradeSub lines, keyed by
// column name (compared without regard to case).
struct ReceivableBatch {
  QVariantHash master;
  SendLines lines;  // lines whose State is not 1 are skipped
  QString loginId;
};

struct ReceivableBlockInfo {
  int count = 0;    // claims written
  qint64 sum = 0;   // their YSangWon
  std::vector<int> writtenLines;  // indices into ReceivableBatch::lines
};

// Appends the NEHEAD line, "10", "20" per ready line and "30" with CR LF. A
// batch that cannot be written whole (an amount negative or too long for
// its field, a sum past the trailer's 13 digits) leaves `out` unchanged,
// returns false and says why in Korean, naming the batch and line.
bool WriteReceivableBlock(const ReceivableBatch& batch, QByteArray& out, ReceivableBlockInfo* info, QString* error);

}  // namespace orvan
