// The bank's answers to trade-information batches: hand-built files of both
// families, written piece by piece from the layout tables, read through
// receive dispatch into Trade/TradeSub and TradeIche/TradeIcheSub.
#include <gtest/gtest.h>

#include "recvtest.h"
#include "testsupport.h"
#include "trade/tradeforms.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Shift-out and shift-in bytes that wrap double-byte text inside a goods field; the expected
// GoodsName "ABC-100 부품" in the first test shows that the reader drops both bytes.
const QByteArray SO("\x0E");
const QByteArray SI("\x0F");

// Family-1 header record "11": company code, bank 05, kind 1, the two dates a created batch takes
// as InfoDate and ProcDate, the company number, the contract and the family digit. Its fields add
// to 78 bytes, as in every record here, and the tests step through files at 80 bytes a record. An
// answer under the default contract lands on batch 7, which stores that contract as '12-3456'.
QByteArray header1(const char* contract = "0000000123456") {
  return Rec({{"11", 2}, {"00000", 5}, {"TRD001      ", 12}, {"05", 2}, {"1", 1}, {"20261214", 8}, {"20261215", 8},
              {"1101111234567", 13}, {contract, 13}, {"GUMAE", 5}, {Sp(8), 8}, {"1", 1}});
}
QByteArray invoice(const char* seq, const char* sub, const char* taxNo, const char* taxDate, const char* tradeDate,
                   const char* taxMoney, const char* money, const char* tranDate, const QByteArray& goods,
                   const char* exeDate) {
  return Rec({{"21", 2}, {seq, 5}, {"1234567890", 10}, {sub, 10}, {taxNo, 15}, {taxDate, 8}, {tradeDate, 8},
              {taxMoney, 15}, {Sp(4), 4}, {"1", 1}}) +
         Rec({{"22", 2}, {seq, 5}, {money, 15}, {tranDate, 8}, {goods, 20}, {"ETC" + Sp(12), 15}, {exeDate, 8},
              {Sp(4), 4}, {"1", 1}});
}
QByteArray result31(const char* seq, const char* code, const QByteArray& text) {
  return Rec({{"31", 2}, {seq, 5}, {code, 4}, {text + Sp(66 - int(text.size())), 66}, {"1", 1}});
}
// Trailer "44" with the block's record count and amount total and the family digit; the count and
// total become the batch's TotCnt and TotWon.
QByteArray trailer(const char* count, const char* sum, const char* family) {
  return Rec({{"44", 2}, {"99999", 5}, {count, 7}, {sum, 15}, {Sp(48), 48}, {family, 1}});
}
// Header of a family-2 or family-3 block: the execution date stored as TradeIche.ExeDate, and the
// contract that decides which batch the block's transfers are filed under.
QByteArray transferHeader(const char* family, const char* contract = "0000000123456",
                          const char* exeDate = "20261218") {
  return Rec({{"11", 2}, {"00000", 5}, {"TRD001      ", 12}, {exeDate, 8}, {"1101111234567", 13}, {contract, 13},
              {Sp(24), 24}, {family, 1}});
}
// One transfer as a "31" record (error code, amounts, receiving account) and a "32" record
// (business numbers and the goods text stored as EtcInfo). The 1,000,000 is stored as OutWon; with
// a non-blank error code only the code is stored, as the E901 row of the second test shows.
QByteArray transfer(const char* family, const char* error, const char* mainSaup, const char* inBank) {
  return Rec({{"31", 2}, {"00001", 5}, {error, 4}, {"12345678901", 11}, {"000000001000000", 15}, {"0000001500", 10},
              {"000000000998500", 15}, {inBank, 11}, {Sp(4), 4}, {family, 1}}) +
         Rec({{"32", 2}, {"000000001", 9}, {"G0000000001", 11}, {mainSaup, 10}, {"2345678901", 10},
              {cp("대금") + Sp(16), 20}, {Sp(15), 15}, {family, 1}});
}

