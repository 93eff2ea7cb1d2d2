// The card transfer send form, byte for byte. Every expected record is built
// from the layout tables by hand, piece by piece in field order.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "purchase/purchaseforms.h"
#include "send/prepare.h"
#include "sendtest.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::cp;

namespace {

// B gives blanks and Z gives zeros of the given width, for padding expected fields.
QByteArray B(int n) { return QByteArray(n, ' '); }
QByteArray Z(int n) { return QByteArray(n, '0'); }

// Every piece must have the width the layout table gives it.
QByteArray rec(std::initializer_list<std::pair<QByteArray, int>> pieces) {
  // The pieces are concatenated, and each width is checked on its own, so a wrong piece is
  // reported where it sits rather than as a whole-record mismatch.
  QByteArray out;
  for (const auto& [bytes, width] : pieces) {
    EXPECT_EQ(bytes.size(), width) << bytes.toStdString();
    out += bytes;
  }
  return out;
}

// BCode "STALE" must not reach the output, since the header shows the code passed to
// WritePurchaseBlock. InfoDate as a QDate and ProcDate as text must both be read as dates.
QVariantHash master(const char* gubun) {
  return {{"ID", 31},        {"Gubun", gubun},       {"KiGwanID", 4},
          {"CorCode", "GM77"}, {"InfoDate", QDate(2026, 12, 14)}, {"ProcDate", "2026-12-16"},
          {"BCode", "STALE"},  {"State", 1}};
}

// Three lines, the second not ready. The first company field is filled to
// its byte limit with Korean, the third's comment is cut where a Korean
// character would split.
QList<QVariantHash> lines() {
  return {
      {{"ID", 1}, {"IcheDate", QDate(2026, 12, 16)}, {"AllotTerm", 3}, {"SaupNo", "123-45-67890"},
       {"JoinNo", "JN0001"}, {"BankID", "04"}, {"BankNo", "12345678901234"}, {"Amt", 1500000},
       {"SetDate", QDate(2026, 12, 31)}, {"JooruAmt", 0}, {"NJooruAmt", 1500000}, {"CMSCd", "CMS9"},
       {"LimitAmt", 9000000}, {"Comment", QStringLiteral("가나다라마바사아자차")}, {"ExcGbn", "12"}, {"State", 1}},
      {{"ID", 2}, {"SaupNo", "9999999999"}, {"Amt", 7}, {"State", 0}},
      {{"ID", 3}, {"IcheDate", "2026-12-17"}, {"AllotTerm", QVariant()}, {"SaupNo", "8001011234567"},
       {"JoinNo", "4000123412341234"}, {"BankID", "20"}, {"BankNo", "1002333444555"}, {"Amt", 25000},
       {"SetDate", QVariant()}, {"Comment", QStringLiteral("A가나다라마바사아자차")}, {"ExcGbn", ""}, {"State", 1}},
  };
}

// clang-format off
QList<QByteArray> expected(const char* gubun) {
  // The five records are header line, header, one D per written line numbered 1 and 2, and trailer
  // with count 2 and sum 1,500,000 + 25,000 = 1,525,000. SaupNo loses its hyphens, and a 13-digit
  // BankNo gets a trailing blank in its 14.
  return {
      rec({{"<<HEADER>>", 10}, {"ORV01   ", 8}, {"JH", 2}, {"301", 3}, {"N", 1}, {"N", 1}, {"001", 3},
           {"BC000004", 8}, {B(162), 162}}),
      rec({{"GM100", 5}, {"H", 1}, {"21", 2}, {"GM77   ", 7}, {"000000", 6}, {"20261214", 8}, {"093005", 6},
           {"20261216", 8}, {B(8), 8}, {"ORV01   ", 8}, {"ORV01   ", 8}, {gubun, 1}, {B(130), 130}}),
      // line 1: 10 Korean characters fill the 20 bytes exactly; the same comment's first 3 bytes
      // end inside its second character, which gives way to a blank.
      rec({{"GM100", 5}, {"D", 1}, {"000001", 6}, {"20261216", 8}, {"03", 2}, {"1234567890   ", 13},
           {"JN0001          ", 16}, {"04", 2}, {"12345678901234", 14}, {"0000001500000", 13}, {"20261231", 8},
           {B(17), 17}, {"0000000000000", 13}, {"0000001500000", 13}, {"CMS9            ", 16},
           {"0000009000000", 13}, {cp("가나다라마바사아자차"), 20}, {"00000012", 8}, {cp("가") + " ", 3}, {B(7), 7}}),
      // line 3 is the second written; "A" + 9 characters is 19 bytes and the tenth would split at
      // byte 20, so a blank stands there; no instalment term and no settlement date.
      rec({{"GM100", 5}, {"D", 1}, {"000002", 6}, {"20261217", 8}, {"00", 2}, {"8001011234567", 13},
           {"4000123412341234", 16}, {"20", 2}, {"1002333444555 ", 14}, {"0000000025000", 13}, {"00000000", 8},
           {B(17), 17}, {"0000000000000", 13}, {"0000000000000", 13}, {B(16), 16}, {"0000000000000", 13},
           {"A" + cp("가나다라마바사아자") + " ", 20}, {"00000000", 8}, {"A" + cp("가"), 3}, {B(7), 7}}),
      rec({{"GM100", 5}, {"T", 1}, {"000000", 6}, {"000002", 6}, {"0000001525000", 13}, {Z(38), 38}, {B(129), 129}}),
  };
}
// clang-format on

QList<QByteArray> recordsOf(const QByteArray& block) {
  QList<QByteArray> out = block.split('\n');
  // Unlike the send-file reader above, the block must end with a newline, so the last piece has to
  // be empty.
  EXPECT_TRUE(out.takeLast().isEmpty());
  for (QByteArray& r : out) {
    EXPECT_TRUE(r.endsWith('\r'));
    r.chop(1);
  }
  return out;
}

TEST(PurchaseForm, BothKindsByteForByte) {
  const PurchaseLayouts& l = PurchaseSendLayouts();
  // CheckTiling returns an empty string when the fields of a layout tile its record.
  for (const RecordLayout* r : {l.headerLine, l.header, l.line, l.trailer}) EXPECT_EQ(CheckTiling(*r), QString());
  // A fixed clock makes the header's date and time read 20261214 and 093005.
  ScopedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
  struct Case {
    const char* gubun;
    int kind;
  } cases[] = {{"1", 8}, {"2", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gubun);
    // The "before" prefix shows that the block is appended without touching existing bytes.
    QByteArray out = "before";
    PurchaseBlockInfo info;
    QString error;
    ASSERT_TRUE(WritePurchaseBlock({master(c.gubun), lines(), QStringLiteral("ORV01"), QStringLiteral("BC000004")}, out,
                                   &info, &error))
        << error.toStdString();
    EXPECT_EQ(out.left(6), QByteArray("before"));
    const QList<QByteArray> got = recordsOf(out.mid(6));
    const QList<QByteArray> want = expected(c.gubun);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i], want[i]) << "record " << i;
      EXPECT_EQ(got[i].size(), 198) << "record " << i;
    }
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.sum, 1525000);
    // Indices 0 and 2: the second line, in state 0, is skipped.
    EXPECT_EQ(info.writtenLines, (std::vector<int>{0, 2}));
  }
}

