// The bank's files for purchase cards: card transfer results of both kinds
// and company information, hand-built piece by piece from the layout tables
// and read through receive dispatch.
#include <gtest/gtest.h>

#include "purchase/purchaseforms.h"
#include "recvtest.h"
#include "testsupport.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// A run of n ASCII zeros for numeric filler fields.
QByteArray Z(int n) { return QByteArray(n, '0'); }

// Header record of a card result file; date1 and date2 fill the two 8-byte date fields and kind
// the one-byte field after the two login fields. The widths sum to 198
// (5+1+2+7+6+8+6+8+8+8+8+1+130), the record length every builder here shares.
QByteArray cardHeader(const char* kind, const char* date1, const char* date2, const char* corCode = "GM77   ") {
  return Rec({{"GM101", 5}, {"H", 1}, {"21", 2}, {corCode, 7}, {"000000", 6}, {date1, 8}, {"093005", 6},
              {date2, 8}, {Sp(8), 8}, {"ORV01   ", 8}, {"ORV01   ", 8}, {kind, 1}, {Sp(130), 130}});
}
// One detail record: business number, bank, account and amount identify the sent line, while
// result and appNo carry the answer. Its widths also sum to 198. code defaults to GM101; another
// code gives a record the reader skips, as the first test shows.
QByteArray cardLine(const char* seq, const char* saupNo, const char* bank, const char* bankNo, const char* amt,
                    const char* result, const char* appNo, const char* code = "GM101") {
  return Rec({{code, 5}, {"D", 1}, {seq, 6}, {"20261216", 8}, {"03", 2}, {saupNo, 13}, {"JN0001          ", 16},
              {bank, 2}, {bankNo, 14}, {amt, 13}, {"20261231", 8}, {" ", 1}, {result, 4}, {appNo, 12},
              {"0000000001000", 13}, {"0000000002000", 13}, {"CMS9            ", 16}, {"0000009000000", 13},
              {cp("비고") + Sp(16), 20}, {"EXC1    ", 8}, {"C01", 3}, {Sp(7), 7}});
}
// Trailer with the claimed record count and amount sum; 5+1+6+6+13+38+129 = 198.
QByteArray cardTrailer(const char* count, const char* sum) {
  return Rec({{"GM101", 5}, {"T", 1}, {"000000", 6}, {count, 6}, {sum, 13}, {Z(38), 38}, {Sp(129), 129}});
}

// Company-information header; its two 8-byte dates become SendDate and WorkDate of the companies
// the file adds or updates.
QByteArray coHeader() {
  return Rec({{"GM901", 5}, {"H", 1}, {Sp(15), 15}, {"20261210", 8}, {Sp(6), 6}, {"20261211", 8}, {Sp(155), 155}});
}
// One company record; change selects the action traced in the company test. comp is padded to 30
// bytes, so its encoded length must stay within 30.
QByteArray company(const char* change, const char* saupNo, const QByteArray& comp, const char* zip, const char* bank,
                   const char* bankNo) {
  return Rec({{"GM901", 5}, {"D", 1}, {change, 1}, {saupNo, 13}, {comp + Sp(30 - comp.size()), 30},
              {cp("홍길동") + Sp(10), 16}, {zip, 6}, {cp("서울시 중구") + Sp(39), 50}, {"02-123-4567 ", 12},
              {bank, 2}, {bankNo, 14}, {cp("예금주") + Sp(10), 16}, {"4000123412341234", 16}, {Sp(16), 16}});
}
QByteArray coTrailer(const char* count) { return Rec({{"GM901", 5}, {"T", 1}, {count, 6}, {Sp(186), 186}}); }

