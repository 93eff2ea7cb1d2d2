#pragma once
// What CMS request batches bring to the shared batch operations and windows:
// the request counts by kind instead of amounts, copies that keep a
// received batch received, no receive cancel, the result figures, and the
// checks of a batch and of a line being saved.
#include <QDate>
#include <QString>

#include "batches/batchops.h"

namespace orvan {

const BusinessDescriptor& CmsBusiness();
const BatchRules& CmsBatchRules();
BatchOperations CmsOperations(TFbDM& dm);

// A batch being saved: the withdrawals may not end before they start.
EntryCheck CheckCmsBatchDates(const QDate& startDate, const QDate& endDate);

// The batch a request line belongs to, as the lines window keeps it.
struct CmsLineBatch {
  int id = 0;
  QString bank;
};
// A request line as typed; the checks hyphenate a valid account.
struct CmsLineEntry {
  QString bank;
  QString account;
  QString autoDate;
  QString jumin;
  QDate trsDate;  // the application date
};
// The save checks of a line in their order; a question goes through the
// prompter and a confirmed one lets the entry pass.
EntryCheck CheckCmsLineEntry(TFbDM& dm, const CmsLineBatch& batch, CmsLineEntry& e);

}  // namespace orvan
