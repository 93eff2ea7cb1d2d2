// Receiving a collection statement of 100,000 movements: the whole run
// (recognition, reading the file whole, one transaction, archive) must stay
// under the receive benchmark's 2 s. Each run gets a statement of another
// day: the same statement again would only be compared, not stored.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "recv/recvdispatch.h"
#include "statements/statementforms.h"
#include "statements/statementgenerator.h"

using namespace orvan;

namespace {

constexpr int kLines = 100000;

// A remark counts as an error here, so a statement received with a remark fails the run.
struct NullReport : TEdiReport {
  int rows = 0, errors = 0;
  void ShowRecvInfo(const TRecvInfo&) override { ++rows; }
  void ShowStatus(const QString&) override {}
  void ShowError(const QString&) override { ++errors; }
  void ShowRecvInfoRemark(const TRecvInfo&, const QString&) override { ++errors; }
};

// `form` must name a known statement form; `part` is stored as the institution's Part.
void receive(benchmark::State& state, const char* form, const char* part) {
  QTemporaryDir dir;
  auto dm = std::make_unique<TFbDM>(dir.path() + QStringLiteral("/Data/"));
  dm->keyGen().setSleeper([](int) {});
  InitializeDatabase(*dm);
  const QString recv = dir.path() + QStringLiteral("/Recv/");
  QDir().mkpath(recv + QStringLiteral("Old"));
  // RecvName 'STBIG' is the file name each iteration writes, which ties the statement to this
  // institution.
  ExecSql(dm->db(),
          QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName) "
                         "VALUES (?, 3, '집금', '03', 'COR01', 'STBIG')"),
          {QString::fromLatin1(part)});
  dm->ReopenAllTables();
  const StatementForm& f = *StatementFormByName(QString::fromLatin1(form));
  // Seed 1 dates the first statement 2026-12-02, seed 2 dates the next one 2026-12-03, and so on,
  // with a new generator seed each time.
  quint32 seed = 1;
  for (auto _ : state) {
    // Generating the 100,000 movements stays outside the timing; only the receive is measured.
    state.PauseTiming();
    {
      QFile out(recv + QStringLiteral("STBIG"));
      out.open(QIODevice::WriteOnly);
      out.write(GenerateStatement(f, {QStringLiteral("COR01"), QStringLiteral("03"), QStringLiteral("12345678901234"),
                                      QDate(2026, 12, 1).addDays(int(seed)), kLines, seed}));
      ++seed;
    }
    state.ResumeTiming();
    NullReport report;
    ProcessRecvFilesIn(recv, *dm, report);
    // One row and no error means the statement was stored whole; anything else stops the loop.
    if (report.rows != 1 || report.errors != 0) {
      state.SkipWithError("the statement was not stored");
      break;
    }
  }
}

void BM_ReceiveStatementOf100kMovements(benchmark::State& state) { receive(state, "collection.general80", "3"); }

}  // namespace

BENCHMARK(BM_ReceiveStatementOf100kMovements)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
