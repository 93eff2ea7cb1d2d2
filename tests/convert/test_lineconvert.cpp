// CMS request lines and trade invoices converted from fixed-width files:
// every value rule, the refusal that ends a run at its record with what was
// stored before it, and the shared date and amount rules.
#include <QFile>

#include "batches/batchtest.h"
#include "cms/cmsconvert.h"
#include "db/accountno.h"
#include "platform/cp949.h"
#include "trade/tradeconvert.h"

namespace orvan::test {
namespace {

// Encodes to CP949 and pads with spaces to exactly size bytes, cutting longer text, so every field
// keeps its width; "홍길동" is 6 bytes in CP949 and gets 4 spaces in the 10-byte holder field.
QByteArray field(const QString& text, int size) { return cp949::encode(text).leftJustified(size, ' ', true); }

// ImportDate and ImportAmount are the value rules the CMS and trade imports share.
TEST(ImportValueRules, DatesAndAmounts) {
  struct DateCase {
    const char* text;
    // value_or(QDate()) below turns a refusal (nullopt) into an invalid date, so one field covers
    // both outcomes.
    QDate expected;  // invalid: refused
  } dates[] = {
      {"20261201", QDate(2026, 12, 1)}, {"2026-12-01", QDate(2026, 12, 1)}, {" 261201 ", QDate(2026, 12, 1)},
      {"20261301", {}},                 {"20260230", {}},                   {"2026121", {}},
      {"", {}},                         {"2026120A", {}},                   {"00000000", {}},
  };
  // Eight digits, hyphenated eight digits and six digits inside spaces (read as 2026) are
  // accepted; month 13, 30 February, seven digits, empty text, a letter and all zeros are refused.
  for (const DateCase& c : dates) {
    const std::optional<QDate> d = ImportDate(QString::fromLatin1(c.text));
    EXPECT_EQ(d.value_or(QDate()), c.expected) << c.text;
  }
  struct AmountCase {
    const char* text;
    // Commas and a leading backslash are dropped, blank text reads as 0, 12.6 rounds to 13; a
    // sign, nan, an exponent or a letter are refused, and so are 16 nines while 15 nines still
    // pass.
    std::optional<qint64> expected;
  } amounts[] = {
      {"1,000", 1000},  {"\\50,000", 50000}, {"  ", 0},           {"", 0},
      {"12.6", 13},     {"-5", std::nullopt}, {"nan", std::nullopt}, {"1e9", std::nullopt},
      {"12a0", std::nullopt}, {"9999999999999999", std::nullopt}, {"999999999999999", 999999999999999},
  };
  for (const AmountCase& c : amounts) EXPECT_EQ(ImportAmount(QString::fromLatin1(c.text)), c.expected) << c.text;
}

class LineConvertTest : public BatchTest {
 protected:
  // Records are joined with no separator, matching the fixed record lengths of the layouts; the
  // file lands in home() and its full path is returned.
  QString write(const QString& name, const QList<QByteArray>& records) {
    QByteArray all;
    for (const QByteArray& r : records) all += r;
    writeFile(name, all);
    return home() + name;
  }
  QVariant value(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values); }
};

// bank 1/2, account 3/14, application kind 17/1, transaction kind 18/2,
// withdrawal day 20/2, branch 22/6, application date 28/8, resident
// number 36/13, holder 49/10, payer 59/6: 64 bytes a record.
ConversionLayout cmsLayout() {
  // Items are {start, length} with starts counted from 1, as the comment above lists; the last
  // item starts at 59 with 6 bytes and so ends at byte 64, the record length.
  ConversionLayout l;
  l.recLen = 64;
  l.items = {{1, 2}, {3, 14}, {17, 1}, {18, 2}, {20, 2}, {22, 6}, {28, 8}, {36, 13}, {49, 10}, {59, 6}};
  return l;
}

// The defaults form a record the import stores; each case changes one field of a copy.
struct CmsRecord {
  QString bank = QStringLiteral("04");
  QString account = QStringLiteral("123456789012");
  QString codeF = QStringLiteral("1");
  QString codeD = QStringLiteral("10");
  QString day = QStringLiteral("05");
  QString branch = QStringLiteral("001234");
  QString date = QStringLiteral("20261201");
  QString jumin = QStringLiteral("800101");
  QString holder = QStringLiteral("홍길동");
  QString payer = QStringLiteral("P1");
  // Widths 2+14+1+2+2+6+8+13+10+6 add up to the 64 bytes of cmsLayout.
  QByteArray bytes() const {
    return field(bank, 2) + field(account, 14) + field(codeF, 1) + field(codeD, 2) + field(day, 2) + field(branch, 6) +
           field(date, 8) + field(jumin, 13) + field(holder, 10) + field(payer, 6);
  }
};

// Each case writes a good record, the changed one, and a good one with payer P3: a stored change
// keeps all 3, a refusal keeps only the first, shows its message, and the third is never reached.
TEST_F(LineConvertTest, CmsRecordsBecomeRequestLinesUntilOneIsRefused) {
  CmsRecord good;
  // Each case's record follows a good one and precedes another.
  struct Case {
    const char* what;
    std::function<void(CmsRecord&)> change;
    QString stop;  // empty: stored
  } cases[] = {
      {"kind of one character", [](CmsRecord& r) { r.codeD = QStringLiteral("1"); }, {}},
      {"short date", [](CmsRecord& r) { r.date = QStringLiteral("261130"); }, {}},
      {"unknown bank", [](CmsRecord& r) { r.bank = QStringLiteral("99"); },
       QStringLiteral("\"99\"는 등록되어 있지 않은 은행코드 데이타입니다.")},
      {"account with a letter", [](CmsRecord& r) { r.account = QStringLiteral("12-3A56"); },
       QStringLiteral("\"123A56\"는 적절하지 않은 계좌번호 데이타입니다.")},
      {"application kind", [](CmsRecord& r) { r.codeF = QStringLiteral("9"); },
       QStringLiteral("\"9\"는 등록되어 있지 않은 신청구분코드 데이타입니다.")},
      {"transaction kind", [](CmsRecord& r) { r.codeD = QStringLiteral("77"); },
       QStringLiteral("\"77\"는 등록되어 있지 않은 거래구분코드 데이타입니다.")},
      {"withdrawal day", [](CmsRecord& r) { r.day = QStringLiteral("32"); },
       QStringLiteral("\"32\"는 적절하지 않은 자동납부일자 데이타입니다.")},
      {"application date", [](CmsRecord& r) { r.date = QStringLiteral("26/13/01"); },
       QStringLiteral("\"261301\"는 적절하지 않은 신청일자 데이타입니다.")},
      {"full resident number", [](CmsRecord& r) { r.jumin = QStringLiteral("8001011234567"); },
       QStringLiteral("\"8001011234567\"는 적절하지 않은 실명번호 데이타입니다.\r\n실명번호의 주민등록번호는 생년월일로 "
                      "대체 되었습니다.")},
      // Without an application date the rule of today applies.
      {"full resident number, no date",
       [](CmsRecord& r) {
         r.jumin = QStringLiteral("8001011234567");
         r.date.clear();
       },
       QStringLiteral("\"8001011234567\"는 적절하지 않은 실명번호 데이타입니다.\r\n실명번호의 주민등록번호는 생년월일로 "
                      "대체 되었습니다.")},
  };
  // Batch ids start after 100 and rise per case, so the first case lands in batch 101 and the
  // second in 102, which the queries after the loop read.
  int batch = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so only this case's messages are compared.
    prompter_.clear();
    ++batch;
    CmsRecord odd = good;
    c.change(odd);
    CmsRecord last = good;
    last.payer = QStringLiteral("P3");
    const QString file = write(QStringLiteral("cms.dat"), {good.bytes(), odd.bytes(), last.bytes()});
    // With 0 as the last argument the lines are numbered from ID 1, which the queries below rely
    // on.
    const LineImport r = ImportCmsLines(*dm_, {batch, QStringLiteral("04")}, cmsLayout(), file, 0);
    const int stored = c.stop.isEmpty() ? 3 : 1;
    EXPECT_EQ(r.stored, stored);
    EXPECT_EQ(count(QStringLiteral("CmsSub"), QStringLiteral("CMSId = ?"), {batch}), stored);
    QStringList expected;
    if (!c.stop.isEmpty()) expected << c.stop;
    // The summary with the stored count always comes last, after any refusal.
    expected << QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(stored);
    EXPECT_EQ(prompter_.texts(), expected);
  }
  // The stored lines carry every item.
  const QString line = QStringLiteral(
      "SELECT BankID || '|' || BankNo || '|' || CodeF || '|' || CodeD || '|' || AutoDate || '|' || ChyCode || '|' || "
      "TrsDate || '|' || Jumin || '|' || ExName || '|' || NapbuNo || '|' || State FROM CmsSub WHERE CMSId = ? AND ID = ?");
  // Batch 101, ID 1: the account is stored hyphenated for bank 04, the date as yyyy-MM-dd, and
  // State 1.
  EXPECT_EQ(value(line, {101, 1}).toString(), QStringLiteral("04|123-45-6789-012|1|10|05|001234|2026-12-01|800101|홍길동|P1|1"));
  // ID 2 is the changed record: its one-character transaction kind "1" is stored as "01".
  EXPECT_EQ(value(line, {101, 2}).toString(), QStringLiteral("04|123-45-6789-012|1|01|05|001234|2026-12-01|800101|홍길동|P1|1"));
  // Batch 102, ID 2: the six-digit date 261130 became 2026-11-30.
  EXPECT_EQ(value(QStringLiteral("SELECT TrsDate FROM CmsSub WHERE CMSId = 102 AND ID = 2")).toString(),
            QStringLiteral("2026-11-30"));
}

