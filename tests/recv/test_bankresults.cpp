// Result files of banks 07, 03, 45 and the NACF banks, and the name
// inquiry, written by hand from the layout tables.
#include <gtest/gtest.h>

#include "recvtest.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// The same company code the fixture's institution and sentBatch use by default, so headers built
// with it point at the held batches.
const QByteArray kCor = "C123456789";
QByteArray Z(int n) { return QByteArray(n, '0'); }
// Zero-padded on the left to the width: num(45000, 17) gives twelve zeros then 45000. A value
// longer than the width is not cut, so Rec's width check fails instead.
QByteArray num(qint64 v, int width) { return QByteArray::number(v).rightJustified(width, '0'); }
// The account digits of line i, space-padded on the right: acct(1, 16) is 1002333444551 and three
// spaces. The held lines store the same digits with dashes, 1002-333-444551.
QByteArray acct(int i, int width) { return QByteArray("100233344455" + QByteArray::number(i)).leftJustified(width, ' '); }

// Bank 07, 178-byte records.
QByteArray header07(const QByteArray& kigwan, const QByteArray& id) {
  // 178 bytes of fields; the institution code lands at positions 99 and 100, the batch number at
  // 101 to 105.
  return Rec({{"S", 1}, {"A", 1}, {"A", 1}, {kCor, 10}, {"007", 3}, {"20261210", 8}, {"20261210", 8},
              {"100200300400    ", 16}, {Sp(23), 23}, {"1  ", 3}, {"1", 1}, {Sp(16), 16}, {"VELTA ", 6}, {" ", 1},
              {kigwan, 2}, {id, 5}, {Sp(73), 73}});
}
// payer is the 24-byte field at position 106; processed is the amount the bank reports as paid.
QByteArray line07(int account, qint64 won, qint64 processed, const QByteArray& flag, const QByteArray& code,
                  const QByteArray& payer = Sp(24)) {
  return Rec({{"D", 1}, {"0000001", 7}, {"020", 3}, {acct(account, 16), 16}, {"1", 1}, {num(won, 15), 15},
              {num(processed, 15), 15}, {flag, 1}, {code, 4}, {cp("급여").leftJustified(16, ' '), 16},
              {Sp(26), 26}, {payer, 24}, {Sp(49), 49}});
}
QByteArray trailer07(int n, qint64 total, int ok, qint64 okWon) {
  // The first count is all records of the block, header and trailer included: 3 lines give 5.
  // Failed count and sum are what remains after the ok ones.
  return Rec({{"E", 1}, {num(n + 2, 9), 9}, {num(n, 9), 9}, {num(total, 17), 17}, {num(ok, 9), 9},
              {num(okWon, 17), 17}, {num(n - ok, 9), 9}, {num(total - okWon, 17), 17}, {Sp(90), 90}});
}

