// The e-receivable form: one for every bank, written and answered in the
// same 148-byte records. Registered once here; send preparation, receive
// dispatch and the local VAN operator read it from the form registry.
#include "forms/forms.h"
#include "receivable/receivableforms.h"
#include "receivable/receivableresults.h"

namespace orvan {
namespace {

bool writeBatch(TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason) {
  ReceivableBatch b{batch.master, batch.lines, prep.loginId()};
  ReceivableBlockInfo info;
  if (!WriteReceivableBlock(b, out.bytes, &info, reason)) return false;
  out.kind = 5;
  out.count = info.count;
  out.linesWritten = std::move(info.writtenLines);
  return true;
}

void registerForms() {
  SendForm send;
  send.name = kReceivableForm;
  send.business = QStringLiteral("receivable");
  send.recordLength = kReceivableRecordLength;
  const ReceivableLayouts& l = ReceivableSendLayouts();
  send.records.length = kReceivableRecordLength;
  send.records.start = {l.header};
  send.records.data = {l.claim};
  send.records.end = {l.trailer};
  send.answeredBy = {kReceivableForm};
  send.writer = writeBatch;
  RegisterSendForm(std::move(send));

  ReceivedForm result;
  result.name = kReceivableForm;
  result.kind = QStringLiteral("receivable");
  result.records = ReceivableResultRecords();
  result.reader = ReceivableResultReader();
  RegisterReceivedForm(std::move(result));
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