// The family-1 answer to batch 7: line 1 accepted with a blank code and no
// text, line 3 processed with its figures, and a line the batch does not hold
// refused with a code and text.
QByteArray family1Answer() {
  // The trailer's 1,700,000 is the sum of the three "22" money fields, 1,000,000 + 500,000 +
  // 200,000. Sequences 1 and 3 are answered by "31" records, sequence 2 by a "32" record carrying
  // number 42, amount 450,000, limit date, account and interest 3,500.
  return header1() +
         invoice("00001", "2345678901", "2026121400001  ", "20261201", "20261202", "000000001100000",
                 "000000001000000", "20261220", "ABC-100 " + SO + cp("부품") + SI + Sp(6), "00000000") +
         result31("00001", "    ", "") +
         invoice("00002", "9876543210", "2026121400002  ", "20261203", "20261204", "000000000550000",
                 "000000000500000", "20261221", "PART" + Sp(16), "20261218") +
         Rec({{"32", 2}, {"00002", 5}, {"    ", 4}, {"000000000042", 12}, {"000000000450000", 15}, {"20270315", 8},
              {"12345678901", 11}, {"000000000003500", 15}, {Sp(5), 5}, {"1", 1}}) +
         invoice("00003", "5555555555", "2026121400009  ", "20261205", "20261206", "000000000220000",
                 "000000000200000", "20261222", "PART" + Sp(16), "00000000") +
         result31("00003", "E101", cp("세금계산서 오류")) + trailer("0000003", "000000001700000", "1");
}

// Fixture with one trade institution (KiGwanID 2, answers arriving as TR0009). Its helpers render
// batches, lines and whole tables as strings for exact comparison.
class TradeResultTest : public RecvTest {
 protected:
  void SetUp() override {
    RecvTest::SetUp();
    // Pass and SendName of this row are copied into a batch created on receipt, as the second test
    // expects "pw05|TR0005"; RecvName is the file name the answers are put under.
    sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, Pass, RecvName, SendName, BCode) VALUES "
        "('5', 2, '외환 매매', '05', 'TRD001', 'pw05', 'TR0009', 'TR0005', 'BCODE00005')");
    // Gives code 0000 its text; a line answered with a blank code and no text of its own takes
    // this text as Result.
    sql("INSERT INTO FBCodes (BankID, Kind, ID, Name) VALUES ('05', 'H', '0000', '정상처리')");
  }
  // Sent batch 7 with lines 1 and 3 as the send form wrote them.
  void sentBatch() {
    // State 2 is the sent state a batch needs to take an answer. TxTotCnt and TxTotWon are the
    // sent figures, and receiving leaves them as they are.
    sql("INSERT INTO Trade (ID, KiGwanID, CorCode, BankID, Gubun, InfoDate, ProcDate, CorNo, ContractNo, State, "
        "TxTotCnt, TxTotWon) VALUES (7, 2, 'TRD001', '05', '1', '2026-12-14', '2026-12-15', '110111-1234567', "
        "'12-3456', 2, 2, 1500000)");
    sql("INSERT INTO TradeSub (TradeID, ID, MainNo, SubNo, TaxNo, TaxDate, TradeDate, TaxMoney, Money, TranDate, "
        "GoodsName, State) VALUES (7, 1, '1234567890', '234-56-78901', '2026121400001', '2026-12-01', '2026-12-02', "
        "1100000, 1000000, '2026-12-20', 'ABC-100 부품', 2), (7, 3, '1234567890', '9876543210', '2026-1214-00002', "
        "'2026-12-03', '2026-12-04', 550000, 500000, '2026-12-21', 'PART', 2)");
  }
  // One string per stored line in ID order, eleven columns joined by '|'. A missing ExeDate is
  // shown as '-' so that it can be told apart from an empty value.
  QStringList lines(int trade) {
    QSqlQuery q = sql("SELECT ID, CodeH, Result, State, COALESCE(ExeDate, '-'), ProcNo, ProcMoney, ProcLimitDate, "
                      "InBankNo, Interest, GoodsName FROM TradeSub WHERE TradeID = ? ORDER BY ID",
                      {trade});
    QStringList out;
    while (q.next()) {
      QStringList f;
      for (int i = 0; i < 11; ++i) f << q.value(i).toString();
      out << f.join(QLatin1Char('|'));
    }
    return out;
  }
  QString batch(int trade) {
    QSqlQuery q = sql("SELECT State, RecvDate, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon, TxTotCnt, TxTotWon, "
                      "KiGwanID, Pass, SendName, Comment FROM Trade WHERE ID = ?",
                      {trade});
    if (!q.next()) return QStringLiteral("<none>");
    QStringList f;
    for (int i = 0; i < 14; ++i) f << q.value(i).toString();
    return f.join(QLatin1Char('|'));
  }
  // Every row of the tables the trade answers write to, KeyTable included, so a refused file can
  // be shown to have written nothing and allocated no key.
  QString everything() {
    QString s;
    for (const char* t : {"Trade", "TradeSub", "TradeIche", "TradeIcheSub", "KeyTable"}) {
      QSqlQuery q = sql(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
      while (q.next())
        for (int i = 0; i < q.record().count(); ++i) s += q.value(i).toString() + QLatin1Char('|');
    }
    return s;
  }
  // ISO form of Today(), the RecvDate a received batch is expected to carry.
  QString today() const { return Today().toString(Qt::ISODate); }
};

