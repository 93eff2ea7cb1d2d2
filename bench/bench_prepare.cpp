// Send preparation of one fund-transfer batch of 100,000 lines: reading the
// batch, writing its send file and recording what went into it must take
// under a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/paths.h"
#include "comm/ediconfig.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/registry.h"
#include "send/prepare.h"
#include "rawsqlite.h"

using namespace orvan;
namespace raw = orvan::bench::raw;

namespace {

constexpr int kLines = 100000;

// Keeps only the last error text, which the benchmark passes to SkipWithError.
class SilentReport : public TEdiReport {
 public:
  void ShowRecvInfo(const TRecvInfo&) override {}
  void ShowStatus(const QString&) override {}
  void ShowError(const QString& text) override { error = text; }
  QString error;
};

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  Fixture() {
    // Set before InitPaths and the configuration calls, so the home and registry live in the
    // temporary directory.
    qputenv("ORVAN_HOME", dir.path().toUtf8());
    qputenv("ORVAN_REGISTRY", (dir.path() + QStringLiteral("/registry.json")).toUtf8());
    InitPaths(dir.path() + QLatin1Char('/'), QStringLiteral("Orvan"));
    InitEdiConfig();
    // The LoginID is written between InitEdiConfig and ApplyEdiConfig.
    Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QStringLiteral("ORV01"));
    ApplyEdiConfig();
    dm = std::make_unique<TFbDM>(paths().dataDir);
    // No-op sleeper, so waits in the key generator cost nothing.
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    // Batch 1 with State 1. SendName 'FB0001' is the same text as the send file name whose size is
    // checked after the loop.
    ExecSql(
        dm->db(),
        QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, "
                       "TrsNo, CodeB, ReTrs, VANCODE, State, SendName, BCode) VALUES (1, 1, 'C', 'CORP01', '26', "
                       "'pw', '2026-12-14', '2026-12-14', '123-45-678', '1', '2', '1', 'VELTA', 1, 'FB0001', 'B1')"));
    DbTransaction tx(dm->db());
    // One prepared statement, rebound for each row. TransID 1 ties every line to the batch above.
    SqlStatement st(dm->db(),
                    QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, Jumin, TrsWon, "
                                   "State, CodeD, TrsDate, Ninja) VALUES (1, ?, ?, ?, ?, ?, ?, ?, 1, '40', '14', ?)"));
    const QString names[] = {QStringLiteral("홍길동"), QStringLiteral("김철수"), QStringLiteral("이영희")};
    for (int i = 1; i <= kLines; ++i) {
      st.bindInt(0, i);
      // Odd i gets bank "04" and even i gets "26"; names cycle by i % 3. For example, i = 1 is
      // "04" with names[1].
      st.bindText(1, i % 2 ? QStringLiteral("04") : QStringLiteral("26"));
      st.bindText(2, QStringLiteral("110-%1").arg(100000 + i));
      st.bindText(3, names[i % 3]);
      st.bindText(4, QStringLiteral("P%1").arg(i));
      st.bindText(5, QStringLiteral("800101-1234567"));
      st.bindInt(6, 10000 + i);
      st.bindText(7, QStringLiteral("급여"));
      // All kLines rows go in under the transaction opened above, committed once after the loop.
      st.step();
      st.reset(false);
    }
    tx.commit();
  }
  ~Fixture() {
    dm.reset();
    qunsetenv("ORVAN_HOME");
    qunsetenv("ORVAN_REGISTRY");
  }
};

void BM_Prepare100kLineBatch(benchmark::State& state) {
  Fixture f;
  SilentReport report;
  // The raw path first, on a copy of the same rows.
  const QString database = paths().dataDir + QStringLiteral("Orvan.db");
  const QString copy = f.dir.path() + QStringLiteral("/raw.db");
  raw::CopyDatabase(database, copy);
  const double rawMs = raw::PrepareTransferBatch(copy, 1, f.dir.path() + QStringLiteral("/raw.send"));
  double realMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // With timing paused, the states are set back to 1 and the tables reopened, so every timed
    // round prepares all kLines lines again.
    ExecSql(f.dm->db(), QStringLiteral("UPDATE TranSub SET State = 1"));
    ExecSql(f.dm->db(), QStringLiteral("UPDATE Trans SET State = 1"));
    f.dm->ReopenAllTables();
    state.ResumeTiming();
    // Only the preparation and MarkSent are inside millis, so realMs leaves out the paused reset.
    realMs += raw::millis([&] {
      TSendPreparation prep(*f.dm, report);
      if (!prep.PrepareSendFiles() || !f.dm->MarkSent(prep.written()))
        state.SkipWithError(report.error.toUtf8().constData());
      if (prep.written().count(QStringLiteral("TranSub")) != kLines) state.SkipWithError("lines missing from the file");
    });
  }
  // For kLines = 100000 this is 63 + 100002 × 80 = 8,000,223 bytes. Only the file left by the last
  // iteration is checked.
  const qint64 expected = 61 + 2 + static_cast<qint64>(kLines + 2) * 80;
  if (QFileInfo(paths().sendDir + QStringLiteral("FB0001")).size() != expected)
    state.SkipWithError("the send file is not complete");
  // The average real time per iteration is reported against the single raw run.
  raw::ReportRatio(state, realMs / double(state.iterations()), rawMs);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Prepare100kLineBatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Qt's SQL layer needs a QCoreApplication instance before the fixtures open their databases.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
