/*
 * Seeds one part-1 institution (ID 1, bank 05, pass 1234) after DbTest's set-up, then reopens the
 * tables so the table objects see it. Derived fixtures add more rows through sql() and must call
 * reload before reading through the table objects. count and batchValue read straight from the
 * database and bypass those objects.
 */
#pragma once
// A database with one institution and helpers that put batches and lines in
// by SQL, on a fixed Monday (2026-12-14, a business day).
#include <QDate>
#include <QDateTime>

#include "batches/batchwidgets.h"
#include "db/dbtest.h"
#include "platform/clock.h"

namespace orvan::test {

class BatchTest : public DbTest {
 protected:
  // Every default date below and the clock field come from this one value, so expected dates in
  // tests can be written as today().
  static QDate today() { return QDate(2026, 12, 14); }

  void SetUp() override {
    DbTest::SetUp();
    // With dm_ null nothing is seeded and the reopen is skipped rather than dereferencing it.
    if (!dm_) return;
    addInstitution(1, QStringLiteral("본사"), QStringLiteral("05"), QStringLiteral("1234"), QStringLiteral("001"));
    ASSERT_TRUE(dm_->ReopenAllTables());
  }
  void TearDown() override {
    // The modal runner is cleared before the base tear-down so a runner installed by one test does
    // not carry over into the next.
    SetModalRunner(nullptr);
    DbTest::TearDown();
  }

  void addInstitution(int id, const QString& name, const QString& bank, const QString& pass, const QString& localBank,
                      const QString& part = QStringLiteral("1")) {
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, LocalBank, CorCode, Pass, "
                       "SendName, RecvName, BCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {part, id, name, bank, QStringLiteral("123-456789-012"), localBank, QStringLiteral("1234567890"), pass,
         QStringLiteral("SEND01"), QStringLiteral("RECV01"), QStringLiteral("B1")});
  }
  void addBatch(int id, const QString& bank, int state, const QDate& date = today(),
                const QString& codeA = QStringLiteral("C"), const QString& comment = {}) {
    // TrsDate and TrsEndDate both take the one date, and TxTotCnt and TxTotWon start at 0, so any
    // total a test later sees was written by the code under test.
    sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, "
                       "TrsNo, CodeB, ReTrs, LocalBank, VANCODE, State, TxTotCnt, TxTotWon, Comment, BackCode) "
                       "VALUES (?, 1, ?, '1234567890', ?, '1234', ?, ?, '123-456789-012', '1', '1', '1', '001', "
                       "'VELTA', ?, 0, 0, ?, 'OLD')"),
        {id, codeA, bank, date.toString(Qt::ISODate), date.toString(Qt::ISODate), state, comment});
  }
  void addLine(int batch, int id, const QString& bank, const QString& account, qint64 won, int state,
               const QString& codeG = {}, qint64 miWon = 0, const QString& jumin = {}, const QString& name = {}) {
    sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, Jumin, TrsWon, State, CodeG, MiWon, "
                       "NapbuNo, CodeD, TrsDate, Ninja, GuBunJa, CodeH) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'P1', '', '', '', '', '')"),
        {batch, id, bank, account, name.isEmpty() ? QStringLiteral("홍길동") : name, jumin, won, state, codeG, miWon});
  }
  // The table objects read the rows put in by SQL.
  void reload() { ASSERT_TRUE(dm_->ReopenAllTables()); }
  int count(const QString& table, const QString& where = QStringLiteral("1=1"), const QVariantList& values = {}) {
    // table and where are spliced into the SQL text; only values are bound, so a where needing
    // them must use ? placeholders.
    return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
  }
  QVariant batchValue(int id, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM Trans WHERE ID = ?").arg(column), {id});
  }

  // Set when the fixture is constructed, before SetUp runs, and held for the fixture's lifetime,
  // so every test sees 10:00 on today().
  ScopedClock clock_{QDateTime(today(), QTime(10, 0))};
};

}  // namespace orvan::test