// Bank 03 families.
QByteArray header03f1(const QByteArray& id) {
  // This record, like every bank 03, header80 and inquiry record below, is 78 bytes of fields plus
  // the CRLF that Rec appends.
  return Rec({{"1", 1}, {"1", 1}, {"03", 2}, {"82", 2}, {"261210", 6}, {Sp(6), 6}, {"100200300400  ", 14}, {" ", 1},
              {"C123456", 7}, {Sp(10), 10}, {"03", 2}, {id, 5}, {Sp(21), 21}});
}
QByteArray line03f1(int account, qint64 won, const QByteArray& flag, const QByteArray& code) {
  return Rec({{"2", 1}, {"2", 1}, {"20", 2}, {"82", 2}, {"000001", 6}, {acct(account, 14), 14}, {num(won, 11), 11},
              {Sp(34), 34}, {flag, 1}, {code, 4}, {Sp(2), 2}});
}
QByteArray trailer03f1(int n, qint64 total, int ok, qint64 okWon) {
  return Rec({{"3", 1}, {"3    ", 5}, {num(n, 7), 7}, {num(total, 13), 13}, {num(ok, 7), 7}, {num(okWon, 13), 13},
              {num(n - ok, 7), 7}, {num(total - okWon, 13), 13}, {Sp(12), 12}});
}
QByteArray header03f3(const QByteArray& id) {
  return Rec({{"A", 1}, {"00000", 5}, {"03", 2}, {"C1234567", 8}, {"21", 2}, {"20261210", 8}, {"20261210", 8},
              {Sp(20), 20}, {"100200300400  ", 14}, {"03", 2}, {id, 5}, {Sp(3), 3}});
}
// miWon is the unpaid amount the family-3 line carries itself; family 1's line has no such field.
QByteArray line03f3(int account, qint64 won, const QByteArray& flag, const QByteArray& code, qint64 miWon) {
  return Rec({{"D", 1}, {"00001", 5}, {"20", 2}, {acct(account, 14), 14}, {num(won, 11), 11}, {Sp(20), 20},
              {flag, 1}, {code, 4}, {Sp(2), 2}, {num(miWon, 5), 5}, {Sp(13), 13}});
}
QByteArray trailer03f3(int n, qint64 total, int ok, qint64 okWon) {
  return Rec({{"T", 1}, {"99999", 5}, {num(n, 5), 5}, {num(total, 13), 13}, {Z(13), 13}, {num(ok, 5), 5},
              {num(okWon, 13), 13}, {num(n - ok, 5), 5}, {num(total - okWon, 13), 13}, {Sp(5), 5}});
}
// The institution code sits at positions 64 and 65 and the batch number at 66 to 70.
QByteArray header80(const char* bank, const QByteArray& kigwan, const QByteArray& id) {
  return Rec({{"S", 1}, {"A", 1}, {"A", 1}, {kCor, 10}, {bank, 2}, {"261210", 6}, {"261210", 6},
              {"100200300400   ", 15}, {Sp(8), 8}, {"1", 1}, {"1", 1}, {"2", 1}, {Sp(4), 4}, {"VELTA ", 6},
              {kigwan, 2}, {id, 5}, {Sp(8), 8}});
}
QByteArray line03f2(int account, qint64 won, const QByteArray& flag, const QByteArray& code, qint64 miWon) {
  return Rec({{"D", 1}, {"20", 2}, {acct(account, 15), 15}, {"10", 2}, {num(won, 11), 11}, {"10", 2}, {flag, 1},
              {code, 4}, {num(miWon, 10), 10}, {QByteArray("8001011234567").leftJustified(24, ' '), 24}, {cp("급여"), 4},
              {Sp(2), 2}});
}
QByteArray trailer80(int n, qint64 total, int ok, qint64 okWon) {
  return Rec({{"E", 1}, {num(n + 2, 7), 7}, {num(n, 7), 7}, {num(total, 13), 13}, {num(ok, 7), 7},
              {num(okWon, 13), 13}, {num(n - ok, 7), 7}, {num(total - okWon, 13), 13}, {Sp(10), 10}});
}

// NACF, 198-byte records.
QByteArray headerNacf(const QByteArray& id, const char* kind = "111") {
  // kind defaults to 111; the company code appears twice, at zero-based offsets 8 and 62.
  return Rec({{"S", 1}, {"999", 3}, {"011", 3}, {"1", 1}, {kCor, 10}, {kind, 3}, {"20261210", 8}, {"20261210", 8},
              {"1111", 4}, {"100200300400    ", 16}, {Sp(5), 5}, {kCor, 10}, {id, 5}, {Sp(121), 121}});
}
QByteArray lineNacf(int account, qint64 won, qint64 processed, const QByteArray& flag, const QByteArray& code,
                    const QByteArray& napbu = Sp(20)) {
  // napbu is the 20-byte field at position 95.
  return Rec({{"D", 1}, {"0000001", 7}, {kCor, 10}, {"1101 ", 5}, {"020", 3}, {acct(account, 16), 16},
              {num(won, 13), 13}, {num(processed, 13), 13}, {Sp(26), 26}, {napbu, 20}, {Sp(40), 40}, {flag, 1},
              {code, 4}, {Sp(39), 39}});
}
// Eight pairs of count and amount after the record count.
QByteArray trailerNacf(int n, const std::vector<std::pair<int, qint64>>& pairs) {
  QByteArray p;
  for (const auto& [c, w] : pairs) p += num(c, 7) + num(w, 15);
  // Eight pairs of 7 and 15 digits fill exactly 176 bytes; any other number of pairs fails the
  // width check.
  return Rec({{"E", 1}, {num(n + 2, 7), 7}, {p, 176}, {Sp(14), 14}});
}

