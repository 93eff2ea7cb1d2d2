// The bank's answers to purchase-fund loan batches: hand-built files written
// piece by piece from the layout tables, read through receive dispatch into
// CHBTrade/CHBTradeSub.
#include <gtest/gtest.h>

#include "loan/loanforms.h"
#include "recvtest.h"
#include "testsupport.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Start record, kind 12. The values 'LOAN01' and '21' match the CorCode and BankID of the KiGwan
// row added in SetUp. The five-byte batch number begins at byte offset 92
// (2+6+8+8+12+2+27+1+8+8+8+2), which is where the unreadable-file case writes 12A45.
QByteArray header12(const char* number) {
  return Rec({{"12", 2}, {Sp(6), 6}, {"20261214", 8}, {"20261214", 8}, {"LOAN01      ", 12}, {"21", 2}, {Sp(27), 27},
              {"2", 1}, {Sp(8), 8}, {"ORVAN01 ", 8}, {"ORVAN01 ", 8}, {"07", 2}, {number, 5}, {Sp(51), 51}});
}
// One invoice as two kind-22 records, part 1 then part 2, sharing the nine-digit sequence and
// repeating the main and sub numbers. The failure cases rely on two offsets: the main number
// starts at byte 109 of part 1, and the loan amount at byte 57 of part 2.
QByteArray invoice(const char* seq, const char* taxNo, const QByteArray& goods, const char* mainNo, const char* subNo,
                   const char* rfnd, const char* loanAccount, const char* loan, const char* sungIn, const char* notCode,
                   const char* codeH) {
  return Rec({{"22", 2}, {"1", 1}, {seq, 9}, {"20261214", 8}, {"20261214", 8}, {rfnd, 15}, {taxNo, 12}, {"0", 1},
              {"20261201", 8}, {"000000001100000", 15}, {goods, 30}, {mainNo, 13}, {subNo, 13}, {Sp(13), 13}}) +
         Rec({{"22", 2}, {"2", 1}, {seq, 9}, {subNo, 13}, {mainNo, 13}, {"20261215", 8}, {loanAccount, 11}, {loan, 15},
              {"20270315", 8}, {"10020300400", 11}, {sungIn, 2}, {notCode, 2}, {Sp(26), 26}, {codeH, 4}, {Sp(23), 23}});
}
// Closing record, kind 32. The `ok` count starts at byte offset 27 and `fail` at 46. The won
// amounts beside them are fixed at 900,000 and 0, which the batch then shows as OkWon and FailWon.
QByteArray trailer32(const char* ok, const char* fail) {
  return Rec({{"32", 2}, {"000008", 6}, {"000003", 6}, {"0000000900000", 13}, {ok, 6}, {"0000000900000", 13},
              {fail, 6}, {"0000000000000", 13}, {Sp(83), 83}});
}

const QString kGoods = QStringLiteral("가나다라마바사아자차카타파하거");

// Invoice 1 accepted, invoice 2 (its number eight zeros and 01234) refused,
// and an invoice the batch does not hold, numbered 00000000 00567.
QByteArray answer(const char* number = "00042") {
  // Eight records: header, three invoice pairs and trailer. Invoice 2's main number 0000000001234
  // has to meet the stored '01234'. Invoice 3's 0000000000567 meets no stored line, so it becomes
  // a new one.
  return header12(number) +
         invoice("000000001", "T20261201001", test::cp(kGoods), "0001234567890", "0002345678901", "000000001000000",
                 "21012345678", "000000000900000", "02", "00", "0000") +
         invoice("000000002", "T3          ", "PARTS" + Sp(25), "0000000001234", "0003456789012", "000000000500000",
                 "00000000000", "000000000000000", "04", "07", "E201") +
         invoice("000000003", "T9          ", "NEW" + Sp(27), "0000000000567", "0004567890123", "000000000300000",
                 "00000000000", "000000000000000", "01", "00", "0000") +
         trailer32("000002", "000001");
}

