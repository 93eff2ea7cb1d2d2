// The CMS request forms: the bank's form of a request batch and how the
// bank's result files are told apart. Neither the request files nor the
// results are written or read yet: batches stay unsent and result files are
// kept, each with the reason.
#include "db/fbdm.h"
#include "db/table.h"
#include "forms/forms.h"

namespace orvan {
namespace {

const QString kCms = QStringLiteral("cms");

struct Row {
  const char* name;
  QStringList banks;
  bool chk100;
  bool newLayout;  // the ini switch UseNewCmsLayout
  int recordLength;
};

void registerForms() {
  const Row rows[] = {
      {"cms.new100", {QStringLiteral("07")}, false, true, 98},
      {"cms.general100", {}, true, false, 98},
      {"cms.bank07", {QStringLiteral("07")}, false, false, 78},
      {"cms.bank04", {QStringLiteral("04")}, false, false, 78},
      {"cms.general80", {}, false, false, 78},
  };
  int order = 0;
  for (const Row& row : rows) {
    SendForm f;
    f.name = QString::fromLatin1(row.name);
    f.business = kCms;
    f.order = order += 10;
    f.when.banks = row.banks;
    if (row.chk100) f.when.bankFlags = {QStringLiteral("Chk100")};
    if (row.newLayout) f.when.switches = {&StartupFlags::useNewCmsLayout};
    f.recordLength = row.recordLength;
    f.answeredBy = {f.name};
    RegisterSendForm(std::move(f));
  }

  ReceivedForm newLayout;
  newLayout.name = QStringLiteral("cms.new100");
  newLayout.kind = kCms;
  newLayout.order = 10;
  newLayout.when.switches = {&StartupFlags::useNewCmsLayout};
  // The bank of the CMS batch table's current row decides, wherever the
  // table stands: the result file itself does not tell the new layout apart.
  newLayout.when.also = [](RecvProbe& p) {
    if (!p.dm) return false;
    DbTable& cms = p.dm->tblCms();
    return cms.isOpen() && !cms.isEmpty() && cms.text(QStringLiteral("BankID")).trimmed() == QLatin1String("07");
  };
  RegisterReceivedForm(newLayout);

  struct Receive {
    const char* name;
    QStringList banks;
    int firstLineLength;
  };
  const Receive receives[] = {
      {"cms.general100", {}, 98},
      {"cms.bank07", {QStringLiteral("07")}, 0},
      {"cms.bank04", {QStringLiteral("04")}, 0},
      {"cms.general80", {}, 0},
  };
  order = 10;
  for (const Receive& row : receives) {
    ReceivedForm f;
    f.name = QString::fromLatin1(row.name);
    f.kind = kCms;
    f.order = order += 10;
    f.when.banks = row.banks;
    f.when.firstLineLength = row.firstLineLength;
    RegisterReceivedForm(std::move(f));
  }
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
