// The fund-transfer lines window on a batch of 10,000 lines: choosing the
// batch, building the window and showing its first screen must take under a
// second.
#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "transfer/TfmTranSub.h"
#include "transferbatch.h"

using namespace orvan;

namespace {

void BM_OpenLinesWindow(benchmark::State& state) {
  static bench::TransferBatch f(1);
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
