// Card lines converted from a company's fixed-width file: records with a
// bank, account or resident number the batch cannot take are left out and
// listed, an impossible date or amount ends the run, and the count reports
// every record processed.
#include <QFile>

#include "batches/batchtest.h"
#include "platform/cp949.h"
#include "purchase/purchaseconvert.h"
#include "transfer/transconvert.h"

namespace orvan::test {
namespace {

// Encodes to CP949 and pads or cuts to exactly size bytes; "가나상사" takes 8 bytes of its 10-byte
// field.
QByteArray field(const QString& text, int size) { return cp949::encode(text).leftJustified(size, ' ', true); }

// company 1/10, bank 11/2, account 13/14, real-name number 27/13, member
// number 40/16, transfer date 56/8, settlement date 64/8, term 72/2, amount
// 74/10, liquor 84/10, other 94/10, CMS code 104/4, limit 108/10, comment
// 118/10, partner kind 128/4, company kind 132/3: 134 bytes a record.
ConversionLayout cardLayout() {
  // The last item starts at 132 with 3 bytes and ends at 134, the record length.
  ConversionLayout l;
  l.recLen = 134;
  l.items = {{1, 10},  {11, 2},  {13, 14}, {27, 13}, {40, 16},  {56, 8},   {64, 8},   {72, 2},
             {74, 10}, {84, 10}, {94, 10}, {104, 4}, {108, 10}, {118, 10}, {128, 4}, {132, 3}};
  return l;
}

// The defaults form a record that is stored; the liquor, other, limit, comment and kind fields are
// fixed in bytes().
struct CardRecord {
  QString comp = QStringLiteral("가나상사");
  QString bank = QStringLiteral("4");
  QString account = QStringLiteral("12345678901234");
  QString saupNo = QStringLiteral("123-45-67890");
  QString joinNo = QStringLiteral("1234567890");
  QString iche = QStringLiteral("20261215");
  QString set = QStringLiteral("20261231");
  QString term = QStringLiteral("3");
  QString amt = QStringLiteral("1,500,000");
  QString cms;
  QByteArray bytes() const {
    // Widths 10+2+14+13+16+8+8+2+10+10+10+4+10+10+4+3 add up to the 134 bytes of cardLayout.
    return field(comp, 10) + field(bank, 2) + field(account, 14) + field(saupNo, 13) + field(joinNo, 16) +
           field(iche, 8) + field(set, 8) + field(term, 2) + field(amt, 10) + field(QStringLiteral("100"), 10) +
           field(QStringLiteral("200"), 10) + field(cms, 4) + field(QStringLiteral("9000000"), 10) +
           field(QStringLiteral("비고"), 10) + field(QStringLiteral("EX1"), 4) + field(QStringLiteral("C1"), 3);
  }
};

class PurchaseConvertTest : public BatchTest {
 protected:
  // The Purchase row with ID 40 and Gubun '2' is the one every ImportPurchaseLines call here is
  // given.
  void SetUp() override {
    BatchTest::SetUp();
    sql("INSERT INTO Purchase (ID, Gubun, KigwanID, BankID, State) VALUES (40, '2', 5, '26', -1)");
  }
  // Each call overwrites the same cards.dat.
  QString write(const QList<QByteArray>& records) {
    QByteArray all;
    for (const QByteArray& r : records) all += r;
    writeFile(QStringLiteral("cards.dat"), all);
    return home() + QStringLiteral("cards.dat");
  }
};

// A bank, account or resident number the batch cannot take is left out and listed, while a bad
// amount or term ends the run; records before the stop, listed ones included, count as processed.
TEST_F(PurchaseConvertTest, ListedRecordsAreLeftOutAndAnImpossibleValueEndsTheRun) {
  const CardRecord good;
  CardRecord badBank = good, badAccount = good, resident = good, badAmount = good, badTerm = good;
  badBank.bank = QStringLiteral("99");
  badAccount.account = QStringLiteral("12A4");
  resident.saupNo = QStringLiteral("8001011234567");
  badAmount.amt = QStringLiteral("12x");
  badTerm.term = QStringLiteral("x");
  struct Case {
    const char* what;
    QList<CardRecord> records;
    int stored;
    QStringList listed;  // labels of the error list, in order
    QString stop;
    // Records processed: in the second case the good, account and resident records make 3, and the
    // run stops before the second good one.
    int counted;
  } cases[] = {
      {"a bank missing from the bank table and a good record", {badBank, good}, 1, {"  은행코드에러"}, {}, 2},
      {"three listed kinds, then an amount that stops",
       {good, badAccount, resident, badAmount, good},
       1,
       {"  계좌번호", "  실명번호"},
       QStringLiteral("\"12x\"는 적절하지 않은 이체금액 데이타입니다."),
       3},
      {"an instalment term that is no number", {badTerm}, 0, {}, QStringLiteral("\"x\"는 적절하지 않은 할부기간 데이타입니다."), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears lines and the error list so each case starts fresh; the existence check below relies
    // on the removal.
    sql("DELETE FROM PurchaseSub");
    QFile::remove(ErrorListPath());
    prompter_.clear();
    QList<QByteArray> records;
    for (const CardRecord& r : c.records) records << r.bytes();
    const LineImport r = ImportPurchaseLines(*dm_, 40, QStringLiteral("2"), cardLayout(), write(records));
    EXPECT_EQ(r.stored, c.stored);
    EXPECT_EQ(count(QStringLiteral("PurchaseSub"), QStringLiteral("PurchaseID = 40 AND Gubun = '2' AND State = 1")),
              c.stored);
    QStringList expected;
    if (!c.stop.isEmpty()) expected << c.stop;
    // The error-list notice with its entry count and path sits between the stop message and the
    // summary.
    if (!c.listed.isEmpty())
      expected << QStringLiteral("총 %1 건의 자료에서 오류가 발견되었습니다.\r오류 내역은 파일 \"%2\" 에 저장되었습니다.\r\r")
                      .arg(c.listed.size())
                      .arg(ErrorListPath());
    expected << QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(c.counted);
    EXPECT_EQ(prompter_.texts(), expected);
    QFile list(ErrorListPath());
    if (c.listed.isEmpty()) {
      EXPECT_FALSE(list.exists());
      continue;
    }
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list is CP949 with CRLF between entries; each entry must end with its label, in record
    // order.
    const QStringList entries = cp949::decode(list.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), c.listed.size());
    for (int i = 0; i < entries.size(); ++i) EXPECT_TRUE(entries[i].endsWith(c.listed[i])) << entries[i].toStdString();
  }
  // The stored line as the file gave it.
  sql("DELETE FROM PurchaseSub");
  prompter_.clear();
  // One good record, to check every stored column; it is line ID 1.
  ImportPurchaseLines(*dm_, 40, QStringLiteral("2"), cardLayout(), write({good.bytes()}));
  EXPECT_EQ(scalar("SELECT Comp || '|' || BankID || '|' || BankNo || '|' || SaupNo || '|' || JoinNo || '|' || IcheDate || "
                   "'|' || SetDate || '|' || AllotTerm || '|' || Amt || '|' || JooruAmt || '|' || CMSCd || '|' || "
                   "LimitAmt || '|' || Comment || '|' || ExcGbn || '|' || CorpGbn || '|' || ID FROM PurchaseSub")
                .toString(),
            QStringLiteral("가나상사|04|12345678901234|1234567890|123-45-67890|2026-12-15|2026-12-31|3|1500000|100|0|"
                           "9000000|비고|EX1|C1|1"));
}

}  // namespace
}  // namespace orvan::test
