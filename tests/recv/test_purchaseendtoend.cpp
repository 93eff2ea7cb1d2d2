// Card batches of both kinds on their whole road: typed into the batch and
// lines windows, sent through the send/receive window over the real
// transport library into the embedded mailbox, answered there by the local
// VAN operator with one line refused and the members' company information,
// received through the same window, then looked at in the result view, a
// PDF report and the company window; and the same road headless through
// orvanctl.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

#include "batches/batchwidgets.h"
#include "comm/TfmEdi.h"
#include "comm/exchangetest.h"
#include "db/table.h"
#include "mailboxtest.h"
#include "purchase/TfmCoInfo.h"
#include "purchase/TfmPurchase.h"
#include "purchase/TfmPurchaseSub.h"
#include "purchase/purchaseops.h"
#include "reports/printing.h"
#include "platform/cp949.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Three institutions: purchase card (Part 8) and reverse purchase card (Part 9), each with its own
// Pass, send and receive names, and a company-information one (Part A) that only receives as
// CO0007.
class PurchaseEndToEndTest : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, CorCode, Pass, SendName, RecvName, BCode) "
        "VALUES ('8', 4, '구매카드', '21', '100-200-300', 'GM77', '8888', 'JS0008', 'JH0008', 'BC000004'), "
        "('9', 5, '역구매카드', '21', '100-200-301', 'GM77', '9999', 'JS0009', 'JH0009', 'BC000005'), "
        "('A', 7, '업체정보', '21', '', '', '', '', 'CO0007', '')");
    // Reopened so windows created afterwards see the inserted institutions.
    ASSERT_TRUE(dm_->ReopenAllTables());
  }

  // A batch of the kind typed with two lines of 10,000 and 20,000 won.
  int typeBatch(const char* gubun, const char* pass) {
    auto w = std::make_unique<TfmPurchase>(*dm_, QString::fromLatin1(gubun));
    w->show();
    QApplication::processEvents();
    w->BtnInsertClick();
    // The pass given by each test matches the Pass of the institution of that kind.
    w->passBox()->setText(QString::fromLatin1(pass));
    EXPECT_TRUE(w->Save(true)) << prompter_.lastText().toStdString();
    // The ID is read from the current row of the Purchase table, which the save leaves on the new
    // batch.
    const int id = dm_->tblPurchase().toInt(QStringLiteral("ID"));
    // BtnYouClick opens the lines window modally; the runner replaces the modal loop and types the
    // lines instead, so it is set before the click and cleared after, leaving later modal windows
    // unaffected.
    SetModalRunner([&](QWidget& window) {
      auto& s = static_cast<TfmPurchaseSub&>(window);
      s.show();
      QApplication::processEvents();
      for (const char* saupNo : {"1234567890", "2345678901"}) {
        s.BtnInsertClick();
        s.edit(QStringLiteral("SaupNo"))->setText(QString::fromLatin1(saupNo));
        s.edit(QStringLiteral("BankID"))->setText(QStringLiteral("04"));
        // Thirteen digits plus the second digit of the business number: 12345678901232 for
        // 1234567890 and 12345678901233 for 2345678901, so the two members get different accounts.
        s.edit(QStringLiteral("BankNo"))->setText(QStringLiteral("1234567890123") + QChar(saupNo[1]));
        s.edit(QStringLiteral("JoinNo"))->setText(QStringLiteral("4000123412341234"));
        // A business number starting with 1 pays 10,000, the other 20,000, making the batch total
        // 30,000.
        s.edit(QStringLiteral("Amt"))->setText(saupNo[0] == '1' ? QStringLiteral("10000") : QStringLiteral("20000"));
        s.edit(QStringLiteral("IcheDate"))->setText(QStringLiteral("2026-12-15"));
        s.edit(QStringLiteral("SetDate"))->setText(QStringLiteral("2026-12-31"));
        s.edit(QStringLiteral("Comment"))->setText(QStringLiteral("납품대금"));
        EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
      }
      s.close();
    });
    w->BtnYouClick();
    SetModalRunner(nullptr);
    return id;
  }
  // Each line of the batch as ID:State:Result:AppNo in ID order, joined by commas; a NULL AppNo
  // shows as "-", but Result has no COALESCE, so a line with NULL Result drops out because || with
  // NULL yields NULL and group_concat skips NULLs.
  QString results(int id) {
    return scalar("SELECT group_concat(ID || ':' || State || ':' || Result || ':' || COALESCE(AppNo, '-'), ',') FROM "
                  "(SELECT * FROM PurchaseSub WHERE PurchaseID = ? ORDER BY ID)",
                  {id})
        .toString();
  }
};

