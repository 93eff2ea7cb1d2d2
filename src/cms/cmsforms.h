#pragma once
// The CMS request send forms: the records of each and the block (header
// line, start record, data records, end record) written for a request
// batch. Which form a batch's bank takes is the form registry's to say; the
// result readers derive their records from these descriptions.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <vector>

#include "send/recordlayout.h"
#include "send/sendlines.h"

namespace orvan {

inline const QString kCmsNew100 = QStringLiteral("cms.new100");          // bank 07 under UseNewCmsLayout
inline const QString kCmsGeneral100 = QStringLiteral("cms.general100");  // Chk100 banks
inline const QString kCmsBank07 = QStringLiteral("cms.bank07");
inline const QString kCmsBank04 = QStringLiteral("cms.bank04");
inline const QString kCmsGeneral80 = QStringLiteral("cms.general80");  // any other bank

struct CmsLayouts {
  const RecordLayout* start = nullptr;
  const RecordLayout* data = nullptr;
  const RecordLayout* end = nullptr;
};
// Null start for a name that is no CMS form.
const CmsLayouts& CmsLayoutsOf(const QString& form);
const QStringList& CmsFormNames();

// One request batch: the Cms row and its CmsSub lines, keyed by column name
// (compared without regard to case); dates QDate or 'YYYY-MM-DD' text.
struct CmsBatch {
  QVariantHash master;
  SendLines lines;  // lines whose State is not 1 are skipped
  QString loginId;
};

struct CmsBlockInfo {
  int count = 0;                     // data records written
  int newCount = 0, delCount = 0, editCount = 0;
  std::vector<int> writtenLines;  // indices into CmsBatch::lines of the lines written
};

// Appends the NEHEAD line and the S, D..., E records with CR LF in the given
// form. A ready line whose request kind (CodeF) is not 1, 2 or 3 is left out
// and not counted. A batch that cannot be written correctly (a number too
// long for its field, an unknown form) leaves `out` unchanged, returns false
// and says why in Korean, naming the batch.
bool WriteCmsBlockAs(const QString& form, const CmsBatch& batch, QByteArray& out, CmsBlockInfo* info, QString* error);

}  // namespace orvan
