// E-receivable claims and purchase-fund loan invoices converted from
// fixed-width files, in the lines window's run and through orvanctl, and
// their batches printed and exported through orvanctl.
#include <QFile>
#include <QTextStream>
#include <functional>

#include "app/ctl.h"
#include "batches/batchtest.h"
#include "loan/loanconvert.h"
#include "platform/cp949.h"
#include "receivable/receivableconvert.h"

namespace orvan::test {
namespace {

// Encodes the text as CP949, then pads it with spaces or cuts it to exactly size bytes, so each
// item lands at a fixed offset. A Hangul syllable takes 2 bytes.
QByteArray field(const QString& text, int size) { return cp949::encode(text).leftJustified(size, ' ', true); }

// number 1/10, kind 11/1, amount 12/13, business number 25/10, claim
// account 35/12, maturity 47/8, settlement account 55/11: 65 bytes.
ConversionLayout receivableLayout() {
  ConversionLayout l;
  l.recLen = 65;
  // Each start is the previous start plus its size: 1+10=11, 11+1=12 and so on, up to 55+11=66,
  // one past the 65th byte.
  l.items = {{1, 10}, {11, 1}, {12, 13}, {25, 10}, {35, 12}, {47, 8}, {55, 11}};
  return l;
}

// The defaults make a readable claim. Tests copy it and change one value to make it unreadable.
struct Claim {
  QString no = QStringLiteral("C-0001"), kind = QStringLiteral("2"), amount = QStringLiteral("1234567890123");
  QString saNo = QStringLiteral("1234567890"), account = QStringLiteral("210123456789"),
          endDate = QStringLiteral("20270331"), settlement = QStringLiteral("10020300400");
  // The fields are in layout order, and their sizes match receivableLayout, so every claim is 65
  // bytes. Without line ends, only the record length separates claims.
  QByteArray bytes() const {
    return field(no, 10) + field(kind, 1) + field(amount, 13) + field(saNo, 10) + field(account, 12) +
           field(endDate, 8) + field(settlement, 11);
  }
};

// 17 items of 8 bytes each but the goods (20) and the accounts (11): 155 bytes.
ConversionLayout loanLayout() {
  ConversionLayout l;
  l.recLen = 155;
  // Starts follow the sizes: for example, the goods take 20 bytes from 52, so the next item starts
  // at 72, and the last, 9 bytes from 147, ends at 155.
  l.items = {{1, 10},  {11, 10}, {21, 12}, {33, 1},   {34, 8},   {42, 10},  {52, 20},  {72, 8}, {80, 8},
             {88, 10}, {98, 8},  {106, 11}, {117, 10}, {127, 8}, {135, 11}, {146, 1}, {147, 9}};
  return l;
}

// The defaults are a loan (SungIn 2) with a due date and a NotCode of 3.
struct Invoice {
  QString mainNo = QStringLiteral("1234567890"), subNo = QStringLiteral("2345678901"), taxNo = QStringLiteral("T1"),
          taxGubun = QStringLiteral("1"), taxDt = QStringLiteral("20261201"), taxMoney = QStringLiteral("10000"),
          goods = QStringLiteral("전자부품"), rfndF = QStringLiteral("20261214"), rfndT = QStringLiteral("20261214"),
          rfndPrice = QStringLiteral("5000"), tranDt = QStringLiteral("20261215"),
          loanAccount = QStringLiteral("21012345678"), loan = QStringLiteral("5000"), loanDue = QStringLiteral("20270315"),
          payAccount = QStringLiteral("10020300400"), sungIn = QStringLiteral("2"), notCode = QStringLiteral("3");
  // The fields are in loanLayout's order. The 4-syllable goods name is 8 bytes, padded to 20.
  QByteArray bytes() const {
    return field(mainNo, 10) + field(subNo, 10) + field(taxNo, 12) + field(taxGubun, 1) + field(taxDt, 8) +
           field(taxMoney, 10) + field(goods, 20) + field(rfndF, 8) + field(rfndT, 8) + field(rfndPrice, 10) +
           field(tranDt, 8) + field(loanAccount, 11) + field(loan, 10) + field(loanDue, 8) + field(payAccount, 11) +
           field(sungIn, 1) + field(notCode, 9);
  }
};

// Fixture for conversions into the e-receivable and purchase-loan batches, run either in process
// or through the command runner.
class FinancingConvertTest : public BatchTest {
 protected:
  // Joins the records with no separator and returns the full path of the written file.
  QString write(const QString& name, const QList<QByteArray>& records) {
    QByteArray all;
    for (const QByteArray& r : records) all += r;
    writeFile(name, all);
    return home() + name;
  }
  // A command's exit code and everything it wrote to output and error.
  struct Run {
    int rc;
    QString out, err;
  };
  // Runs the command in process with both streams written to strings.
  Run ctl(const QStringList& args) {
    // dm_ is released first, and afterwards it is reopened on the same data folder, so the test's
    // queries see what the command wrote.
    dm_.reset();  // the command opens the database itself
    QString out, err;
    QTextStream o(&out), e(&err);
    const int rc = RunCtl(args, o, e);
    // QTextStream buffers, so both streams are flushed before the strings are returned.
    o.flush();
    e.flush();
    dm_ = std::make_unique<TFbDM>(home() + QStringLiteral("Data/"));
    return {rc, out, err};
  }
};

TEST_F(FinancingConvertTest, ClaimsStopAtAValueThatCannotBeRead) {
  const Claim good;
  struct Case {
    const char* what;
    std::function<void(Claim&)> change;
    QString stop;
  } cases[] = {
      {"a good claim", [](Claim&) {}, {}},
      {"amount not a number", [](Claim& c) { c.amount = QStringLiteral("12a"); },
       QStringLiteral("\"12a\"는 적절하지 않은 외상채권금액 데이타입니다.")},
      {"maturity in month 13", [](Claim& c) { c.endDate = QStringLiteral("20271301"); },
       QStringLiteral("\"20271301\"는 적절하지 않은 만기일자 데이타입니다.")},
  };
  // Each case gets its own batch from 101 up, so stored lines do not mix. The final row check
  // reads batch 101, the good case.
  int batch = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter_.clear();
    ++batch;
    Claim odd = good;
    c.change(odd);
    // Two good claims come before the changed one. A stop stores 2 and no stop stores 3. The
    // messages are the stop text, if any, then the total.
    const QString file = write(QStringLiteral("claims.dat"), {good.bytes(), good.bytes(), odd.bytes()});
    const LineImport r = ImportReceivableLines(*dm_, batch, receivableLayout(), file);
    // The number stored follows only from whether the case names a stop message.
    const int stored = c.stop.isEmpty() ? 3 : 2;
    EXPECT_EQ(r.stored, stored);
    QStringList expected;
    if (!c.stop.isEmpty()) expected << c.stop;
    expected << QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(stored);
    EXPECT_EQ(prompter_.texts(), expected);
  }
  const QString row = scalar("SELECT ID || '|' || YSangNo || '|' || Gubun || '|' || YSangWon || '|' || SaNo || '|' || "
                             "YSangBankNo || '|' || EndDate || '|' || ResultBankNo || '|' || State FROM CTradeSub "
                             "WHERE CTradeID = 101 AND ID = 1")
                          .toString();
  // The maturity 20270331 is stored as 2027-03-31, and the amount is kept as its 13 digits.
  EXPECT_TRUE(row.startsWith(QStringLiteral("1|C-0001|2|1234567890123|1234567890|210123456789|2027-03-31|")))
      << row.toStdString();
  EXPECT_TRUE(row.endsWith(QStringLiteral("|1"))) << row.toStdString();
  // The settlement account is stored with dashes inserted.
  EXPECT_TRUE(row.section(QLatin1Char('|'), 7, 7).contains(QLatin1Char('-'))) << row.toStdString();
}

TEST_F(FinancingConvertTest, InvoicesStopAtAValueThatCannotBeReadAndKeepOnlyTheirApprovalsBoxes) {
  const Invoice good;
  struct Case {
    const char* what;
    std::function<void(Invoice&)> change;
    QString stop;
    const char* stored;  // TaxGubun|DaeChulLstDt|SungIn|NotCode of the third line
  } cases[] = {
      {"a loan", [](Invoice&) {}, {}, "1|2027-03-15|2|"},
      {"own funds without a due date", [](Invoice& i) { i.sungIn = QStringLiteral("1"); i.loanDue.clear(); }, {},
       "1|-|1|"},
      {"a refusal keeps its reason, a blank kind reads 0",
       [](Invoice& i) { i.sungIn = QStringLiteral("4"); i.taxGubun.clear(); }, {}, "0|2027-03-15|4|3"},
      {"a loan without a due date", [](Invoice& i) { i.loanDue.clear(); },
       QStringLiteral("\"\"는 적절하지 않은 대출상환 만기일 데이타입니다."), ""},
      {"own funds with an impossible due date",
       [](Invoice& i) { i.sungIn = QStringLiteral("1"); i.loanDue = QStringLiteral("20270230"); },
       QStringLiteral("\"20270230\"는 적절하지 않은 대출상환 만기일 데이타입니다."), ""},
      {"invoice date", [](Invoice& i) { i.taxDt = QStringLiteral("2026120"); },
       QStringLiteral("\"2026120\"는 적절하지 않은 세금계산서 작성일 데이타입니다."), ""},
      {"invoice amount", [](Invoice& i) { i.taxMoney = QStringLiteral("-1"); },
       QStringLiteral("\"-1\"는 적절하지 않은 총 공급가액 데이타입니다."), ""},
      {"bill amount", [](Invoice& i) { i.rfndPrice = QStringLiteral("x"); },
       QStringLiteral("\"x\"는 적절하지 않은 환어음 금액 데이타입니다."), ""},
      {"loan amount", [](Invoice& i) { i.loan = QStringLiteral("1.2.3"); },
       QStringLiteral("\"1.2.3\"는 적절하지 않은 대출금액 데이타입니다."), ""},
  };
  // Each case gets its own batch from 201 up. Batch 201, the plain loan, is read in full at the
  // end.
  int batch = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter_.clear();
    ++batch;
    Invoice odd = good;
    c.change(odd);
    const QString file = write(QStringLiteral("loans.dat"), {good.bytes(), good.bytes(), odd.bytes()});
    const LineImport r = ImportLoanLines(*dm_, batch, loanLayout(), file);
    const int stored = c.stop.isEmpty() ? 3 : 2;
    EXPECT_EQ(r.stored, stored);
    QStringList expected;
    if (!c.stop.isEmpty()) expected << c.stop;
    expected << QStringLiteral("총 %1 건의 자료가 변환되었습니다.").arg(stored);
    EXPECT_EQ(prompter_.texts(), expected);
    // The third line is only checked when nothing stopped the run, since only then was it stored.
    if (c.stop.isEmpty())
      EXPECT_EQ(scalar("SELECT TaxGubun || '|' || COALESCE(DaeChulLstDt, '-') || '|' || SungIn || '|' || "
                       "COALESCE(NotCode, '') FROM CHBTradeSub WHERE CHBTradeID = ? AND ID = 3",
                       {batch})
                    .toString(),
                QString::fromLatin1(c.stored));
  }
  // Dates are stored dashed, such as 20261201 as 2026-12-01. The numbers and accounts keep the
  // digits they had in the record.
  EXPECT_EQ(scalar("SELECT MainNo || '|' || TaxNo || '|' || TaxDt || '|' || TaxMoney || '|' || GoodsName || '|' || "
                   "RfndFDt || '|' || RfndPrice || '|' || TranDt || '|' || DaeChulBNo || '|' || DaeChulPrice || '|' || "
                   "JiGubBNo || '|' || State FROM CHBTradeSub WHERE CHBTradeID = 201 AND ID = 1")
                .toString(),
            QStringLiteral("1234567890|T1|2026-12-01|10000|전자부품|2026-12-14|5000|2026-12-15|21012345678|5000|"
                           "10020300400|1"));
}

