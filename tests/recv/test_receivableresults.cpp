// The bank's answers to e-receivable batches: hand-built files written
// piece by piece from the layout tables, read through receive dispatch into
// CTrade/CTradeSub.
#include <gtest/gtest.h>

#include "receivable/receivableforms.h"
#include "recvtest.h"
#include "testsupport.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Builds the header record. Its twelve field widths add up to 148 bytes, and the tests below count
// each record as 150 bytes. Its info date, the code RCV0001 and bank 21 equal the values of the
// CTrade row that sentBatch stores and of the KiGwan row from SetUp.
QByteArray header10(const char* infoDate = "20261214") {
  return Rec({{"10", 2}, {Sp(6), 6}, {infoDate, 8}, {"20261215", 8}, {"RCV0001     ", 12}, {"21", 2},
              {"100-20-300400  ", 15}, {Sp(12), 12}, {"1", 1}, {Sp(8), 8}, {"ORVAN01 ", 8}, {Sp(66), 66}});
}
QByteArray claim20(const char* no, const char* gubun, const char* amount, const char* endDate, const char* result,
                   const char* account) {
  // One claim record of 148 bytes of fields. The amount starts 19 bytes in (2 + 2 + 14 + 1), which
  // the corrupted-amount case relies on. In the expectations below, result 0000 ends as an
  // accepted claim, while E101 and E102 end as refused ones.
  return Rec({{"20", 2}, {Sp(2), 2}, {no, 14}, {gubun, 1}, {amount, 13}, {"1234567890", 10}, {"021012345678", 12},
              {Sp(20), 20}, {"00000000", 8}, {endDate, 8}, {result, 4}, {Sp(14), 14}, {account, 15}, {Sp(25), 25}});
}
QByteArray trailer30(const char* records, const char* sum, const char* ok, const char* okWon, const char* fail,
                     const char* failWon) {
  // The trailer's record count starts at byte offset 2, and its failed count at offset 40 (2 + 6 +
  // 13 + 6 + 13). These are the offsets the unreadable-file cases overwrite.
  return Rec({{"30", 2}, {records, 6}, {sum, 13}, {ok, 6}, {okWon, 13}, {fail, 6}, {failWon, 13}, {Sp(89), 89}});
}

// Claims 1 accepted and 3 refused, and a claim the batch does not hold.
QByteArray answer() {
  // Trailer figures traced: 5 records are the header, three claims and the trailer. The sum
  // 1234568390823 is 1234567890123 + 500000 + 700. One claim is accepted for 1234567890123, and
  // two are refused for 500000 + 700 = 500700.
  return header10() + claim20("2026121400001 ", "1", "1234567890123", "20270331", "0000", "10020300400    ") +
         claim20("R3            ", "2", "0000000500000", "20270115", "E101", "               ") +
         claim20("R9            ", "2", "0000000000700", "20270115", "E102", "               ") +
         trailer30("000005", "1234568390823", "000001", "1234567890123", "000002", "0000000500700");
}

class ReceivableResultTest : public RecvTest {
 protected:
  void SetUp() override {
    RecvTest::SetUp();
    // RecvName CT0009 is the file name the tests put. Pass pw21 and SendName CT0021 reappear in a
    // batch that is created on receipt.
    sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, Pass, RecvName, SendName, BCode) VALUES "
        "('5', 3, '전자 외상', '21', 'RCV0001', 'pw21', 'CT0009', 'CT0021', 'BCODE00021')");
  }
  void sentBatch() {
    // Batch 12 as sent: state 2, with the text totals still zero.
    sql("INSERT INTO CTrade (ID, KiGwanID, CorCode, BankID, InfoDate, ProcDate, State, TxtTotCnt, TxtTotWon) VALUES "
        "(12, 3, 'RCV0001', '21', '2026-12-14', '2026-12-15', 2, 0, 0)");
    // Only claims 1 and 3 are stored. R3 matches the file's second claim, and R9 has no row, so R9
    // is the claim reported as unmatched.
    sql("INSERT INTO CTradeSub (CTradeID, ID, YSangNo, Gubun, YSangWon, SaNo, YSangBankNo, EndDate, ResultBankNo, "
        "State) VALUES (12, 1, '2026121400001', '1', 1234567890123, '123-45-67890', '210-12-345678', '2027-03-31', "
        "'100-20-300400', 2), (12, 3, 'R3', '2', 500000, '2345678901', '', '2027-01-15', '', 2)");
  }
  QString claims(int batch) {
    // Gives one text for all claims of a batch, as ID:number:amount:result:state:account per
    // claim, ordered by ID. COALESCE turns a missing result or account into an empty field.
    return scalar("SELECT group_concat(ID || ':' || YSangNo || ':' || YSangWon || ':' || COALESCE(Result, '') || ':' || "
                  "State || ':' || COALESCE(ResultBankNo, ''), ',') FROM (SELECT * FROM CTradeSub WHERE CTradeID = ? "
                  "ORDER BY ID)",
                  {batch})
        .toString();
  }
  QString batch(int id) {
    QSqlQuery q = sql("SELECT State, RecvDate, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon, TxtTotCnt, TxtTotWon, "
                      "KiGwanID, Pass, SendName, Comment FROM CTrade WHERE ID = ?",
                      {id});
    if (!q.next()) return QStringLiteral("<none>");
    QStringList f;
    // Joins all 14 selected columns with | in SELECT order, so an empty field shows as two bars
    // side by side.
    for (int i = 0; i < 14; ++i) f << q.value(i).toString();
    return f.join(QLatin1Char('|'));
  }
  QString everything() {
    QString s;
    // Snapshots every row of these four tables, KeyTable included, so a run that only drew a
    // sequence number would still change the snapshot.
    for (const char* t : {"CTrade", "CTradeSub", "Trade", "KeyTable"}) {
      QSqlQuery q = sql(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
      while (q.next())
        for (int i = 0; i < q.record().count(); ++i) s += q.value(i).toString() + QLatin1Char('|');
    }
    return s;
  }
  // The receive date the batch is expected to carry.
  QString today() const { return Today().toString(Qt::ISODate); }
};

