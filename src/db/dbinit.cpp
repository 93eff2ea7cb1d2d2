/*
 * Brings a data directory's database up to date: InitializeDatabase runs table creation, the
 * schema steps, bank 45 and the key table in that order, stopping at the first failure and
 * gathering what changed. OpenAndUpgradeDatabase does the first two after opening; the ctl
 * functions print the report or refuse a missing file.
 */
#include "db/dbinit.h"

#include <QFileInfo>

#include "common/messages.h"
#include "common/paths.h"
#include "db/engine.h"
#include "db/fbdm.h"

namespace orvan {

InitReport InitializeDatabase(TFbDM& dm) {
  InitReport r;
  if (!dm.CreateMissingTables()) {
    r.ok = false;
    r.failedStep = QStringLiteral("CreateMissingTables");
  }
  // Each later step runs only while r.ok holds, so failedStep names the first one that failed.
  if (r.ok) {
    r.failedStep = dm.RunSchemaSteps();
    r.ok = r.failedStep.isEmpty();
  }
  if (r.ok && !dm.EnsureBank45()) {
    r.ok = false;
    r.failedStep = QStringLiteral("EnsureBank45");
  }
  if (r.ok) {
    QStringList seeded = dm.keyGen().EnsureKeyTable();
    if (dm.keyGen().keyTableCreated()) r.changes << QStringLiteral("KeyTable 테이블 생성");
    for (const QString& s : seeded) r.changes << QStringLiteral("KeyTable %1 번호 시작값 기록").arg(s);
  }
  // The schema log goes first and is then cleared so a later run does not report it again; tables
  // are flushed whatever the outcome.
  r.changes = dm.schemaLog() + r.changes;
  dm.clearSchemaLog();
  dm.FlushAllTables();
  return r;
}

bool OpenAndUpgradeDatabase(TFbDM& dm, const QString& dataDirectory) {
  try {
    dm.OpenDatabaseAt(dataDirectory);
  } catch (const std::exception& e) {
    ReportError(e);
    return false;
  }
  // A fresh data folder gets its tables and delivered codes before the steps.
  return dm.CreateMissingTables() && dm.RunSchemaSteps().isEmpty();
}

int CtlInit(CtlContext& ctx) {
  const QString dir = paths().dataDir;
  TFbDM dm(dir);
  InitReport r = InitializeDatabase(dm);
  const QString server = ChosenDatabase();
  ctx.out << "database: " << (server.isEmpty() ? dm.databasePath() : DatabaseUrl::parse(server)->text()) << '\n';
  for (const QString& c : r.changes) ctx.out << "  " << c << '\n';
  if (!r.ok) {
    ctx.err << "orvanctl init: step " << r.failedStep << " failed\n";
    return 1;
  }
  if (r.changes.isEmpty()) ctx.out << "nothing changed: the database is up to date\n";
  return 0;
}

std::unique_ptr<TFbDM> OpenCtlDatabase(CtlContext& ctx) {
  const QString file = paths().dataDir + TFbDM::kDatabaseFile;
  // The file is checked only when no server database is chosen.
  if (ChosenDatabase().isEmpty() && !QFileInfo::exists(file)) {
    ctx.err << "orvanctl: no database at " << file << " (run orvanctl init first)\n";
    return nullptr;
  }
  return std::make_unique<TFbDM>(paths().dataDir);
}

}  // namespace orvan