// The name inquiry, 80-byte records.
QByteArray headerInquiry(const QByteArray& id) {
  return Rec({{"S", 1}, {"C", 1}, {"C", 1}, {kCor, 10}, {"20", 2}, {"261210", 6}, {"261210", 6},
              {"100200300400   ", 15}, {Sp(8), 8}, {"1", 1}, {"1", 1}, {"2", 1}, {Sp(4), 4}, {"VELTA ", 6},
              {Sp(8), 8}, {"03", 2}, {id, 5}});
}
QByteArray lineInquiry(int id, qint64 won, const QByteArray& flag, const QByteArray& code, const QByteArray& name) {
  // name is 10 bytes; a resident number and a six-digit line number follow it.
  return Rec({{"D", 1}, {"20", 2}, {acct(id, 15), 15}, {"10", 2}, {num(won, 11), 11}, {"10", 2}, {flag, 1},
              {code, 4}, {name, 10}, {Sp(10), 10}, {"800101-1234567", 14}, {num(id, 6), 6}});
}
QByteArray trailerInquiry(int n, qint64 total) {
  return Rec({{"E", 1}, {num(n + 2, 7), 7}, {num(n, 7), 7}, {num(total, 13), 13}, {Sp(50), 50}});
}

class BankResultTest : public RecvTest {
 protected:
  // text and count read a single value from scalar as a string or an integer.
  QString text(const QString& statement, const QVariantList& values = {}) { return scalar(statement, values).toString(); }
  int count(const QString& statement, const QVariantList& values = {}) { return scalar(statement, values).toInt(); }
};

}  // namespace

TEST_F(BankResultTest, Bank07SetsResultsFromTheAmountProcessed) {
  institution(3, "07", "FR007", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "07");
  put(QStringLiteral("FR007"), header07("03", "00017") + line07(1, 10000, 10000, "Y", "0000") +
                                   line07(2, 20000, 5000, "N", "0001") + line07(3, 30000, 30000, "Y", "0000") +
                                   trailer07(3, 60000, 2, 45000));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(line(17, 1).miWon, 0);
  EXPECT_EQ(line(17, 2).miWon, 15000);
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0001"));
  EXPECT_EQ(line(17, 3).state, 3);
  // In totals order: state 3, 3 lines for 60,000, ok 2 for 45,000 (10,000 + 5,000 + 30,000),
  // failed 1 for 15,000, then the sent count and sum 3 and 60,000, which were 0 before the run
  // since sentBatch got no txTotCnt.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 3, 60000, 2, 45000, 1, 15000, 3, 60000}));
  ASSERT_EQ(report_.rows.size(), 1u);
  // One report row per block, counting its three lines.
  EXPECT_EQ(report_.rows[0].Count, 3);
}

TEST_F(BankResultTest, Bank07BlankIdentifiersFindTheSentBatchByContent) {
  institution(3, "07", "FR007", QStringLiteral("급여 기관"));
  sentBatch(16, 3, "07", 3);  // answered already: a waiting batch of the same content comes first
  sentBatch(17, 3, "07");
  // Institution code and batch number are both blank, so only the line's account and amount can
  // lead to a batch.
  put(QStringLiteral("FR007"),
      header07("  ", "     ") + line07(1, 10000, 10000, "Y", "0000") + trailer07(1, 10000, 1, 10000));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(line(17, 1).state, 3);
  EXPECT_EQ(line(17, 2).state, 2);
  // The batch's line count becomes 1, the block's count, not its three held lines.
  EXPECT_EQ(totals(17)[1], 1);
}

// The field at 106 holds the payer or resident number the batch was sent
// with; read as a line number it may name any line.
TEST_F(BankResultTest, Bank07TakesALineByNumberOnlyWhenAccountAndAmountAgree) {
  institution(3, "07", "FR007", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "07");
  const QByteArray saysLine1 = QByteArray("1").leftJustified(24, ' ');
  put(QStringLiteral("FR007"), header07("03", "00017") + line07(2, 20000, 0, "N", "0007", saysLine1) +
                                   trailer07(1, 20000, 0, 0));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(line(17, 1).state, 2);
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0007"));
  EXPECT_EQ(line(17, 2).state, 3);
}

