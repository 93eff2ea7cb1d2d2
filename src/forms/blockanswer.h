#pragma once
// What the local VAN operator makes of one block it answers, whatever the
// business: the figures it reports and the answer's records. A business
// whose answer says more derives from it.
#include <QByteArray>
#include <QString>

namespace orvan {

struct BlockAnswer {
  QString bankId, corCode;  // of the block's header, naming its institution
  int lines = 0, refused = 0;
  qint64 total = 0, refusedWon = 0;
  QByteArray result;  // the answer's records with CR LF
};

}  // namespace orvan
