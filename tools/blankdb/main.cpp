// blankdb: writes the blank database archive (every table of the schema
// catalogue, empty, with its indexes) that restore and reorganise pour the
// data into. The build runs it whenever the catalogue changes.
#include <QCoreApplication>
#include <QTextStream>

#include "maint/dbarchive.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  if (app.arguments().size() != 2) {
    err << "usage: blankdb ARCHIVE\n";
    return 2;
  }
  QString why;
  if (!orvan::WriteBlankDatabaseArchive(app.arguments().at(1), &why)) {
    err << "blankdb: " << why << '\n';
    return 1;
  }
  return 0;
}
