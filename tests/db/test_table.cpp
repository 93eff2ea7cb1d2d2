/*
 * Tests the behaviour of the data module's tables (DbTable) and of DbTableModel over them, on both
 * engines. Rows go in through the tables' own append/setValue/post, so key ordering, the
 * master–detail link, text length rules and error handling run as they do in use. addBatch posts a
 * row into tblTrans, which becomes the current batch, and addLine then posts a line into
 * tblTranSub under that batch. Results are read by row position with valueAt and compared with the
 * engine through scalar, and refresh() confirms the table agrees with what is stored. The
 * large-batch test keeps a sorted list of expected ids next to the table and compares the two
 * after every edit.
 */
#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "db/tablemodel.h"
#include "dbtest.h"

namespace orvan::test {
namespace {

class TableFixture : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // dm_ is null when DbTest::SetUp stopped early, for example on a skip for lack of a server.
    if (!dm_) return;
    ASSERT_TRUE(dm_->ReopenAllTables());
  }
  void addBatch(int id, const QString& bank, int state = 1) {
    DbTable& t = dm_->tblTrans();
    t.append();
    t.setValue(QStringLiteral("ID"), id);
    t.setValue(QStringLiteral("BankID"), bank);
    t.setValue(QStringLiteral("State"), state);
    t.post();
  }
  // The line joins whichever batch is current in tblTrans; its State is always 1.
  void addLine(int id, qint64 won, const QString& codeH = {}) {
    DbTable& l = dm_->tblTranSub();
    l.append();
    l.setValue(QStringLiteral("ID"), id);
    l.setValue(QStringLiteral("TrsWon"), won);
    l.setValue(QStringLiteral("CodeH"), codeH);
    l.setValue(QStringLiteral("State"), 1);
    l.post();
  }
  // Reads IDs by row position with valueAt, leaving the current row unmoved.
  QList<int> ids(DbTable& t) {
    QList<int> out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.valueAt(r, QStringLiteral("ID")).toInt();
    return out;
  }
};

using TableTest = OnBothEngines<TableFixture>;

// Rows are kept sorted by key whatever order they are posted in, and a row whose key is edited
// moves to its sorted place with the cursor following it.
TEST_P(TableTest, RowsStayInKeyOrderThroughInsertsAndKeyEdits) {
  for (int id : {30, 10, 20}) addBatch(id, QStringLiteral("26"));
  DbTable& t = dm_->tblTrans();
  EXPECT_EQ(ids(t), (QList<int>{10, 20, 30}));
  // After post the row just posted, ID 20, is current at index 1.
  EXPECT_EQ(t.toInt(QStringLiteral("ID")), 20);  // the posted row is current

  t.first();
  t.edit();
  t.setValue(QStringLiteral("ID"), 25);
  t.post();
  EXPECT_EQ(ids(t), (QList<int>{20, 25, 30}));
  // The edited row, 10 changed to 25, is now second, and the cursor moved with it.
  EXPECT_EQ(t.recNo(), 1);

  // A walk from the first row visits every row once.
  QList<int> walked;
  // eof() turns true only after next() leaves the last row.
  for (t.first(); !t.eof(); t.next()) walked << t.toInt(QStringLiteral("ID"));
  EXPECT_EQ(walked, (QList<int>{20, 25, 30}));

  // What the engine holds agrees after a refresh.
  t.refresh();
  EXPECT_EQ(ids(t), (QList<int>{20, 25, 30}));
}

// Filters take ? placeholders with bound values; changing the filter while filtered applies at
// once, and clearFilter switches filtering off.
TEST_P(TableTest, FilterTakesBoundValuesAndIsRemovedAgain) {
  addBatch(1, QStringLiteral("26"), 1);
  addBatch(2, QStringLiteral("04"), 2);
  addBatch(3, QStringLiteral("04"), 1);
  DbTable& t = dm_->tblTrans();
  // The row current after the last addBatch is ID 3, so the comment goes on that batch.
  t.edit();
  t.setValue(QStringLiteral("Comment"), QStringLiteral("x' OR '1'='1"));  // a value, never SQL
  t.post();
  t.setFilter(QStringLiteral("BankID = ? AND State = ?"), {QStringLiteral("26"), 1});
  t.setFiltered(true);
  EXPECT_EQ(ids(t), (QList<int>{1}));
  // The quoted text matches only ID 3, so it was compared as a value.
  t.setFilter(QStringLiteral("Comment = ?"), {QStringLiteral("x' OR '1'='1")});
  EXPECT_EQ(ids(t), (QList<int>{3}));
  t.clearFilter();
  EXPECT_EQ(ids(t), (QList<int>{1, 2, 3}));
  EXPECT_FALSE(t.filtered());
}

