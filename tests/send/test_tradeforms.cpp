// The trade-information send form, byte for byte. Every expected record is
// built from the layout tables by hand, piece by piece in field order.
#include <gtest/gtest.h>

#include "db/fbdm.h"
#include "forms/forms.h"
#include "send/prepare.h"
#include "sendtest.h"
#include "testsupport.h"
#include "trade/tradeforms.h"

using namespace orvan;
using orvan::test::cp;

namespace {

QByteArray B(int n) { return QByteArray(n, ' '); }
const QByteArray SO("\x0E");
const QByteArray SI("\x0F");

QVariantHash master() {
  return {{"ID", 7},
          {"KiGwanID", 2},
          {"CorCode", "TRD001"},
          {"BankID", "05"},
          {"Gubun", "1"},
          {"InfoDate", QDate(2026, 12, 14)},
          {"ProcDate", "2026-12-15"},
          {"CorNo", "110111-1234567"},
          {"ContractNo", "12-3456"},
          {"SendName", "TR0005"},
          {"BCode", "BCODE00005"},
          {"State", 1}};
}

// Three lines, the second not ready. The first goods name is a plain run
// and a Korean run; the third's names are cut inside a Korean run, once at a
// lead byte (20 bytes) and once at a trail byte (14 bytes).
QList<QVariantHash> lines() {
  return {
      {{"TradeID", 7}, {"ID", 1}, {"MainNo", "123-45-67890"}, {"SubNo", "234-56-78901"}, {"TaxNo", "2026121400001"},
       {"TaxDate", QDate(2026, 12, 1)}, {"TradeDate", QDate(2026, 12, 2)}, {"TaxMoney", 1100000}, {"Money", 1000000},
       {"TranDate", QDate(2026, 12, 20)}, {"GoodsName", QStringLiteral("ABC-100 부품")}, {"EtcInfo", "rush"},
       {"ExeDate", QVariant()}, {"State", 1}},
      {{"TradeID", 7}, {"ID", 2}, {"MainNo", "1111111111"}, {"SubNo", "2222222222"}, {"TaxNo", "X"},
       {"TaxMoney", 9}, {"Money", 9}, {"TranDate", QDate(2026, 12, 20)}, {"State", 0}},
      {{"TradeID", 7}, {"ID", 3}, {"MainNo", "1234567890"}, {"SubNo", "9876543210"}, {"TaxNo", "2026-1214-00002"},
       {"TaxDate", QDate(2026, 12, 3)}, {"TradeDate", "2026-12-04"}, {"TaxMoney", 550000}, {"Money", 500000},
       {"TranDate", QDate(2026, 12, 21)}, {"GoodsName", QStringLiteral("전자부품 일괄 납품분")},
       {"EtcInfo", QStringLiteral("A가나다라마바")}, {"ExeDate", QDate(2026, 12, 18)}, {"State", 1}},
  };
}

// clang-format off
QList<QByteArray> expectedRecords(const char* login) {
  // Two lines written: (2 x 2 + 2) records of 80 bytes = 2 x 160 + 160 = 480.
  return {
      QByteArray("<<NEHEAD>>1N") + "0000000480" + B(10) + login + "TR0005" "001" "BCODE00005",
      // 11, 00000, CorCode A(12), bank, kind, two dates, CorNo and ContractNo N(13), GUMAE, 9 blanks
      "11" "00000" "TRD001      " "05" "1" "20261214" "20261215" "1101111234567" "0000000123456" "GUMAE" + B(9),
      // 21, m, MainNo N(10), SubNo N(10), TaxNo A(15), two dates, TaxMoney N(15), 5 blanks
      "21" "00001" "1234567890" "2345678901" "2026121400001  " "20261201" "20261202" "000000001100000" + B(5),
      // 22, m, Money N(15), TranDate, goods 8 + 1 + 4 + 1 = 14 bytes + 6, etc 4 + 10, blank, no ExeDate, 5 blanks
      "22" "00001" "000000001000000" "20261220" "ABC-100 " + SO + cp("부품") + SI + B(6) + "rush" + B(10) + " " +
          "00000000" + B(5),
      "21" "00002" "1234567890" "9876543210" "2026121400002  " "20261203" "20261204" "000000000550000" + B(5),
      // goods: 10 + 6 + 8 = 24 bytes; byte 20 is the lead byte of 품, which gives way to the shift-in.
      // etc: "A" + SO + 12 + SI = 15 bytes; byte 14 is the trail byte of 바: 12 bytes + SI, 1 blank.
      "22" "00002" "000000000500000" "20261221" + SO + cp("전자부품") + SI + SO + cp("일괄") + SI + SO + cp("납") + SI +
          "A" + SO + cp("가나다라마") + SI + B(1) + " " + "20261218" + B(5),
      "44" "99999" "0000002" "000000001500000" + B(49),
  };
}
// clang-format on

QList<QByteArray> recordsOf(const QByteArray& block) {
  QList<QByteArray> out = block.split('\n');
  EXPECT_TRUE(out.takeLast().isEmpty());
  for (QByteArray& r : out) {
    EXPECT_TRUE(r.endsWith('\r'));
    r.chop(1);
  }
  return out;
}

TEST(TradeForm, TheBlockByteForByte) {
  const TradeLayouts& l = TradeSendLayouts();
  for (const RecordLayout* r : {l.header, l.invoice, l.payment, l.trailer}) EXPECT_EQ(CheckTiling(*r), QString());
  QByteArray out = "before";
  TradeBlockInfo info;
  QString error;
  ASSERT_TRUE(WriteTradeBlock({master(), lines(), QStringLiteral("ORVAN01")}, out, &info, &error)) << error.toStdString();
  EXPECT_EQ(out.left(6), QByteArray("before"));
  const QList<QByteArray> got = recordsOf(out.mid(6));
  const QList<QByteArray> want = expectedRecords("ORVAN01   ");
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "record " << i;
    if (i > 0) EXPECT_EQ(got[i].size(), 78) << "record " << i;
  }
  EXPECT_EQ(info.count, 2);
  EXPECT_EQ(info.sum, 1500000);
  EXPECT_EQ(info.writtenLines, (std::vector<int>{0, 2}));
}

