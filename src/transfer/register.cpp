// The fund-transfer writer and result readers, installed in send
// preparation and receive dispatch.
#include "send/prepare.h"
#include "recv/recvdispatch.h"
#include "transfer/transferforms.h"
#include "transfer/transferresults.h"

namespace orvan {
namespace {

QVariant valueOf(const QVariantHash& row, const QString& name) {
  for (auto i = row.constBegin(); i != row.constEnd(); ++i)
    if (i.key().compare(name, Qt::CaseInsensitive) == 0) return i.value();
  return {};
}

bool writeBatch(TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason) {
  TransferBatch t;
  t.master = batch.master;
  t.lines = batch.lines;
  t.bank = batch.bank;
  t.loginId = prep.loginId();
  t.codeDNames = SendCodeNames(prep.dm().db(), valueOf(batch.master, QStringLiteral("BankID")).toString().trimmed(),
                               QStringLiteral("D"));
  TransferBlockInfo info;
  if (!WriteTransferBlock(t, out.bytes, &info, reason)) return false;
  out.kind = 1;
  out.count = info.count;
  out.hasCollectionTransfer = info.hasCollectionTransfer;
  out.sendVersion = info.sendVersion.trimmed().toInt();
  return true;
}

RecvReader reader(TransferResultForm form) {
  return [form](RecvContext& ctx, const RecvFile& file) { ReadTransferResult(form, ctx, file); };
}

const bool installed = [] {
  using F = TransferResultForm;
  InstallSendWriter(QStringLiteral("Trans"), writeBatch);
  SetRecvReader("transfer.standard100", reader(F::Standard100));
  SetRecvReader("transfer.bank202224", reader(F::Bank202224));
  SetRecvReader("transfer.bank21", reader(F::Bank21));
  SetRecvReader("transfer.bank04", reader(F::Bank04));
  SetRecvReader("transfer.bank05", reader(F::Bank05));
  SetRecvReader("transfer.bank06", reader(F::Default80));
  SetRecvReader("transfer.default80", reader(F::Default80));
  return true;
}();

}  // namespace
}  // namespace orvan
