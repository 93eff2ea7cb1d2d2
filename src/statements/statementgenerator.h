#pragma once
// Plausible statement files of any statement form, for the local VAN
// operator and the receive benchmark: a day's movements of a collection
// account (mostly deposits, some withdrawals) or a few notes, with the
// trailer's counts and sums as the bank would state them.
#include <QByteArray>
#include <QDate>
#include <QString>

#include "statements/statementforms.h"

namespace orvan {

struct StatementRequest {
  QString corCode;
  QString bankId;
  QString account;  // digits; a made-up one when empty
  QDate day;        // the day the movements are of; the file is of the day after
  int lines = 20;   // movements, or notes
  quint32 seed = 1;
};

QByteArray GenerateStatement(const StatementForm& form, const StatementRequest& request);

}  // namespace orvan
