// E-receivable and purchase-fund loan batches on their road from a saved
// batch: sent through the send/receive window over the real transport
// library into the embedded mailbox, answered there by the local VAN
// operator with one line refused, and received through the same window into
// their batches.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

#include "business/business.h"
#include "batches/batchdialogs.h"
#include "batches/batchwindow.h"
#include "comm/TfmEdi.h"
#include "db/table.h"
#include "reports/printing.h"
#include "reports/report.h"
#include "comm/exchangetest.h"
#include "mailboxtest.h"
#include "loan/TfmCHBTrade.h"
#include "loan/TfmCHBTradeSub.h"
#include "receivable/TfmCTrade.h"
#include "receivable/TfmCTradeSub.h"
#include "vanoperator.h"
#include "widgets/businesswindows.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// One business's road: the saved batch, what the send and receive windows
// show of it, and what its lines and batch hold once the answer is in.
struct Road {
  // Selects the business through RegisteredBusiness and picks which typing helper drive runs.
  const char* business;
  // The first statement is always the institution row. The rest hold the batch and its lines and
  // run only in the headless road.
  std::vector<const char*> saved;  // SQL statements
  // The four columns the send window is expected to show, and element 1 is the send file name that
  // orvanctl must print.
  QStringList sentRow;
  // The only file the operator is expected to write, and the headless receive must name it.
  QString answerName;
  // Three columns only, compared against the first three of the received row.
  QStringList receivedRow;
  // Each query folds a table into one text, compared with the expected string that follows it.
  const char *linesQuery, *lines, *batchQuery, *batch;
};

Road receivable() {
  return {"receivable",
          {"INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, Pass, SendName, RecvName, BCode, BankNo) "
           "VALUES ('5', 3, '전자 외상', '21', 'RCV0001', '2121', 'CS0003', 'CR0003', 'B3', '100-20-300400')",
           "INSERT INTO CTrade (ID, KiGwanID, CorCode, BankID, InfoDate, ProcDate, State, Pass, SendName, RecvName, "
           "Bcode, MoBankNo, TxtTotCnt, TxtTotWon) VALUES (5, 3, 'RCV0001', '21', '2026-12-14', '2026-12-15', 1, "
           "'2121', 'CS0003', 'CR0003', 'B3', '100-20-300400', 3, 1234568390823)",
           "INSERT INTO CTradeSub (CTradeID, ID, YSangNo, Gubun, YSangWon, SaNo, YSangBankNo, EndDate, ResultBankNo, "
           "State) VALUES (5, 1, 'C-1', '1', 1234567890123, '123-45-67890', '210-12-345678', '2027-03-31', "
           "'100-20-300400', 1), (5, 2, 'C-2', '2', 500000, '2345678901', '', '2027-01-15', '100-20-300400', 1), "
           "(5, 3, 'C-3', '1', 700, '2345678901', '', '2027-01-15', '100-20-300401', 1)"},
          {"전자 외상", "CS0003", "3", "매매 정보"},
          QStringLiteral("CR0003"),
          {"전자 외상", "CR0003", "3"},
          "SELECT group_concat(ID || ':' || Result || ':' || State, ',') FROM (SELECT * FROM CTradeSub ORDER BY ID)",
          "1:0000:3,2:E201:3,3:0000:3",
          "SELECT State || ':' || TotCnt || ':' || TotWon || ':' || OkCnt || ':' || OkWon || ':' || FailCnt || ':' || "
          "FailWon || ':' || TxtTotCnt FROM CTrade",
          "3:3:1234568390823:2:1234567890823:1:500000:3"};
}

