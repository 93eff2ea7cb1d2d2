/*
 * Test support for the send code against a real test database. RecordingReport implements
 * TEdiReport by storing each receive row with its remark, and each status or error text in the
 * order received, so tests can assert what the send window would display. SendTest extends DbTest:
 * its SetUp writes the login settings to the user registry, applies the EDI configuration and
 * inserts institution 1. Helpers then insert Trans and TranSub rows by SQL and read back states,
 * directory listings and file contents.
 */
#pragma once
// A database with the communication settings of login "ORV01" published,
// batches inserted by SQL, and a report that records what the send window
// would show.
#include <QDate>
#include <QDir>
#include <QStringList>
#include <vector>

#include "common/paths.h"
#include "comm/ediconfig.h"
#include "comm/recvinfo.h"
#include "db/dbtest.h"
#include "platform/clock.h"
#include "platform/registry.h"

namespace orvan::test {

class RecordingReport : public TEdiReport {
 public:
  struct Status {
    QString text;
    bool error;
  };
  // The call is routed through ShowRecvInfoRemark with the remark RecvInfoRemark computes. This
  // keeps rows and remarks the same length and aligned by index.
  void ShowRecvInfo(const TRecvInfo& info) override { ShowRecvInfoRemark(info, RecvInfoRemark(info)); }
  void ShowRecvInfoRemark(const TRecvInfo& info, const QString& remark) override {
    rows.push_back(info);
    remarks << remark;
  }
  // Statuses and errors share one vector, flagged false and true, so their relative order is kept
  // for texts() and last().
  void ShowStatus(const QString& text) override { statuses.push_back({text, false}); }
  void ShowError(const QString& text) override { statuses.push_back({text, true}); }
  QStringList texts() const {
    QStringList t;
    for (const Status& s : statuses) t << s.text;
    return t;
  }
  // On an empty record this returns a value-initialised Status: empty text and error false.
  Status last() const { return statuses.empty() ? Status{} : statuses.back(); }
  // Resets all three records, so a test can check the output of one step alone.
  void clear() {
    rows.clear();
    remarks.clear();
    statuses.clear();
  }
  std::vector<TRecvInfo> rows;
  QStringList remarks;
  std::vector<Status> statuses;
};

class SendTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // DbTest may leave dm_ null. In that case the rest of SetUp is skipped, so no settings or rows
    // are written.
    if (!dm_) return;
    InitEdiConfig();
    // The registry values are written before ApplyEdiConfig, so the applied configuration sees
    // login ORV01 and MessageCheck 0.
    Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QStringLiteral("ORV01"));
    Registry::user().writeInteger(EdiUserInfoKey(), QStringLiteral("MessageCheck"), 0);
    ASSERT_TRUE(ApplyEdiConfig());
    // Institution 1 is the KiGwanID that every addBatch row refers to.
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("1"), 1, QStringLiteral("본사 급여"), QStringLiteral("25"), QStringLiteral("FB1102")});
  }

  // A fund-transfer batch; bank "25" takes the 80-byte general form and has
  // send version 0.
  void addBatch(int id, const QString& sendName, const QString& bank = QStringLiteral("25"), int state = 1,
                const QString& codeA = QStringLiteral("C"), const QDate& date = QDate(2026, 12, 14)) {
    // TrsDate and TrsEndDate both get the same date in ISO form. State and SendName come from the
    // arguments, and the remaining columns are fixed.
    sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, "
                       "TrsNo, CodeB, ReTrs, VANCODE, State, SendName, BCode) "
                       "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, '1', '2', '1', 'VELTA', ?, ?, ?)"),
        {id, codeA, QStringLiteral("CORP01"), bank, QStringLiteral("pw12"), date.toString(Qt::ISODate),
         date.toString(Qt::ISODate), QStringLiteral("123-45-678901"), state, sendName, QStringLiteral("BCODE00001")});
  }
  void addLine(int transId, int id, qint64 won, int state = 1, const QString& bankNo = QStringLiteral("110-222-3333"),
               const QString& napbuNo = QStringLiteral("P001")) {
    // Every line gets bank 04, code 40, day "14", the same holder name and the same print text.
    // Only the amount, state, account and payer number vary.
    sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, TrsWon, State, CodeD, "
                       "TrsDate, Ninja) VALUES (?, ?, '04', ?, ?, ?, ?, ?, '40', '14', ?)"),
        {transId, id, bankNo, QStringLiteral("홍길동"), napbuNo, won, state, QStringLiteral("급여")});
  }
  int state(const QString& table, int id, const QString& idColumn = QStringLiteral("ID")) {
    // Table and column names are put into the SQL text, and only the id is bound. A missing row
    // gives a null value, which converts to 0.
    return scalar(QStringLiteral("SELECT State FROM %1 WHERE %2 = ?").arg(table, idColumn), {id}).toInt();
  }
  int lineState(int transId, int id) {
    return scalar(QStringLiteral("SELECT State FROM TranSub WHERE TransID = ? AND ID = ?"), {transId, id}).toInt();
  }
  // Lists only regular files, sorted by name, so comparisons do not depend on directory order.
  static QStringList files(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }
  QByteArray read(const QString& path) const {
    QFile f(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  RecordingReport report_;
};

}  // namespace orvan::test