TEST_F(PurchaseEndToEndTest, BothKindsTypedSentAnsweredReceivedAndShown) {
  const int purchase = typeBatch("1", "8888");
  const int reverse = typeBatch("2", "9999");
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  // Both batches are in state 1 after typing, each with 2 lines for 30,000.
  EXPECT_EQ(scalar("SELECT group_concat(Gubun || ':' || State || ':' || TxTotCnt || ':' || TxTotWon, ',') FROM "
                   "(SELECT * FROM Purchase ORDER BY ID)")
                .toString(),
            QStringLiteral("1:1:2:30000,2:1:2:30000"));

  {
    auto edi = openEdi(kModeSend);
    // Before any send the status label asks for the send button.
    ASSERT_EQ(edi->statusLabel()->text(), QStringLiteral("\"송신\" 버튼을 누르세요."));
    EXPECT_EQ(ediRow(*edi, 0), QStringList({"구매카드", "JS0008", "2", "구매자금이체"}));
    EXPECT_EQ(ediRow(*edi, 1), QStringList({"역구매카드", "JS0009", "2", "역구매자금이체"}));
    edi->sendButton()->click();
    EXPECT_EQ(edi->statusLabel()->text(), QStringLiteral("송신 성공."));
    edi->exitButton()->click();
  }
  // Both batches move to state 2 once sent.
  EXPECT_EQ(scalar("SELECT group_concat(State, '') FROM Purchase").toString(), QStringLiteral("22"));

  vanop::AnswerOptions options;
  // Refuses the second line of each block with code 0001.
  options.refusals.insert(2, QStringLiteral("0001"));
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), options, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  // Sorted so the check does not depend on write order: one result file per receive name plus the
  // company file.
  QStringList written = answered.written;
  written.sort();
  ASSERT_EQ(written, QStringList({"CO0007", "JH0008", "JH0009"}));

  {
    auto edi = openEdi(kModeReceive);
    EXPECT_FALSE(edi->statusIsError()) << edi->statusLabel()->text().toStdString();
    QStringList rows;
    // Only the first three columns of each row are compared, joined by bars.
    for (int row = 0; row < edi->grid()->rowCount(); ++row) rows << ediRow(*edi, row).mid(0, 3).join(QLatin1Char('|'));
    EXPECT_TRUE(rows.contains(QStringLiteral("구매카드|JH0008|2"))) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("역구매카드|JH0009|2"))) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("업체정보|CO0007|1"))) << rows.join(QLatin1Char('\n')).toStdString();
    edi->exitButton()->click();
  }
  for (int id : {purchase, reverse}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(results(id), QStringLiteral("1:3::700000001001,2:3:0001:-"));
    // Batch sums: 1 processed for 10,000 and 1 failed for 20,000.
    EXPECT_EQ(scalar("SELECT State || ':' || OKCnt || ':' || OKWon || ':' || FailCnt || ':' || FailWon FROM Purchase "
                     "WHERE ID = ?",
                     {id})
                  .toString(),
              QStringLiteral("3:1:10000:1:20000"));
  }

  // The result view and the refused lines as a PDF report, in the window of
  // the reverse kind.
  auto w = std::make_unique<TfmPurchase>(*dm_, QStringLiteral("2"));
  w->show();
  QApplication::processEvents();
  // Moves the kind-2 window onto the reverse batch so the result view and the reports work on it.
  ASSERT_TRUE(dm_->tblPurchase().locate({QStringLiteral("ID")}, {reverse}));
  std::vector<QString> shown;
  // The result view opens modally; the runner reads column 0 of the processed and the unprocessed
  // rows instead of showing the window.
  SetModalRunner([&](QWidget& window) {
    if (auto* view = qobject_cast<TfmPurchaseRes*>(&window))
      for (const char* row : {"정 상 처 리", "미   처   리"}) shown.push_back(view->figure(0, QString::fromUtf8(row), 0));
  });
  w->BtnResultClick();
  SetModalRunner(nullptr);
  // One processed line and one unprocessed line.
  EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("1")}));
  // "정상자료" holds the accepted line, "불능자료" the refused one.
  for (const auto& [data, amount] : {std::pair{DataOk, "10,000"}, std::pair{DataFailed, "20,000"}}) {
    TFBPrintOption preview;
    preview.data = data;
    QStringList seen;
    // The callback receives the form and data instead of printing and records the row count and
    // the amount text of the first row.
    ASSERT_TRUE(PrintCurrentBatch(*dm_, PurchaseBusiness(), preview,
                                  [&](const report::Form&, const report::ReportData& d) {
                                    seen << QString::number(d.rowCount()) << d.lineText(0, QStringLiteral("Amt"));
                                    return true;
                                  }));
    // Each selection yields one row: 10,000 for the accepted data, 20,000 for the refused.
    EXPECT_EQ(seen.value(0), QStringLiteral("1"));
    EXPECT_TRUE(seen.value(1).contains(QString::fromLatin1(amount))) << seen.value(1).toStdString();
  }
  TFBPrintOption pdf;
  // With toPrinter false, a file name and FilePdf, the refused lines are written to a file; its
  // first four bytes reading %PDF show a PDF came out.
  pdf.toPrinter = false;
  pdf.fileName = home() + QStringLiteral("cards.pdf");
  pdf.data = DataFailed;
  pdf.fileKind = FilePdf;
  ASSERT_TRUE(PrintCurrentBatch(*dm_, PurchaseBusiness(), pdf, {})) << prompter_.lastText().toStdString();
  QFile f(pdf.fileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(4) == "%PDF");
  w->close();
  w.reset();

  // The members the accepted lines paid, once each though both kinds paid them.
  TfmCoInfo companies(*dm_);
  companies.show();
  QApplication::processEvents();
  // One company: member 1234567890, the only one paid by an accepted line, though both batches
  // paid it.
  EXPECT_EQ(companies.grid()->model()->rowCount(), 1);
  EXPECT_EQ(companies.panelBox(QStringLiteral("Comp"))->text(), QStringLiteral("가맹업체 1234567890"));
  EXPECT_EQ(companies.panelBox(QStringLiteral("JoinNo"))->text(), QStringLiteral("4000123412341234"));
}

