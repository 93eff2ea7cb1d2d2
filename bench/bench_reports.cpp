// The full fund-transfer report of a batch of 10,000 lines written to PDF:
// under three seconds, figures, display fields and pages included.
#include <QFileInfo>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "business/business.h"
#include "reports/printing.h"
#include "transferbatch.h"

using namespace orvan;

namespace {

void BM_TransferReportToPdf(benchmark::State& state) {
  // Static, so the batch is built once and kept for every entry into the function.
  static bench::TransferBatch f(3);
  // Makes batch 1 the current batch, which PrintCurrentBatch prints.
  f.dm->tblTrans().locate({QStringLiteral("ID")}, {1});
  const QString pdf = f.dir.path() + QStringLiteral("/report.pdf");
  for (auto _ : state) {
    TFBPrintOption o;
    // Each iteration overwrites the same PDF, so the size reported is the last run's.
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
  // Falls back to the offscreen platform when none is set, so the benchmark runs without a
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Any argument the library does not know ends the run with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
