#pragma once
// The bank's answer to a trade-information block, as the local VAN operator
// writes it: family 1 returns the batch with a result per invoice line
// (accepted, or refused with a code), and on request families 2 and 3 the
// transfers and repayments made against the accepted lines.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "forms/blockanswer.h"

namespace orvan {

using TradeAnswer = BlockAnswer;

// `records` are the block's records after its header line; refusals by
// invoice line number (1 = first) with the bank's code. False with the
// reason for a block that is not a whole trade block.
bool AnswerTradeBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, bool transfers,
                      TradeAnswer& out, QString* why);

}  // namespace orvan
