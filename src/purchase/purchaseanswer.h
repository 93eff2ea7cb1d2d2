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

namespace orvan {

struct PurchaseAnswer {
  QString bankId, corCode;  // of the block's H record, naming its institution
  QString part;             // "8" purchase, "9" reverse purchase
  int lines = 0, refused = 0;
  qint64 total = 0, refusedWon = 0;
  QByteArray result;     // the answer's records with CR LF
  QByteArray companies;  // a company-information file of the accepted lines; empty when none
};

// `records` are the block's records after its "<<HEADER>>" line: H, D...,
// T. Refusals by line number (1 = first) with the bank's code. False with
// the reason for a block that is not a whole card block.
bool AnswerPurchaseBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, const QDate& today,
                         PurchaseAnswer& out, QString* why);

}  // namespace orvan
