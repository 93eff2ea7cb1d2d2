#pragma once
// Moving an office onto its server: the embedded database file copied into
// an empty PostgreSQL database, every table with its rows, row numbers,
// keys and journals, in one transaction that is kept only when every
// table's rows arrived in full.
#include <QString>
#include <QStringList>

#include "common/ctlcommand.h"
#include "db/engine.h"

namespace orvan {

struct CopyReport {
  bool ok = false;
  QString error;      // why nothing was copied
  QStringList tables;  // "Trans: 120 = 120" per table, source first
};

CopyReport CopyDatabaseToServer(const QString& sqliteFile, const DatabaseUrl& to);

// orvanctl database copy --to URL
int CtlDatabase(CtlContext& ctx);

}  // namespace orvan
