// The shared batch operations over a business that is not fund transfers:
// a test-only business on the CMS request tables, with the rules a CMS
// request batch has (counts by request kind instead of amounts, a received
// batch that stays received in a copy, no receive cancel). A fund-transfer
// batch with the same number stands beside it and must never be touched.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "batches/batchops.h"
#include "batchtest.h"
#include "business/business.h"
#include "db/table.h"

using namespace orvan;
using orvan::test::BatchTest;
using orvan::test::BothEngines;
using orvan::test::EngineName;
using orvan::test::OnBothEngines;

namespace {

// Builds rules for a request business. Totals count lines per CodeF kind instead of summing
// amounts, CodeG carries the result with N as the unprocessed code, and copies keep states other
// than 2.
BatchRules requestRules() {
  BatchRules r;
  // kind("1") is a SUM adding 1 per line whose CodeF is '1'; lines of kinds 1, 1 and 2 give 2:1:0
  // in TxNewSCnt, TxDelSCnt and TxEditSCnt.
  auto kind = [](const char* k) { return QStringLiteral("Sum(CASE WHEN CodeF = '%1' THEN 1 ELSE 0 END)").arg(QLatin1String(k)); };
  r.lineTotals = {{QStringLiteral("TxNewSCnt"), kind("1")},
                  {QStringLiteral("TxDelSCnt"), kind("2")},
                  {QStringLiteral("TxEditSCnt"), kind("3")}};
  r.resultColumn = QStringLiteral("CodeG");
  r.unprocessedCode = QStringLiteral("N");
  // coalesce makes a NULL CodeG count as empty, so a line with no result yet is not failed; only a
  // non-empty result other than Y is.
  r.failedCondition = QStringLiteral("coalesce(CodeG, '') <> '' AND CodeG <> 'Y'");
  r.residentColumn = QStringLiteral("Jumin");
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"), QStringLiteral("CodeA"), QStringLiteral("BankID"),
                          QStringLiteral("GyRo"), QStringLiteral("TxNewSCnt"), QStringLiteral("TxDelSCnt"),
                          QStringLiteral("TxEditSCnt")};
  r.copyDateColumns = {QStringLiteral("TrsDate"), QStringLiteral("TrsStartDate"), QStringLiteral("TrsEndDate")};
  // A copy resets these to 0 while the Tx counts listed above are carried over, which the copy
  // test sees as TotCnt and NewSCnt 0 beside TxNewSCnt 9.
  r.copyZeroColumns = {QStringLiteral("TotCnt"), QStringLiteral("NewSCnt")};
  r.copiedLineColumns = {QStringLiteral("BankID"), QStringLiteral("BankNo"), QStringLiteral("CodeF"), QStringLiteral("Jumin")};
  // State 2 becomes 1 and every other state is kept: a sent line waits again, while a received 3
  // or an unsent 0 stays as it was.
  r.copiedState = [](int s) { return s == 2 ? 1 : s; };
  // Each figure pairs a label with a condition counted over the batch's lines; the results test
  // expects 2, 1 and 1 for its three lines.
  r.lineFigures = {{QStringLiteral("송신 대기 건수"), QStringLiteral("State = 1")},
                   {QStringLiteral("수신 완료 건수"), QStringLiteral("State = 3")},
                   {QStringLiteral("신규 대기"), QStringLiteral("State = 1 AND CodeF = '1'")}};
  // Read from the batch's TotCnt column, which addRequest sets to 7.
  r.batchFigures = {{QStringLiteral("총 의 뢰 건 수"), QStringLiteral("TotCnt"), QString()}};
  return r;
}

class BatchOperationsFixture : public BatchTest {
 protected:
  // The business points at Cms and CmsSub joined by CMSId, so its operations must leave Trans and
  // TranSub alone, which transferUntouched checks.
  BatchOperationsFixture()
      : business_(BatchBusiness(QStringLiteral("requests"), QStringLiteral("수납신청"), QStringLiteral("2"),
                                QStringLiteral("Cms"), QStringLiteral("CmsSub"), QStringLiteral("CMSId"))),
        rules_(requestRules()) {}