class PurchaseResultTest : public RecvTest {
 protected:
  // Both kinds share CorCode GM77, so only the kind tells apart the batches sentBatches stores.
  void SetUp() override {
    RecvTest::SetUp();
    sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, Pass, RecvName, SendName, BCode) VALUES "
        "('8', 4, '구매카드', '21', 'GM77', 'pw8', 'JH0008', 'JS0008', 'BC000004'), "
        "('9', 5, '역구매카드', '21', 'GM77', 'pw9', 'JH0009', 'JS0009', 'BC000005')");
  }
  // Batch 31 of the given kind, sent, with three lines; the same company
  // and dates of the other kind as batch 32.
  void sentBatches() {
    // Batches 31 (kind 1) and 32 (kind 2) share company, bank and dates, and both are sent (state
    // 2) with 3 lines for 60,000.
    sql("INSERT INTO Purchase (ID, Gubun, KigwanID, CorCode, BankID, InfoDate, ProcDate, State, TxTotCnt, TxTotWon) "
        "VALUES (31, '1', 4, 'GM77', '21', '2026-12-14', '2026-12-16', 2, 3, 60000), "
        "(32, '2', 5, 'GM77', '21', '2026-12-14', '2026-12-16', 2, 3, 60000)");
    // Line i gets account "1234567890123" plus i cut to 14 characters (12345678901231 for i = 1)
    // and amount i × 10,000, so 10,000 + 20,000 + 30,000 = 60,000.
    for (const char* gubun : {"1", "2"})
      for (int i = 1; i <= 3; ++i)
        sql("INSERT INTO PurchaseSub (PurchaseID, Gubun, ID, SaupNo, JoinNo, BankID, BankNo, Amt, SetDate, State) "
            "VALUES (?, ?, ?, '1234567890', 'JN0001', '04', ?, ?, '2026-12-31', 2)",
            {gubun[0] == '1' ? 31 : 32, gubun, i, QStringLiteral("1234567890123%1").arg(i).left(14), i * 10000});
  }
  // Each line as ID|State|Result|AppNo; NULLs show as "-", an empty stored Result as nothing
  // between the bars.
  QStringList lines(int batch, const char* gubun) {
    QSqlQuery q = sql("SELECT ID, State, COALESCE(Result, '-'), COALESCE(AppNo, '-') FROM PurchaseSub "
                      "WHERE PurchaseID = ? AND Gubun = ? ORDER BY ID",
                      {batch, gubun});
    QStringList out;
    while (q.next())
      out << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                               q.value(3).toString());
    return out;
  }
  QString batch(int id, const char* gubun) {
    QSqlQuery q = sql("SELECT State, RecvDate, TotCnt, TotWon, OKCnt, OKWon, FailCnt, FailWon, TxTotCnt, TxTotWon, "
                      "KigwanID, InfoDate, ProcDate, Comment FROM Purchase WHERE ID = ? AND Gubun = ?",
                      {id, gubun});
    if (!q.next()) return QStringLiteral("<none>");
    QStringList f;
    for (int i = 0; i < 14; ++i) f << q.value(i).toString();
    return f.join(QLatin1Char('|'));
  }
  // Every column of every row of the four tables a run may write, in key order; equal snapshots
  // mean a run changed nothing.
  QString everything() {
    QString s;
    for (const char* t : {"Purchase", "PurchaseSub", "CoInfo", "KeyTable"}) {
      QSqlQuery q = sql(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
      while (q.next())
        for (int i = 0; i < q.record().count(); ++i) s += q.value(i).toString() + QLatin1Char('|');
    }
    return s;
  }
  QString today() const { return Today().toString(Qt::ISODate); }
};

// The bank echoes the dates the other way round from the send file; the
// answer still finds batch 31 of its own kind and leaves the other kind's
// batch of the same company and dates alone.
TEST_F(PurchaseResultTest, AStoredBatchOfItsKindTakesItsResults) {
  sentBatches();
  const QByteArray file = cardHeader("1", "20261216", "20261214") +
                          cardLine("000001", "1234567890   ", "04", "12345678901231", "0000000010000", "    ",
                                   "987654321012") +
                          cardLine("000002", "1234567890   ", "04", "12345678901232", "0000000020000", "0001",
                                   "            ") +
                          cardLine("000003", "1234567890   ", "04", "99999999999999", "0000000030000", "0000",
                                   "000000000001") +
                          cardLine("000004", "1234567890   ", "04", "12345678901233", "0000000030000", "0000",
                                   "000000000042", "GM100") +  // not a result line: skipped
                          cardTrailer("000003", "0000000060000");
  put(QStringLiteral("JH0008"), file);
  // One file applied, and it leaves the receive folder.
  EXPECT_EQ(run().applied, 1);
  EXPECT_FALSE(inRecv(QStringLiteral("JH0008")));
  // The twelve-digit approval number comes back exactly; line 3 of the
  // batch was not answered.
  EXPECT_EQ(lines(31, "1"), (QStringList{QStringLiteral("1|3||987654321012"), QStringLiteral("2|3|0001|-"),
                                         QStringLiteral("3|2||-")}));
  // Sums of the result lines: blank processed, "0001" failed, the unmatched
  // one counted for nothing.
  EXPECT_EQ(batch(31, "1"),
            QStringLiteral("3|%1|3|60000|1|10000|1|20000|3|60000|4|2026-12-14|2026-12-16|").arg(today()));
  // Batch 32 of kind 2 keeps all its lines in state 2 and stays in state 2 itself.
  EXPECT_EQ(lines(32, "2"), (QStringList{QStringLiteral("1|2||-"), QStringLiteral("2|2||-"), QStringLiteral("3|2||-")}));
  EXPECT_EQ(batch(32, "2").left(2), QStringLiteral("2|"));
  // The third result line names account 99999999999999, which no line of batch 31 holds; it is
  // reported once as record 4, counting the header as record 1.
  ASSERT_EQ(report_.unmatched.size(), 1);
  EXPECT_TRUE(report_.unmatched[0].contains(QStringLiteral("레코드 4")) &&
              report_.unmatched[0].contains(QStringLiteral("99999999999999")))
      << report_.unmatched[0].toStdString();
  EXPECT_TRUE(logText().contains(QStringLiteral("99999999999999")));
  ASSERT_FALSE(report_.rows.empty());
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("구매카드"));
  // Kind is the Part of the institution whose receive name named the file, 8 for JH0008; Count 3
  // matches the three GM101 detail records.
  EXPECT_EQ(report_.rows[0].Kind, 8);
  EXPECT_EQ(report_.rows[0].Count, 3);
}

