// The trade-information form: one for every bank, written and answered in
// the same 78-byte records. Registered once here; send preparation, receive
// dispatch and the local VAN operator read it from the form registry.
#include "forms/forms.h"
#include "trade/traderesults.h"
#include "trade/tradeforms.h"

namespace orvan {
namespace {

bool writeBatch(TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason) {
  TradeBatch b{batch.master, batch.lines, prep.loginId()};
  TradeBlockInfo info;
  if (!WriteTradeBlock(b, out.bytes, &info, reason)) return false;
  out.kind = 5;
  out.count = info.count;
  out.linesWritten = std::move(info.writtenLines);
  return true;
}

void registerForms() {
  const TradeLayouts& l = TradeSendLayouts();
  RegisterOwnAnswerForm({kTradeForm, QStringLiteral("trade"),
                         {kTradeRecordLength, {l.header}, {l.invoice, l.payment}, {l.trailer}},
                         writeBatch, TradeResultRecords(), TradeResultReader()});
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