  void SetUp() override {
    BatchTest::SetUp();
    if (!dm_) return;
    // The fund-transfer batch of the same number, with a line.
    addBatch(10, QStringLiteral("05"), 0);
    addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 0);
  }
  void addRequest(int id, int state, const QString& comment = {}) {
    // Every request starts with TotCnt and NewSCnt 7 and each Tx count 9, so a recount or copy
    // that rewrites them shows against these.
    sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, BankID, GyRo, TrsDate, State, TotCnt, NewSCnt, TxNewSCnt, "
                       "TxDelSCnt, TxEditSCnt, Comment) VALUES (?, 1, 'A', '20', 'G123', '2026-01-05', ?, 7, 7, 9, 9, 9, ?)"),
        {id, state, comment});
  }
  void addRequestLine(int batch, int id, const QString& kind, int state, const QString& codeG = {},
                      const QString& jumin = QStringLiteral("800101")) {
    sql(QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, State, CodeG, Jumin, NapbuNo) "
                       "VALUES (?, ?, '20', '123-45-678901', ?, ?, ?, ?, 'P1')"),
        {batch, id, kind, state, codeG, jumin});
  }
  QString lines(int batch) {
    return scalar(QStringLiteral("SELECT group_concat(ID || ':' || CodeF || ':' || State || ':' || coalesce(nullif(NapbuNo, ''), '-')) "
                                 "FROM (SELECT * FROM CmsSub WHERE CMSId = ? ORDER BY ID)"),
                  {batch})
        .toString();
  }
  QVariant request(int id, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM Cms WHERE ID = ?").arg(column), {id});
  }
  // The fund-transfer batch beside it, as it was put in.
  void transferUntouched() {
    // The transfer batch went in with State 0 and TxTotCnt 0 and its one line with State 0, so any
    // write by the request operations changes these strings.
    EXPECT_EQ(scalar(QStringLiteral("SELECT State || ':' || TxTotCnt FROM Trans WHERE ID = 10")).toString(), QStringLiteral("0:0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || State) FROM TranSub WHERE TransID = 10")).toString(),
              QStringLiteral("1:0"));
  }

  BusinessDescriptor business_;
  BatchRules rules_;
};

using BatchOperationsTest = OnBothEngines<BatchOperationsFixture>;

TEST_P(BatchOperationsTest, RecountSetsTheStateAndTheCountsByKind) {
  struct Case {
    int state;
    std::vector<std::pair<const char*, int>> lines;  // kind, state
    int expected;
    const char* counts;  // new, termination, change
  } cases[] = {
      {-1, {{"1", 1}, {"1", 0}, {"2", 0}}, 1, "2:1:0"},
      {1, {}, -1, "0:0:0"},
      {1, {{"3", 0}}, 0, "0:0:1"},
      {2, {{"1", 2}, {"3", 3}}, 2, "1:0:1"},
  };
  // The first request takes ID 10, the same number as the transfer batch, so a recount that
  // reached Trans would show in transferUntouched.
  int id = 10;
  for (const Case& c : cases) {
    addRequest(id, c.state);
    int n = 0;
    for (const auto& [kind, state] : c.lines) addRequestLine(id, ++n, QString::fromLatin1(kind), state);
    ++id;
  }
  // One reload after all inserts, so the table objects hold every row before the operations use
  // them.
  reload();
  BatchOperations ops(*dm_, business_, rules_);
  id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(ops.recount(id));
    EXPECT_EQ(request(id, QStringLiteral("State")).toInt(), c.expected);
    EXPECT_EQ(request(id, QStringLiteral("TxNewSCnt || ':' || TxDelSCnt || ':' || TxEditSCnt")).toString(),
              QString::fromLatin1(c.counts));
    ++id;
  }
  // The open table object shows it without being told.
  ASSERT_TRUE(dm_->tblCms().locate({QStringLiteral("ID")}, {11}));
  // ID 11 is the case with no lines, recounted to -1.
  EXPECT_EQ(dm_->tblCms().toInt(QStringLiteral("State")), -1);
  transferUntouched();
}