class LoanResultTest : public RecvTest {
 protected:
  void SetUp() override {
    RecvTest::SetUp();
    sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, Pass, RecvName, SendName, BCode) VALUES "
        "('7', 7, '구매 대출', '21', 'LOAN01', 'pw07', 'CH0009', 'CH0007', 'BCODE00007')");
  }
  // Batch 42 as it went out: invoice 1, and invoice 5 refused by the user
  // with a text of its own.
  void sentBatch() {
    // Batch 42 is stored at State 2 with TxTotCnt 2 and TxTotWon 900,000. The expectations show
    // the answer replacing the Tot, Ok and Fail totals while these two stay as stored.
    sql("INSERT INTO CHBTrade (ID, KiGwanID, CorCode, BankID, InfoDate, ProcDate, State, TxTotCnt, TxTotWon) VALUES "
        "(42, 7, 'LOAN01', '21', '2026-12-14', '2026-12-14', 2, 2, 900000)");
    // Invoice 1 is stored with dashed numbers against the file's zero-padded digits. Invoice 5
    // takes ID 5, so a new line must take 6, and its NotRslt text is one the receipt must leave in
    // place.
    sql("INSERT INTO CHBTradeSub (CHBTradeID, ID, MainNo, SubNo, TaxNo, TaxGubun, TaxDt, TaxMoney, GoodsName, RfndFDt, "
        "RfndTDt, RfndPrice, TranDt, SungIn, DaeChulBNo, DaeChulPrice, NotCode, NotRslt, State) VALUES "
        "(42, 1, '123-45-67890', '234-56-78901', 'T20261201001', '0', '2026-12-01', 1100000, ?, '2026-12-14', "
        "'2026-12-14', 1000000, '2026-12-15', '2', '210-12-345678', 900000, '', '', 2), "
        "(42, 5, '01234', '3456789012', 'T3', '0', '2026-12-01', 1100000, 'PARTS', '2026-12-14', '2026-12-14', 500000, "
        "'2026-12-15', '4', '', 0, '7', '수량 부족', 2)",
        {kGoods});
  }
  // Each line as ID:MainNo:SubNo:CodeH:Result:NotCode:NotRslt:State:DaeChulPrice, with NULLs as
  // empty, ordered by ID and joined by commas.
  QString invoices(int batch) {
    return scalar("SELECT group_concat(ID || ':' || MainNo || ':' || SubNo || ':' || COALESCE(CodeH, '') || ':' || "
                  "COALESCE(Result, '') || ':' || COALESCE(NotCode, '') || ':' || COALESCE(NotRslt, '') || ':' || "
                  "State || ':' || DaeChulPrice, ',') FROM (SELECT * FROM CHBTradeSub WHERE CHBTradeID = ? ORDER BY ID)",
                  {batch})
        .toString();
  }
  QString batch(int id) {
    QSqlQuery q = sql("SELECT State, RecvDate, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon, TxTotCnt, TxTotWon, "
                      "KiGwanID, Pass, Comment FROM CHBTrade WHERE ID = ?",
                      {id});
    if (!q.next()) return QStringLiteral("<none>");
    QStringList f;
    for (int i = 0; i < 13; ++i) f << q.value(i).toString();
    return f.join(QLatin1Char('|'));
  }
  QString everything() {
    QString s;
    for (const char* t : {"CHBTrade", "CHBTradeSub", "KeyTable"}) {
      QSqlQuery q = sql(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
      while (q.next())
        for (int i = 0; i < q.record().count(); ++i) s += q.value(i).toString() + QLatin1Char('|');
    }
    return s;
  }
  QString today() const { return Today().toString(Qt::ISODate); }
};

