// The data layer under a 100,000-line transfer batch: inserting the lines
// through the lines table object must take under a second, and so must
// opening a grid model on them and reading every display field of every row.
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/tablemodel.h"
#include "rawsqlite.h"

using namespace orvan;
namespace raw = orvan::bench::raw;

namespace {

constexpr int kLines = 100000;

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  Fixture() {
    dm = std::make_unique<TFbDM>(dir.path() + QStringLiteral("/Data/"));
    // No-op sleeper, so waits in the key generator cost nothing.
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    // Reopened after initialization, so the table objects work on the created schema before
    // append() and post().
    dm->ReopenAllTables();
    DbTable& t = dm->tblTrans();
    t.append();
    t.setValue(QStringLiteral("ID"), 1);
    t.setValue(QStringLiteral("BankID"), QStringLiteral("26"));
    t.setValue(QStringLiteral("State"), 1);
    t.post();
  }
};

// The lines' texts, made before the clock runs.
struct Input {
  std::vector<QString> accounts, payers;
  explicit Input(int n) {
    for (int i = 1; i <= n; ++i) {
      accounts.push_back(QStringLiteral("110-%1").arg(100000 + i));
      payers.push_back(QStringLiteral("P%1").arg(i));
    }
  }
};

void insertLines(TFbDM& dm, int n, const Input& in) {
  DbTable& l = dm.tblTranSub();
  // The pools are indexed by i modulo their size. For example, i = 1 picks banks[1] "26" and
  // names[1].
  const QString names[] = {QStringLiteral("홍길동"), QStringLiteral("김철수"), QStringLiteral("이영희")};
  const QString banks[] = {QStringLiteral("04"), QStringLiteral("26")};
  // Indexed by the bool i % 10 != 0. Every tenth line (i = 10, 20, …) gets "N" and "0001"; all the
  // others get "Y" and "0000".
  const QString flags[] = {QStringLiteral("N"), QStringLiteral("Y")};
  const QString errors[] = {QStringLiteral("0001"), QStringLiteral("0000")};
  const QString kind = QStringLiteral("01");
  // Columns are resolved by name once, outside the loop, so each setValue below takes an index.
  const int cID = l.col(QStringLiteral("ID")), cBank = l.col(QStringLiteral("BankId")),
            cNo = l.col(QStringLiteral("BankNo")), cName = l.col(QStringLiteral("ExName")),
            cWon = l.col(QStringLiteral("TrsWon")), cState = l.col(QStringLiteral("State")),
            cD = l.col(QStringLiteral("CodeD")), cG = l.col(QStringLiteral("CodeG")),
            cH = l.col(QStringLiteral("CodeH")), cNapbu = l.col(QStringLiteral("NapbuNo")),
            cRecv = l.col(QStringLiteral("RecvDate"));
  // A fixed date, so the rows do not depend on the day the benchmark runs.
  const QDate today = QDate(2026, 12, 11);
  // One transaction for all n rows, committed after the loop.
  DbTransaction tx(dm.db());
  for (int i = 1; i <= n; ++i) {
    l.append();
    l.setValue(cID, i);
    l.setValue(cBank, banks[i % 2]);
    // in is indexed from 0 while i starts at 1.
    l.setValue(cNo, in.accounts[i - 1]);
    l.setValue(cName, names[i % 3]);
    // Cast so the amount is passed as a 64-bit integer.
    l.setValue(cWon, qint64(10000 + i));
    l.setValue(cState, 1);
    l.setValue(cD, kind);
    l.setValue(cG, flags[i % 10 != 0]);
    l.setValue(cH, errors[i % 10 != 0]);
    l.setValue(cNapbu, in.payers[i - 1]);
    l.setValue(cRecv, today);
    l.post();
  }
  tx.commit();
}

void BM_Insert100kTranSubLines(benchmark::State& state) {
  Input in(kLines);
  double rawMs = 0, realMs = 0;
  {
    // The raw path into a database of the same schema, its lines removed.
    Fixture f;
    const QString copy = f.dir.path() + QStringLiteral("/raw.db");
    raw::CopyDatabase(f.dir.path() + QStringLiteral("/Data/Orvan.db"), copy);
    // The data module is closed before the raw run, so it is not open while the copy is measured.
    f.dm.reset();
    rawMs = raw::InsertTransferLines(copy, 1, kLines);
  }
  for (auto _ : state) {
    state.PauseTiming();
    Fixture f;
    state.ResumeTiming();
    // millis times only insertLines, so realMs leaves out the fixture setup that runs with timing
    // paused.
    realMs += raw::millis([&] { insertLines(*f.dm, kLines, in); });
    state.PauseTiming();
    // The row count is checked with timing paused, before the data module is dropped.
    if (f.dm->tblTranSub().rowCount() != kLines) state.SkipWithError("lines missing");
    f.dm.reset();
    state.ResumeTiming();
  }
  // Averaged over iterations. For example, runs of 900, 1000 and 1100 ms give 1000 ms, which is
  // set against rawMs.
  raw::ReportRatio(state, realMs / double(state.iterations()), rawMs);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Insert100kTranSubLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenModelAndReadEveryDisplayField(benchmark::State& state) {
  Fixture f;
  // The lines are inserted once, before the loop; each iteration only reopens and reads them.
  insertLines(*f.dm, kLines, Input(kLines));
  const QStringList fields = {QStringLiteral("ID"),     QStringLiteral("BankId"), QStringLiteral("BankName"),
                              QStringLiteral("BankNo"), QStringLiteral("ExName"), QStringLiteral("NapbuNo"),
                              QStringLiteral("Jumin"),  QStringLiteral("TrsWon"), QStringLiteral("CodeD"),
                              QStringLiteral("DName"),  QStringLiteral("TrsDate"), QStringLiteral("Ninja"),
                              QStringLiteral("MiWon"),  QStringLiteral("CodeG"),  QStringLiteral("GName"),
                              QStringLiteral("CodeH"),  QStringLiteral("HName"),  QStringLiteral("RecvDate"),
                              QStringLiteral("GuBunJa"), QStringLiteral("Stat")};
  qint64 chars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Closed with timing paused, so every timed iteration pays for a full open() of the 100,000
    // rows.
    f.dm->tblTranSub().close();
    state.ResumeTiming();
    f.dm->tblTranSub().open();
    DbTableModel model(&f.dm->tblTranSub(), fields);
    const int rows = model.rowCount(), cols = model.columnCount();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) chars += model.data(model.index(r, c)).toString().size();
    if (rows != kLines) state.SkipWithError("lines missing");
  }
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_OpenModelAndReadEveryDisplayField)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Qt's SQL layer needs a QCoreApplication instance before any database connection is made.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
