// The batch reports rendered to PDF and read back with pdftotext: what each
// style prints, the figures of the summary, the payer-or-resident column,
// the data filters, page numbers over several pages, and empty batches.
#include <QFile>
#include <gtest/gtest.h>

#include "business/business.h"
#include "reporttest.h"

using namespace orvan;

namespace {

// Fixture for the transfer and CMS report tests. Each test locates a batch as the current row of
// its master table, prints it to one PDF under the test home, and reads the text of each page back
// through pdfPages.
class ReportPdf : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The path is built after the base SetUp, because home() belongs to the base fixture.
    pdf_ = home() + QStringLiteral("report.pdf");
  }

  // A received batch: one line processed, one refused (without a payer
  // number), one left unprocessed.
  void receivedTransferBatch() {
    addBatch(10, QStringLiteral("05"), 3);
    addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 50000, 3, QStringLiteral("Y"), 0,
            QStringLiteral("700101-1234567"), QStringLiteral("홍길동"));
    addLine(10, 2, QStringLiteral("20"), QStringLiteral("222-333333-444"), 1250000, 3, QStringLiteral("N"), 1250000,
            QStringLiteral("800202-2345678"), QStringLiteral("김영희"));
    addLine(10, 3, QStringLiteral("20"), QStringLiteral("555-666666-777"), 70000, 2, {}, 0, {}, QStringLiteral("박민수"));
    // The line is inserted with a payer number and then emptied. The report therefore has to fall
    // back to this line's resident number, which the full-style test looks for.
    sql(QStringLiteral("UPDATE TranSub SET NapbuNo = '' WHERE TransID = 10 AND ID = 2"));
    // The master figures are set by hand to match the lines: 3 lines and 50,000 + 1,250,000 +
    // 70,000 = 1,370,000. The requester block prints these as the count and the amount.
    sql(QStringLiteral("UPDATE Trans SET TxTotCnt = 3, TxTotWon = 1370000 WHERE ID = 10"));
    // Printing works on the current row of the master table, so the database is reloaded and batch
    // 10 is located before any print.
    reload();
    ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  }

  // Any earlier PDF is removed first, so a failed print cannot leave a stale file for pdfPages to
  // read. EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros only work in
  // void functions.
  QStringList printTransfer(int style, int data = DataAll) {
    TFBPrintOption o;
    o.style = style;
    o.data = data;
    QFile::remove(pdf_);
    EXPECT_TRUE(print(QStringLiteral("transfer"), o, pdf_));
    return pdfPages(pdf_);
  }

  QString pdf_;
};

// All fourteen column titles of the full style; each one must appear on the printed page.
const char* const kTransferTitles[] = {"은 행 명",   "계 좌 번 호", "거래 구분", "이 체 금 액", "이체일",
                                       "수신일자",   "상 태",       "예금주명",  "납부자번호 / 실명번호",
                                       "인자내역",   "구분자",      "처리 여부", "불 능 사 유", "미처리 금액"};

