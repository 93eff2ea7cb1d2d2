#pragma once
// The bank's answer to purchase-fund loan batches: the header "12" with the
// batch number, each invoice's two records "22" with the bank's result code
// in the second, and a trailer "32" with the counts and sums. The whole file
// is checked before anything is written and applied in the transaction of
// its file; a file that cannot be read whole (a cut pair, an amount, count,
// invoice or batch number that is not a number) is refused and kept.
#include "forms/forms.h"

namespace orvan {

RecvReader LoanResultReader();
FormRecords LoanResultRecords();

// The result records, shared with the local VAN operator that writes them.
struct LoanResultLayouts {
  RecordLayout header, bill, loan, trailer;
};
const LoanResultLayouts& LoanResultLayoutsOf();

}  // namespace orvan
