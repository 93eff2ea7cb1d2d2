// The fund-transfer lines window on a batch of 10,000 lines: choosing the
// batch, building the window and showing its first screen must take under a
// second.
#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "common/paths.h"
#include "transfer/TfmTranSub.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/table.h"

using namespace orvan;

namespace {

constexpr int kLines = 10000;

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  Fixture() {
    qputenv("ORVAN_REGISTRY", (dir.path() + QStringLiteral("/registry.json")).toUtf8());
    InitPaths(dir.path() + QStringLiteral("/"), QStringLiteral("Orvan"));
    dm = std::make_unique<TFbDM>(dir.path() + QStringLiteral("/Data/"));
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    QSqlDatabase db = dm->db();
    DbTransaction tx(db);
    QSqlQuery q(db);
    q.exec(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, BankID, TrsDate, State) VALUES "
                          "(1, 1, 'C', '05', '2026-12-14', 1), (2, 1, 'C', '05', '2026-12-14', -1)"));
    q.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, Jumin, TrsWon, State, "
                             "CodeD, CodeG, CodeH) VALUES (1, ?, ?, ?, ?, ?, ?, ?, 1, '', ?, ?)"));
    const QString names[] = {QStringLiteral("홍길동"), QStringLiteral("김철수"), QStringLiteral("이영희")};
    for (int i = 1; i <= kLines; ++i) {
      const QVariantList v = {i, i % 2 ? QStringLiteral("04") : QStringLiteral("88"),
                              QStringLiteral("110-%1").arg(100000 + i), names[i % 3], QStringLiteral("P%1").arg(i),
                              QStringLiteral("800101"), qint64(1000 + i), i % 5 ? QStringLiteral("Y") : QStringLiteral("N"),
                              i % 5 ? QStringLiteral("0000") : QStringLiteral("0001")};
      for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
      q.exec();
    }
    tx.commit();
    DbTable::noteExternalWrite();
    dm->ReopenAllTables();
  }
};

void BM_OpenLinesWindow(benchmark::State& state) {
  static Fixture f;
  DbTable& batches = f.dm->tblTrans();
  for (auto _ : state) {
    state.PauseTiming();
    batches.locate({QStringLiteral("ID")}, {2});  // another batch, so the lines are read anew
    QApplication::processEvents();
    state.ResumeTiming();
    batches.locate({QStringLiteral("ID")}, {1});
    {
      TfmTranSub w(*f.dm);
      w.show();
      QApplication::processEvents();
      benchmark::DoNotOptimize(w.grid()->model()->rowCount());
      state.PauseTiming();
      w.close();
    }
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["lines"] = f.dm->tblTranSub().rowCount();
}
BENCHMARK(BM_OpenLinesWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