// Each case spoils one value of the third line. The block is refused whole, out keeps "kept", and
// the error names the request ID 31 and line ID 3 as well as the field.
TEST(PurchaseForm, AmountsThatCannotBeWrittenRefuseTheBatch) {
  struct Case {
    const char* name;
    const char* column;
    QVariant value;
    const char* mentions;
  } cases[] = {
      {"negative transfer amount", "Amt", -5, "이체금액"},
      {"limit too long", "LimitAmt", QVariant(qint64(12345678901234)), "한도잔액"},
      {"instalment term of three digits", "AllotTerm", 120, "할부기간"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<QVariantHash> ls = lines();
    ls[2][QString::fromLatin1(c.column)] = c.value;
    QByteArray out = "kept";
    QString error;
    // No info is wanted and the bank code is empty, since only the refusal is checked.
    EXPECT_FALSE(WritePurchaseBlock({master("2"), ls, QStringLiteral("ORV01"), {}}, out, nullptr, &error));
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_TRUE(error.contains(QStringLiteral("역구매카드 의뢰(ID 31) 거래인(ID 3)"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
  }
}

// Through send preparation: a purchase and a reverse-purchase batch, each
// written with the bank code of its own institution whatever row the
// institution table stands on, and only what was written marked sent.
class PurchasePrepareTest : public orvan::test::SendTest {};

// Institution 6 is made the current row so that each batch has to take its bank code from its own
// institution, 4 or 5, not from where the table stands.
TEST_F(PurchasePrepareTest, BothKindsAreWrittenWithTheirOwnInstitutionsBankCode) {
  ScopedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName, SendName, BCode) VALUES "
      "('8', 4, '구매카드', '21', 'GM77', 'JH0008', 'JS0008', 'BC000004'), "
      "('9', 5, '역구매카드', '21', 'GM77', 'JH0009', 'JS0009', 'BC000005'), "
      "('8', 6, '다른 구매', '21', 'GM78', 'JH0010', 'JS0010', 'BC000006')");
  dm_->tblKiGwan().open();
  dm_->tblKiGwan().refresh();
  ASSERT_TRUE(dm_->tblKiGwan().locate({QStringLiteral("KiGwanID")}, {6}));
  sql("INSERT INTO Purchase (ID, Gubun, KigwanID, CorCode, BankID, InfoDate, ProcDate, SendName, BCode, State) VALUES "
      "(31, '1', 4, 'GM77', '21', '2026-12-14', '2026-12-16', 'JS0008', 'STALE', 1), "
      "(32, '2', 5, 'GM77', '21', '2026-12-14', '2026-12-16', 'JS0009', 'STALE', 1)");
  const char* insertLine =
      "INSERT INTO PurchaseSub (PurchaseID, Gubun, ID, IcheDate, AllotTerm, SaupNo, JoinNo, BankID, BankNo, Amt, "
      "SetDate, JooruAmt, NJooruAmt, CMSCd, LimitAmt, Comment, ExcGbn, State) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  // Both batches get the same three lines, so their files differ only in Gubun and bank code.
  for (const auto& [batch, gubun] : {std::pair{31, "1"}, std::pair{32, "2"}})
    for (const QVariantHash& l : lines()) {
      QVariantList v{batch, gubun};
      for (const char* c : {"ID", "IcheDate", "AllotTerm", "SaupNo", "JoinNo", "BankID", "BankNo", "Amt", "SetDate",
                            "JooruAmt", "NJooruAmt", "CMSCd", "LimitAmt", "Comment", "ExcGbn", "State"}) {
        const QVariant x = l.value(QString::fromLatin1(c));
        // Dates are stored as ISO text; every other value is bound as it is.
        v << (x.typeId() == QMetaType::QDate ? QVariant(x.toDate().toString(Qt::ISODate)) : x);
      }
      sql(insertLine, v);
    }

  TSendPreparation prep(*dm_, report_);
  ASSERT_TRUE(prep.PrepareSendFiles());
  EXPECT_EQ(files(paths().sendDir), (QStringList{QStringLiteral("JS0008"), QStringLiteral("JS0009")}));
  EXPECT_EQ(recordsOf(read(paths().sendDir + QStringLiteral("JS0008"))), expected("1"));
  QList<QByteArray> reverse = expected("2");
  // The header line's bank code starts at byte 28 (10 + 8 + 2 + 3 + 1 + 1 + 3) and is 8 wide; the
  // reverse batch carries institution 5's code.
  reverse[0].replace(28, 8, "BC000005");
  EXPECT_EQ(recordsOf(read(paths().sendDir + QStringLiteral("JS0009"))), reverse);
  ASSERT_EQ(report_.rows.size(), 2u);
  EXPECT_EQ(report_.rows[0].Kind, 8);
  EXPECT_EQ(report_.rows[1].Kind, 9);
  EXPECT_EQ(report_.rows[0].Count, 2);
  ASSERT_TRUE(dm_->MarkSent(prep.written()));
  EXPECT_EQ(scalar("SELECT group_concat(State, '') FROM (SELECT State FROM Purchase ORDER BY ID)").toString(),
            QStringLiteral("22"));
  EXPECT_EQ(scalar("SELECT group_concat(State, '') FROM (SELECT State FROM PurchaseSub ORDER BY PurchaseID, ID)")
                .toString(),
            QStringLiteral("202202"));
}

}  // namespace
