// Backing up and restoring a database of 1,000,000 transfer lines: each must
// take under 10 s (the consistent copy, the level-9 archive; the verified
// extraction, the pour into the blank database and the swap).
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "common/paths.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "maint/backup.h"
#include "maint/dbarchive.h"
#include "maint/maintcommands.h"

using namespace orvan;

namespace {

// Line count that the check in BM_Restore compares with the restored TranSub row count.
constexpr int kLines = 1000000;

// Both benchmarks share the one instance from fixture(); BM_Restore reads the archive BM_Backup
// writes under the same temporary directory, so it needs BM_Backup to have run first in this
// process.
struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  Fixture() {
    // Paths are set first, so every later call to paths(), including the data directory handed to
    // TFbDM below, points into the temporary directory.
    InitPaths(dir.path(), QStringLiteral("Orvan"));
    WriteBlankDatabaseArchive(BlankDatabaseArchivePath(), nullptr);
    dm = std::make_unique<TFbDM>(paths().dataDir);
    InitializeDatabase(*dm);
    QSqlQuery q(dm->db());
    // All million inserts go into one transaction, committed once after the loop.
    dm->db().transaction();
    q.exec(QStringLiteral("INSERT INTO Trans (ID, BankID, State) VALUES (1, '26', 1)"));
    // Prepared once and rebound for each row. For i = 1 the row gets account "110-100001", payer
    // "P1" and amount 1001.
    q.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, TrsWon, State, CodeD) "
                             "VALUES (1, ?, '04', ?, '홍길동', ?, ?, 1, '40')"));
    for (int i = 1; i <= kLines; ++i) {
      q.bindValue(0, i);
      q.bindValue(1, QStringLiteral("110-%1").arg(100000 + i));
      q.bindValue(2, QStringLiteral("P%1").arg(i));
      q.bindValue(3, 1000 + i);
      q.exec();
    }
    dm->db().commit();
    dm->FlushAllTables();
  }
};

// Function-local static: built on the first call, then reused, so the million rows are inserted
// once per process.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Backup(benchmark::State& state) {
  Fixture& f = fixture();
  // BM_Restore builds the archive path by appending BackupFileName() to this same folder, so the
  // two must stay in step.
  const QString target = f.dir.path() + QStringLiteral("/backup/");
  QDir().mkpath(target);
  for (auto _ : state) benchmark::DoNotOptimize(BackupDatabase(paths().dataDir, target));
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Restore(benchmark::State& state) {
  Fixture& f = fixture();
  const QString archive = f.dir.path() + QStringLiteral("/backup/") + BackupFileName();
  DataModuleHolder holder(*f.dm);
  bool ok = false;
  // ok keeps the result of the single timed run, so the check below runs outside the timed loop.
  for (auto _ : state) ok = RestoreDatabase(paths().dataDir, holder, archive);
  QSqlQuery q(f.dm->db());
  // Counts as failed unless the restore returned true and TranSub again holds exactly kLines rows.
  if (!ok || !q.exec(QStringLiteral("SELECT COUNT(*) FROM TranSub")) || !q.next() || q.value(0).toInt() != kLines)
    state.SkipWithError("restore failed");
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