// A reverse-purchase answer in the file a reverse-purchase institution
// names, for a batch not held: created as that kind from the institution.
TEST_F(PurchaseResultTest, AReverseAnswerNotHeldCreatesItsBatch) {
  // The header's kind byte is blank; the batch still takes kind 2 from the institution that JH0009
  // names.
  const QByteArray file = cardHeader(" ", "20261214", "20261215") +
                          cardLine("000001", "8001011234567", "20", "10023334445551", "0000000025000", "0002",
                                   "            ") +
                          cardLine("000002", "1234567890   ", "04", "12345678901231", "0000000010000", "    ",
                                   "000000123456") +
                          cardTrailer("000002", "0000000035000");
  put(QStringLiteral("JH0009"), file);
  EXPECT_EQ(run().applied, 1);
  // No batch was held, so the only Purchase row is the one the run created.
  const int id = scalar("SELECT ID FROM Purchase").toInt();
  // The created batch copies Pass and SendName from institution 5.
  EXPECT_EQ(scalar("SELECT Gubun || '|' || Pass || '|' || SendName FROM Purchase").toString(),
            QStringLiteral("2|pw9|JS0009"));
  // 2 lines for 25,000 + 10,000 = 35,000; result 0002 fails the first and a blank result processes
  // the second; institution 5 becomes KigwanID.
  EXPECT_EQ(batch(id, "2"),
            QStringLiteral("3|%1|2|35000|1|10000|1|25000|2|35000|5|2026-12-14|2026-12-15|수신시 생성").arg(today()));
  // Approval number 000000123456 is stored as 123456, while the first test keeps 987654321012
  // exactly.
  EXPECT_EQ(lines(id, "2"), (QStringList{QStringLiteral("1|3|0002|-"), QStringLiteral("2|3||123456")}));
  // The created line's fields come from the detail record: "03" becomes AllotTerm 3, the first
  // 13-digit amount after the approval number becomes JooruAmt 1000, and padded texts are trimmed.
  EXPECT_EQ(scalar("SELECT AllotTerm || '|' || SaupNo || '|' || BankNo || '|' || JooruAmt || '|' || Comment || '|' || "
                   "ExcGbn || '|' || CorpGbn || '|' || SetDate FROM PurchaseSub WHERE ID = 1")
                .toString(),
            QStringLiteral("3|8001011234567|10023334445551|1000|비고|EXC1|C01|2026-12-31"));
  ASSERT_FALSE(report_.rows.empty());
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("역구매카드"));
  EXPECT_EQ(report_.rows[0].Kind, 9);
}