// An account the bank rule refuses is not a refusal of the record: the run asks whether to go on.
TEST_F(LineConvertTest, CmsAccountRefusedByTheBankRuleIsAskedAbout) {
  CmsRecord odd;
  odd.account = QStringLiteral("1");
  ASSERT_FALSE(IsAccountNoValid(QStringLiteral("04"), odd.account));
  const QString file = write(QStringLiteral("cms.dat"), {CmsRecord().bytes(), odd.bytes(), CmsRecord().bytes()});
  // Yes keeps the account as read; No ends the run without a further word.
  prompter_.answer(Yes);
  // Yes keeps all 3 records; with 4 as the last argument the IDs are 5, 6, 7, so the second row is
  // ID 6 holding the account "1" unchanged.
  EXPECT_EQ(ImportCmsLines(*dm_, {7, QStringLiteral("04")}, cmsLayout(), file, 4).stored, 3);
  EXPECT_EQ(value(QStringLiteral("SELECT ID || '|' || BankNo FROM CmsSub WHERE CMSId = 7 ORDER BY ID LIMIT 1 OFFSET 1"))
                .toString(),
            QStringLiteral("6|1"));
  prompter_.clear();
  prompter_.answer(No);
  // No keeps only the record before the question; the prompts are the question and the summary of
  // 1.
  EXPECT_EQ(ImportCmsLines(*dm_, {8, QStringLiteral("04")}, cmsLayout(), file, 0).stored, 1);
  EXPECT_EQ(prompter_.texts(), (QStringList{QStringLiteral("계좌번호 오류입니다. 계속 진행하시겠습니까 ?\r\r은행코드 : "
                                                           "국민은행 (04)\r계좌번호 : 1"),
                                            QStringLiteral("총 1 건의 자료가 변환되었습니다.")}));
}