TEST_F(BankResultTest, Bank45LinesByNumberWithTheirResults) {
  institution(3, "45", "FR045", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "45");
  // Bank 45 lines carry their own line number at position 52 and the unpaid amount directly.
  auto line45 = [](int id, qint64 won, const QByteArray& flag, const QByteArray& code, qint64 miWon) {
    return Rec({{"D", 1}, {"20", 2}, {acct(id, 15), 15}, {"10", 2}, {num(won, 11), 11}, {"10", 2}, {flag, 1},
                {code, 4}, {num(miWon, 10), 10}, {Sp(3), 3}, {num(id, 11), 11}, {cp("급여").leftJustified(14, ' '), 14},
                {Sp(2), 2}, {QByteArray("NB-1").leftJustified(20, ' '), 20}});
  };
  const QByteArray header = Rec({{"S", 1}, {"A", 1}, {"A", 1}, {kCor, 10}, {"45", 2}, {"261210", 6}, {"261210", 6},
                                 {"100200300400   ", 15}, {Sp(8), 8}, {"112", 3}, {Sp(4), 4}, {"VELTA ", 6},
                                 {"03", 2}, {"00017", 5}, {Sp(28), 28}});
  const QByteArray trailer = Rec({{"E", 1}, {"0000005", 7}, {"0000003", 7}, {num(60000, 13), 13}, {"0000002", 7},
                                  {num(40000, 13), 13}, {"0000001", 7}, {num(20000, 13), 13}, {Sp(30), 30}});
  put(QStringLiteral("FR045"), header + line45(1, 10000, "Y", "0000", 0) + line45(2, 20000, "N", "0001", 20000) +
                                   line45(3, 30000, "Y", "0000", 0) + trailer);
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(line(17, 2).miWon, 20000);
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0001"));
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 3, 60000, 2, 40000, 1, 20000, 3, 60000}));
}

// One file, three families: "1" 2 3, then "A" D D T, then "S" D E. The "D"
// records after "A" are read with family 3's positions, the one after "S"
// with the 80-byte ones.
TEST_F(BankResultTest, Bank03FamiliesInOneFile) {
  institution(3, "03", "FR003", QStringLiteral("급여 기관"));
  for (int id : {17, 18, 19}) sentBatch(id, 3, "03");
  // A marker unpaid value on batch 17's lines, so the check below can see that family 1 leaves it
  // alone.
  sql(QStringLiteral("UPDATE TranSub SET MiWon = 7 WHERE TransID = 17"));
  // Batch numbers 17, 18 and 19 send each family's results to a different batch.
  put(QStringLiteral("FR003"),
      header03f1("00017") + line03f1(1, 10000, "Y", "0000") + line03f1(2, 20000, "N", "0001") +
          line03f1(3, 30000, "Y", "0000") + trailer03f1(3, 60000, 2, 40000) +  //
          header03f3("00018") + line03f3(1, 10000, "Y", "0000", 0) + line03f3(2, 20000, "N", "0002", 20000) +
          trailer03f3(2, 30000, 1, 10000) +  //
          header80("03", "03", "00019") + line03f2(1, 10000, "N", "0003", 10000) + trailer80(1, 10000, 0, 0));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  // Family 1 leaves the amount unprocessed as it was.
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0001"));
  EXPECT_EQ(line(17, 2).miWon, 7);
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 3, 60000, 2, 40000, 1, 20000, 3, 60000}));
  EXPECT_EQ(line(18, 2).codeH, QStringLiteral("0002"));
  EXPECT_EQ(line(18, 2).miWon, 20000);
  EXPECT_EQ(line(18, 3).state, 2);
  EXPECT_EQ(totals(18)[1], 2);
  EXPECT_EQ(line(19, 1).codeH, QStringLiteral("0003"));
  EXPECT_EQ(line(19, 1).miWon, 10000);
  // Family 2 sets no receive date on the lines it updates; the others do.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = 19 AND RecvDate IS NOT NULL")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = 18 AND RecvDate IS NOT NULL")), 2);
  // One report row per block, three in all.
  EXPECT_EQ(report_.rows.size(), 3u);
}

TEST_F(BankResultTest, Bank03LinesAfterAnUnreadableHeaderRefuseTheFile) {
  institution(3, "03", "FR003", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "03");
  sentBatch(18, 3, "03");
  const QString before = snapshot();
  // The first batch's block is whole; the second header's number is not a number.
  put(QStringLiteral("FR003"), header03f3("00017") + line03f3(1, 10000, "Y", "0000", 0) +
                                   trailer03f3(1, 10000, 1, 10000) + header03f3("0001X") +
                                   line03f3(1, 10000, "N", "0009", 10000) + trailer03f3(1, 10000, 0, 0));
  const RecvRunSummary s = run();
  // The refused file stays in the receive folder for a later run.
  EXPECT_EQ(s.kept, 1);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(inRecv(QStringLiteral("FR003")));
  ASSERT_EQ(report_.refused.size(), 1);
  EXPECT_TRUE(report_.refused[0].contains(QStringLiteral("레코드 5"))) << report_.refused[0].toStdString();
}

