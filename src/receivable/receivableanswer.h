#pragma once
// The bank's answer to an e-receivable block, as the local VAN operator
// writes it: the header as it came, each claim with the bank's result code
// ("0000", or the refusal chosen for it) and a trailer with the counts and
// sums of both.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace orvan {

struct ReceivableAnswer {
  QString bankId, corCode;  // of the block's header, naming its institution
  int lines = 0, refused = 0;
  qint64 total = 0, refusedWon = 0;
  QByteArray result;  // the answer's records with CR LF
};

// `records` are the block's records after its header line; refusals by
// claim (1 = first) with the bank's code. False with the reason for a block
// that is not a whole receivable block.
bool AnswerReceivableBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, ReceivableAnswer& out,
                           QString* why);

}  // namespace orvan