TEST_F(PurchaseEndToEndTest, HeadlessThroughOrvanctl) {
  // Builds a ready-to-send reverse batch directly in the database (state 1, one line of 10,000)
  // instead of typing it.
  sql("INSERT INTO Purchase (ID, Gubun, KigwanID, CorCode, BankID, InfoDate, ProcDate, State, TxTotCnt, TxTotWon, "
      "SendName, BCode) VALUES (31, '2', 5, 'GM77', '21', '2026-12-14', '2026-12-14', 1, 1, 10000, 'JS0009', 'B')");
  sql("INSERT INTO PurchaseSub (PurchaseID, Gubun, ID, SaupNo, JoinNo, BankID, BankNo, Amt, IcheDate, SetDate, State) "
      "VALUES (31, '2', 1, '1234567890', 'JN1', '04', '12345678901234', 10000, '2026-12-15', '2026-12-31', 1)");
  const QString data = home() + QStringLiteral("Data/");
  // Runs orvanctl's send command against the same database and data folder; rc 0 is success, and
  // out and err are printed on failure.
  CtlRun r = RunCtlInstead(dm_, data, {QStringLiteral("send")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(scalar("SELECT State FROM Purchase").toInt(), 2);
  // Default options refuse nothing, so the single line comes back accepted.
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), vanop::AnswerOptions{}, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  r = RunCtlInstead(dm_, data, {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  // The one line is accepted with its approval number, and CoInfo then holds the one paid member.
  EXPECT_EQ(results(31), QStringLiteral("1:3::700000001001"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM CoInfo").toInt(), 1);
  const QString pdf = home() + QStringLiteral("card31.pdf");
  // print writes the batch report as PDF with --pdf and as a text export with --text.
  r = RunCtlInstead(dm_, data,
                    {QStringLiteral("print"), QStringLiteral("--batch"), QStringLiteral("31"), QStringLiteral("--business"),
                     QStringLiteral("purchase"), QStringLiteral("--pdf"), pdf});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(4) == "%PDF");
  const QString text = home() + QStringLiteral("card31.txt");
  r = RunCtlInstead(dm_, data,
                    {QStringLiteral("print"), QStringLiteral("--batch"), QStringLiteral("31"), QStringLiteral("--business"),
                     QStringLiteral("purchase"), QStringLiteral("--text"), text});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  QFile t(text);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QByteArray exported = t.readAll();
  // The export must hold the approval number; the bytes are decoded as CP949 only for the failure
  // message.
  EXPECT_TRUE(exported.contains("700000001001")) << cp949::decode(exported).toStdString();
}

}  // namespace
