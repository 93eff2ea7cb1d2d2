#pragma once
// The trade-information send form: a header record "11", an invoice pair
// "21" + "22" per ready line and a trailer "44", each 78 bytes. The bank
// answers in the same records with the family digit at byte 78, so the
// result reader derives its records from these descriptions.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <vector>

#include "send/recordlayout.h"
#include "send/sendlines.h"

namespace orvan {

inline const QString kTradeForm = QStringLiteral("trade.information");
constexpr int kTradeRecordLength = 78;

struct TradeLayouts {
  const RecordLayout* header = nullptr;   // "11"
  const RecordLayout* invoice = nullptr;  // "21"
  const RecordLayout* payment = nullptr;  // "22"
  const RecordLayout* trailer = nullptr;  // "44"
};
const TradeLayouts& TradeSendLayouts();

// A text as the bank's host takes it: runs of host-safe characters as they
// stand, other runs between shift-out (0x0E) and shift-in (0x0F); blank runs
// dropped, and no more than ten runs read.
QByteArray HostText(const QString& text);
// At most `width` bytes of a host text. A cut that falls inside a shifted
// run closes it with a shift-in in place of the last whole character that
// does not fit, so the host never sees half a character or an open run.
QByteArray FitHostText(const QByteArray& host, int width);

// One trade batch: the Trade row and its TradeSub lines, keyed by column
// name (compared without regard to case); dates QDate or 'YYYY-MM-DD' text.
struct TradeBatch {
  QVariantHash master;
  SendLines lines;  // lines whose State is not 1 are skipped
  QString loginId;
};

struct TradeBlockInfo {
  int count = 0;  // invoice lines written
  qint64 sum = 0;  // their Money
  std::vector<int> writtenLines;  // indices into TradeBatch::lines
};

// Appends the NEHEAD line, "11", "21"/"22" per ready line and "44" with CR
// LF. A batch that cannot be written correctly (an amount that is negative
// or too long for its field) leaves `out` unchanged, returns false and says
// why in Korean, naming the batch and line.
bool WriteTradeBlock(const TradeBatch& batch, QByteArray& out, TradeBlockInfo* info, QString* error);

}  // namespace orvan
