#pragma once
// The banks' statement files: collection statements (the movements of the
// collection accounts, tables Recv/RecvSub) and notes-receivable statements
// (Note/NoteSub). Each layout is a header, lines (a note takes two records)
// and a trailer per statement; a file may hold several statements. The
// layouts are data shared by the readers, the local VAN operator's
// generator and the form registry.
//
// A file is read whole before anything is stored: a value that does not
// read (an amount, a count, a date or a time) refuses the file with the
// record and byte where it stands, and the file stays in the receive
// directory.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "forms/forms.h"

namespace orvan {

enum class StatementTotals {
  Plain100,   // counts and sums per kind of movement
  Default80,  // received, deposited, credited, closing balance
  Bank21,     // as the 100-byte trailer, the record count gives the movements
  Bank27,     // two parts added; credited and closing balance from the lines
  Bank04,     // credited repeats the deposits
  Bank81,     // two parts added; closing balance summed over the accounts
  Notes,      // notes: record count, received, paid and outcome counts
  Notes05,    // bank 05: record count, received sum, paid
};

struct StatementForm {
  const char* name;  // form registry name ("collection.bank27")
  bool notes = false;
  int length = 0;  // bytes of a record before CR LF
  char headerType = 'S', lineType = 'D', trailerType = 'E';
  RecordLayout header, line, second, trailer;  // `second`: the note's second record
  StatementTotals totals = StatementTotals::Default80;
  bool lineOwnBank = false;  // the line names its own bank (bank 21)
  int reportKind() const { return notes ? 4 : 3; }
};

const std::vector<StatementForm>& StatementForms();
const StatementForm* StatementFormByName(const QString& name);
RecvReader StatementReader(const StatementForm& form);
FormRecords StatementRecords(const StatementForm& form);

// Text the receive run shows for a statement that was already stored.
QString AlreadyReceivedText(const QString& file, bool notes, qint64 id);

}  // namespace orvan
