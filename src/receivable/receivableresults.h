#pragma once
// The bank's answer to e-receivable batches: the header "10" repeated, each
// claim "20" with the bank's result code, and a trailer "30" with the counts
// and sums. The whole file is checked before anything is written and
// applied in the transaction of its file; a file that cannot be read whole
// (a cut record, an amount or count that is not a number) is refused and
// kept. A result that matches no claim of the batch is reported, never
// dropped in silence.
#include "forms/forms.h"

namespace orvan {

RecvReader ReceivableResultReader();
FormRecords ReceivableResultRecords();

// The result records, shared with the local VAN operator that writes them.
struct ReceivableResultLayouts {
  RecordLayout header, claim, trailer;
};
const ReceivableResultLayouts& ReceivableResultLayoutsOf();

}  // namespace orvan