TEST_F(LineConvertTest, CmsLinesFollowTheLinesAlreadyThere) {
  sql(QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, State) VALUES (9, 12, '04', 1)"));
  const QString file = write(QStringLiteral("cms.dat"), {CmsRecord().bytes()});
  // A caller that counted fewer lines than there are still appends after them.
  EXPECT_EQ(ImportCmsLines(*dm_, {9, QStringLiteral("04")}, cmsLayout(), file, 3).highestLineId, 13);
  EXPECT_EQ(count(QStringLiteral("CmsSub"), QStringLiteral("CMSId = 9 AND ID = 13")), 1);
  // A line the database refuses ends the run with the failure box; the
  // lines before it stay.
  sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CmsSub WHEN NEW.ExName = '거절' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  CmsRecord refused;
  refused.holder = QStringLiteral("거절");
  const QString three = write(QStringLiteral("three.dat"), {CmsRecord().bytes(), refused.bytes(), CmsRecord().bytes()});
  prompter_.clear();
  EXPECT_EQ(ImportCmsLines(*dm_, {9, QStringLiteral("04")}, cmsLayout(), three, 0).stored, 1);
  EXPECT_EQ(count(QStringLiteral("CmsSub"), QStringLiteral("CMSId = 9")), 3);
  // The database failure shows an error box, then the summary.
  ASSERT_EQ(prompter_.shown().size(), 2u);
  EXPECT_EQ(prompter_.shown()[0].kind, MsgKind::Error);
  EXPECT_EQ(prompter_.texts(), (QStringList{QStringLiteral("자료 변환 처리에 실패했습니다."),
                                            QStringLiteral("총 1 건의 자료가 변환되었습니다.")}));
  // A file that cannot be read is reported and nothing is stored.
  prompter_.clear();
  // A missing file shows one error and no summary.
  EXPECT_EQ(ImportCmsLines(*dm_, {9, QStringLiteral("04")}, cmsLayout(), home() + QStringLiteral("none.dat"), 0).stored, 0);
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].kind, MsgKind::Error);
}