TEST_F(TradeResultTest, AStoredBatchTakesItsResultsAndANewLineFollowsItsHighestNumber) {
  sentBatch();
  put(QStringLiteral("TR0009"), family1Answer());
  // applied counts the files taken in; the file must also have left the receive folder.
  EXPECT_EQ(run().applied, 1);
  EXPECT_FALSE(inRecv(QStringLiteral("TR0009")));
  // Totals from the trailer, the sums from the results; TxTotCnt was set and stays.
  EXPECT_EQ(batch(7), QStringLiteral("3|%1|3|1700000|2|1500000|1|200000|2|1500000|2|||").arg(today()));
  const QStringList want{
      // blank code, empty text: "0000" and the code table's text; a zero date leaves ExeDate alone
      QStringLiteral("1|0000|정상처리|3|-||||||ABC-100 부품"),
      QStringLiteral("3|0000||3|2026-12-18|42|450000|2027-03-15|12345678901|3500|PART"),
      // not stored: appended after line 3, never as 1
      QStringLiteral("4|E101|세금계산서 오류|3|-||||||PART"),
  };
  EXPECT_EQ(lines(7), want);
  // One report row for the single block: kind 1 and its three answered lines.
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("외환 매매"));
  EXPECT_EQ(report_.rows[0].Kind, 1);
  EXPECT_EQ(report_.rows[0].Count, 3);

  // The same answer fetched again finds every line, the appended one too.
  put(QStringLiteral("TR0009"), family1Answer());
  EXPECT_EQ(run().applied, 1);
  EXPECT_EQ(lines(7), want);
}

