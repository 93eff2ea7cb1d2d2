// Receiving the bank's answer to a 100,000-line transfer batch: the whole
// run (recognition, checks, one transaction, archive) must stay under 2 s,
// for lines found by their numbers, for lines found by content, and for a
// batch the database does not hold, created with its lines from the answer.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "recv/recvdispatch.h"
#include "rawsqlite.h"
#include "transferanswer.h"

using namespace orvan;
using orvan::bench::TransferAnswer;
namespace raw = orvan::bench::raw;

namespace {

// The same count sizes both the lines seeded into TranSub and the answer built from them, so every
// answer line has a seeded line to match.
constexpr int kLines = 100000;

// A run passes only with exactly one ShowRecvInfo call and no ShowError call; status messages are
// dropped.
struct NullReport : TEdiReport {
  int rows = 0, errors = 0;
  void ShowRecvInfo(const TRecvInfo&) override { ++rows; }
  void ShowStatus(const QString&) override {}
  void ShowError(const QString&) override { ++errors; }
};

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  QString recv;

  explicit Fixture(const char* bank) {
    dm = std::make_unique<TFbDM>(dir.path() + QStringLiteral("/Data/"));
    // The key generator's sleeper becomes a lambda that returns at once, so no waiting enters the
    // timings.
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    recv = dir.path() + QStringLiteral("/Recv/");
    QDir().mkpath(recv + QStringLiteral("Old"));
    // RecvName 'FRBIG' is the file name written in the loop, which ties the answer to this
    // institution and its `bank`.
    ExecSql(dm->db(),
            QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName) "
                           "VALUES ('1', 3, '급여', ?, 'C123456789', 'FRBIG')"),
            {QString::fromLatin1(bank)});
    ExecSql(dm->db(), QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, State) "
                                     "VALUES (17, 3, 'A', 'C123456789', ?, 2)"),
            {QString::fromLatin1(bank)});
    DbTransaction tx(dm->db());
    // One prepared statement inside one transaction seeds all lines; reset(false) before each bind
    // reuses it.
    SqlStatement ins(dm->db(), QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, TrsWon, State) "
                                              "VALUES (17, ?, '20', ?, ?, 2)"));
    for (int i = 1; i <= kLines; ++i) {
      ins.reset(false);
      ins.bindInt(0, i);
      // For i = 1 the account is "1002-100000001" and TrsWon 1001; for i = 100000 it is
      // "1002-100100000" and 101000.
      ins.bindText(1, QStringLiteral("1002-%1").arg(100000000 + i));
      ins.bindInt(2, 1000 + i);
      ins.step();
    }
    tx.commit();
    // Reopens the data module's tables over the rows just written behind it.
    dm->ReopenAllTables();
  }

  // With `held` false, every line and batch is deleted, so the receive must create the batch from
  // the answer. Otherwise, batch and lines go back to State 2 before each run.
  void reset(bool held) {
    if (!held) {
      ExecSql(dm->db(), QStringLiteral("DELETE FROM TranSub"));
      ExecSql(dm->db(), QStringLiteral("DELETE FROM Trans"));
      return;
    }
    ExecSql(dm->db(), QStringLiteral("UPDATE Trans SET State = 2"));
    ExecSql(dm->db(), QStringLiteral("UPDATE TranSub SET State = 2"));
  }
};


// `bank05` picks the answer layout whose lines are found by content; `held` false gives the case
// of a batch the database lacks.
void receive(benchmark::State& state, const char* bank, bool bank05, bool held = true) {
  Fixture fx(bank);
  const QByteArray file = TransferAnswer(kLines, bank05);
  // The raw path (lines by their numbers) on a copy of the same rows.
  double rawMs = 0;
  // The raw path finds lines by their numbers, so it runs only on the numbered layout and only
  // when the lines exist.
  if (held && !bank05) {
    fx.reset(true);
    const QString copy = fx.dir.path() + QStringLiteral("/raw.db");
    // The copy keeps the raw updates off the database the real receive uses.
    raw::CopyDatabase(fx.dir.path() + QStringLiteral("/Data/Orvan.db"), copy);
    // The raw path reads the 10-digit line number at byte 62, the result flag at byte 33 and the
    // 4-byte code after it.
    rawMs = raw::ReceiveTransferAnswer(copy, 17, file, 62, 33);
  }
  double realMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fx.reset(held);
    {
      // Written anew in each untimed pause, since the timed receive archives the file.
      QFile f(fx.recv + QStringLiteral("FRBIG"));
      f.open(QIODevice::WriteOnly);
      f.write(file);
    }
    state.ResumeTiming();
    NullReport report;
    realMs += raw::millis([&] { ProcessRecvFilesIn(fx.recv, *fx.dm, report); });
    if (report.rows != 1 || report.errors != 0) {
      state.SkipWithError("the answer was not applied");
      break;
    }
  }
  // With Iterations(3), a real total of 900 ms against a raw 50 ms gives a ratio of 300 / 50 = 6.
  if (rawMs > 0) raw::ReportRatio(state, realMs / double(state.iterations()), rawMs);
}

void BM_Receive100kLinesByNumber(benchmark::State& state) { receive(state, "26", false); }
void BM_Receive100kLinesByContent(benchmark::State& state) { receive(state, "05", true); }
void BM_Receive100kLinesOfABatchNotHeld(benchmark::State& state) { receive(state, "26", false, false); }

}  // namespace

BENCHMARK(BM_Receive100kLinesByNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Receive100kLinesByContent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Receive100kLinesOfABatchNotHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
