#pragma once
// Saved groups of fund-transfer lines (GBank, GBankSub): templates from
// which the transfer window builds batches. They are kept with the batch
// operations every batch business shares, but are never sent: their keys
// lie above the batch keys, their names are unique, and a copy takes a new
// name.
#include <QString>

#include "batches/batchops.h"

class QSqlDatabase;

namespace orvan {

// Not a registered business: groups have no menu of their own beyond the
// transfer business's entry, no send and no receive.
const BusinessDescriptor& GroupBusiness();
const BatchRules& GroupBatchRules();
BatchOperations GroupOperations(TFbDM& dm);

// The largest group key + 1, lifted above 1,000,000 so that a group key is
// never a batch key.
int NextGroupKey(TFbDM& dm);
// Whether another group than `exceptId` has that name (trimmed).
bool GroupNameUsed(const QSqlDatabase& db, const QString& name, int exceptId);
// The group under a new name with a copy of each line; it becomes current.
CopyOutcome CopyGroup(TFbDM& dm, int groupId, const QString& name);

}  // namespace orvan