TEST_F(TradeResultTest, ABatchNotStoredIsCreatedAndTransfersAreFiledByFamily) {
  sentBatch();
  const QByteArray file =
      header1("0000000999999") +
      invoice("00001", "2345678901", "2026121400001  ", "20261201", "20261202", "000000001100000", "000000001000000",
              "20261220", "PART" + Sp(16), "00000000") +
      result31("00001", "    ", "") +
      invoice("00002", "9876543210", "2026121400002  ", "20261203", "20261204", "000000000550000", "000000000500000",
              "20261221", "PART" + Sp(16), "00000000") +
      result31("00002", "E200", cp("한도 초과")) + trailer("0000002", "000000001500000", "1") +
      // family 2 for batch 7's contract: one transfer and one refused with only a code
      transferHeader("2") + transfer("2", "    ", "1234567890", "98765432101") +
      transfer("2", "E901", "1234567891", "98765432102") + trailer("0000002", "000000000998500", "2") +
      // family 3 for the same contract
      transferHeader("3") + transfer("3", "    ", "1234567890", "98765432101") +
      trailer("0000001", "000000000998500", "3") +
      // family 2 for a contract no batch holds
      transferHeader("2", "0000000555555") + transfer("2", "    ", "1234567890", "98765432101") +
      trailer("0000001", "000000000998500", "2");
  put(QStringLiteral("TR0009"), file);
  EXPECT_EQ(run().applied, 1);

  // Batch 7 and one created for contract 0000000999999, which no stored batch holds.
  ASSERT_EQ(scalar("SELECT COUNT(*) FROM Trade").toInt(), 2);
  const int created = scalar("SELECT ID FROM Trade WHERE ID <> 7").toInt();
  // The created batch takes its sent figures from the file (2 lines, 1,500,000), Pass and SendName
  // from the institution row, and a comment marking it as created on receipt. Its lines keep the
  // file's numbers 1 and 2.
  EXPECT_EQ(batch(created),
            QStringLiteral("3|%1|2|1500000|1|1000000|1|500000|2|1500000|2|pw05|TR0005|수신시 생성").arg(today()));
  EXPECT_EQ(scalar("SELECT ContractNo || ' ' || InfoDate || ' ' || ProcDate FROM Trade WHERE ID = ?", {created}),
            QStringLiteral("0000000999999 2026-12-14 2026-12-15"));
  EXPECT_EQ(lines(created), (QStringList{QStringLiteral("1|0000|정상처리|3|-||||||PART"),
                                         QStringLiteral("2|E200|한도 초과|3|-||||||PART")}));
  EXPECT_EQ(batch(7).left(2), QStringLiteral("2|"));  // another contract's answer leaves it sent

  // Every stored transfer with its block: TradeID, family digit, execution date and trailer
  // totals, then the line's number, code, OutWon, GuBun text, main business number and EtcInfo,
  // with missing values shown as empty or 0.
  auto transfers = [this] {
    QSqlQuery q = sql("SELECT i.TradeID, i.Gubun, i.ExeDate, i.TotCnt, i.TotWon, s.ID, COALESCE(s.ErrorCode, ''), "
                      "COALESCE(s.OutWon, 0), COALESCE(s.GuBun, ''), COALESCE(s.MainSaupNo, ''), COALESCE(s.EtcInfo, '') "
                      "FROM TradeIche i JOIN TradeIcheSub s ON s.TradeIcheID = i.ID ORDER BY i.ID, s.ID");
    QStringList out;
    while (q.next()) {
      QStringList f;
      for (int i = 0; i < 11; ++i) f << q.value(i).toString();
      out << f.join(QLatin1Char('|'));
    }
    return out;
  };
  // Family 2 is stored with GuBun 자금이체 and family 3 with 상환. The block for the contract no batch
  // holds goes under TradeID -1, and the E901 line keeps only its code.
  const QStringList want{
      QStringLiteral("7|2|2026-12-18|2|998500|1||1000000|자금이체|1234567890|대금"),
      QStringLiteral("7|2|2026-12-18|2|998500|2|E901|0|||"),
      QStringLiteral("7|3|2026-12-18|1|998500|1||1000000|상환|1234567890|대금"),
      QStringLiteral("-1|2|2026-12-18|1|998500|1||1000000|자금이체|1234567890|대금"),
  };
  EXPECT_EQ(transfers(), want);
  // One row per block: the trade block and three transfer blocks.
  ASSERT_EQ(report_.rows.size(), 4u);
  EXPECT_EQ(report_.rows[1].KiGwanName, QStringLiteral("외환 매매"));
  EXPECT_EQ(report_.rows[3].Count, 1);
  // The unlinked block must be mentioned in either the error lines or the status lines.
  EXPECT_TRUE(report_.errors.join(QLatin1Char(' ')).contains(QStringLiteral("연결하지 않고")) ||
              report_.status.join(QLatin1Char(' ')).contains(QStringLiteral("연결하지 않고")))
      << report_.errors.join(QLatin1Char('\n')).toStdString();

  // Fetched again: the unlinked transfers are found, not stored twice.
  put(QStringLiteral("TR0009"), file);
  EXPECT_EQ(run().applied, 1);
  EXPECT_EQ(transfers(), want);
  // The created batch is found again by its contract and is not created a second time.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Trade").toInt(), 2);
}