TEST_P(BatchOperationsTest, DeleteTakesTheBatchesWithTheirLinesOnly) {
  for (int id : {10, 11, 12}) {
    addRequest(id, 1);
    addRequestLine(id, 1, QStringLiteral("1"), 1);
    addRequestLine(id, 2, QStringLiteral("2"), 1);
  }
  reload();
  BatchOperations ops(*dm_, business_, rules_);
  // 10 and 12 go with all their lines; 11 stays in both tables and in the open table object.
  EXPECT_TRUE(ops.deleteBatches({10, 12}));
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM Cms")).toString(), QStringLiteral("11"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(DISTINCT CMSId) FROM CmsSub")).toString(), QStringLiteral("11"));
  EXPECT_EQ(dm_->tblCms().rowCount(), 1);
  transferUntouched();

  // A failure halfway leaves every batch and line.
  addRequest(13, 1);
  addRequestLine(13, 1, QStringLiteral("1"), 1);
  // The delete of batch 13 is refused, so the call fails part way; 2 batches and 3 lines (two of
  // 11, one of 13) afterwards show none of its deletes stayed.
  refuse(QStringLiteral("DELETE"), QStringLiteral("Cms"), QStringLiteral("OLD.ID = 13"), QStringLiteral("locked"));
  reload();
  EXPECT_FALSE(ops.deleteBatches({11, 13}));
  EXPECT_EQ(count(QStringLiteral("Cms")), 2);
  EXPECT_EQ(count(QStringLiteral("CmsSub")), 3);
  EXPECT_EQ(dm_->tblCms().rowCount(), 2);
  EXPECT_EQ(prompter_.shown().size(), 1u);  // the failure is reported
}

