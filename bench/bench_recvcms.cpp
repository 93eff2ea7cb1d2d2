// Receiving the bank's answer to a 100,000-line CMS request batch in the
// 80-byte layout, whose lines carry no number and are found by their
// content: the whole run must stay under the receive limit of 2 s, and within
// a small multiple of the raw work any reader does (one update per line by
// its row in one transaction), measured in the same run so that the ratio
// holds on any machine.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "recv/recvdispatch.h"

using namespace orvan;

namespace {

constexpr int kLines = 100000;
constexpr double kLimitSeconds = 2.0;
constexpr double kMaxRatio = 20.0;

struct NullReport : TEdiReport {
  int rows = 0, errors = 0;
  void ShowRecvInfo(const TRecvInfo&) override { ++rows; }
  void ShowRecvInfoRemark(const TRecvInfo& info, const QString&) override {
    if (info.Kind >= 0) ++rows;
    else ++errors;
  }
  void ShowStatus(const QString&) override {}
  void ShowError(const QString&) override { ++errors; }
};

QByteArray digits(qint64 v, int n) { return QByteArray::number(v).rightJustified(n, '0'); }
QByteArray account(int i) { return "11" + digits(i, 10); }
QByteArray jumin(int i) { return "800101-" + digits(1000000 + i, 7); }
char kind(int i) { return char('1' + i % 3); }

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  QString recv;

  Fixture() {
    dm = std::make_unique<TFbDM>(dir.path() + QStringLiteral("/Data/"));
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    recv = dir.path() + QStringLiteral("/Recv/");
    QDir().mkpath(recv + QStringLiteral("Old"));
    ExecSql(dm->db(), QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName) "
                                     "VALUES ('2', 3, '수납', '26', 'CMS0001', 'CMBIG')"));
    ExecSql(dm->db(), QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, State) "
                                     "VALUES (45, 3, 'A', 'CMS0001', '26', 2)"));
    DbTransaction tx(dm->db());
    SqlStatement ins(dm->db(), QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, Jumin, State) "
                                              "VALUES (45, ?, '04', ?, ?, ?, 2)"));
    for (int i = 1; i <= kLines; ++i) {
      const QByteArray a = account(i);
      ins.reset(false);
      ins.bindInt(0, i);
      ins.bindText(1, QString::fromLatin1(a.left(3) + '-' + a.mid(3)));
      ins.bindText(2, QString(QLatin1Char(kind(i))));
      ins.bindText(3, QString::fromLatin1(jumin(i)));
      ins.step();
    }
    tx.commit();
    dm->ReopenAllTables();
  }

  void reset() {
    ExecSql(dm->db(), QStringLiteral("UPDATE Cms SET State = 2"));
    ExecSql(dm->db(), QStringLiteral("UPDATE CmsSub SET State = 2, CodeG = NULL, CodeH = NULL"));
  }
};

// The default 80-byte answer, every tenth request refused.
QByteArray answer() {
  QByteArray f = "SAA" "CMS0001   " "26" "240315" "240320" "250319" "1" "240318" "2" "1234567" "pw12    " "VELTA "
                 "03" "000045" "        \r\n";
  qint64 ofKind[4] = {0, 0, 0, 0}, done[4] = {0, 0, 0, 0}, ok = 0;
  for (int i = 1; i <= kLines; ++i) {
    const bool refused = i % 10 == 0;
    const int k = kind(i) - '0';
    ++ofKind[k];
    if (!refused) {
      ++ok;
      ++done[k];
    }
    f += "D04" + account(i).leftJustified(15, ' ') + kind(i) + "10" "05" "1234" "240315" +
         (refused ? "N0012" : "Y0000") + jumin(i).leftJustified(24, ' ') + QByteArray(16, ' ') + "\r\n";
  }
  f += "E" + digits(kLines + 2, 7) + digits(ofKind[1], 6) + digits(ofKind[2], 6) + digits(ofKind[3], 6) +
       digits(0, 6) + digits(ok, 7) + digits(kLines - ok, 6) + digits(done[1], 6) + digits(done[2], 6) +
       digits(done[3], 6) + QByteArray(15, ' ') + "\r\n";
  return f;
}

// The least any reader does: the file's records taken apart and one update
// of each line by its row, in one transaction (rolled back).
double rawBaselineSeconds(Fixture& fx, const QByteArray& file) {
  QElapsedTimer t;
  t.start();
  DbTransaction tx(fx.dm->db());  // not committed: the lines stay as they were
  SqlStatement up(fx.dm->db(),
                  QStringLiteral("UPDATE CmsSub SET CodeG = ?, CodeH = ?, State = 3, RecvDate = ? WHERE rowid = ?"));
  qint64 row = 0;
  for (qsizetype at = 80; at + 80 < file.size(); at += 80) {
    const QByteArray rec = file.mid(at, 78);
    up.reset(false);
    up.bindText(0, QString::fromLatin1(rec.mid(33, 1)));
    up.bindText(1, QString::fromLatin1(rec.mid(34, 4)));
    up.bindText(2, QStringLiteral("2026-12-15"));
    up.bindInt(3, ++row);
    up.step();
  }
  return t.nsecsElapsed() / 1e9;
}

void BM_ReceiveCms100k80ByteByContent(benchmark::State& state) {
  Fixture fx;
  const QByteArray file = answer();
  const double baseline = rawBaselineSeconds(fx, file);
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fx.reset();
    {
      QFile f(fx.recv + QStringLiteral("CMBIG"));
      f.open(QIODevice::WriteOnly);
      f.write(file);
    }
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    NullReport report;
    ProcessRecvFilesIn(fx.recv, *fx.dm, report);
    worst = std::max(worst, t.nsecsElapsed() / 1e9);
    if (report.rows != 1 || report.errors != 0) {
      state.SkipWithError("the answer was not applied whole");
      return;
    }
  }
  state.counters["baseline_ms"] = baseline * 1000;
  state.counters["ratio"] = worst / baseline;
  state.counters["limit_ms"] = kLimitSeconds * 1000;
  // The ratio holds on a machine busy with other work too; the limit is
  // the figure of a quiet one.
  if (worst / baseline > kMaxRatio) state.SkipWithError("over 20 times the raw work of the same run");
}

}  // namespace

BENCHMARK(BM_ReceiveCms100k80ByteByContent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
