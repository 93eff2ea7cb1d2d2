#pragma once
// Brings the database of a data directory to the current schema in one go:
// the missing tables (a fresh installation gets the delivered banks, work
// kinds and codes), the schema steps, bank "45" and the key table. Used by
// `orvanctl init`; running it again changes nothing.
#include <QString>
#include <QStringList>
#include <memory>

#include "common/ctlcommand.h"

namespace orvan {

class TFbDM;

struct InitReport {
  bool ok = true;
  QString failedStep;   // the schema step that failed, empty when none
  QStringList changes;  // what was created, added or seeded
};

InitReport InitializeDatabase(TFbDM& dm);

// Opens both connections on the directory, creates the missing tables and
// runs the schema steps; false (the failure shown) at the first that fails.
bool OpenAndUpgradeDatabase(TFbDM& dm, const QString& dataDirectory);

// orvanctl init
int CtlInit(CtlContext& ctx);

// The database of the application folder for an orvanctl command; it must be
// there already: working on a fresh empty one would only hide a wrong
// application folder. Null, with the reason on the error stream, when not.
std::unique_ptr<TFbDM> OpenCtlDatabase(CtlContext& ctx);

}  // namespace orvan