// main number 1/12, sub number 13/12, invoice 25/10, issue date 35/8,
// trade date 43/8, issued amount 51/10, payment 61/10, settlement date
// 71/8, goods 79/12, other 91/6, execution date 97/8: 104 bytes.
ConversionLayout tradeLayout() {
  // The last item starts at 97 with 8 bytes and ends at 104, the record length.
  ConversionLayout l;
  l.recLen = 104;
  l.items = {{1, 12}, {13, 12}, {25, 10}, {35, 8}, {43, 8}, {51, 10}, {61, 10}, {71, 8}, {79, 12}, {91, 6}, {97, 8}};
  return l;
}

struct TradeRecord {
  QString mainNo = QStringLiteral("123-45-67890");
  QString subNo = QStringLiteral("2208112345");
  QString taxNo = QStringLiteral("T-0001");
  QString taxDate = QStringLiteral("20261201");
  QString tradeDate = QStringLiteral("20261202");
  QString taxMoney = QStringLiteral("1,000,000");
  QString money = QStringLiteral("900000");
  QString tranDate = QStringLiteral("20261220");
  QString goods = QStringLiteral("사무용 의자");
  QString etc = QStringLiteral("A1");
  QString exeDate = QStringLiteral("20261221");
  // Widths 12+12+10+8+8+10+10+8+12+6+8 make 104 bytes; "사무용 의자" is 11 CP949 bytes, padded to 12.
  QByteArray bytes() const {
    return field(mainNo, 12) + field(subNo, 12) + field(taxNo, 10) + field(taxDate, 8) + field(tradeDate, 8) +
           field(taxMoney, 10) + field(money, 10) + field(tranDate, 8) + field(goods, 12) + field(etc, 6) +
           field(exeDate, 8);
  }
};