TEST_F(LoanResultTest, AStoredBatchTakesItsResultsTwiceAndANewInvoiceFollowsItsHighestNumber) {
  sentBatch();
  // The second pass puts the identical file again and the same expectations hold, so a repeated
  // answer leaves batch 42 as the first did, with no second new line.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass == 1 ? "first receipt" : "the same answer again");
    put(QStringLiteral("CH0009"), answer());
    EXPECT_EQ(run().applied, 1);
    // State 3 and RecvDate today, then TotCnt 3, TotWon 900,000, OkCnt 2, OkWon 900,000, FailCnt 1
    // and FailWon 0 from the trailer; TxTotCnt 2 and the empty Pass stay as stored.
    EXPECT_EQ(batch(42), QStringLiteral("3|%1|3|900000|2|900000|1|0|2|900000|7||").arg(today()));
    // The refusal text the user typed is kept; the invoice the batch did
    // not hold follows its highest number, 5.
    EXPECT_EQ(invoices(42), QStringLiteral("1:123-45-67890:234-56-78901:0000::::3:900000,"
                                           "5:01234:3456789012:E201::7:수량 부족:3:0,"
                                           "6:567:4567890123:0000::::3:0"));
  }
}

TEST_F(LoanResultTest, ABatchNotStoredIsCreatedUnderItsNumberOrTheLoanSequence) {
  // The CHBTrade key sequence is set to 90. A blank batch number then gives batch 91, while 00077
  // is used as the ID as it stands. Both cases run in turn on one database.
  sql("DELETE FROM KeyTable WHERE tblname = 'CHBTrade'");
  sql("INSERT INTO KeyTable (tblname, keyval_next) VALUES ('CHBTrade', 90)");
  struct Case {
    const char* name;
    const char* number;
    int created;
  } cases[] = {
      {"a blank number looks for batch 0 and takes the next key", "     ", 91},
      {"a number no batch holds is kept", "00077", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(QStringLiteral("CH0009"), answer(c.number));
    EXPECT_EQ(run().applied, 1);
    EXPECT_EQ(batch(c.created), QStringLiteral("3|%1|3|900000|2|900000|1|0|3|900000|7|pw07|수신시 생성").arg(today()));
    // Created lines take the file's sequence as ID and its numbers without leading zeros, so
    // 0001234567890 becomes 1234567890.
    EXPECT_EQ(invoices(c.created), QStringLiteral("1:1234567890:2345678901:0000::::3:900000,"
                                                  "2:1234:3456789012:E201::7::3:0,3:567:4567890123:0000::::3:0"));
  }
}

TEST_F(LoanResultTest, AFileThatCannotBeReadWholeChangesNothingAndStays) {
  sentBatch();
  const QByteArray good = answer();
  // Stride of one record in the built file. Each case writes at record index times this plus the
  // field offset, and the refusal counts both from 1: offset 92 of the first record is reported as
  // record 1, byte 93.
  const qsizetype rec = 150;
  auto changed = [&](qsizetype at, const QByteArray& bytes) {
    QByteArray b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* mentions;
  } cases[] = {
      {"batch number not a number", changed(92, "12A45"), "레코드 1의 93번째 바이트부터 5바이트"},
      {"invoice number not a number", changed(rec + 109, "00000000O1234"), "레코드 2의 110번째 바이트부터 13바이트"},
      {"loan amount not a number", changed(2 * rec + 57, "00000000090000-"), "레코드 3의 58번째 바이트부터 15바이트"},
      {"processed count blank", changed(7 * rec + 27, "      "), "레코드 8의 28번째 바이트부터 6바이트"},
      {"invoice without its second record", header12("00042") + good.mid(rec, rec), "다음 레코드가 없습니다"},
      {"second record of another kind", header12("00042") + good.mid(rec, rec) + good.mid(rec, rec), "222"},
  };
  // The snapshot is taken once. Every case must leave all three tables exactly like this, so
  // nothing of a file is applied before its faulty field is found.
  const QString before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(QStringLiteral("CH0009"), c.bytes);
    const RecvRunSummary s = run();
    EXPECT_EQ(s.applied, 0);
    EXPECT_EQ(s.kept, 1);
    EXPECT_TRUE(inRecv(QStringLiteral("CH0009")));
    EXPECT_EQ(everything(), before);
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QString::fromUtf8(c.mentions))) << report_.refused[0].toStdString();
  }
}

}  // namespace