TEST_P(BatchOperationsTest, ToggleSwitchesOnlyBatchesNotToBeSentOrWaiting) {
  addRequest(10, 0);
  addRequestLine(10, 1, QStringLiteral("1"), 0);
  addRequestLine(10, 2, QStringLiteral("1"), 3);
  addRequest(11, 3);
  addRequestLine(11, 1, QStringLiteral("1"), 3);
  reload();
  BatchOperations ops(*dm_, business_, rules_);
  EXPECT_TRUE(ops.toggleReady(10));
  EXPECT_EQ(request(10, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(lines(10), QStringLiteral("1:1:1:P1,2:1:3:P1"));
  EXPECT_EQ(dm_->tblCms().toInt(QStringLiteral("State")), 1);
  EXPECT_TRUE(ops.toggleReady(10));
  EXPECT_EQ(request(10, QStringLiteral("State")).toInt(), 0);
  EXPECT_EQ(lines(10), QStringLiteral("1:1:0:P1,2:1:3:P1"));
  // Batch 11 is received (State 3), so the toggle is refused and its line is unchanged.
  EXPECT_FALSE(ops.toggleReady(11));
  EXPECT_EQ(lines(11), QStringLiteral("1:1:3:P1"));
  transferUntouched();
}

TEST_P(BatchOperationsTest, CopiesOfAllAndOfFailedLinesFollowTheBusinessRules) {
  addRequest(10, 3, QStringLiteral("원본"));
  addRequestLine(10, 1, QStringLiteral("1"), 3, QStringLiteral("Y"));
  addRequestLine(10, 2, QStringLiteral("2"), 2, QStringLiteral("N"));
  addRequestLine(10, 3, QStringLiteral("1"), 0, QStringLiteral("N"));
  reload();
  BatchOperations ops(*dm_, business_, rules_);
  // false copies every line; true, used below, copies only the failed ones.
  const CopyOutcome all = ops.copy(10, false);
  ASSERT_TRUE(all.copied);
  EXPECT_EQ(all.lines, 3);
  // A received batch stays received; a sent line waits again; no payer number.
  EXPECT_EQ(request(all.newId, QStringLiteral("State")).toInt(), 3);
  // Traced through copiedState, line states 3, 2 and 0 become 3, 1 and 0; NapbuNo is not among
  // copiedLineColumns, so each shows '-'.
  EXPECT_EQ(lines(all.newId), QStringLiteral("1:1:3:-,2:2:1:-,3:1:0:-"));
  EXPECT_EQ(request(all.newId, QStringLiteral("Comment")).toString(), QStringLiteral("전체 자료 복사 - 원본"));
  // GyRo and TxNewSCnt are copied columns and keep G123 and 9; TrsStartDate is a date column set
  // to today(); TotCnt and NewSCnt are zero columns.
  EXPECT_EQ(request(all.newId, QStringLiteral("GyRo || ':' || TrsStartDate || ':' || TotCnt || ':' || NewSCnt || ':' || TxNewSCnt"))
                .toString(),
            QStringLiteral("G123:2026-12-14:0:0:9"));
  EXPECT_EQ(dm_->tblCms().toInt(QStringLiteral("ID")), all.newId);  // the copy is current
  EXPECT_EQ(dm_->tblCmsSub().rowCount(), 3);

  const CopyOutcome failed = ops.copy(10, true);
  ASSERT_TRUE(failed.copied);
  EXPECT_EQ(request(failed.newId, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(lines(failed.newId), QStringLiteral("2:2:1:-,3:1:1:-"));
  // The request counts are those of the copied lines, not the source's.
  EXPECT_EQ(request(failed.newId, QStringLiteral("TxNewSCnt || ':' || TxDelSCnt || ':' || TxEditSCnt")).toString(),
            QStringLiteral("1:1:0"));
  // The source keeps its states and payer numbers after both copies.
  EXPECT_EQ(lines(10), QStringLiteral("1:1:3:P1,2:2:2:P1,3:1:0:P1"));
  transferUntouched();
}

TEST_P(BatchOperationsTest, ACopyThatFailsHalfwayLeavesNothing) {
  addRequest(10, 1);
  addRequestLine(10, 1, QStringLiteral("1"), 1);
  addRequestLine(10, 2, QStringLiteral("1"), 1, {}, QStringLiteral("BOOM"));
  reload();
  refuse(QStringLiteral("INSERT"), QStringLiteral("CmsSub"), QStringLiteral("NEW.Jumin = 'BOOM'"), QStringLiteral("disk full"));
  BatchOperations ops(*dm_, business_, rules_);
  EXPECT_FALSE(ops.copy(10, false).copied);
  EXPECT_EQ(count(QStringLiteral("Cms")), 1);
  EXPECT_EQ(count(QStringLiteral("CmsSub")), 2);
  EXPECT_EQ(dm_->tblCms().rowCount(), 1);
  EXPECT_EQ(prompter_.shown().size(), 1u);
}

TEST_P(BatchOperationsTest, AFailedLookupOfTheHighestLineIsNoEmptyBatch) {
  addRequest(10, 1);
  addRequestLine(10, 4, QStringLiteral("1"), 1);
  reload();
  BatchOperations ops(*dm_, business_, rules_);
  // The highest ID, not the count: the single line has ID 4.
  EXPECT_EQ(ops.highestLineId(10), 4);
  // Taken for "no lines", the failure would number the next line 1 again.
  sql(QStringLiteral("ALTER TABLE CmsSub RENAME TO CmsSubGone"));
  // With the line table gone the lookup is expected to throw DbError instead of returning a value
  // a caller would take as no lines.
  EXPECT_THROW(ops.highestLineId(10), DbError);
  // The table name is restored for the rest of the fixture.
  sql(QStringLiteral("ALTER TABLE CmsSubGone RENAME TO CmsSub"));
}

TEST_P(BatchOperationsTest, ResultsResidentNumbersAndNoReceiveCancel) {
  addRequest(10, 3);
  addRequestLine(10, 1, QStringLiteral("1"), 1, {}, QStringLiteral("800101-1234567"));
  addRequestLine(10, 2, QStringLiteral("2"), 1);
  addRequestLine(10, 3, QStringLiteral("1"), 3, QStringLiteral("Y"));
  reload();
  BatchOperations ops(*dm_, business_, rules_);
  const BatchResults r = ops.results(10);
  QStringList shown;
  // Line figures come before reported ones; the fifth label expected below is not in rules_, so
  // results adds it itself.
  for (const FigureRow& f : r.lines + r.reported) shown << f.label + QLatin1Char('=') + QString::number(f.count);
  EXPECT_EQ(shown, QStringList({QStringLiteral("송신 대기 건수=2"), QStringLiteral("수신 완료 건수=1"), QStringLiteral("신규 대기=1"),
                                QStringLiteral("총 의 뢰 건 수=7"), QStringLiteral("결과 미수신 건수=0")}));

  EXPECT_TRUE(ops.hasResidentNumbers(10));
  EXPECT_TRUE(ops.residentNumbersToBirthDates(10));
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Jumin) FROM (SELECT Jumin FROM CmsSub ORDER BY ID)")).toString(),
            QStringLiteral("800101,800101,800101"));
  EXPECT_FALSE(ops.hasResidentNumbers(10));

  // The business has no receive cancel: a received batch stays as it is.
  EXPECT_FALSE(ops.receiveCancel(10));
  // The batch and all three line states are as they were put in.
  EXPECT_EQ(request(10, QStringLiteral("State")).toInt(), 3);
  EXPECT_EQ(lines(10), QStringLiteral("1:1:1:P1,2:2:1:P1,3:1:3:P1"));
  transferUntouched();
}

// "미처리" walks to the next line the bank did not process: one code of a
// result column, or any code at all when the business names none.
TEST_P(BatchOperationsTest, UnprocessedLinesByCodeOrByAnyCode) {
  addRequest(10, 3);
  // Each pair is a CodeG then a CodeH: rows 0 to 4 hold Y/'', N/0001, Y/'', ''/0002 and N/''.
  const char* codes[][2] = {{"Y", ""}, {"N", "0001"}, {"Y", ""}, {"", "0002"}, {"N", ""}};
  for (int i = 0; i < 5; ++i) {
    addRequestLine(10, i + 1, QStringLiteral("1"), 3, QString::fromLatin1(codes[i][0]));
    // CodeH is set afterwards because addRequestLine takes no value for it.
    sql(QStringLiteral("UPDATE CmsSub SET CodeH = ? WHERE ID = ?"), {QString::fromLatin1(codes[i][1]), i + 1});
  }
  reload();
  ASSERT_TRUE(dm_->tblCms().locate({QStringLiteral("ID")}, {10}));
  const DbTable& lines = dm_->tblCmsSub();
  // A second rule set reads CodeH with no unprocessed code, so any non-empty CodeH counts.
  BatchRules byFailureCode = rules_;
  byFailureCode.resultColumn = QStringLiteral("CodeH");
  byFailureCode.unprocessedCode.clear();
  struct Case {
    const BatchRules* rules;
    int from;
    int found;
  } cases[] = {{&rules_, -1, 1}, {&rules_, 1, 4}, {&rules_, 4, -1}, {&byFailureCode, -1, 1}, {&byFailureCode, 1, 3},
               {&byFailureCode, 3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(FindUnprocessedLine(lines, *c.rules, c.from), c.found);
  }
}

// Every TEST_P above runs once per engine from BothEngines, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, BatchOperationsTest, BothEngines(), EngineName);

}  // namespace
