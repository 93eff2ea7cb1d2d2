#pragma once
// The bank's answer to a card transfer block, as the local VAN operator
// writes it: the block's header, each line accepted with an approval number
// or refused with a code, and the trailer; and the company information the
// card company delivers about the members the accepted lines paid.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "forms/blockanswer.h"

namespace orvan {

// The bank and company code are those of the block's H record.
struct PurchaseAnswer : BlockAnswer {
  QString part;          // "8" purchase, "9" reverse purchase
  QByteArray companies;  // a company-information file of the accepted lines; empty when none
};

// `records` are the block's records after its "<<HEADER>>" line: H, D...,
// T. Refusals by line number (1 = first) with the bank's code. False with
// the reason for a block that is not a whole card block.
bool AnswerPurchaseBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, const QDate& today,
                         PurchaseAnswer& out, QString* why);

}  // namespace orvan
