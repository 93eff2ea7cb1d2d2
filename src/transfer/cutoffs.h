#pragma once
// The same-day send cut-offs of fund transfers.
#include <QSqlDatabase>

namespace orvan {

// The same-day cut-offs checked before a send: kind 3 (bank "03", after
// 16:00:00) and kind 12 (bank "12": CodeA "B" from 15:00:00, "C" at any
// hour). Shows the message and returns false when a waiting batch of
// today blocks the send; throws DbError when the batches cannot be read.
bool SameDayCutoffOk(int kind, const QSqlDatabase& db);

}  // namespace orvan
