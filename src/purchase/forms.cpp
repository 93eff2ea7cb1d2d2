// The card forms: one transfer form for purchase and reverse-purchase
// batches, written and answered in 198-byte records, and the company
// information that only comes in. Registered once here; send preparation,
// receive dispatch and the local VAN operator read them from the form
// registry.
#include <QSqlQuery>

#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "forms/forms.h"
#include "purchase/purchaseforms.h"
#include "purchase/purchaseresults.h"

namespace orvan {
namespace {

// The bank code of the batch's own institution; the batch's copy of it when
// the institution row is gone.
QString institutionBCode(TSendPreparation& prep, const QVariantHash& master) {
  QSqlQuery q = ExecSql(prep.dm().db(), QStringLiteral("SELECT BCode FROM KiGwan WHERE Part = ? AND KiGwanID = ?"),
                        {RowValue(master, QStringLiteral("Gubun")).toString().trimmed() == QLatin1String("1")
                             ? QStringLiteral("8")
                             : QStringLiteral("9"),
                         RowValue(master, QStringLiteral("KiGwanID"))});
  if (q.next() && !q.value(0).toString().trimmed().isEmpty()) return q.value(0).toString().trimmed();
  return RowValue(master, QStringLiteral("BCode")).toString().trimmed();
}

bool writeBatch(TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason) {
  PurchaseBatch b{batch.master, batch.lines, prep.loginId(), institutionBCode(prep, batch.master)};
  PurchaseBlockInfo info;
  if (!WritePurchaseBlock(b, out.bytes, &info, reason)) return false;
  out.kind = info.kind;
  out.count = info.count;
  out.linesWritten = std::move(info.writtenLines);
  return true;
}

void registerForms() {
  const PurchaseLayouts& l = PurchaseSendLayouts();
  RegisterOwnAnswerForm({kPurchaseForm, QStringLiteral("purchase"),
                         {kPurchaseRecordLength, {l.headerLine, l.header}, {l.line}, {l.trailer}},
                         writeBatch, PurchaseResultRecords(), PurchaseResultReader()});

  ReceivedForm companies;
  companies.name = kCompanyForm;
  companies.kind = QStringLiteral("company");
  companies.records = CompanyInfoRecords();
  companies.reader = CompanyInfoReader();
  RegisterReceivedForm(std::move(companies));
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
