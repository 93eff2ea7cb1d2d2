// A trade-information batch on its whole road, driven through the windows:
// typed into the batch and lines windows, sent through the send/receive
// window over the real transport library into the embedded mailbox,
// answered there by the local VAN operator with one invoice refused and the
// transfers and repayments of the accepted one, received through the same
// window, then looked at in the result view, the transfer list and a PDF
// report.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

#include "batches/batchwidgets.h"
#include "comm/TfmEdi.h"
#include "comm/exchangetest.h"
#include "db/table.h"
#include "mailboxtest.h"
#include "reports/printing.h"
#include "trade/TfmTrade.h"
#include "trade/TfmTradeIcheList.h"
#include "trade/TfmTradeSub.h"
#include "trade/tradeops.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Fixture over the embedded mailbox that adds one trade institution and its result codes before
// any window opens.
class TradeEndToEndTest : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    // Part '5', bank 05 and password 5555. TS0002 is the send name and TR0002 the receive name
    // that the exchange rows show.
    sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, Pass, SendName, RecvName, BCode) VALUES "
        "('5', 2, '외환 매매', '05', 'TRD001', '5555', 'TS0002', 'TR0002', 'B1')");
    // Result codes of bank 05. Their names are what the refused and accepted lines end up with in
    // TradeSub.Result.
    sql("INSERT INTO FBCodes (BankID, Kind, ID, Name) VALUES ('05', 'H', '0000', '정상처리'), "
        "('05', 'H', 'E101', '세금계산서 확인 불가')");
    // The tables are reopened after the direct inserts and before any window uses them.
    ASSERT_TRUE(dm_->ReopenAllTables());
  }
};