// Here the changed record comes last, after two good ones: a stored change gives 3 lines with ID 3
// being the changed one, a refusal leaves 2.
TEST_F(LineConvertTest, TradeRecordsBecomeInvoiceLinesUntilOneIsRefused) {
  TradeRecord good;
  struct Case {
    const char* what;
    std::function<void(TradeRecord&)> change;
    // Both expected values are checked only when the changed record is stored.
    QString stop;       // empty: stored
    // An empty QString stands for no execution date, matched by IFNULL in the query below.
    QString exeDate;    // of the stored odd line
    qint64 money = 900000;
  } cases[] = {
      {"empty payment reads as 0", [](TradeRecord& r) { r.money.clear(); }, {}, QStringLiteral("2026-12-21"), 0},
      {"six-character execution date is left out", [](TradeRecord& r) { r.exeDate = QStringLiteral("261221"); }, {},
       QString()},
      {"hyphenated short issue date", [](TradeRecord& r) { r.taxDate = QStringLiteral("26-12-01"); }, {},
       QStringLiteral("2026-12-21")},
      {"issue date in month 13", [](TradeRecord& r) { r.taxDate = QStringLiteral("20261315"); },
       QStringLiteral("\"20261315\"는 적절하지 않은 발급일 데이타입니다.")},
      {"trade date", [](TradeRecord& r) { r.tradeDate = QStringLiteral("2026120"); },
       QStringLiteral("\"2026120\"는 적절하지 않은 구매/매출일 데이타입니다.")},
      {"issued amount", [](TradeRecord& r) { r.taxMoney = QStringLiteral("-1000"); },
       QStringLiteral("\"-1000\"는 적절하지 않은 발급액 데이타입니다.")},
      {"payment amount", [](TradeRecord& r) { r.money = QStringLiteral("nan"); },
       QStringLiteral("\"nan\"는 적절하지 않은 대금지급금액 데이타입니다.")},
      {"settlement date", [](TradeRecord& r) { r.tranDate = QStringLiteral("20260231"); },
       QStringLiteral("\"20260231\"는 적절하지 않은 대금결제일자 데이타입니다.")},
      {"impossible execution date", [](TradeRecord& r) { r.exeDate = QStringLiteral("20261299"); },
       QStringLiteral("\"20261299\"는 적절하지 않은 일괄실행일자 데이타입니다.")},
  };
  // Batch ids start after 200, so the first case ("empty payment") uses batch 201, read after the
  // loop.
  int batch = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter_.clear();
    ++batch;
    TradeRecord odd = good;
    c.change(odd);
    const QString file = write(QStringLiteral("trade.dat"), {good.bytes(), good.bytes(), odd.bytes()});
    const LineImport r = ImportTradeLines(*dm_, batch, tradeLayout(), file);
    const int stored = c.stop.isEmpty() ? 3 : 2;
    EXPECT_EQ(r.stored, stored);
    EXPECT_EQ(count(QStringLiteral("TradeSub"), QStringLiteral("TradeID = ?"), {batch}), stored);
    QStringList expected;
    if (!c.stop.isEmpty()) expected << c.stop;
    expected << QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(stored);
    EXPECT_EQ(prompter_.texts(), expected);
    if (c.stop.isEmpty()) {
      // IFNULL maps a missing ExeDate to '', which compares equal to the empty QString.
      EXPECT_EQ(value(QStringLiteral("SELECT IFNULL(ExeDate, '') FROM TradeSub WHERE TradeID = ? AND ID = 3"), {batch})
                    .toString(),
                c.exeDate);
      EXPECT_EQ(value(QStringLiteral("SELECT Money FROM TradeSub WHERE TradeID = ? AND ID = 3"), {batch}).toLongLong(),
                c.money);
    }
  }
  EXPECT_EQ(value(QStringLiteral("SELECT MainNo || '|' || SubNo || '|' || TaxNo || '|' || TaxDate || '|' || TradeDate "
                                 "|| '|' || TaxMoney || '|' || Money || '|' || TranDate || '|' || GoodsName || '|' || "
                                 "EtcInfo || '|' || ExeDate || '|' || State FROM TradeSub WHERE TradeID = 201 AND ID = 1"))
                .toString(),
            QStringLiteral("1234567890|2208112345|T0001|2026-12-01|2026-12-02|1000000|900000|2026-12-20|사무용 의자|A1|"
                           "2026-12-21|1"));
}

}  // namespace
}  // namespace orvan::test
