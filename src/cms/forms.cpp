// The CMS request forms: which bank takes which send form, which result
// form reads the bank's answer, and how a received result file is told
// apart. Registered once here; send preparation, receive dispatch and the
// local VAN operator read them from the form registry.
#include "cms/cmsforms.h"
#include "cms/cmsresults.h"
#include "forms/forms.h"

namespace orvan {
namespace {

const QString kCms = QStringLiteral("cms");

SendBatchWriter writerOf(const QString& form) {
  return [form](TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason) {
    CmsBatch b{batch.master, batch.lines, prep.loginId()};
    CmsBlockInfo info;
    if (!WriteCmsBlockAs(form, b, out.bytes, &info, reason)) return false;
    out.kind = 2;
    out.count = info.count;
    out.linesWritten = std::move(info.writtenLines);
    return true;
  };
}

FormRecords sendRecords(const QString& form) {
  const CmsLayouts& l = CmsLayoutsOf(form);
  FormRecords r;
  r.length = l.start->length;
  r.start = {l.start};
  r.data = {l.data};
  r.end = {l.end};
  return r;
}

struct Row {
  const QString& name;
  QStringList banks;
  bool chk100;
  bool newLayout;  // the ini switch UseNewCmsLayout
};

void registerForms() {
  // The writer table, first match wins.
  const Row rows[] = {
      {kCmsNew100, {QStringLiteral("07")}, false, true},
      {kCmsGeneral100, {}, true, false},
      {kCmsBank07, {QStringLiteral("07")}, false, false},
      {kCmsBank04, {QStringLiteral("04")}, false, false},
      {kCmsGeneral80, {}, false, false},
  };
  int order = 0;
  for (const Row& row : rows) {
    SendForm f;
    f.name = row.name;
    f.business = kCms;
    f.order = order += 10;
    f.when.banks = row.banks;
    if (row.chk100) f.when.bankFlags = {QStringLiteral("Chk100")};
    if (row.newLayout) f.when.switches = {&StartupFlags::useNewCmsLayout};
    f.records = sendRecords(row.name);
    f.recordLength = f.records.length;
    f.answeredBy = {f.name};
    f.writer = writerOf(row.name);
    RegisterSendForm(std::move(f));
  }

  ReceivedForm newLayout;
  newLayout.name = kCmsNew100;
  newLayout.kind = kCms;
  newLayout.order = 10;
  // Bank 07 answers in the new layout what went out in it: while the switch
  // is on, its files of 100-byte records. The batch a window happens to
  // stand on has no say in how a file is read.
  newLayout.when.switches = {&StartupFlags::useNewCmsLayout};
  newLayout.when.banks = {QStringLiteral("07")};
  newLayout.when.firstLineLength = 98;
  newLayout.records = CmsResultRecords(kCmsNew100);
  newLayout.reader = CmsResultReader(kCmsNew100);
  RegisterReceivedForm(newLayout);

  struct Receive {
    const QString& name;
    QStringList banks;
    int firstLineLength;
  };
  const Receive receives[] = {
      {kCmsGeneral100, {}, 98},
      {kCmsBank07, {QStringLiteral("07")}, 0},
      {kCmsBank04, {QStringLiteral("04")}, 0},
      {kCmsGeneral80, {}, 0},
  };
  order = 10;
  for (const Receive& row : receives) {
    ReceivedForm f;
    f.name = row.name;
    f.kind = kCms;
    f.order = order += 10;
    f.when.banks = row.banks;
    f.when.firstLineLength = row.firstLineLength;
    f.records = CmsResultRecords(row.name);
    f.reader = CmsResultReader(row.name);
    RegisterReceivedForm(std::move(f));
  }
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