TEST_F(BankResultTest, NacfBatchNotHeldIsCreatedForTheInstitutionOfItsCompanyAndFilledOnlyWhereEmptyLater) {
  // Institution 1 is a NACF institution of another company: not the batch's.
  institution(1, "11", "FR111", QStringLiteral("다른 회사"), "OTHERCORP1");
  // Both institutions use bank 11; only institution 4 has the header's company code.
  institution(4, "11", "FR011", QStringLiteral("농협 기관"));
  // An existing batch of institution 4; the count of two batches after the second run shows only
  // batch 17 was added beside it.
  sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, BankID, State) VALUES (5, 4, '11', 3)"));
  auto file = [](const QByteArray& code1, const QByteArray& code2) -> QByteArray {
    return headerNacf("17   ") + lineNacf(1, 10000, 10000, "Y", code1, QByteArray("NB-1").leftJustified(20, ' ')) +
           lineNacf(2, 20000, 0, "N", code2) + trailerNacf(2, {{1, 10000}, {0, 0}, {1, 20000}, {0, 0}, {0, 0},
                                                             {0, 0}, {0, 0}, {0, 0}});
  };
  put(QStringLiteral("FR011"), file("0000", "0001"));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT KiGwanID FROM Trans WHERE ID = 17")), 4);
  EXPECT_EQ(text(QStringLiteral("SELECT CodeA FROM Trans WHERE ID = 17")), QStringLiteral("C"));
  // The created batch: 2 lines for 30,000, ok 1 for 10,000, failed 1 for 20,000, and the sent
  // count and sum taken from the same lines.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 2, 30000, 1, 10000, 1, 20000, 2, 30000}));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = 17")), 2);
  EXPECT_EQ(line(17, 1).codeG, QStringLiteral("Y"));
  EXPECT_EQ(line(17, 2).miWon, 20000);
  EXPECT_EQ(text(QStringLiteral("SELECT NapbuNo FROM TranSub WHERE TransID = 17 AND ID = 1")), QStringLiteral("NB-1"));
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("농협 기관"));
  EXPECT_EQ(report_.rows[0].Count, 2);

  // Fetched again with other codes: found by number, company and account;
  // only what is empty takes the new value.
  sql(QStringLiteral("UPDATE TranSub SET CodeH = '' WHERE TransID = 17 AND ID = 2"));
  put(QStringLiteral("FR011"), file("0042", "0009"));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  // Still two batches: the second file found batch 17 instead of creating it again.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Trans")), 2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = 17")), 2);
  EXPECT_EQ(line(17, 1).codeH, QStringLiteral("0000"));
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0009"));
}

TEST_F(BankResultTest, NacfTrailerPairsGiveProcessedAndFailedSums) {
  institution(4, "11", "FR011", QStringLiteral("농협 기관"));
  // The last argument gives TxTotCnt 3 and TxTotWon 3,000, which stay the batch total.
  sentBatch(17, 4, "11", 2, 3, 3);
  put(QStringLiteral("FR011"),
      headerNacf("17   ") + lineNacf(1, 10000, 10000, "Y", "0000") + lineNacf(2, 20000, 0, "N", "0001") +
          lineNacf(3, 30000, 30000, "Y", "0000") +
          trailerNacf(3, {{1, 10000}, {4, 100}, {1, 20000}, {1, 1}, {1, 30000}, {3, 3}, {1, 2}, {2, 7}}));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  // Processed: pairs 1, 2, 4, 5, 7; failed: 3, 6, 8. The total is the batch's own.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 3, 3000, 8, 40103, 6, 20010, 3, 3000}));
  EXPECT_EQ(line(17, 2).miWon, 20000);
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0001"));
  EXPECT_EQ(line(17, 3).state, 3);
}