// Worked state summary. The two lines with state 3 are counted as received: 50,000 + 1,250,000 =
// 1,300,000. The state-2 line counts as sent with 70,000. Processing flag "Y" gives one processed
// line of 50,000. Flag "N" gives one unprocessed line of 1,250,000.
TEST_F(ReportPdf, FullTransferReportShowsBatchFiguresColumnsAndLines) {
  receivedTransferBatch();
  const QStringList pages = printTransfer(StyleFull);
  // Three lines fit on a single page, so exactly one page is expected.
  ASSERT_EQ(pages.size(), 1);
  const QString& page = pages[0];
  for (const char* text :
       {"자 금 이 체 내 역", "eCommerce", "Corvane 펌뱅킹 서비스", "의뢰인 정보", "기 관 구 분 본사", "계 좌 번 호 123-456789-012",
        "이 체 일 자 2026-12-14", "건 수 3", "금 액 ₩1,370,000", "상태 정보", "건 수 금 액",
        // Lines by state, as the result view counts them.
        "송 신 불 가 0 ₩0", "송 신 완 료 1 ₩70,000", "수 신 완 료 2 ₩1,300,000", "정 상 처 리 1 ₩50,000",
        "미 처 리 1 ₩1,250,000",
        // Line values; the refused line has no payer number and shows its
        // resident number.
        "홍길동", "₩50,000", "P1", "김영희", "800202-2345678", "₩1,250,000", "박민수", "- 1 -"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  for (const char* title : kTransferTitles) EXPECT_TRUE(page.contains(QString::fromUtf8(title))) << title;
  EXPECT_FALSE(page.contains(QStringLiteral("700101-1234567"))) << "a payer number hides the resident number";
}

// The summary style keeps the state figures and the page number, but drops the column titles and
// every line value.
TEST_F(ReportPdf, SummaryStyleLeavesOutColumnsAndLines) {
  receivedTransferBatch();
  const QString page = printTransfer(StyleSummary).value(0);
  EXPECT_TRUE(page.contains(QStringLiteral("정 상 처 리 1 ₩50,000")));
  EXPECT_TRUE(page.contains(QStringLiteral("- 1 -")));
  for (const char* gone : {"예금주명", "인자내역", "홍길동", "P1"})
    EXPECT_FALSE(page.contains(QString::fromUtf8(gone))) << gone;
}

// The list style prints the title, the column row and the lines. It has no requester block, and it
// has no print-text column, which the full style has.
TEST_F(ReportPdf, ListStyleHasOneRowOfColumnsAndNoSummary) {
  receivedTransferBatch();
  const QString page = printTransfer(StyleList).value(0);
  for (const char* text : {"자 금 이 체 내 역", "eCommerce", "- 1 -", "은 행 명", "계 좌 번 호", "예금주명",
                           "납부자번호 / 실명번호", "이 체 금 액", "처리 여부", "홍길동", "800202-2345678", "₩1,250,000"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  EXPECT_FALSE(page.contains(QStringLiteral("의뢰인 정보")));
  EXPECT_FALSE(page.contains(QStringLiteral("인자내역")));
}

// Each data choice is used for one print only. After every print the line table must be unfiltered
// again with all three rows, so later cases still see every line.
TEST_F(ReportPdf, DataChoiceFiltersTheLinesForOnePrintOnly) {
  receivedTransferBatch();
  // DataOk keeps the "Y" line and DataFailed keeps the "N" line. The third line has no processing
  // flag and appears only under DataAll.
  const struct {
    int data;
    QStringList shown, hidden;
  } cases[] = {
      {DataOk, {QStringLiteral("홍길동")}, {QStringLiteral("김영희"), QStringLiteral("박민수")}},
      {DataFailed, {QStringLiteral("김영희")}, {QStringLiteral("홍길동"), QStringLiteral("박민수")}},
      {DataAll, {QStringLiteral("홍길동"), QStringLiteral("김영희"), QStringLiteral("박민수")}, {}},
  };
  for (const auto& c : cases) {
    const QString page = printTransfer(StyleList, c.data).value(0);
    for (const QString& s : c.shown) EXPECT_TRUE(page.contains(s)) << c.data << s.toStdString();
    for (const QString& s : c.hidden) EXPECT_FALSE(page.contains(s)) << c.data << s.toStdString();
    EXPECT_FALSE(dm_->tblTranSub().filtered());
    EXPECT_EQ(dm_->tblTranSub().rowCount(), 3);
  }
}

TEST_F(ReportPdf, LongBatchNumbersEveryPageAndRepeatsHeaderAndColumns) {
  addBatch(10, QStringLiteral("05"), 1);
  // Account numbers run from 100-000001 to 100-000090, zero-padded to six digits. Because all have
  // the same length, none can occur inside another, and count() below finds each exactly once.
  for (int i = 1; i <= 90; ++i)
    addLine(10, i, QStringLiteral("04"), QStringLiteral("100-%1").arg(i, 6, 10, QChar('0')), 1000 * i, 1, {}, 0, {},
            QStringLiteral("수취인%1").arg(i));
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  // Both styles that list lines must spread the 90 lines over at least two pages.
  for (int style : {StyleFull, StyleList}) {
    const QStringList pages = printTransfer(style);
    ASSERT_GE(pages.size(), 2) << style;
    // Every page carries its own number "- p -", with p counted from 1. The report title and the
    // column titles must also repeat on every page.
    for (int p = 0; p < pages.size(); ++p) {
      EXPECT_TRUE(pages[p].contains(QStringLiteral("- %1 -").arg(p + 1))) << style << " page " << p + 1;
      EXPECT_TRUE(pages[p].contains(QStringLiteral("자 금 이 체 내 역"))) << style << " page " << p + 1;
      EXPECT_TRUE(pages[p].contains(QStringLiteral("예금주명"))) << style << " page " << p + 1;
    }
    // Every line once, none lost at a page break.
    const QString all = pages.join(QChar(' '));
    for (int i = 1; i <= 90; ++i)
      EXPECT_EQ(all.count(QStringLiteral("100-%1").arg(i, 6, 10, QChar('0'))), 1) << style << " line " << i;
    // The requester block is printed only once in the full style, not on every page. It never
    // appears in the list style.
    EXPECT_EQ(all.count(QStringLiteral("의뢰인 정보")), style == StyleFull ? 1 : 0);
  }
}

TEST_F(ReportPdf, EmptyBatchPrintsItsSummaryButNoList) {
  // An empty batch with the full style still prints one page, holding the requester block, zero
  // counts and the page number.
  addBatch(10, QStringLiteral("05"), -1);
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  const QStringList pages = printTransfer(StyleFull);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("의뢰인 정보")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("송 신 대 기 0 ₩0")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("- 1 -")));

  // The PDF is removed so that the exists check below reflects only the list print. That print
  // must fail, show the one "nothing to print" text and write no file.
  QFile::remove(pdf_);
  TFBPrintOption list;
  list.style = StyleList;
  EXPECT_FALSE(print(QStringLiteral("transfer"), list, pdf_));
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("출력할 내용이 없습니다.")});
  EXPECT_FALSE(QFile::exists(pdf_));
}

