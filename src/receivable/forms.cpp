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
  const ReceivableLayouts& l = ReceivableSendLayouts();
  RegisterOwnAnswerForm({kReceivableForm, QStringLiteral("receivable"),
                         {kReceivableRecordLength, {l.header}, {l.claim}, {l.trailer}},
                         writeBatch, ReceivableResultRecords(), ReceivableResultReader()});
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
