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
  SendForm send;
  send.name = kLoanForm;
  send.business = QStringLiteral("loan");
  send.recordLength = kLoanRecordLength;
  const LoanLayouts& l = LoanSendLayouts();
  send.records.length = kLoanRecordLength;
  send.records.start = {l.header};
  send.records.data = {l.bill, l.loan};
  send.records.end = {l.trailer};
  send.answeredBy = {kLoanForm};
  send.writer = writeBatch;
  RegisterSendForm(std::move(send));

  ReceivedForm result;
  result.name = kLoanForm;
  result.kind = QStringLiteral("loan");
  result.records = LoanResultRecords();
  result.reader = LoanResultReader();
  RegisterReceivedForm(std::move(result));
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