Road loan() {
  return {"loan",
          {"INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, Pass, SendName, RecvName, BCode) VALUES "
           "('7', 7, '구매 대출', '21', 'LOAN01', '7777', 'LS0007', 'LR0007', 'B7')",
           "INSERT INTO CHBTrade (ID, KiGwanID, CorCode, BankID, InfoDate, ProcDate, State, Pass, SendName, RecvName, "
           "BCode, TxTotCnt, TxTotWon) VALUES (42, 7, 'LOAN01', '21', '2026-12-14', '2026-12-14', 1, '7777', "
           "'LS0007', 'LR0007', 'B7', 2, 900000)",
           "INSERT INTO CHBTradeSub (CHBTradeID, ID, MainNo, SubNo, TaxNo, TaxGubun, TaxDt, TaxMoney, GoodsName, "
           "RfndFDt, RfndTDt, RfndPrice, TranDt, SungIn, DaeChulBNo, DaeChulPrice, DaeChulLstDt, JiGubBNo, NotCode, "
           "NotRslt, State) VALUES (42, 1, '1234567890', '2345678901', 'T1', '0', '2026-12-01', 1100000, "
           "'전자부품 일괄', '2026-12-14', '2026-12-14', 1000000, '2026-12-15', '2', '210-12-345678', 900000, "
           "'2027-03-15', '100-20-300400', '', '', 1), (42, 2, '1234567890', '3456789012', 'T2', '1', '2026-12-02', "
           "500000, 'PARTS', '2026-12-14', '2026-12-14', 500000, '2026-12-16', '4', '', 0, NULL, '100-20-300400', "
           "'7', '수량 부족', 1)"},
          {"구매 대출", "LS0007", "2", "자금 대출"},
          QStringLiteral("LR0007"),
          {"구매 대출", "LR0007", "2"},
          "SELECT group_concat(ID || ':' || CodeH || ':' || SungIn || ':' || NotCode || ':' || NotRslt || ':' || State, "
          "',') FROM (SELECT * FROM CHBTradeSub ORDER BY ID)",
          "1:0000:2:::3,2:E201:4:7:수량 부족:3",
          "SELECT State || ':' || TotCnt || ':' || TotWon || ':' || OkCnt || ':' || OkWon || ':' || FailCnt || ':' || "
          "FailWon FROM CHBTrade",
          "3:2:900000:1:900000:1:0"};
}

