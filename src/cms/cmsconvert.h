#pragma once
// CMS request lines converted from a company's own file: each record cut by
// a "CMS신청 자료변환" layout into bank, account, application kind,
// transaction kind, withdrawal day, branch, application date, resident
// number, holder and payer number, checked in that order; the first value
// that fails ends the run with its reason, the lines before it stay.
#include "cms/cmsops.h"
#include "convert/lineimport.h"

namespace orvan {

// The items of a CMS request record, in layout order.
enum CmsItem {
  CmsItemBank = 1, CmsItemAccount, CmsItemCodeF, CmsItemCodeD, CmsItemAutoDate, CmsItemBranch, CmsItemTrsDate,
  CmsItemJumin, CmsItemHolder, CmsItemPayer
};

// The checks of one record for the batch; an account the library refuses
// is asked about through the prompter.
RecordCutter CmsRecordCutter(TFbDM& dm, const CmsLineBatch& batch);

// The run of the lines window: the file read by the layout and appended to
// the batch after line `highestLineId`, with the boxes of the run.
LineImport ImportCmsLines(TFbDM& dm, const CmsLineBatch& batch, const ConversionLayout& layout,
                          const QString& fileName, int highestLineId);

}  // namespace orvan
