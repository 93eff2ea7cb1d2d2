#pragma once
// The bank's answer to a purchase-fund loan block, as the local VAN operator
// writes it: the header as it came, each invoice's two records with the
// bank's result code ("0000", or the refusal chosen for it) in the second,
// and a trailer with the counts and the loan sums of both.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "forms/blockanswer.h"

namespace orvan {

using LoanAnswer = BlockAnswer;

// `records` are the block's records after its header line; refusals by
// invoice (1 = first, two records each) with the bank's code. False with
// the reason for a block that is not a whole loan block.
bool AnswerLoanBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, LoanAnswer& out, QString* why);

}  // namespace orvan
