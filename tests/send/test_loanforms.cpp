// The purchase-fund loan send form, byte for byte. Every expected record is
// built from the layout tables by hand, piece by piece in field order.
#include <gtest/gtest.h>

#include "loan/loanforms.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::cp;

namespace {

QByteArray B(int n) { return QByteArray(n, ' '); }

QVariantHash master() {
  return {{"ID", 42},          {"KiGwanID", 7},         {"CorCode", "LOAN01"},
          {"BankID", "21"},    {"InfoDate", QDate(2026, 12, 14)}, {"ProcDate", "2026-12-14"},
          {"SendName", "CH0007"}, {"BCode", "BCODE00007"}, {"State", 1}};
}

QVariantHash line(int id, int state, const char* sub, const char* taxNo, const char* taxGubun, QDate taxDt,
                  qint64 taxMoney, const QString& goods, qint64 rfnd, QDate tranDt, const char* sungIn,
                  const char* loanAccount, qint64 loan, QVariant loanDue, const char* notCode, const QString& notRslt) {
  return {{"CHBTradeID", 42}, {"ID", id}, {"State", state}, {"MainNo", id == 1 ? "123-45-67890" : "1234567890"},
          {"SubNo", sub}, {"TaxNo", taxNo}, {"TaxGubun", taxGubun}, {"TaxDt", taxDt}, {"TaxMoney", taxMoney},
          {"GoodsName", goods}, {"RfndFDt", QDate(2026, 12, 14)}, {"RfndTDt", "2026-12-14"}, {"RfndPrice", rfnd},
          {"TranDt", tranDt}, {"SungIn", sungIn}, {"DaeChulBNo", loanAccount}, {"DaeChulPrice", loan},
          {"DaeChulLstDt", loanDue}, {"JiGubBNo", "100-20-300400"}, {"NotCode", notCode}, {"NotRslt", notRslt}};
}

// A loan asked for ("2") with a Korean name of exactly 30 bytes; a line not
// ready; a refused payment ("4", reason 7 with its text); own funds ("1")
// with a name one byte too long that ends in a Korean character.
QList<QVariantHash> lines() {
  return {
      line(1, 1, "234-56-78901", "T20261201001", "0", QDate(2026, 12, 1), 1100000,
           QStringLiteral("가나다라마바사아자차카타파하거"), 1000000, QDate(2026, 12, 15), "2", "210-12-345678",
           900000, QDate(2027, 3, 15), "", QString()),
      line(2, 0, "9999999999", "T2", "0", QDate(2026, 12, 1), 1, QStringLiteral("N"), 1, QDate(2026, 12, 15), "1", "",
           0, QVariant(), "", QString()),
      line(3, 1, "3456789012", "T3", "1", QDate(2026, 12, 2), 500000, QStringLiteral("PARTS"), 500000,
           QDate(2026, 12, 16), "4", "", 0, QVariant(), "7", QStringLiteral("수량 부족")),
      line(4, 1, "4567890123", "T4", "0", QDate(2026, 12, 3), 300000, QStringLiteral("X가나다라마바사아자차카타파하거"),
           300000, QDate(2026, 12, 17), "1", "", 0, QVariant(), "", QString()),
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

TEST(LoanForm, TheBlockByteForByte) {
  const LoanLayouts& l = LoanSendLayouts();
  for (const RecordLayout* r : {l.header, l.bill, l.loan, l.trailer}) EXPECT_EQ(CheckTiling(*r), QString());
  QByteArray out = "before";
  LoanBlockInfo info;
  QString error;
  ASSERT_TRUE(WriteLoanBlock({master(), lines(), QStringLiteral("ORVAN01")}, out, &info, &error)) << error.toStdString();
  // clang-format off
  const QList<QByteArray> want = {
      // Three invoices: (2 x 3 + 2) records of 150 bytes = 3 x 300 + 300 = 1200.
      QByteArray("<<NEHEAD>>1N") + "0000001200" + B(10) + "ORVAN01   " + "CH0007" "001" "BCODE00007",
      // 12, 6 blanks, two dates, CorCode A(12), "21", 27 blanks, "2", 8 blanks, login A(8) twice, KiGwanID N(2),
      // ID N(5), 51 blanks
      "12" + B(6) + "20261214" "20261214" "LOAN01      " "21" + B(27) + "2" + B(8) + "ORVAN01 " "ORVAN01 " "07" "00042" +
          B(51),
      // 22 kind 1, m N(9), bill dates, RfndPrice N(15), TaxNo A(12), TaxGubun, TaxDt, TaxMoney N(15),
      // GoodsName A(30), MainNo N(13), SubNo N(13), 13 blanks
      "22" "1" "000000001" "20261214" "20261214" "000000001000000" "T20261201001" "0" "20261201" "000000001100000" +
          cp("가나다라마바사아자차카타파하거") + "0001234567890" "0002345678901" + B(13),
      // 22 kind 2, m, SubNo, MainNo, TranDt, loan account N(11), loan N(15), due date, payment account N(11),
      // SungIn N(2), NotCode N(2), NotRslt A(26), NotRslt N(4), 23 blanks
      "22" "2" "000000001" "0002345678901" "0001234567890" "20261215" "21012345678" "000000000900000" "20270315"
          "10020300400" "02" "00" + B(26) + "0000" + B(23),
      // the line that is not ready keeps its place: the next is m = 3
      "22" "1" "000000003" "20261214" "20261214" "000000000500000" "T3" + B(10) + "1" "20261202" "000000000500000"
          "PARTS" + B(25) + "0001234567890" "0003456789012" + B(13),
      "22" "2" "000000003" "0003456789012" "0001234567890" "20261216" "00000000000" "000000000000000" "00000000"
          "10020300400" "04" "07" + cp("수량 부족") + B(17) + "0000" + B(23),
      // 31 bytes of name: the character that would be cut in half gives way to a blank.
      "22" "1" "000000004" "20261214" "20261214" "000000000300000" "T4" + B(10) + "0" "20261203" "000000000300000"
          "X" + cp("가나다라마바사아자차카타파하") + B(1) + "0001234567890" "0004567890123" + B(13),
      "22" "2" "000000004" "0004567890123" "0001234567890" "20261217" "00000000000" "000000000000000" "00000000"
          "10020300400" "01" "00" + B(26) + "0000" + B(23),
      // 32, records 2n + 2, n, loan sum N(13), 38 zeros, 83 blanks
      "32" "000008" "000003" "0000000900000" + QByteArray(38, '0') + B(83),
  };
  // clang-format on
  EXPECT_EQ(out.left(6), QByteArray("before"));
  const QList<QByteArray> got = recordsOf(out.mid(6));
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "record " << i;
    if (i > 0) EXPECT_EQ(got[i].size(), 148) << "record " << i;
  }
  EXPECT_EQ(info.count, 3);
  EXPECT_EQ(info.sum, 900000);
  EXPECT_EQ(info.writtenLines, (std::vector<int>{0, 2, 3}));
}

TEST(LoanForm, OneReadyLineGivesFourRecords) {
  QByteArray out;
  ASSERT_TRUE(WriteLoanBlock({master(), {lines()[0]}, QStringLiteral("ORVAN01")}, out, nullptr, nullptr));
  const QList<QByteArray> got = recordsOf(out);
  ASSERT_EQ(got.size(), 5);
  EXPECT_EQ(got[0].mid(12, 10), QByteArray("0000000600"));
  EXPECT_EQ(got[1].left(2) + got[2].left(3) + got[3].left(3) + got[4].left(2), QByteArray("12221222" "32"));
  EXPECT_EQ(got[4].mid(2, 6), QByteArray("000004"));
}

TEST(LoanForm, RefusalTextDigits) {
  EXPECT_EQ(LoanRefusalDigits(QStringLiteral(" 12 ")), QByteArray("12"));
  EXPECT_EQ(LoanRefusalDigits(QStringLiteral("수량 부족")), QByteArray("0000"));
  EXPECT_EQ(LoanRefusalDigits(QStringLiteral("12345")), QByteArray("0000"));
  EXPECT_EQ(LoanRefusalDigits(QString()), QByteArray("0000"));
}

TEST(LoanForm, ValuesThatCannotBeWrittenRefuseTheBatch) {
  struct Case {
    const char* name;
    bool onMaster;
    const char* column;
    QVariant value;
    const char* mentions;
  } cases[] = {
      {"negative loan", false, "DaeChulPrice", -1, "대출 금액"},
      {"bill amount of 16 digits", false, "RfndPrice", QVariant(qint64(1234567890123456)), "환어음 금액"},
      {"batch number past five digits", true, "ID", 123456, "의뢰번호"},
      {"institution number past two digits", true, "KiGwanID", 100, "기관번호"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantHash m = master();
    QList<QVariantHash> ls = lines();
    (c.onMaster ? m : ls[3])[QString::fromLatin1(c.column)] = c.value;
    QByteArray out = "kept";
    QString error;
    EXPECT_FALSE(WriteLoanBlock({m, ls, QStringLiteral("ORVAN01")}, out, nullptr, &error));
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_TRUE(error.contains(QStringLiteral("구매자금대출 의뢰"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
  }
}

}  // namespace