// Drives one Road either through the windows or headless through orvanctl, with the same refusal
// and checks.
class FinancingEndToEndTest : public MailboxTest {
 protected:
  // Sends what is ready, lets the operator refuse the second line of the
  // block, and receives the answer: through the send/receive window, or
  // headless through orvanctl.
  // The same batch typed into its windows as a user would.
  void typeReceivable() {
    // The batch is saved with its password first, and BtnYouClick then opens the lines window
    // modally, which the modal runner fills in.
    TfmCTrade batches(*dm_);
    batches.show();
    QApplication::processEvents();
    batches.BtnInsertClick();
    batches.passBox()->setText(QStringLiteral("2121"));
    ASSERT_TRUE(batches.Save(true)) << prompter_.lastText().toStdString();
    struct Claim {
      const char *no, *kind, *amount, *saNo, *account, *endDate, *settlement;
    };
    const Claim claims[] = {
        {"C-1", "현금", "1234567890123", "1234567890", "21012345678", "2027-03-31", "100-20-300400"},
        {"C-2", "어음", "500000", "2345678901", "2101", "2027-01-15", "100-20-300400"},
        {"C-3", "현금", "700", "2345678901", "2101", "2027-01-15", "100-20-300401"},
    };
    // The runner takes claims by reference, which holds because BtnYouClick runs it before this
    // function returns.
    SetModalRunner([&](QWidget& window) {
      // The cast assumes the only modal opened here is the receivable lines window.
      auto& s = static_cast<TfmCTradeSub&>(window);
      s.show();
      QApplication::processEvents();
      for (const Claim& c : claims) {
        s.BtnInsertClick();
        s.edit(QStringLiteral("YSangNo"))->setText(QString::fromLatin1(c.no));
        const int kind = s.kindList()->findText(QString::fromUtf8(c.kind));
        s.kindList()->setCurrentIndex(kind);
        // Setting the index alone does not emit activated, so the signal is emitted by hand for
        // the window to react as it would to a user's choice.
        emit s.kindList()->activated(kind);
        s.edit(QStringLiteral("YSangWon"))->setText(QString::fromLatin1(c.amount));
        s.edit(QStringLiteral("SaNo"))->setText(QString::fromLatin1(c.saNo));
        s.edit(QStringLiteral("YSangBankNo"))->setText(QString::fromLatin1(c.account));
        s.edit(QStringLiteral("EndDate"))->setText(QString::fromLatin1(c.endDate));
        s.edit(QStringLiteral("ResultBankNo"))->setText(QString::fromLatin1(c.settlement));
        // EXPECT rather than ASSERT lets the remaining claims still be typed, and the failure
        // names the claim.
        EXPECT_TRUE(s.BtnSaveClick()) << c.no << ": " << prompter_.lastText().toStdString();
      }
      // Closing the view ends the modal run so BtnYouClick can return.
      s.close();
    });
    batches.BtnYouClick();
    // Reset so no later modal reaches a runner whose captured locals are gone.
    SetModalRunner(nullptr);
  }
  void typeLoan() {
    TfmCHBTrade batches(*dm_);
    batches.show();
    QApplication::processEvents();
    batches.BtnInsertClick();
    batches.passBox()->setText(QStringLiteral("7777"));
    ASSERT_TRUE(batches.Save(true)) << prompter_.lastText().toStdString();
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("저장되었습니다."));
    SetModalRunner([&](QWidget& window) {
      auto& s = static_cast<TfmCHBTradeSub&>(window);
      s.show();
      QApplication::processEvents();
      // Fields are reached by column name. choose emits activated after setting the index, for the
      // same reason as in typeReceivable.
      auto set = [&](const char* field, const QString& text) { s.edit(QString::fromLatin1(field))->setText(text); };
      auto choose = [](QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
      };
      for (int line = 1; line <= 2; ++line) {
        s.BtnInsertClick();
        set("MainNo", QStringLiteral("1234567890"));
        set("SubNo", line == 1 ? QStringLiteral("2345678901") : QStringLiteral("3456789012"));
        set("TaxNo", line == 1 ? QStringLiteral("T1") : QStringLiteral("T2"));
        choose(s.invoiceKindList(), line - 1);
        set("TaxDt", line == 1 ? QStringLiteral("2026-12-01") : QStringLiteral("2026-12-02"));
        set("TaxMoney", line == 1 ? QStringLiteral("1100000") : QStringLiteral("500000"));
        set("GoodsName", line == 1 ? QStringLiteral("전자부품 일괄") : QStringLiteral("PARTS"));
        set("RfndPrice", line == 1 ? QStringLiteral("1000000") : QStringLiteral("500000"));
        set("TranDt", line == 1 ? QStringLiteral("2026-12-15") : QStringLiteral("2026-12-16"));
        set("JiGubBNo", QStringLiteral("100-20-300400"));
        if (line == 1) {
          choose(s.approvalList(), 1);
          set("DaeChulBNo", QStringLiteral("210-12-345678"));
          set("DaeChulPrice", QStringLiteral("900000"));
          set("DaeChulLstDt", QStringLiteral("2027-03-15"));
        } else {
          choose(s.approvalList(), 2);
          choose(s.refusalList(), 7);
          set("NotRslt", QStringLiteral("수량 부족"));
        }
        // Every save is expected to succeed, and any failure names the line.
        EXPECT_TRUE(s.BtnSaveClick()) << line << ": " << prompter_.lastText().toStdString();
      }
      s.close();
    });
    batches.BtnYouClick();
    SetModalRunner(nullptr);
  }

  // Headless, every saved statement runs. Through the windows, only the institution row is
  // inserted and the batch is typed.
  void drive(const Road& road, bool headless) {
    // Headless, the batch is stored as saved; through the windows, typed.
    if (headless) {
      for (const char* statement : road.saved) sql(QString::fromUtf8(statement));
    } else {
      sql(QString::fromUtf8(road.saved.front()));
    }
    // Tables are reopened so what raw SQL inserted is visible to the windows and to orvanctl.
    ASSERT_TRUE(dm_->ReopenAllTables());
    if (!headless) {
      if (QLatin1String(road.business) == QLatin1String("loan"))
        typeLoan();
      else
        typeReceivable();
      // An ASSERT inside a typing helper only leaves that helper, so the fatal failure is checked
      // here before going on.
      if (HasFatalFailure()) return;
    }
    const BusinessDescriptor& business = RegisteredBusiness(QString::fromLatin1(road.business));
    // Reads the batch ID from the business's master table, which holds a single batch in this
    // test.
    const int batchId = scalar(QStringLiteral("SELECT ID FROM %1").arg(business.masterTable)).toInt();
    const QString data = home() + QStringLiteral("Data/");
    if (headless) {
      const CtlRun r = RunCtlInstead(dm_, data, {QStringLiteral("send")});
      ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
      // The headless send must exit with 0 and name the send file in its output.
      EXPECT_TRUE(r.out.contains(road.sentRow[1])) << r.out.toStdString();
    } else {
      auto edi = openEdi(kModeSend);
      // Before the button is pressed, the status only asks for it.
      ASSERT_EQ(edi->statusLabel()->text(), QStringLiteral("\"송신\" 버튼을 누르세요."));
      EXPECT_EQ(ediRow(*edi, 0), road.sentRow);
      edi->sendButton()->click();
      EXPECT_EQ(edi->statusLabel()->text(), QStringLiteral("송신 성공."));
      edi->exitButton()->click();
    }
    vanop::AnswerOptions options;
    options.refusals.insert(2, QStringLiteral("E201"));
    const vanop::MailboxRun answered =
        vanop::AnswerMailbox(mailbox(), options, vanop::NamerFromDatabase(dm_->databasePath()));
    ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(answered.written, QStringList{road.answerName});
    if (headless) {
      const CtlRun r = RunCtlInstead(dm_, data, {QStringLiteral("receive")});
      EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
      EXPECT_TRUE(r.out.contains(road.answerName)) << r.out.toStdString();
    } else {
      auto edi = openEdi(kModeReceive);
      EXPECT_FALSE(edi->statusIsError()) << edi->statusLabel()->text().toStdString();
      // Only the first three columns are compared, matching receivedRow.
      EXPECT_EQ(ediRow(*edi, 0).mid(0, 3), road.receivedRow);
      edi->exitButton()->click();
    }
    EXPECT_EQ(scalar(QString::fromUtf8(road.linesQuery)).toString(), QString::fromUtf8(road.lines));
    EXPECT_EQ(scalar(QString::fromUtf8(road.batchQuery)).toString(), QString::fromUtf8(road.batch));

    // The refused line is what "불능자료" selects, and the report of it is a PDF.
    ASSERT_TRUE(dm_->ReopenAllTables());
    // The batch is made the current row because PrintCurrentBatch prints the current batch.
    ASSERT_TRUE(dm_->table(business.masterTable).locate({QStringLiteral("ID")}, {batchId}));
    if (!headless) {
      // The batch window's result view counts the processed and the refused line.
      const BusinessWindowFactory make = BusinessWindowFactoryOf(business.masterTable);
      ASSERT_TRUE(make);
      std::unique_ptr<QWidget> window(make(dm_.get(), nullptr));
      auto* batches = qobject_cast<BatchWindow*>(window.get());
      ASSERT_NE(batches, nullptr);
      batches->show();
      QApplication::processEvents();
      ASSERT_TRUE(dm_->table(business.masterTable).locate({QStringLiteral("ID")}, {batchId}));
      QStringList shown;
      SetModalRunner([&](QWidget& view) {
        auto* r = qobject_cast<BatchResultView*>(&view);
        ASSERT_NE(r, nullptr);
        // Column 0 of each row gives the count: received, processed and refused.
        for (const char* row : {"수 신 완 료", "정 상 처 리", "미   처   리"})
          shown << r->figure(0, QString::fromUtf8(row), 0);
      });
      batches->BtnResultClick();
      SetModalRunner(nullptr);
      const bool loan = QLatin1String(road.business) == QLatin1String("loan");
      // The loan has 2 received, 1 processed and 1 refused. The receivable has 3, 2 and 1.
      EXPECT_EQ(shown, loan ? QStringList({"2", "1", "1"}) : QStringList({"3", "2", "1"}));
    }
    TFBPrintOption preview;
    // DataFailed limits the report to failed lines. The callback only counts them and returns
    // true, and exactly the one refused line is expected.
    preview.data = DataFailed;
    int rows = -1;
    ASSERT_TRUE(PrintCurrentBatch(*dm_, business, preview, [&](const report::Form&, const report::ReportData& d) {
      rows = d.rowCount();
      return true;
    }));
    EXPECT_EQ(rows, 1);
    TFBPrintOption pdf;
    pdf.toPrinter = false;
    pdf.fileName = home() + QStringLiteral("refused.pdf");
    pdf.data = DataFailed;
    // Printing goes to a PDF file instead of a printer with no callback, and the file must start
    // with the "%PDF" signature.
    pdf.fileKind = FilePdf;
    ASSERT_TRUE(PrintCurrentBatch(*dm_, business, pdf, {})) << prompter_.lastText().toStdString();
    QFile f(pdf.fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("%PDF"));
  }
};

// Each business runs once through the windows and once headless.
TEST_F(FinancingEndToEndTest, AReceivableBatchThroughTheWindows) { drive(receivable(), false); }
TEST_F(FinancingEndToEndTest, AReceivableBatchThroughOrvanctl) { drive(receivable(), true); }
TEST_F(FinancingEndToEndTest, ALoanBatchThroughTheWindows) { drive(loan(), false); }
TEST_F(FinancingEndToEndTest, ALoanBatchThroughOrvanctl) { drive(loan(), true); }

}  // namespace
