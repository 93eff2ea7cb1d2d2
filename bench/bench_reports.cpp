// The full fund-transfer report of a batch of 10,000 lines written to PDF:
// under three seconds, figures, display fields and pages included.
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "business/business.h"
#include "common/paths.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "reports/printing.h"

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
                          "(1, 1, 'C', '05', '2026-12-14', 3)"));
    q.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, Jumin, TrsWon, State, "
                             "CodeD, CodeG, CodeH, Ninja, GuBunJa) VALUES (1, ?, ?, ?, ?, ?, ?, ?, 3, '', ?, ?, ?, ?)"));
    const QString names[] = {QStringLiteral("홍길동"), QStringLiteral("김철수"), QStringLiteral("이영희")};
    for (int i = 1; i <= kLines; ++i) {
      const QVariantList v = {i, i % 2 ? QStringLiteral("04") : QStringLiteral("88"),
                              QStringLiteral("110-%1").arg(100000 + i), names[i % 3],
                              i % 7 ? QStringLiteral("P%1").arg(i) : QString(), QStringLiteral("800101"), qint64(1000 + i),
                              i % 5 ? QStringLiteral("Y") : QStringLiteral("N"),
                              i % 5 ? QStringLiteral("0000") : QStringLiteral("0001"), QStringLiteral("급여"),
                              QStringLiteral("T%1").arg(i)};
      for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
      q.exec();
    }
    tx.commit();
    DbTable::noteExternalWrite();
    dm->ReopenAllTables();
    dm->tblTrans().locate({QStringLiteral("ID")}, {1});
  }
};

void BM_TransferReportToPdf(benchmark::State& state) {
  static Fixture f;
  const QString pdf = f.dir.path() + QStringLiteral("/report.pdf");
  for (auto _ : state) {
    TFBPrintOption o;
    PrintCurrentBatch(*f.dm, *BusinessByKey(QStringLiteral("transfer")), o,
                      [&](const report::Form& form, const report::ReportData& data) {
                        return report::WritePdf(form, data, pdf);
                      });
  }
  state.counters["lines"] = f.dm->tblTranSub().rowCount();
  state.counters["bytes"] = QFileInfo(pdf).size();
}
BENCHMARK(BM_TransferReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
