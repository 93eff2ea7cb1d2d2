#pragma once
// The bank's answer to an e-receivable block, as the local VAN operator
// writes it: the header as it came, each claim with the bank's result code
// ("0000", or the refusal chosen for it) and a trailer with the counts and
// sums of both.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "forms/blockanswer.h"

namespace orvan {

using ReceivableAnswer = BlockAnswer;

// `records` are the block's records after its header line; refusals by
// claim (1 = first) with the bank's code. False with the reason for a block
// that is not a whole receivable block.
bool AnswerReceivableBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, ReceivableAnswer& out,
                           QString* why);

}  // namespace orvan