// The line table lists only the lines of the current batch and follows it as the batch row moves.
TEST_P(TableTest, DetailFollowsTheCurrentMasterRow) {
  addBatch(1, QStringLiteral("26"));
  addLine(1, 100);
  addLine(2, 200);
  addBatch(2, QStringLiteral("04"));
  // Posting batch 2 made it current, so the line table is empty.
  EXPECT_EQ(dm_->tblTranSub().rowCount(), 0);  // the new batch has no lines yet
  addLine(1, 300);
  // Line ID 1 exists in batch 1 as well; line IDs only need to be unique within a batch.
  EXPECT_EQ(dm_->tblTranSub().toInt(QStringLiteral("TransID")), 2);  // link filled from the master

  DbTable& t = dm_->tblTrans();
  DbTable& l = dm_->tblTranSub();
  t.first();
  EXPECT_EQ(ids(l), (QList<int>{1, 2}));
  EXPECT_EQ(l.money(QStringLiteral("TrsWon")), 100);
  t.next();
  EXPECT_EQ(ids(l), (QList<int>{1}));
  EXPECT_EQ(l.money(QStringLiteral("TrsWon")), 300);

  // Deleting every batch leaves the detail empty.
  t.removeRows({0, 1});
  EXPECT_EQ(t.rowCount(), 0);
  EXPECT_EQ(l.rowCount(), 0);
}

// A failed post throws a DbError of a specific kind and leaves the row in its editing state, so it
// can be corrected and posted again or cancelled.
TEST_P(TableTest, FailedPostKeepsTheEntryOpenAndReportsWhy) {
  addBatch(1, QStringLiteral("26"));
  DbTable& t = dm_->tblTrans();
  t.append();
  t.setValue(QStringLiteral("ID"), 1);
  try {
    t.post();
    FAIL() << "duplicate key posted";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::KeyViolation);
  }
  // The refused insert is still open with its values, so only the key needs changing.
  EXPECT_EQ(t.state(), DbTable::Insert);
  t.setValue(QStringLiteral("ID"), 2);
  t.post();
  EXPECT_EQ(ids(t), (QList<int>{1, 2}));

  DbTable& codes = dm_->tblCodes();
  codes.append();
  codes.setValue(QStringLiteral("BankID"), QStringLiteral("00"));
  codes.setValue(QStringLiteral("Kind"), QStringLiteral("D"));
  try {
    codes.post();  // no ID and no Name
    FAIL() << "row without required values posted";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::RequiredMissing);
  }
  // cancel() drops the refused row and returns the table to Browse.
  codes.cancel();
  EXPECT_EQ(codes.state(), DbTable::Browse);
}

// Text is counted in bytes at two per Korean syllable: six syllables and "a" make 13 bytes, and a
// 10-byte column keeps the first five syllables, cut silently on post.
TEST_P(TableTest, TextIsStoredCutAtItsSizeInBytes) {
  addBatch(1, QStringLiteral("26"));
  DbTable& l = dm_->tblTranSub();
  l.append();
  l.setValue(QStringLiteral("ID"), 1);
  l.setValue(QStringLiteral("ExName"), QStringLiteral("홍길동홍길동a"));  // 13 bytes into text(10)
  l.post();
  EXPECT_EQ(scalar(QStringLiteral("SELECT ExName FROM TranSub")).toString(), QStringLiteral("홍길동홍길"));
  EXPECT_EQ(l.text(QStringLiteral("ExName")), QStringLiteral("홍길동홍길"));
}

