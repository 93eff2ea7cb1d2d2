// The purchase-fund loan form: one for every bank, written and answered in
// the same 148-byte records. Registered once here; send preparation, receive
// dispatch and the local VAN operator read it from the form registry.
#include "forms/forms.h"
#include "loan/loanforms.h"
#include "loan/loanresults.h"

namespace orvan {
namespace {

bool writeBatch(TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason) {
  LoanBatch b{batch.master, batch.lines, prep.loginId()};
  LoanBlockInfo info;
  if (!WriteLoanBlock(b, out.bytes, &info, reason)) return false;
  out.kind = 7;
  out.count = info.count;
  out.linesWritten = std::move(info.writtenLines);
  return true;
}

void registerForms() {
  const LoanLayouts& l = LoanSendLayouts();
  RegisterOwnAnswerForm({kLoanForm, QStringLiteral("loan"),
                         {kLoanRecordLength, {l.header}, {l.bill, l.loan}, {l.trailer}},
                         writeBatch, LoanResultRecords(), LoanResultReader()});
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