TEST_F(PurchaseResultTest, CompanyInformationAddsAndCorrectsCompanies) {
  // The institution that receives as CO0007 names the company file.
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName) VALUES ('A', 7, '업체정보 수신', '21', 'CO0007')");
  // An existing company under number 2222222222 with account 20/55555555555555.
  sql("INSERT INTO CoInfo (SaupNo, BankID, BankNo, Comp) VALUES ('2222222222', '20', '55555555555555', 'old')");
  const QByteArray file =
      coHeader() + company("1", "1111111111   ", cp("가나상사"), "100101", "04", "12345678901234") +
      company("1", "1111111111   ", cp("가나상사 주식회사"), "100102", "04", "12345678901234") +
      company("2", "3333333333   ", cp("무시"), "000000", "20", "55555555555555") +  // new number for that account
      company("3", "4444444444   ", cp("다라물산"), "      ", "88", "99988877766655") +  // unknown: created
      company("3", "1111111111   ", cp("무시"), "000000", "81", "11122233344455") +  // new account for that number
      company("9", "5555555555   ", cp("무시"), "000000", "04", "1             ") +  // other kind: skipped
      coTrailer("000006");
  put(QStringLiteral("CO0007"), file);
  EXPECT_EQ(run().applied, 1);
  QStringList rows;
  QSqlQuery q = sql("SELECT SaupNo, Comp, COALESCE(ZipCD, '-'), BankID, BankNo, COALESCE(SendDate, '-'), "
                    "COALESCE(WorkDate, '-') FROM CoInfo ORDER BY SaupNo");
  while (q.next()) {
    QStringList f;
    for (int i = 0; i < 7; ++i) f << q.value(i).toString();
    rows << f.join(QLatin1Char('|'));
  }
  // The two "1" records for 1111111111 leave the later name and zip; the "2" record moves
  // 2222222222 to 3333333333, keeping its old name and null dates; the first "3" creates
  // 4444444444 with its blank zip stored as null; the second "3" gives 1111111111 account
  // 81/11122233344455; "9" changes nothing.
  EXPECT_EQ(rows, (QStringList{
                      QStringLiteral("1111111111|가나상사 주식회사|100102|81|11122233344455|2026-12-10|2026-12-11"),
                      QStringLiteral("3333333333|old|-|20|55555555555555|-|-"),
                      QStringLiteral("4444444444|다라물산|-|88|99988877766655|2026-12-10|2026-12-11"),
                  }));
  ASSERT_FALSE(report_.rows.empty());
  // No institution receives as "JH901": the row that named the file.
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("업체정보 수신"));
  // Kind 10 for Part A; Count 6 counts every detail record, the skipped one included.
  EXPECT_EQ(report_.rows[0].Kind, 10);
  EXPECT_EQ(report_.rows[0].Count, 6);
}

TEST_F(PurchaseResultTest, AFileThatCannotBeReadWholeChangesNothingAndStays) {
  sentBatches();
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName) VALUES ('A', 7, '업체정보', '21', 'CO0007')");
  const QByteArray head = cardHeader("1", "20261214", "20261216");
  const QByteArray good = cardLine("000001", "1234567890   ", "04", "12345678901231", "0000000010000", "    ",
                                   "000000000001");
  // A one-line file with its last 50 bytes chopped, so the trailer is 148 of its 198 bytes.
  QByteArray cut = head + good + cardTrailer("000001", "0000000010000");
  cut.chop(50);
  struct Case {
    const char* name;
    const char* file;
    QByteArray bytes;
    const char* mentions;
  } cases[] = {
      {"last record cut", "JH0008", cut, "잘렸습니다"},
      {"no trailer", "JH0008", head + good, "T 레코드가 없습니다"},
      {"approval number not digits", "JH0008",
       head + cardLine("000001", "1234567890   ", "04", "12345678901231", "0000000010000", "    ", "12345678901X") +
           cardTrailer("000001", "0000000010000"),
       "숫자가 아닙니다"},
      {"zip code not digits", "CO0007",
       coHeader() + company("1", "1111111111   ", cp("가나"), "1O0101", "04", "1             ") + coTrailer("000001"),
       "숫자가 아닙니다"},
      {"no header at all", "CO0007", coTrailer("000000"), "H 레코드 없이"},
  };
  // Snapshot taken before any case; each case must leave all four tables exactly as they were.
  const QString before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(QString::fromLatin1(c.file), c.bytes);
    const RecvRunSummary s = run();
    EXPECT_EQ(s.applied, 0);
    // The file counts as kept, stays in the receive folder and is refused once, with a message
    // naming the problem.
    EXPECT_EQ(s.kept, 1);
    EXPECT_TRUE(inRecv(QString::fromLatin1(c.file)));
    EXPECT_EQ(everything(), before);
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QString::fromUtf8(c.mentions))) << report_.refused[0].toStdString();
    // Removing the kept file stops it from being read again in the next case.
    QFile::remove(recvDir_ + QString::fromLatin1(c.file));
  }
}

