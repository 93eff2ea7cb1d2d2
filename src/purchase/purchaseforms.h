#pragma once
// The purchase-card transfer send form, for purchase and reverse-purchase
// batches alike: a "<<HEADER>>" line naming the login and the institution's
// bank code, then records "GM100" H, one D per ready line and T, every one
// 198 bytes. The bank answers in the same record shapes (see
// purchaseresults.h), so the reader and the local VAN operator derive theirs
// from these descriptions.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <vector>

#include "send/recordlayout.h"
#include "send/sendlines.h"

namespace orvan {

inline const QString kPurchaseForm = QStringLiteral("purchase.transfer");
inline const QString kCompanyForm = QStringLiteral("company.information");
constexpr int kPurchaseRecordLength = 198;
inline const QByteArray kPurchaseHeaderTag = "<<HEADER>>";

struct PurchaseLayouts {
  const RecordLayout* headerLine = nullptr;  // "<<HEADER>>"
  const RecordLayout* header = nullptr;      // GM100 H
  const RecordLayout* line = nullptr;        // GM100 D
  const RecordLayout* trailer = nullptr;     // GM100 T
};
const PurchaseLayouts& PurchaseSendLayouts();

// One card batch: the Purchase row and its PurchaseSub lines keyed by
// column name (compared without regard to case); dates QDate or text.
// `bcode` is the bank code of the batch's own institution.
struct PurchaseBatch {
  QVariantHash master;
  SendLines lines;  // lines whose State is not 1 are skipped
  QString loginId;
  QString bcode;
};

struct PurchaseBlockInfo {
  int kind = 8;     // 8 purchase, 9 reverse purchase
  int count = 0;    // D records written
  qint64 sum = 0;   // their Amt
  std::vector<int> writtenLines;  // indices into PurchaseBatch::lines
};

// Appends the header line, H, D per ready line and T, each with CR LF; the
// H record's time is the clock's now. A batch that cannot be written
// correctly leaves `out` unchanged, returns false and says why in Korean,
// naming the batch and line.
bool WritePurchaseBlock(const PurchaseBatch& batch, QByteArray& out, PurchaseBlockInfo* info, QString* error);

}  // namespace orvan
