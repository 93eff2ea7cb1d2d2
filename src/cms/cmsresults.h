#pragma once
// The banks' answers to CMS request batches: the batch header comes back
// with its identifiers, every request line with a processing flag and an
// error code, and the trailer with the counts per request kind. The readers
// find the sent batch (Cms) and its lines (CmsSub), mark them received and
// store the results; a batch the database does not hold is created from the
// answer. A file is checked whole before anything is written.
#include <QString>

#include "forms/forms.h"

namespace orvan {

// The reader of a CMS result form; empty for a name that is none.
RecvReader CmsResultReader(const QString& form);
// The records that reader reads; empty for a name that is none.
FormRecords CmsResultRecords(const QString& form);

}  // namespace orvan
