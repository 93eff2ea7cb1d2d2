#pragma once
// What fund-transfer batches bring to the shared batch operations: which
// columns their copies keep, the bank mergers and the resident-number
// cut-off of a copy, the verification code after every change of lines, the
// receive cancel and the result figures; and a batch built from a saved
// group, which only fund transfers have.
#include "batches/batchops.h"

namespace orvan {

const BusinessDescriptor& TransferBusiness();
const BatchRules& TransferBatchRules();
BatchOperations TransferOperations(TFbDM& dm);

// The copy of a batch is refused while its lines hold full resident numbers
// that the batch's bank no longer takes; empty when the copy may go on.
QString ResidentNumberCopyRefusal(BatchOperations& ops, const QSqlRecord& batch);

// A new batch from a saved group (GBank) with its lines; it becomes current.
bool BatchFromGroup(TFbDM& dm, int groupId);

}  // namespace orvan