TEST_F(BankResultTest, NacfFileThatCannotBeAppliedChangesNothingAndStays) {
  // The first case overwrites both company-code fields at offsets 8 and 62 so no institution
  // matches; the third's trailer counts 4 records where the block has 3.
  struct Case {
    const char* name;
    QByteArray file;
    const char* says;
  } cases[] = {
      {"no institution of that company and bank",
       QByteArray(headerNacf("17   ")).replace(8, 10, "NOSUCHCORP").replace(62, 10, "NOSUCHCORP") +
           lineNacf(1, 10000, 0, "Y", "0000") + trailerNacf(1, std::vector<std::pair<int, qint64>>(8, {0, 0})),
       "등록되어 있지 않습니다"},
      {"a batch number that is no number",
       headerNacf("1X   ") + lineNacf(1, 10000, 0, "Y", "0000") +
           trailerNacf(1, std::vector<std::pair<int, qint64>>(8, {0, 0})),
       "숫자가 아닙니다"},
      {"a trailer counting other lines",
       headerNacf("17   ") + lineNacf(1, 10000, 0, "Y", "0000") +
           trailerNacf(2, std::vector<std::pair<int, qint64>>(8, {0, 0})),
       "건수"},
      {"cut before the trailer", headerNacf("17   ") + lineNacf(1, 10000, 0, "Y", "0000"), "끝 레코드"},
  };
  institution(4, "11", "FR011", QStringLiteral("농협 기관"));
  sentBatch(17, 4, "11");
  // Taken once; every case must leave the database exactly like this.
  const QString before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round writes the same file name over the last one and run clears the report, so exactly
    // one refusal is expected per case.
    put(QStringLiteral("FR011"), c.file);
    const RecvRunSummary s = run();
    EXPECT_EQ(s.kept, 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(inRecv(QStringLiteral("FR011")));
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QString::fromUtf8(c.says))) << report_.refused[0].toStdString();
  }
}

TEST_F(BankResultTest, NameInquiryConfirmsNamesOfAWaitingBatch) {
  struct Case {
    const char* name;
    int state;  // the batch's state before; -1: not held
  } cases[] = {{"waiting", 1}, {"not ready", 0}, {"not held", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the three tables each round keeps one case's batch and institution out of the next.
    for (const char* t : {"Trans", "TranSub", "KiGwan"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    institution(3, "20", "FR020", QStringLiteral("급여 기관"));
    // Two lines, as in the inquiry; in the not-held case no batch exists before the run.
    if (c.state >= 0) sentBatch(17, 3, "20", c.state, 2);
    put(QStringLiteral("FB790"), headerInquiry("00017") +
                                     lineInquiry(1, 10000, "Y", "0000", cp("홍길동") + Sp(4)) +
                                     lineInquiry(2, 20000, "N", "0012", Sp(10)) + trailerInquiry(2, 30000));
    run();
    EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
    // Whatever the state before, the batch ends at state 1 and confirmed.
    EXPECT_EQ(totals(17)[0], 1);
    EXPECT_EQ(count(QStringLiteral("SELECT Confirm FROM Trans WHERE ID = 17")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT CodeA FROM Trans WHERE ID = 17")), QStringLiteral("C"));
    EXPECT_EQ(line(17, 1).state, 1);
    EXPECT_EQ(text(QStringLiteral("SELECT ExName FROM TranSub WHERE TransID = 17 AND ID = 1")).trimmed(),
              QStringLiteral("홍길동"));
    EXPECT_EQ(line(17, 2).state, 0);
    EXPECT_EQ(line(17, 2).codeG, QStringLiteral("N"));
    EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0012"));
    ASSERT_EQ(report_.rows.size(), 1u);
    EXPECT_EQ(report_.rows[0].Count, 2);
    // A batch created from the inquiry takes the resident number, amount and sent totals (2 lines,
    // 30,000) from the file.
    if (c.state < 0) {
      EXPECT_EQ(text(QStringLiteral("SELECT Jumin FROM TranSub WHERE TransID = 17 AND ID = 2")),
                QStringLiteral("800101-1234567"));
      EXPECT_EQ(count(QStringLiteral("SELECT TrsWon FROM TranSub WHERE TransID = 17 AND ID = 2")), 20000);
      EXPECT_EQ(totals(17)[7], 2);
      EXPECT_EQ(totals(17)[8], 30000);
    }
  }
}

TEST_F(BankResultTest, NameInquiryForABatchAlreadySentChangesNothing) {
  // State 2 is sent and 3 answered; in both the batch must stay exactly as it was.
  for (int state : {2, 3}) {
    SCOPED_TRACE(state);
    for (const char* t : {"Trans", "TranSub", "KiGwan"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    institution(3, "20", "FR020", QStringLiteral("급여 기관"));
    sentBatch(17, 3, "20", state, 2);
    const QString before = snapshot();
    put(QStringLiteral("FB790"), headerInquiry("00017") + lineInquiry(1, 10000, "N", "0012", Sp(10)) +
                                     trailerInquiry(1, 10000));
    run();
    EXPECT_EQ(snapshot(), before);
    // Told in red beside the file, which is read and archived.
    ASSERT_EQ(report_.errors.size(), 1);
    EXPECT_TRUE(report_.errors[0].contains(QStringLiteral("늦게"))) << report_.errors[0].toStdString();
    EXPECT_FALSE(inRecv(QStringLiteral("FB790")));
  }
}