// The local VAN operator answers what the send form wrote, in one file for
// both kinds, and delivers the accepted members as company information; the
// readers take both back.
TEST_F(PurchaseResultTest, TheOperatorsAnswerAndCompaniesReadBack) {
  sentBatches();
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName) VALUES ('A', 7, '업체정보', '21', 'CO0007')");
  QByteArray send;
  for (const auto& [id, gubun] : {std::pair{31, "1"}, std::pair{32, "2"}}) {
    // Rebuilds each stored batch as the send form sees it, master fields and lines, with each
    // line's State set back to 1.
    PurchaseBatch b;
    QSqlQuery m = sql("SELECT * FROM Purchase WHERE ID = ? AND Gubun = ?", {id, gubun});
    ASSERT_TRUE(m.next());
    for (int i = 0; i < m.record().count(); ++i) b.master.insert(m.record().fieldName(i), m.value(i));
    QSqlQuery l = sql("SELECT * FROM PurchaseSub WHERE PurchaseID = ? AND Gubun = ? ORDER BY ID", {id, gubun});
    while (l.next()) {
      QVariantHash line;
      for (int i = 0; i < l.record().count(); ++i) line.insert(l.record().fieldName(i), l.value(i));
      line.insert(QStringLiteral("State"), 1);
      b.lines << line;
    }
    b.loginId = QStringLiteral("ORV01");
    QString error;
    // Both blocks append to one buffer, giving one send file for both kinds.
    ASSERT_TRUE(WritePurchaseBlock(b, send, nullptr, &error)) << error.toStdString();
  }

  vanop::AnswerOptions options;
  options.refusals.insert(2, QStringLiteral("0001"));
  QStringList problems;
  // The blocks come back in file order, so block 0 is Part 8 and block 1 Part 9; the file name is
  // passed along with the bytes.
  const std::vector<vanop::AnsweredBlock> blocks = vanop::AnswerSendFile(send, options, &problems, "JS0008.gz");
  ASSERT_EQ(blocks.size(), 2u) << problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(blocks[0].sendName, QStringLiteral("JS0008"));
  EXPECT_EQ(blocks[0].part, QStringLiteral("8"));
  EXPECT_EQ(blocks[1].part, QStringLiteral("9"));
  EXPECT_EQ(blocks[0].corCode, QStringLiteral("GM77"));
  EXPECT_EQ(blocks[0].refused, 1);
  EXPECT_EQ(blocks[0].total, 60000);
  put(QStringLiteral("JH0008"), blocks[0].result);
  put(QStringLiteral("JH0009"), blocks[1].result);
  // The company records of both blocks go into one CO0007 file.
  put(QStringLiteral("CO0007"), blocks[0].companies + blocks[1].companies);
  // Three files applied: two result files and the company file.
  EXPECT_EQ(run().applied, 3);
  EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(report_.unmatched.isEmpty()) << report_.unmatched.join(QLatin1Char('\n')).toStdString();
  for (const auto& [id, gubun] : {std::pair{31, "1"}, std::pair{32, "2"}}) {
    SCOPED_TRACE(gubun);
    EXPECT_EQ(lines(id, gubun), (QStringList{QStringLiteral("1|3||700000001001"), QStringLiteral("2|3|0001|-"),
                                            QStringLiteral("3|3||700000003003")}));
    // Fields 2 to 7: TotCnt 3, TotWon 60,000, 2 processed for 10,000 + 30,000 = 40,000, 1 failed
    // for 20,000.
    EXPECT_EQ(batch(id, gubun).section(QLatin1Char('|'), 2, 7), QStringLiteral("3|60000|2|40000|1|20000"));
  }
  // Both kinds paid the same two members: one company each, not two.
  EXPECT_EQ(scalar("SELECT group_concat(BankNo, ',') FROM (SELECT BankNo FROM CoInfo ORDER BY BankNo)").toString(),
            QStringLiteral("12345678901231,12345678901233"));
  EXPECT_EQ(scalar("SELECT Comp FROM CoInfo LIMIT 1").toString(), QStringLiteral("가맹업체 1234567890"));
}

}  // namespace
