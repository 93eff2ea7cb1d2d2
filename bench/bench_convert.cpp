// Conversion at the size of a large payroll: 100,000 fixed-width records
// imported into a batch must take under 2 s, and the 100,000 lines of a
// batch written to an .xlsx workbook under 3 s.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "common/paths.h"
#include "convert/records.h"
#include "convert/spreadsheet.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/cp949.h"
#include "transfer/transconvert.h"

using namespace orvan;

namespace {

constexpr int kLines = 100000;
// Every record in the file is padded to this length; ReadRecords and layout() both depend on it.
constexpr int kRecLen = 60;

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  QString file;

  Fixture() {
    InitPaths(dir.path() + QStringLiteral("/"));
    dm = std::make_unique<TFbDM>(dir.path() + QStringLiteral("/Data/"));
    // The sleeper is a no-op, so any wait the key generator asks for returns at once.
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    ExecSql(dm->db(), QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, State) "
                                     "VALUES (17, 3, 'C', 'C123456789', '04', '2026-12-14', 1)"));
    // Bank, twelve-digit account, amount, holder: 2 + 14 + 10 + 10, padded
    // to the record length.
    QByteArray data;
    data.reserve(kLines * kRecLen);
    for (int i = 0; i < kLines; ++i) {
      // For i = 0: "04", "100000000000", two spaces, "0000001000", then the holder encoded as
      // CP949. The account stays twelve digits for every i below kLines.
      QByteArray r = "04" + QByteArray::number(100000000000LL + i) + "  " + QByteArray::number(1000 + i).rightJustified(10, '0') +
                     cp949::encode(QStringLiteral("홍길동"));
      data += r.leftJustified(kRecLen, ' ');
    }
    file = dir.path() + QStringLiteral("/pay.dat");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(data);
  }
};

ConversionLayout layout() {
  ConversionLayout l;
  l.recLen = kRecLen;
  // Read as start and length counting from 1, these match the fixture's records: bank at 1–2,
  // account at 3–16, amount at 17–26, holder at 27–36. The {0, 0} entries are fields the file does
  // not carry.
  l.items = {{1, 2}, {3, 14}, {0, 0}, {17, 10}, {0, 0}, {27, 10}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  return l;
}

void BM_Import100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh fixture for each iteration, so every import starts on a batch without lines. Its
    // setup is kept out of the timing.
    Fixture fx;
    state.ResumeTiming();
    const QList<QByteArray> records = ReadRecords(fx.file, kRecLen);
    // Batch 17, bank "04", date and code "C" match the Trans row the fixture inserted.
    const TransferImport r = ImportTransferRecords(*fx.dm, {17, QStringLiteral("04"), QStringLiteral("20261214"), QStringLiteral("C")},
                                                   layout(), records, 0);
    if (r.stored != kLines) state.SkipWithError("not every line stored");
    state.PauseTiming();
    fx.dm.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Import100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export100k(benchmark::State& state) {
  Fixture fx;
  ImportTransferRecords(*fx.dm, {17, QStringLiteral("04"), QStringLiteral("20261214"), QStringLiteral("C")}, layout(),
                        ReadRecords(fx.file, kRecLen), 0);
  // Tables are reopened so they see the imported rows. Batch 17 is then made current, so
  // tblTranSub holds its lines when it is exported.
  fx.dm->ReopenAllTables();
  fx.dm->tblTrans().locate({QStringLiteral("ID")}, {17});
  const QString out = fx.dir.path() + QStringLiteral("/lines.xlsx");
  for (auto _ : state) {
    // ExportTable returns the number of rows it wrote; anything other than kLines marks the run
    // failed.
    if (ExportTable(5, fx.dm->tblTranSub(), out) != kLines) state.SkipWithError("not every line written");
  }
}
BENCHMARK(BM_Export100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
