// The e-receivable send form, byte for byte. Every expected record is built
// from the layout tables by hand, piece by piece in field order.
#include <gtest/gtest.h>

#include "receivable/receivableforms.h"
#include "testsupport.h"

using namespace orvan;

namespace {

QByteArray B(int n) { return QByteArray(n, ' '); }

QVariantHash master() {
  return {{"ID", 12},         {"KiGwanID", 3},           {"CorCode", "RCV0001"},
          {"BankID", "21"},   {"MoBankNo", "100-20-300400"}, {"InfoDate", QDate(2026, 12, 14)},
          {"ProcDate", "2026-12-15"}, {"SendName", "CT0021"}, {"Bcode", "BCODE00021"},
          {"State", 1}};
}

// Three claims, the second not ready; the first has a 13-digit amount.
QList<QVariantHash> lines() {
  return {
      {{"CTradeID", 12}, {"ID", 1}, {"YSangNo", "2026121400001"}, {"Gubun", "1"},
       {"YSangWon", QVariant(qint64(1234567890123))}, {"SaNo", "123-45-67890"}, {"YSangBankNo", "210-12-345678"},
       {"EndDate", QDate(2027, 3, 31)}, {"ResultBankNo", "100-20-300400"}, {"State", 1}},
      {{"CTradeID", 12}, {"ID", 2}, {"YSangNo", "X"}, {"Gubun", "1"}, {"YSangWon", 7}, {"SaNo", "1"},
       {"YSangBankNo", "1"}, {"EndDate", QDate(2027, 3, 31)}, {"ResultBankNo", "1"}, {"State", 2}},
      {{"CTradeID", 12}, {"ID", 3}, {"YSangNo", "R3"}, {"Gubun", "2"}, {"YSangWon", 500000}, {"SaNo", "2345678901"},
       {"YSangBankNo", ""}, {"EndDate", "2027-01-15"}, {"ResultBankNo", ""}, {"State", 1}},
  };
}

QList<QByteArray> recordsOf(const QByteArray& block) {
  QList<QByteArray> out = block.split('\n');
  EXPECT_TRUE(out.takeLast().isEmpty());
  for (QByteArray& r : out) {
    EXPECT_TRUE(r.endsWith('\r'));
    r.chop(1);
  }
  return out;
}

TEST(ReceivableForm, TheBlockByteForByte) {
  const ReceivableLayouts& l = ReceivableSendLayouts();
  for (const RecordLayout* r : {l.header, l.claim, l.trailer}) EXPECT_EQ(CheckTiling(*r), QString());
  QByteArray out = "before";
  ReceivableBlockInfo info;
  QString error;
  ASSERT_TRUE(WriteReceivableBlock({master(), lines(), QStringLiteral("ORVAN01")}, out, &info, &error))
      << error.toStdString();
  // clang-format off
  const QList<QByteArray> want = {
      // Two claims: (2 + 2) records of 150 bytes = 2 x 150 + 300 = 600.
      QByteArray("<<NEHEAD>>1N") + "0000000600" + B(10) + "ORVAN01   " + "CT0021" "001" "BCODE00021",
      // 10, 6 blanks, two dates, CorCode A(12), bank, MoBankNo A(15) as stored, 12 blanks, "1", 8 blanks, login A(8), 66 blanks
      "10" + B(6) + "20261214" "20261215" "RCV0001     " "21" "100-20-300400  " + B(12) + "1" + B(8) + "ORVAN01 " + B(66),
      // 20, 2 blanks, YSangNo A(14), Gubun, amount N(13), SaNo N(10), account N(12), 20 blanks, 8 zeros,
      // EndDate, 18 blanks, settlement account A(15) without hyphens, 25 blanks
      "20" + B(2) + "2026121400001 " "1" "1234567890123" "1234567890" "021012345678" + B(20) + "00000000" "20270331" +
          B(18) + "10020300400    " + B(25),
      "20" + B(2) + "R3" + B(12) + "2" "0000000500000" "2345678901" "000000000000" + B(20) + "00000000" "20270115" +
          B(18) + B(15) + B(25),
      // 30, records counted with the header and the trailer, sum N(13), 127 blanks
      "30" "000004" "1234568390123" + B(127),
  };
  // clang-format on
  EXPECT_EQ(out.left(6), QByteArray("before"));
  const QList<QByteArray> got = recordsOf(out.mid(6));
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "record " << i;
    if (i > 0) EXPECT_EQ(got[i].size(), 148) << "record " << i;
  }
  EXPECT_EQ(info.count, 2);
  EXPECT_EQ(info.sum, 1234568390123);
  EXPECT_EQ(info.writtenLines, (std::vector<int>{0, 2}));
}

TEST(ReceivableForm, ThreeReadyClaimsCountFiveRecords) {
  QList<QVariantHash> ls = lines();
  ls[1]["State"] = 1;
  QByteArray out;
  ASSERT_TRUE(WriteReceivableBlock({master(), ls, QStringLiteral("ORVAN01")}, out, nullptr, nullptr));
  const QList<QByteArray> got = recordsOf(out);
  ASSERT_EQ(got.size(), 6);
  EXPECT_EQ(got[0].mid(12, 10), QByteArray("0000000750"));
  EXPECT_EQ(got[5].mid(2, 6), QByteArray("000005"));
}

TEST(ReceivableForm, AmountsThatCannotBeWrittenRefuseTheBatch) {
  struct Case {
    const char* name;
    qint64 first, third;
    const char* mentions;
    const char* who;
  } cases[] = {
      {"negative claim", 1000, -5, "외상채권금액", "외상매출 의뢰(ID 12) 거래인(ID 3)"},
      {"claim of 14 digits", 1000, 12345678901234, "외상채권금액", "외상매출 의뢰(ID 12) 거래인(ID 3)"},
      {"sum past 13 digits", 9999999999999, 1, "합계", "외상매출 의뢰(ID 12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<QVariantHash> ls = lines();
    ls[0]["YSangWon"] = QVariant(c.first);
    ls[2]["YSangWon"] = QVariant(c.third);
    QByteArray out = "kept";
    QString error;
    EXPECT_FALSE(WriteReceivableBlock({master(), ls, QStringLiteral("ORVAN01")}, out, nullptr, &error));
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.who))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
  }
}

}  // namespace
