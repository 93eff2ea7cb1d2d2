#pragma once
// Bulk consent registration without its dialogs: the checks of the preview
// over a grid of cells (the ten source columns, titles in row 0), the
// import of the checked grid into the register with its report file, and
// the reading of a consent text file by a named layout.
#include <QString>
#include <QStringList>

#include "common/codes.h"

namespace orvan {

class TFbDM;

// The titles of the ten source columns, in the order of the sheet and the grid.
const QStringList& consentSourceTitles();

struct ConsentImportCheck {
  StringGrid grid;      // the cells as they will be stored (normalised)
  QStringList errors;   // "오류 내용": each line one faulty row
  QStringList recheck;  // "계좌 재확인 필요": accounts to look at again
  int dataRows = 0;
  bool canApply() const { return errors.isEmpty(); }
  // " 전체=[n],오류=[m]"
  QString status() const;
};

// Mode 0: a spreadsheet, every field checked; mode 1: a text file, the
// fields taken as they stand (only the resident-number rule applies).
ConsentImportCheck CheckConsentImport(TFbDM& dm, const StringGrid& grid, int mode);

struct ConsentImportResult {
  int stored = 0;
  QStringList report;  // one line per row that was new, a duplicate or refused
  QString reportPath;  // empty when there was nothing to report
};

// Appends the rows not yet in the register as consents waiting for
// registration; duplicates and rows that cannot be stored are reported and
// skipped. Writes the log lines, the report file (Temp/출금동의신청.txt)
// and the two closing messages.
ConsentImportResult ImportConsentGrid(TFbDM& dm, const StringGrid& grid, const QString& caption,
                                      const QString& fileName, const QString& layoutName);

// Reads a consent text file cut by the named layout of TongRegisterConv.
// False when the layout is not there.
bool ReadConsentTextFile(TFbDM& dm, const QString& layoutName, const QString& path, StringGrid& grid);

}  // namespace orvan