// What a window hands over as typed is stored whole or refused; nothing is
// cut on the way.
TEST_P(TableTest, TypedTextLongerThanItsColumnIsRefusedNotCut) {
  // Unlike setValue, setTypedValue refuses text over the column's bytes with TooLong, and fits()
  // predicts the outcome beforehand.
  addBatch(1, QStringLiteral("26"));
  DbTable& l = dm_->tblTranSub();
  l.append();
  l.setValue(QStringLiteral("ID"), 1);
  struct Case {
    QString text;
    bool fits;
  } cases[] = {
      {QStringLiteral("홍길동홍길"), true},         // 10 bytes
      {QStringLiteral("홍길동홍길   "), true},      // trailing blanks are not stored
      {QStringLiteral("홍길동홍길a"), false},       // 11 bytes
      {QStringLiteral("가나다라마바사아자차카"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // A known value before each case, so a refused case can be shown to leave it unchanged.
    l.setValue(QStringLiteral("ExName"), QStringLiteral("전"));
    EXPECT_EQ(l.fits(QStringLiteral("ExName"), c.text), c.fits);
    if (c.fits) {
      l.setTypedValue(QStringLiteral("ExName"), c.text);
      // Trailing blanks are trimmed before measuring and storing, so "홍길동홍길   " fits and is stored
      // as five syllables.
      EXPECT_EQ(l.text(QStringLiteral("ExName")), c.text.trimmed());
      continue;
    }
    try {
      l.setTypedValue(QStringLiteral("ExName"), c.text);
      ADD_FAILURE() << "accepted";
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbError::TooLong);
      EXPECT_EQ(e.text(), QStringLiteral("예금주명 항목에는 10 바이트(한글 5 자)까지 입력할 수 있습니다."));
    }
    EXPECT_EQ(l.text(QStringLiteral("ExName")), QStringLiteral("전"));
  }
  // Byte limits apply only to text columns; a 15-digit amount goes through unchanged.
  l.setTypedValue(QStringLiteral("TrsWon"), qint64(123456789012345));  // not a text: no byte limit
  l.post();
  EXPECT_EQ(scalar(QStringLiteral("SELECT TrsWon FROM TranSub")).toLongLong(), 123456789012345);
}

// The model shows display texts, keeps raw values under EditRole, takes headers from the fields,
// and follows inserts and changes of the current batch.
TEST_P(TableTest, ModelShowsDisplayTextsAndFollowsTheTable) {
  addBatch(1, QStringLiteral("26"));
  DbTable& t = dm_->tblTrans();
  DbTableModel model(&dm_->tblTranSub(),
                     {QStringLiteral("ID"), QStringLiteral("TrsWon"), QStringLiteral("Stat"), QStringLiteral("ExName")});
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  addLine(1, 1234567);
  addLine(2, -5);
  EXPECT_EQ(inserted.count(), 2);
  ASSERT_EQ(model.rowCount(), 2);
  // Display role is formatted money; a negative amount puts the minus before the currency sign.
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("₩1,234,567"));
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("-₩5"));
  EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toLongLong(), 1234567);
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("송신대기"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("이체금액"));
  EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("예금주명"));

  addBatch(2, QStringLiteral("26"));
  // Switching the current batch resets the model rather than sending row signals, and the new
  // batch has no lines.
  EXPECT_GE(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 0);
  t.first();
  EXPECT_EQ(model.rowCount(), 2);

  // A multi-row selection is acted on by row id.
  std::vector<qint64> selected = model.rowIds({1});
  dm_->tblTranSub().removeRows({dm_->tblTranSub().rowOfRowId(selected[0])});
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
}