TEST_F(TradeResultTest, AFileThatCannotBeReadWholeChangesNothingAndStays) {
  sentBatch();
  const QByteArray good = family1Answer();
  // Each record is 78 bytes plus two, so record n starts at (n-1)*80.
  const qsizetype rec = 80;
  QByteArray badFamily = good;
  // The family digit is the last byte of each record: offset 3*80+77 is byte 78 of record 4, as
  // the expected message counts it.
  badFamily[3 * rec + 77] = 'X';
  QByteArray cut = good;
  // Removing 40 bytes cuts the trailer in half.
  cut.chop(40);
  QByteArray pairCut = header1() + good.mid(rec, rec);  // "21" without its "22"
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* mentions;
  } cases[] = {
      {"family byte not a digit", badFamily, "레코드 4의 78번째 바이트 'X'"},
      {"last record cut", cut, "잘렸습니다"},
      {"invoice without its second record", pairCut, "레코드 2(21)의 다음 레코드가 없습니다"},
  };
  // Taken once before all cases: each case must leave every table exactly as it was, so no case
  // may write even part of its file.
  const QString before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(QStringLiteral("TR0009"), c.bytes);
    const RecvRunSummary s = run();
    EXPECT_EQ(s.applied, 0);
    // kept counts the files left in the receive folder for the next run.
    EXPECT_EQ(s.kept, 1);
    EXPECT_TRUE(inRecv(QStringLiteral("TR0009")));
    EXPECT_EQ(everything(), before);
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QString::fromUtf8(c.mentions))) << report_.refused[0].toStdString();
  }
}

// The local VAN operator answers what the send form wrote, and the reader
// reads the answer back: a refused line, and on request the transfers and
// repayments of the accepted ones.
TEST_F(TradeResultTest, TheOperatorsAnswerReadsBackWithItsRefusalAndTransfers) {
  sentBatch();
  TradeBatch sent;
  QSqlQuery m = sql("SELECT * FROM Trade WHERE ID = 7");
  ASSERT_TRUE(m.next());
  // The send form reads the batch as a hash of column names to values, so every stored column is
  // copied. SendName is added because the stored row has none, and the answer must carry TR0005.
  for (int i = 0; i < m.record().count(); ++i) sent.master.insert(m.record().fieldName(i), m.value(i));
  sent.master.insert(QStringLiteral("SendName"), QStringLiteral("TR0005"));
  QSqlQuery l = sql("SELECT * FROM TradeSub WHERE TradeID = 7 ORDER BY ID");
  while (l.next()) {
    QVariantHash line;
    for (int i = 0; i < l.record().count(); ++i) line.insert(l.record().fieldName(i), l.value(i));
    // Each line goes to the send form with State 1, not the stored 2.
    line.insert(QStringLiteral("State"), 1);
    sent.lines << line;
  }
  sent.loginId = QStringLiteral("ORV01");
  QByteArray send;
  QString error;
  // send receives the bytes the send form writes; the third argument is passed as null.
  ASSERT_TRUE(WriteTradeBlock(sent, send, nullptr, &error)) << error.toStdString();

  vanop::AnswerOptions options;
  options.refusals.insert(2, QStringLiteral("E777"));
  // Asks for a family-2 transfer block and a family-3 repayment block for the accepted lines.
  options.tradeTransfers = true;
  QStringList problems;
  const std::vector<vanop::AnsweredBlock> blocks = vanop::AnswerSendFile(send, options, &problems);
  ASSERT_EQ(blocks.size(), 1u) << problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(blocks[0].sendName, QStringLiteral("TR0005"));
  EXPECT_EQ(blocks[0].corCode, QStringLiteral("TRD001"));
  EXPECT_EQ(blocks[0].refused, 1);
  // The operator's result bytes arrive as the institution's receiving file.
  put(QStringLiteral("TR0009"), blocks[0].result);
  EXPECT_EQ(run().applied, 1);
  EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();

  // Two lines answered: one accepted for 1,000,000 and one refused for 500,000.
  EXPECT_EQ(batch(7), QStringLiteral("3|%1|2|1500000|1|1000000|1|500000|2|1500000|2|||").arg(today()));
  EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || CodeH || ':' || State, ',') FROM "
                   "(SELECT * FROM TradeSub WHERE TradeID = 7 ORDER BY ID)")
                .toString(),
            QStringLiteral("1:0000:3,3:E777:3"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TradeSub").toInt(), 2);  // every line found, none appended
  // One transfer and one repayment of the accepted line, both under batch 7.
  EXPECT_EQ(scalar("SELECT group_concat(i.TradeID || ':' || i.Gubun || ':' || s.GuBun || ':' || s.OutWon || ':' || "
                   "s.InWon || ':' || s.MainSaupNo, ',') FROM TradeIche i JOIN TradeIcheSub s ON s.TradeIcheID = i.ID")
                .toString(),
            QStringLiteral("7:2:자금이체:1000000:999500:1234567890,7:3:상환:1000000:1000000:1234567890"));
}

}  // namespace