TEST_F(FinancingConvertTest, OrvanctlImportsPrintsAndExportsBothBusinesses) {
  addInstitution(3, QStringLiteral("전자 외상"), QStringLiteral("21"), QStringLiteral("2121"), QStringLiteral("001"),
                 QStringLiteral("5"));
  addInstitution(7, QStringLiteral("구매 대출"), QStringLiteral("21"), QStringLiteral("7777"), QStringLiteral("001"),
                 QStringLiteral("7"));
  // Both batches start with State -1, and the totals queries read State 1 after import.
  sql("INSERT INTO CTrade (ID, KiGwanID, BankID, InfoDate, ProcDate, State) VALUES (5, 3, '21', '2026-12-14', "
      "'2026-12-15', -1)");
  sql("INSERT INTO CHBTrade (ID, KiGwanID, BankID, InfoDate, ProcDate, State) VALUES (42, 7, '21', '2026-12-14', "
      "'2026-12-14', -1)");
  sql("INSERT INTO CatchCTrade (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, Field4S, Field4N, "
      "Field5S, Field5N, Field6S, Field6N, Field7S, Field7N) VALUES ('외상', 65, 1, 10, 11, 1, 12, 13, 25, 10, 35, 12, "
      "47, 8, 55, 11)");
  // Builds the Field1S to Field17N columns and values from loanLayout, so the stored layout
  // matches the one the tests above use.
  QStringList columns, values;
  const ConversionLayout l = loanLayout();
  for (size_t k = 0; k < l.items.size(); ++k) {
    columns << QStringLiteral("Field%1S").arg(k + 1) << QStringLiteral("Field%1N").arg(k + 1);
    values << QString::number(l.items[k].start) << QString::number(l.items[k].size);
  }
  sql(QStringLiteral("INSERT INTO CatchCHBTrade (Name, RecLen, %1) VALUES ('대출', 155, %2)")
          .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
  // The second claim's amount of 700 makes the batch total 1234567890123 + 700 = 1234567890823.
  Claim second;
  second.no = QStringLiteral("C-0002");
  second.amount = QStringLiteral("700");
  // Own funds with a loan of 0 and no due date, so the loan total stays at 5000 from the first
  // invoice alone.
  Invoice own;
  own.sungIn = QStringLiteral("1");
  own.loan = QStringLiteral("0");
  own.loanDue.clear();
  const QString claims = write(QStringLiteral("claims.dat"), {Claim().bytes(), second.bytes()});
  const QString loans = write(QStringLiteral("loans.dat"), {Invoice().bytes(), own.bytes()});

  struct Case {
    const char *business, *layout, *batch;
    QString file;
    const char *totals, *exported;
  } cases[] = {
      {"receivable", "외상", "5", claims, "SELECT State || ':' || TxtTotCnt || ':' || TxtTotWon FROM CTrade",
       "1:2:1234567890823"},
      {"loan", "대출", "42", loans,
       "SELECT State || ':' || TxTotCnt || ':' || TxTotWon || ':' || TotCnt || ':' || TotWon FROM CHBTrade",
       "1:2:5000:2:5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.business);
    Run r = ctl({QStringLiteral("import"), QStringLiteral("--layout"), QString::fromUtf8(c.layout), c.file,
                 QStringLiteral("--batch"), QString::fromLatin1(c.batch), QStringLiteral("--business"),
                 QString::fromLatin1(c.business)});
    // On failure both streams are printed to show why.
    ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("stored 2"))) << r.out.toStdString();
    EXPECT_EQ(scalar(QString::fromLatin1(c.totals)).toString(), QString::fromLatin1(c.exported));

    const QString pdf = home() + QString::fromLatin1(c.business) + QStringLiteral(".pdf");
    r = ctl({QStringLiteral("print"), QStringLiteral("--batch"), QString::fromLatin1(c.batch), QStringLiteral("--business"),
             QString::fromLatin1(c.business), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with the bytes %PDF.
    EXPECT_EQ(f.read(4), QByteArray("%PDF"));

    const QString text = home() + QString::fromLatin1(c.business) + QStringLiteral(".txt");
    r = ctl({QStringLiteral("print"), QStringLiteral("--batch"), QString::fromLatin1(c.batch), QStringLiteral("--business"),
             QString::fromLatin1(c.business), QStringLiteral("--text"), text});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = t.readAll().split('\n');
    EXPECT_GE(lines.size(), 3);  // the titles, then the lines
    // The first line after the titles begins with the first record's first item: the main business
    // number for loans, the claim number for claims.
    EXPECT_TRUE(lines.value(1).startsWith(c.business == QLatin1String("loan") ? QByteArray("1234567890") : QByteArray("C-0001")))
        << lines.value(1).toStdString();

    const QString xlsx = home() + QString::fromLatin1(c.business) + QStringLiteral(".xlsx");
    r = ctl({QStringLiteral("export"), QStringLiteral("--batch"), QString::fromLatin1(c.batch), QStringLiteral("--business"),
             QString::fromLatin1(c.business), xlsx});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    // The export reports the 2 lines it wrote.
    EXPECT_EQ(r.out, QStringLiteral("lines 2\n"));
  }
}

}  // namespace
}  // namespace orvan::test
