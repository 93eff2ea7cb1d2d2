#pragma once
// A fresh database with fund-transfer institutions and sent batches, a
// receive directory, and a report that keeps what the run showed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

#include "comm/recvinfo.h"
#include "common/paths.h"
#include "platform/cp949.h"
#include "db/dbtest.h"
#include "platform/clock.h"
#include "recv/recvdispatch.h"

namespace orvan::test {

struct CapturedReport : TEdiReport {
  std::vector<TRecvInfo> rows;
  QStringList status, errors;
  QStringList refused;    // "file: remark" of the files left unprocessed
  QStringList unmatched;  // "file: remark" of the results that matched no line
  void ShowRecvInfo(const TRecvInfo& info) override { rows.push_back(info); }
  void ShowRecvInfoRemark(const TRecvInfo& info, const QString& remark) override {
    rows.push_back(info);
    if (info.Kind == kRecvInfoNotProcessed) refused << info.InfoName + QStringLiteral(": ") + remark;
    if (info.Kind == kRecvInfoUnmatched) unmatched << info.InfoName + QStringLiteral(": ") + remark;
  }
  void ShowStatus(const QString& text) override { status << text; }
  void ShowError(const QString& text) override { errors << text; }
};

// One record written out piece by piece; every piece must have exactly the
// width the layout table gives it, so a miscounted fixture fails loudly.
struct Piece {
  QByteArray bytes;
  int width;
};
inline QByteArray Rec(std::initializer_list<Piece> pieces) {
  QByteArray out;
  int pos = 1;
  for (const Piece& p : pieces) {
    EXPECT_EQ(p.bytes.size(), p.width) << "piece at position " << pos << ": '" << p.bytes.toStdString() << "'";
    out += p.bytes;
    pos += p.width;
  }
  return out + "\r\n";
}
inline QByteArray Sp(int n) { return QByteArray(n, ' '); }

class RecvTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    recvDir_ = home() + QStringLiteral("Recv/");
    QDir().mkpath(recvDir_ + QStringLiteral("Old"));
  }

  void institution(int kigwanId, const char* bank, const char* recvName, const QString& name,
                   const char* corCode = "C123456789", const char* part = "1") {
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName, SendName) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {part, kigwanId, name, bank, corCode, recvName, QStringLiteral("FS%1").arg(kigwanId, 4, 10, QLatin1Char('0'))});
  }

  // A sent batch (state 2) with lines of 10,000, 20,000 and 30,000 won to
  // bank 20 accounts, numbered 1, 2, 3 unless told otherwise.
  void sentBatch(int id, int kigwanId, const char* bank, int state = 2, int lines = 3, qint64 txTotCnt = 0) {
    sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, TrsEndDate, BankNo, State, "
                       "TxTotCnt, TxTotWon) VALUES (?, ?, 'A', 'C123456789', ?, '2026-12-10', '2026-12-10', "
                       "'100-200-300400', ?, ?, ?)"),
        {id, kigwanId, bank, state, txTotCnt, txTotCnt * 1000});
    for (int i = 1; i <= lines; ++i)
      sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, TrsWon, State, CodeD, TrsDate) "
                         "VALUES (?, ?, '20', ?, ?, ?, '10', '10')"),
          {id, i, QStringLiteral("1002-333-44455%1").arg(i), qint64(i) * 10000, state});
  }

  void put(const QString& name, const QByteArray& bytes) {
    QFile f(recvDir_ + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The month's log as the program wrote it.
  QString logText() const {
    QFile f(paths().logFile());
    return f.open(QIODevice::ReadOnly) ? cp949::decode(f.readAll()) : QString();
  }
  bool inRecv(const QString& name) const { return QFileInfo::exists(recvDir_ + name); }
  QStringList archived() const { return QDir(recvDir_ + QStringLiteral("Old")).entryList(QDir::Files, QDir::Name); }

  RecvRunSummary run() {
    report_ = {};
    RecvRunSummary s;
    EXPECT_TRUE(ProcessRecvFilesIn(recvDir_, *dm_, report_, &s));
    return s;
  }

  struct LineRow {
    QString codeG, codeH;
    qint64 miWon;
    int state;
  };
  LineRow line(int batch, int id) {
    QSqlQuery q = sql(QStringLiteral("SELECT CodeG, CodeH, MiWon, State FROM TranSub WHERE TransID = ? AND ID = ?"),
                      {batch, id});
    if (!q.next()) return {QStringLiteral("<none>"), {}, -1, -99};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toInt()};
  }
  // State, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon, TxTotCnt, TxTotWon.
  std::vector<qint64> totals(int batch) {
    QSqlQuery q = sql(QStringLiteral("SELECT State, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon, TxTotCnt, TxTotWon "
                                     "FROM Trans WHERE ID = ?"),
                      {batch});
    std::vector<qint64> out;
    if (q.next())
      for (int i = 0; i < 9; ++i) out.push_back(q.value(i).toLongLong());
    return out;
  }
  // Every result column of every line and batch, to see that nothing moved.
  QString snapshot() {
    QString s;
    QSqlQuery t = sql(QStringLiteral("SELECT * FROM Trans ORDER BY ID"));
    while (t.next())
      for (int i = 0; i < t.record().count(); ++i) s += t.value(i).toString() + QLatin1Char('|');
    QSqlQuery l = sql(QStringLiteral("SELECT * FROM TranSub ORDER BY TransID, ID"));
    while (l.next())
      for (int i = 0; i < l.record().count(); ++i) s += l.value(i).toString() + QLatin1Char('|');
    return s;
  }

  QString recvDir_;
  CapturedReport report_;
};

}  // namespace orvan::test