TEST_F(TradeEndToEndTest, BatchTypedSentAnsweredWithARefusalAndTransfersAndReceived) {
  auto batches = std::make_unique<TfmTrade>(*dm_);
  batches->show();
  QApplication::processEvents();
  // The password typed must match the institution's Pass, 5555, for the save to succeed.
  batches->BtnInsertClick();
  batches->passBox()->setText(QStringLiteral("5555"));
  batches->edit(QStringLiteral("CorNo"))->setText(QStringLiteral("1101111234567"));
  batches->edit(QStringLiteral("ContractNo"))->setText(QStringLiteral("123456"));
  ASSERT_TRUE(batches->Save(true)) << prompter_.lastText().toStdString();
  const int batchId = scalar("SELECT ID FROM Trade").toInt();

  struct Line {
    const char *sub, *taxNo, *taxMoney, *money, *goods;
  };
  // The tax amount of the first line is typed with thousands separators. The line amounts 1000000
  // + 500000 give the batch total 1500000 checked below.
  const Line lines[] = {{"2345678901", "20261210-0001", "1,100,000", "1000000", "ABC-100 부품"},
                        {"3456789012", "20261210-0002", "550000", "500000", "전자부품 일괄 납품분"}};
  prompter_.clear();
  // The lines window opens modally from BtnYouClick, so this runner fills it in and closes it. The
  // runner is reset right after the click.
  SetModalRunner([&](QWidget& window) {
    auto& s = static_cast<TfmTradeSub&>(window);
    s.show();
    QApplication::processEvents();
    for (const Line& l : lines) {
      s.BtnInsertClick();
      s.edit(QStringLiteral("MainNo"))->setText(QStringLiteral("123-45-67890"));
      s.edit(QStringLiteral("SubNo"))->setText(QString::fromLatin1(l.sub));
      s.edit(QStringLiteral("TaxNo"))->setText(QString::fromLatin1(l.taxNo));
      s.edit(QStringLiteral("TaxDate"))->setText(QStringLiteral("2026-12-10"));
      s.edit(QStringLiteral("TradeDate"))->setText(QStringLiteral("2026-12-10"));
      s.edit(QStringLiteral("TaxMoney"))->setText(QString::fromLatin1(l.taxMoney));
      s.edit(QStringLiteral("Money"))->setText(QString::fromLatin1(l.money));
      s.edit(QStringLiteral("TranDate"))->setText(QStringLiteral("2026-12-20"));
      s.edit(QStringLiteral("GoodsName"))->setText(QString::fromUtf8(l.goods));
      EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    }
    s.close();
  });
  batches->BtnYouClick();
  SetModalRunner(nullptr);
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  // After the lines are entered the batch is in state 1, with a count of 2 and a total of 1500000.
  EXPECT_EQ(scalar("SELECT State || ':' || TxTotCnt || ':' || TxTotWon FROM Trade").toString(),
            QStringLiteral("1:2:1500000"));

  {
    auto edi = openEdi(kModeSend);
    ASSERT_EQ(edi->statusLabel()->text(), QStringLiteral("\"송신\" 버튼을 누르세요."));
    EXPECT_EQ(ediRow(*edi, 0), QStringList({"외환 매매", "TS0002", "2", "매매 정보"}));
    edi->sendButton()->click();
    EXPECT_EQ(edi->statusLabel()->text(), QStringLiteral("송신 성공."));
    edi->exitButton()->click();
  }
  // A successful send moves the batch to state 2.
  EXPECT_EQ(scalar("SELECT State FROM Trade").toInt(), 2);

  vanop::AnswerOptions options;
  options.refusals.insert(2, QStringLiteral("E101"));
  options.tradeTransfers = true;
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), options, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(answered.written, QStringList{QStringLiteral("TR0002")});

  {
    auto edi = openEdi(kModeReceive);
    EXPECT_FALSE(edi->statusIsError()) << edi->statusLabel()->text().toStdString();
    // The trade block, then the transfers and the repayments.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(ediRow(*edi, row).mid(0, 3), QStringList({"외환 매매", "TR0002", row == 0 ? "2" : "1"}));
    edi->exitButton()->click();
  }
  EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || CodeH || ':' || Result || ':' || State, ',') FROM "
                   "(SELECT * FROM TradeSub ORDER BY ID)")
                .toString(),
            QStringLiteral("1:0000:정상처리:3,2:E101:세금계산서 확인 불가:3"));

  DbTable& trades = dm_->table(QStringLiteral("Trade"));
  ASSERT_TRUE(trades.locate({QStringLiteral("ID")}, {batchId}));
  EXPECT_EQ(trades.toInt(QStringLiteral("State")), 3);
  std::vector<QString> shown;
  // The result view gives counts in column 0 and amounts in column 1. Received 2, processed 1 and
  // not processed 1 match amounts of 1,500,000, 1,000,000 and 500,000, the accepted line first.
  // The list then gives 2 transfers, the first of kind 자금이체.
  SetModalRunner([&](QWidget& window) {
    if (auto* view = qobject_cast<TfmTradeRes*>(&window)) {
      for (const char* row : {"수 신 완 료", "정 상 처 리", "미   처   리"})
        shown.push_back(view->figure(0, QString::fromUtf8(row), 0));
      for (const char* row : {"총   의   뢰", "정 상 처 리", "미   처   리"})
        shown.push_back(view->figure(1, QString::fromUtf8(row), 1));
    } else if (auto* list = qobject_cast<TfmTradeIcheList*>(&window)) {
      shown.push_back(QString::number(list->transfers()->model()->rowCount()));
      shown.push_back(list->transfers()->model()->index(0, 0).data().toString());
      shown.push_back(list->lines()->model()->index(0, 8).data().toString());
    }
  });
  batches->BtnResultClick();
  // The result view is opened first, and the list command must be enabled before it is clicked.
  ASSERT_TRUE(batches->commands()->button(QStringLiteral("BtnResultList"))->isEnabled());
  batches->BtnResultListClick();
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], QStringLiteral("2"));
  EXPECT_EQ(shown[1], QStringLiteral("1"));
  EXPECT_EQ(shown[2], QStringLiteral("1"));
  EXPECT_TRUE(shown[3].contains(QStringLiteral("1,500,000"))) << shown[3].toStdString();
  EXPECT_TRUE(shown[4].contains(QStringLiteral("1,000,000"))) << shown[4].toStdString();
  EXPECT_TRUE(shown[5].contains(QStringLiteral("500,000"))) << shown[5].toStdString();
  EXPECT_EQ(shown[6], QStringLiteral("2"));
  EXPECT_EQ(shown[7], QStringLiteral("자금이체"));
  EXPECT_FALSE(shown[8].isEmpty());

  // "정상자료" holds the line the bank processed, "불능자료" the refused one,
  // and the report says which it shows.
  for (const auto& [data, taxNo, name] : {std::tuple{DataOk, "202612100001", "정상자료"},
                                          std::tuple{DataFailed, "202612100002", "불능자료"}}) {
    TFBPrintOption preview;
    preview.data = data;
    QStringList seen;
    ASSERT_TRUE(PrintCurrentBatch(*dm_, TradeBusiness(), preview,
                                  [&](const report::Form&, const report::ReportData& d) {
                                    seen << QString::number(d.rowCount()) << d.lineText(0, QStringLiteral("TaxNo"))
                                         << d.figure(kSelectionFigure);
                                    return true;
                                  }));
    EXPECT_EQ(seen, QStringList({QStringLiteral("1"), QString::fromLatin1(taxNo), QString::fromUtf8(name)}));
  }

  // The refused lines as a PDF report.
  TFBPrintOption pdf;
  // Writes the refused lines to a PDF file instead of a printer, with no preview callback. The
  // file must begin with "%PDF".
  pdf.toPrinter = false;
  pdf.fileName = home() + QStringLiteral("trade.pdf");
  pdf.data = DataFailed;
  pdf.fileKind = FilePdf;
  ASSERT_TRUE(PrintCurrentBatch(*dm_, TradeBusiness(), pdf, {})) << prompter_.lastText().toStdString();
  QFile f(pdf.fileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(4) == "%PDF");
}

}  // namespace