// A batch bigger than the rows a table keeps in memory: the values are read
// a page at a time while the table lists only the rows' ids, so every
// insert, move and removal must leave each row with its own values, at the
// edges of pages and after pages were dropped for others.
TEST_P(TableTest, RowsOfABatchBiggerThanTheCacheKeepTheirOwnValuesThroughEdits) {
  // Lines are inserted by SQL in one transaction and the table is refreshed, so only reading is
  // tested at first.
  constexpr int kLines = 20000;  // more rows than the table keeps read
  addBatch(1, QStringLiteral("26"));
  {
    DbTransaction tx(dm_->db());
    QSqlQuery q(dm_->db());
    q.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, TrsWon, State) VALUES (1, ?, ?, 1)"));
    for (int i = 1; i <= kLines; ++i) {
      // IDs are even numbers 2 to 40000 and each amount is ten times the ID, so any row's values
      // show whether they belong to its ID.
      q.bindValue(0, 2 * i);  // even numbers leave room between lines
      q.bindValue(1, qint64(2 * i) * 10);
      ASSERT_TRUE(q.exec());
    }
    tx.commit();
  }
  DbTable& l = dm_->tblTranSub();
  l.refresh();
  ASSERT_EQ(l.rowCount(), kLines);

  // Every line's amount is ten times its number, whatever row it is on.
  const auto check = [&](const std::vector<int>& expected, const char* what) {
    ASSERT_EQ(l.rowCount(), static_cast<int>(expected.size())) << what;
    // Reads every seventh row from the end backwards so reads jump between distant rows, then
    // compares the full id list.
    for (int r = static_cast<int>(expected.size()) - 1; r >= 0; r -= 7) {  // backwards, across pages
      ASSERT_EQ(l.valueAt(r, QStringLiteral("ID")).toInt(), expected[r]) << what << " row " << r;
      ASSERT_EQ(l.valueAt(r, QStringLiteral("TrsWon")).toLongLong(), qint64(expected[r]) * 10) << what << " row " << r;
    }
    EXPECT_EQ(ids(l), QList<int>(expected.begin(), expected.end())) << what;
  };
  std::vector<int> expected;
  for (int i = 1; i <= kLines; ++i) expected.push_back(2 * i);
  check(expected, "as read");

  const auto insertLine = [&](int id) {
    addLine(id, qint64(id) * 10);
    expected.insert(std::lower_bound(expected.begin(), expected.end(), id), id);
  };
  // Takes the rows by value and erases from the highest index down so earlier erasures don't shift
  // later indexes.
  const auto removeRows = [&](std::vector<int> rows) {
    l.removeRows(rows);
    std::sort(rows.rbegin(), rows.rend());
    for (int r : rows) expected.erase(expected.begin() + r);
  };
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a line added at the end of a full page", [&] { insertLine(2 * kLines + 2); }},
      {"lines added at the end, one opening a new page", [&] { for (int k = 2; k <= 300; ++k) insertLine(2 * kLines + 2 * k); }},
      {"a line added in the first page", [&] { insertLine(3); }},
      {"a line added at a page boundary", [&] { insertLine(2 * 256 + 1); }},
      {"lines removed across pages, the first and the last among them",
       [&] { removeRows({0, 255, 256, 257, 9000, static_cast<int>(expected.size()) - 1}); }},
      {"a line moved from the front to the back by its number",
       [&] {
         // The line at index 10 gets an ID past all others, so it moves near the end; recNo must
         // follow it to its new index.
         l.moveTo(10);
         const int id = expected[10];
         l.edit();
         l.setValue(QStringLiteral("ID"), 2 * kLines + 1001);
         l.setValue(QStringLiteral("TrsWon"), qint64(2 * kLines + 1001) * 10);
         l.post();
         expected.erase(expected.begin() + 10);
         expected.insert(std::lower_bound(expected.begin(), expected.end(), 2 * kLines + 1001), 2 * kLines + 1001);
         EXPECT_NE(id, l.toInt(QStringLiteral("ID")));
         EXPECT_EQ(l.recNo(), static_cast<int>(std::find(expected.begin(), expected.end(), 2 * kLines + 1001) -
                                               expected.begin()));
       }},
      {"the current line removed in the middle", [&] {
         // remove() on the current row deletes exactly that line; expected drops the same index.
         l.moveTo(12345);
         expected.erase(expected.begin() + 12345);
         l.remove();
       }},
  };
  for (const Case& c : cases) {
    c.run();
    check(expected, c.what);
  }
  // What the engine holds agrees.
  l.refresh();
  check(expected, "read again");

  // A line deleted by another statement after the table listed it reads
  // blank rather than as another line.
  l.refresh();
  sql(QStringLiteral("DELETE FROM TranSub WHERE TransID = 1 AND ID = ?"), {expected[15000]});
  // The deleted line reads as null, and its neighbour keeps its own ID rather than moving up.
  EXPECT_TRUE(l.valueAt(15000, QStringLiteral("ID")).isNull());
  EXPECT_EQ(l.valueAt(15001, QStringLiteral("ID")).toInt(), expected[15001]);
}

// Thousands are grouped with commas and a negative sign goes before the currency sign; FormatCount
// is the same without the sign.
TEST(Formats, WonAndCounts) {
  struct Case {
    qint64 n;
    const char* won;
    const char* count;
  } cases[] = {{0, "₩0", "0"},
               {999, "₩999", "999"},
               {1000, "₩1,000", "1,000"},
               {123456789, "₩123,456,789", "123,456,789"},
               {-1234, "-₩1,234", "-1,234"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatWon(c.n), QString::fromUtf8(c.won));
    EXPECT_EQ(FormatCount(c.n), QString::fromUtf8(c.count));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TableTest, BothEngines(), EngineName);

}  // namespace
}  // namespace orvan::test
