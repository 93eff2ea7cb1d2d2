// A 100,000-line fund-transfer batch on the office server beside the same on
// the embedded file: preparing its send file and receiving the bank's answer
// to it. The server is a local one of the benchmark's own (the test
// programs' temporary cluster); the argument of each run is the engine,
// 0 the file, 1 the server.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

#include "comm/ediconfig.h"
#include "common/paths.h"
#include "db/dbinit.h"
#include "db/engine.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "pgserver.h"
#include "platform/registry.h"
#include "recv/recvdispatch.h"
#include "send/prepare.h"
#include "transferanswer.h"

using namespace orvan;
using orvan::bench::TransferAnswer;

namespace {

constexpr int kLines = 100000;

// Counts ShowRecvInfo calls as rows and errors, and keeps the last error text for the skip
// message.
struct Report : TEdiReport {
  int rows = 0, errors = 0;
  QString error;
  void ShowRecvInfo(const TRecvInfo&) override { ++rows; }
  void ShowStatus(const QString&) override {}
  void ShowError(const QString& text) override {
    ++errors;
    error = text;
  }
};

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  bool ok = true;
  std::string why;

  explicit Fixture(bool server) {
    // The environment is set first, so anything reading these variables during setup sees the
    // temporary directory.
    qputenv("ORVAN_HOME", dir.path().toUtf8());
    qputenv("ORVAN_REGISTRY", (dir.path() + QStringLiteral("/registry.json")).toUtf8());
    InitPaths(dir.path() + QLatin1Char('/'), QStringLiteral("Orvan"));
    InitEdiConfig();
    // Written after InitEdiConfig and before ApplyEdiConfig.
    Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QStringLiteral("ORV01"));
    ApplyEdiConfig();
    // Cleared before a possible server override, so a file run does not keep a server database
    // from an earlier run in the same process.
    SetDatabaseOverride({});
    if (server) {
      test::TestServer* s = test::TestServer::get();
      // Without a server, ok is false and dm stays null. The benchmark then skips with why as its
      // message.
      if (!s) {
        ok = false;
        why = QString(test::TestServer::absentReason() + test::TestServer::startError()).toStdString();
        return;
      }
      // Each server fixture gets a database of its own.
      SetDatabaseOverride(s->newDatabase());
    }
    dm = std::make_unique<TFbDM>(paths().dataDir);
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    // KiGwan 3 carries RecvName 'FRBIG', the name BM_Receive gives the answer file; the Trans row
    // below refers to KiGwanID 3.
    ExecSql(dm->db(), QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName) "
                                     "VALUES ('1', 3, '급여', '26', 'C123456789', 'FRBIG')"));
    ExecSql(dm->db(),
            QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, "
                           "TrsNo, CodeB, ReTrs, VANCODE, State, SendName, BCode) VALUES (17, 3, 'A', 'C123456789', "
                           "'26', 'pw', '2026-12-14', '2026-12-14', '123-45-678', '1', '2', '1', 'VELTA', 1, 'FB0001', "
                           "'B1')"));
    // All 100,000 lines go in one transaction, through one statement rebound for each row.
    DbTransaction tx(dm->db());
    SqlStatement ins(dm->db(), QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, "
                                              "Jumin, TrsWon, State, CodeD, TrsDate, Ninja) VALUES (17, ?, '20', ?, "
                                              "'홍길동', ?, '800101-1234567', ?, 1, '40', '14', '급여')"));
    for (int i = 1; i <= kLines; ++i) {
      ins.bindInt(0, i);
      // For i = 1 the account is "1002-100000001".
      ins.bindText(1, QStringLiteral("1002-%1").arg(100000000 + i));
      ins.bindText(2, QStringLiteral("P%1").arg(i));
      ins.bindInt(3, 1000 + i);
      ins.step();
      ins.reset(false);
    }
    tx.commit();
    dm->ReopenAllTables();
  }
  // The data module is closed before the override is cleared, and the variables are removed so the
  // next fixture starts from its own directory.
  ~Fixture() {
    dm.reset();
    SetDatabaseOverride({});
    qunsetenv("ORVAN_HOME");
    qunsetenv("ORVAN_REGISTRY");
  }
};


void BM_Prepare100kLines(benchmark::State& state) {
  Fixture f(state.range(0) == 1);
  // SkipWithError returns void, so it can be returned directly.
  if (!f.ok) return state.SkipWithError(f.why.c_str());
  Report report;
  for (auto _ : state) {
    state.PauseTiming();
    // With timing paused, every state goes back to 1 and the tables are reopened, so each timed
    // prepare finds all kLines lines again.
    ExecSql(f.dm->db(), QStringLiteral("UPDATE TranSub SET State = 1"));
    ExecSql(f.dm->db(), QStringLiteral("UPDATE Trans SET State = 1"));
    f.dm->ReopenAllTables();
    state.ResumeTiming();
    TSendPreparation prep(*f.dm, report);
    // A failure of either PrepareSendFiles or MarkSent marks the run failed.
    if (!prep.PrepareSendFiles() || !f.dm->MarkSent(prep.written())) state.SkipWithError(report.error.toUtf8().constData());
    // written() counts the lines per table; all kLines TranSub lines must have gone into the file.
    if (prep.written().count(QStringLiteral("TranSub")) != kLines) state.SkipWithError("lines missing from the file");
  }
  state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Receive100kLines(benchmark::State& state) {
  Fixture f(state.range(0) == 1);
  if (!f.ok) return state.SkipWithError(f.why.c_str());
  // The answer is built once, outside the loop.
  const QByteArray file = TransferAnswer(kLines);
  const QString recv = f.dir.path() + QStringLiteral("/RecvIn/");
  QDir().mkpath(recv + QStringLiteral("Old"));
  for (auto _ : state) {
    state.PauseTiming();
    // Each round sets the states back to 2 and writes the answer file anew, so every timed receive
    // starts from the same input.
    ExecSql(f.dm->db(), QStringLiteral("UPDATE Trans SET State = 2"));
    ExecSql(f.dm->db(), QStringLiteral("UPDATE TranSub SET State = 2"));
    {
      QFile out(recv + QStringLiteral("FRBIG"));
      out.open(QIODevice::WriteOnly);
      out.write(file);
    }
    state.ResumeTiming();
    Report report;
    ProcessRecvFilesIn(recv, *f.dm, report);
    // The receive must report exactly one ShowRecvInfo and no errors.
    if (report.rows != 1 || report.errors != 0) {
      // Static, so the message text outlives this block.
      static std::string why;
      why = "the answer was not applied: " + report.error.toStdString();
      state.SkipWithError(why.c_str());
      break;
    }
  }
  state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
  state.SetItemsProcessed(state.iterations() * kLines);
}

// Arg(0) and Arg(1) register one run per engine, two iterations each, on wall-clock time.
BENCHMARK(BM_Prepare100kLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Receive100kLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
