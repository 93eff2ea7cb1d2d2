#pragma once
// What e-receivable batches bring to the shared batch operations and
// windows: totals of the claim amounts, copies dated for the next working
// day, the result figures, and the checks of a claim being saved. A claim
// the bank answered with "0000" was processed.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantHash>

#include "batches/batchops.h"

namespace orvan {

const BusinessDescriptor& ReceivableBusiness();
const BatchRules& ReceivableBatchRules();
BatchOperations ReceivableOperations(TFbDM& dm);

// The kinds of claim ("구   분"), value and name in list order.
const QList<QPair<QString, QString>>& ReceivableKinds();
// The name a stored kind shows: "1" is cash, anything else a bill.
QString ReceivableKindName(const QString& value);

// The save checks of a claim in their order, on the typed texts by column.
EntryCheck CheckReceivableLine(const QVariantHash& typed);

// The print selections: "정상자료" the received claims the bank processed
// ("0000"), "불능자료" those it answered with another code.
QString ReceivableLineFilter(int data);

}  // namespace orvan