TEST_F(ReceivableResultTest, AStoredBatchTakesItsResultsAndAClaimThatMatchesNothingIsReported) {
  sentBatch();
  // Reading the same answer a second time must give the same figures and the same single unmatched
  // line, not doubled counts.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass == 1 ? "first receipt" : "the same answer again");
    put(QStringLiteral("CT0009"), answer());
    EXPECT_EQ(run().applied, 1);
    // The trailer counts five records: three claims; the sent count stays
    // as the trailer gave it when none was stored.
    EXPECT_EQ(batch(12), QStringLiteral("3|%1|3|1234568390823|1|1234567890123|2|500700|5|1234568390823|3|||").arg(today()));
    EXPECT_EQ(claims(12), QStringLiteral("1:2026121400001:1234567890123:0000:3:100-20-300400,3:R3:500000:E101:3:"));
    // R9 has no stored row in batch 12, so it is reported with its amount 700, and claims(12)
    // still lists only 1 and 3.
    ASSERT_EQ(report_.unmatched.size(), 1);
    EXPECT_TRUE(report_.unmatched[0].contains(QStringLiteral("R9"))) << report_.unmatched[0].toStdString();
    EXPECT_TRUE(report_.unmatched[0].contains(QStringLiteral("700"))) << report_.unmatched[0].toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("R9")));
  }
}

TEST_F(ReceivableResultTest, ABatchNotStoredIsCreatedUnderTheReceivableSequence) {
  // Both sequences are set so the test can tell which one the created batch drew from. CTrade's 40
  // gives batch 41, and Trade's 500 stays untouched.
  sql("DELETE FROM KeyTable WHERE tblname IN ('Trade', 'CTrade')");
  sql("INSERT INTO KeyTable (tblname, keyval_next) VALUES ('Trade', 500), ('CTrade', 40)");
  put(QStringLiteral("CT0009"), answer());
  EXPECT_EQ(run().applied, 1);
  EXPECT_EQ(batch(41),
            QStringLiteral("3|%1|3|1234568390823|1|1234567890123|2|500700|5|1234568390823|3|pw21|CT0021|수신시 생성")
                .arg(today()));
  // With no stored claims, all three file claims are stored in file order as 1, 2 and 3, R9
  // included, so nothing is reported as unmatched.
  EXPECT_EQ(claims(41), QStringLiteral("1:2026121400001:1234567890123:0000:3:100-20-300400,2:R3:500000:E101:3:,"
                                       "3:R9:700:E102:3:"));
  EXPECT_EQ(scalar("SELECT keyval_next FROM KeyTable WHERE tblname = 'Trade'").toInt(), 500);
  EXPECT_TRUE(report_.unmatched.isEmpty());
}

TEST_F(ReceivableResultTest, AFileThatCannotBeReadWholeChangesNothingAndStays) {
  sentBatch();
  const QByteArray good = answer();
  // Record k (counting from 1) starts at byte (k - 1) * 150. The first claim therefore starts at
  // 150, and the trailer starts at 4 * 150.
  const qsizetype rec = 150;
  QByteArray badAmount = good;
  badAmount.replace(rec + 19 + 5, 1, "X");  // inside the first claim's amount
  QByteArray badCount = good;
  // Offset 4 * 150 + 2 is the trailer's record count. The refusal counts from 1, so it names
  // record 5, byte 3.
  badCount.replace(4 * rec + 2, 6, "      ");
  QByteArray badFailed = good;
  // Offset 40 into the trailer is the failed count. The value 00-001 has the right width but not
  // only digits.
  badFailed.replace(4 * rec + 40, 6, "00-001");
  QByteArray cut = good;
  // Dropping the last 30 bytes leaves the trailer short of its length.
  cut.chop(30);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* mentions;
  } cases[] = {
      {"claim amount not a number", badAmount, "레코드 2의 20번째 바이트부터 13바이트"},
      {"record count blank", badCount, "레코드 5의 3번째 바이트부터 6바이트"},
      {"failed count not a number", badFailed, "레코드 5의 41번째 바이트부터 6바이트"},
      {"last record cut", cut, "잘렸습니다"},
  };
  // The snapshot is taken once, so every bad file must leave the database exactly as it was, case
  // after case.
  const QString before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(QStringLiteral("CT0009"), c.bytes);
    const RecvRunSummary s = run();
    EXPECT_EQ(s.applied, 0);
    // Kept means the file stays in the receive directory. The next case then puts its own bytes
    // under the same name.
    EXPECT_EQ(s.kept, 1);
    EXPECT_TRUE(inRecv(QStringLiteral("CT0009")));
    EXPECT_EQ(everything(), before);
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QString::fromUtf8(c.mentions))) << report_.refused[0].toStdString();
  }
}

}  // namespace