TEST(TradeForm, HostFormAndFitting) {
  struct Case {
    const char* name;
    QString text;
    int width;
    QByteArray expected;
  };
  const Case cases[] = {
      {"capitals and digits stay as they are", QStringLiteral("PART 2000-A"), 20, "PART 2000-A"},
      {"small letters are safe and kept small", QStringLiteral("abc 부품"), 20, "abc " + SO + cp("부품") + SI},
      {"blank runs are dropped", QStringLiteral(" 부품 "), 20, SO + cp("부품") + SI},
      {"no more than ten runs", QStringLiteral("A가B나C다D라E마F바"), 40,
       "A" + SO + cp("가") + SI + "B" + SO + cp("나") + SI + "C" + SO + cp("다") + SI + "D" + SO + cp("라") + SI + "E" +
           SO + cp("마") + SI},
      {"a Korean run ending exactly at the width", QStringLiteral("ABCDEFGHIJKLMN가나"), 20,
       "ABCDEFGHIJKLMN" + SO + cp("가나") + SI},
      // 14 + SO + 6 bytes: byte 20 is the lead byte of 다, which gives way to the shift-in.
      {"cut at a lead byte", QStringLiteral("ABCDEFGHIJKLMN가나다"), 20, "ABCDEFGHIJKLMN" + SO + cp("가나") + SI},
      // 13 + SO + 6 bytes: byte 20 is the trail byte of 다; the whole character gives way.
      {"cut at a trail byte", QStringLiteral("ABCDEFGHIJKLM가나다"), 20, "ABCDEFGHIJKLM" + SO + cp("가나") + SI},
      {"a plain text is only cut, never given a shift-in", QStringLiteral("MODEL X-2000 SERIES PART"), 20,
       "MODEL X-2000 SERIES "},
      {"a shift-out as the last byte is dropped", QStringLiteral("ABCDEFGHIJKLMNOPQRS가"), 20, "ABCDEFGHIJKLMNOPQRS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray fitted = FitHostText(HostText(c.text), c.width);
    EXPECT_EQ(fitted, c.expected);
    EXPECT_LE(fitted.size(), c.width);
  }
}

TEST(TradeForm, AmountsThatCannotBeWrittenRefuseTheBatch) {
  struct Case {
    const char* name;
    const char* column;
    QVariant value;
    const char* mentions;
  } cases[] = {
      {"negative payment", "Money", -5, "대금지급금액"},
      {"issued amount too long", "TaxMoney", QVariant(qint64(1234567890123456)), "세금계산서발급액"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<QVariantHash> ls = lines();
    ls[2][QString::fromLatin1(c.column)] = c.value;
    QByteArray out = "kept";
    QString error;
    EXPECT_FALSE(WriteTradeBlock({master(), ls, QStringLiteral("ORVAN01")}, out, nullptr, &error));
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_TRUE(error.contains(QStringLiteral("매매정보 의뢰(ID 7) 거래인(ID 3)"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
  }
}

// Through send preparation: two batches of one SendName share the file,
// the line that was not ready stays as it was after the send.
class TradePrepareTest : public orvan::test::SendTest {};

TEST_F(TradePrepareTest, TwoBatchesShareTheirFileAndOnlyWrittenRowsAreMarkedSent) {
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName) VALUES "
      "('5', 2, '외환 매매', '05', 'TRD001', 'TR0009')");
  for (int id : {7, 8})
    sql("INSERT INTO Trade (ID, KiGwanID, CorCode, BankID, Gubun, InfoDate, ProcDate, CorNo, ContractNo, State, "
        "SendName, BCode) VALUES (?, 2, 'TRD001', '05', '1', '2026-12-14', '2026-12-15', '110111-1234567', "
        "'12-3456', 1, 'TR0005', 'BCODE00005')",
        {id});
  const char* insertLine =
      "INSERT INTO TradeSub (TradeID, ID, MainNo, SubNo, TaxNo, TaxDate, TradeDate, TaxMoney, Money, TranDate, "
      "GoodsName, EtcInfo, ExeDate, State) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  for (const QVariantHash& l : lines()) {
    QVariantList v;
    for (const char* c : {"TradeID", "ID", "MainNo", "SubNo", "TaxNo", "TaxDate", "TradeDate", "TaxMoney", "Money",
                          "TranDate", "GoodsName", "EtcInfo", "ExeDate", "State"}) {
      const QVariant x = l.value(QString::fromLatin1(c));
      v << (x.typeId() == QMetaType::QDate ? QVariant(x.toDate().toString(Qt::ISODate)) : x);
    }
    sql(insertLine, v);
  }
  sql(insertLine, {8, 1, "1234567890", "9876543210", "T8", "2026-12-05", "2026-12-05", 700, 700, "2026-12-22",
                   "PART", "", QVariant(), 1});

  TSendPreparation prep(*dm_, report_);
  ASSERT_TRUE(prep.PrepareSendFiles());
  EXPECT_EQ(files(paths().sendDir), QStringList{QStringLiteral("TR0005")});
  const QList<QByteArray> got = recordsOf(read(paths().sendDir + QStringLiteral("TR0005")));
  QList<QByteArray> want = expectedRecords("ORV01     ");
  // The second batch: one line, 4 x 80 = 320 bytes.
  want << QByteArray("<<NEHEAD>>1N") + "0000000320" + B(10) + "ORV01     " + "TR0005" "001" "BCODE00005"
       << want[1]
       << QByteArray("21" "00001" "1234567890" "9876543210" "T8") + B(13) + "20261205" "20261205" "000000000000700" + B(5)
       << QByteArray("22" "00001" "000000000000700" "20261222" "PART") + B(16) + B(14) + " " "00000000" + B(5)
       << QByteArray("44" "99999" "0000001" "000000000000700") + B(49);
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "record " << i;

  ASSERT_EQ(report_.rows.size(), 2u);
  EXPECT_EQ(report_.rows[0].Kind, 5);
  EXPECT_EQ(report_.rows[0].Count, 2);
  EXPECT_EQ(report_.rows[1].Count, 1);
  ASSERT_TRUE(dm_->MarkSent(prep.written()));
  EXPECT_EQ(scalar("SELECT group_concat(State, '') FROM (SELECT State FROM Trade ORDER BY ID)").toString(),
            QStringLiteral("22"));
  EXPECT_EQ(scalar("SELECT group_concat(State, '') FROM (SELECT State FROM TradeSub ORDER BY TradeID, ID)").toString(),
            QStringLiteral("2022"));
}

}  // namespace