TEST_F(ReportPdf, CmsReportCountsRequestsByKind) {
  addCmsBatch(20, 1);
  addCmsLine(20, 1, QStringLiteral("1"), 1, {}, QStringLiteral("신규가"), QStringLiteral("NAP-1"));
  addCmsLine(20, 2, QStringLiteral("1"), 1, {}, QStringLiteral("신규나"));
  addCmsLine(20, 3, QStringLiteral("2"), 1, {}, QStringLiteral("해지다"));
  addCmsLine(20, 4, QStringLiteral("3"), 3, QStringLiteral("Y"), QStringLiteral("변경라"));
  addCmsLine(20, 5, QStringLiteral("1"), 3, QStringLiteral("E"), QStringLiteral("불능마"));
  reload();
  ASSERT_TRUE(dm_->tblCms().locate({QStringLiteral("ID")}, {20}));
  TFBPrintOption o;
  // The default options print the batch block, the state table and the columns checked below.
  ASSERT_TRUE(print(QStringLiteral("cms"), o, pdf_));
  const QStringList pages = pdfPages(pdf_);
  ASSERT_EQ(pages.size(), 1);
  const QString& page = pages[0];
  for (const char* text :
       {"수 납 신 청 내 역", "지 로 번 호 7654321", "등 록 일 자 2026-12-15", "거래종료일자 2027-12-14",
        "전 체 건 수 신 규 해 지 수 정",
        // Waiting: three, two new and one termination; processed: the change.
        "송 신 대 기 3 2 1 0", "수 신 완 료 2", "정 상 처 리 1 0 0 1", "미 처 리 1",
        "신 청 구 분", "거 래 구 분", "납부일", "신 청 일 자", "처리 여부", "불 능 사 유", "납부자번호 / 실명번호",
        "신규가", "NAP-1", "800101", "해지다", "- 1 -"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();

  QFile::remove(pdf_);
  // The same options are reused with only the style changed. The CMS list style spaces its titles
  // differently from the full style.
  o.style = StyleList;
  ASSERT_TRUE(print(QStringLiteral("cms"), o, pdf_));
  const QString list = pdfPages(pdf_).value(0);
  for (const char* text : {"수 납 신 청 내 역", "신청구분", "처 리 여 부", "변경라", "- 1 -"})
    EXPECT_TRUE(list.contains(QString::fromUtf8(text))) << text << "\n" << list.toStdString();
}

}  // namespace

namespace {

// Pages of the reports as pictures, for a person to look at: run only with
// SCREENSHOT_DIR set.
TEST_F(ReportPdf, Pictures) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // The test is skipped unless SCREENSHOT_DIR is set, so normal runs never need pdftoppm.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  receivedTransferBatch();
  // A CMS batch 20 and a 40-line transfer batch 30 are added to the same database, so one run
  // renders all five reports listed below.
  addCmsBatch(20, 3);
  addCmsLine(20, 1, QStringLiteral("1"), 3, QStringLiteral("Y"), QStringLiteral("신규가"), QStringLiteral("NAP-1"));
  addCmsLine(20, 2, QStringLiteral("2"), 3, QStringLiteral("E"), QStringLiteral("해지나"));
  addCmsLine(20, 3, QStringLiteral("3"), 1, {}, QStringLiteral("변경다"));
  addBatch(30, QStringLiteral("05"), 1);
  for (int i = 1; i <= 40; ++i)
    addLine(30, i, QStringLiteral("04"), QStringLiteral("100-%1").arg(i, 6, 10, QChar('0')), 1000 * i, 1, {}, 0, {},
            QStringLiteral("수취인%1").arg(i));
  reload();
  const struct {
    const char* business;
    int batch;
    int style;
    const char* name;
  } reports[] = {{"transfer", 10, StyleFull, "transfer_full"},
                 {"transfer", 10, StyleList, "transfer_list"},
                 {"cms", 20, StyleFull, "cms_full"},
                 {"cms", 20, StyleList, "cms_list"},
                 {"transfer", 30, StyleFull, "transfer_long"}};
  // For each report, the business is looked up by key and its batch is located in that business's
  // master table, so print picks it up. The PDF is written into the directory and pdftoppm
  // converts it to 80 dpi PNG files named after the report. Its exit code must be 0.
  for (const auto& r : reports) {
    const BusinessDescriptor* b = BusinessByKey(QString::fromLatin1(r.business));
    ASSERT_TRUE(dm_->table(b->masterTable).locate({QStringLiteral("ID")}, {r.batch}));
    TFBPrintOption o;
    o.style = r.style;
    const QString pdf = dir + QLatin1Char('/') + QString::fromLatin1(r.name) + QStringLiteral(".pdf");
    ASSERT_TRUE(print(QString::fromLatin1(r.business), o, pdf));
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                            pdf, dir + QLatin1Char('/') + QString::fromLatin1(r.name)}),
              0);
  }
}

}  // namespace
