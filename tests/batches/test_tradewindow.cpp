// The trade-information batch window and its lines window, driven offscreen
// as a user would, with the scripted prompter answering: the date rules of a
// batch, the checks of an invoice line in their order, copies, the walk to
// unprocessed lines, the result view and the transfer list.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "batches/batchwidgets.h"
#include "convert/layoutdialog.h"
#include "batchtest.h"
#include "db/table.h"
#include "trade/TfmTrade.h"
#include "trade/TfmTradeIcheList.h"
#include "trade/TfmTradeSub.h"
#include "widgets/businesswindows.h"
#include "reports/printing.h"
#include "reports/reportforms.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

// The exact message a successful batch save shows, compared whole, its two carriage returns
// included.
const QString kSaved =
    QStringLiteral("저장되었습니다.\r\r외환은행 앞 송신시 화일전송일 17:00 까지 매매정보를 송신하시기 바랍니다.");

// Fixture adding institution 2 with bank "05", password "5555" and kind "5"; the batch window
// lists it and checks the typed password against it.
class TradeWindowTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    addInstitution(2, QStringLiteral("외환 매매"), QStringLiteral("05"), QStringLiteral("5555"), QStringLiteral("001"),
                   QStringLiteral("5"));
    reload();
  }
  // Showing the window and processing events lets it load its tables and set its widgets before a
  // test touches them; the caller owns the window.
  std::unique_ptr<TfmTrade> open() {
    auto w = std::make_unique<TfmTrade>(*dm_);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Inserts a batch with fixed sender, receiver, dates and totals of 2 lines and 3000; only the
  // ID, state and comment vary.
  void addTrade(int id, int state, const QString& comment = {}) {
    sql("INSERT INTO Trade (ID, KiGwanID, CorCode, BankID, Pass, Gubun, InfoDate, ProcDate, CorNo, ContractNo, State, "
        "TxTotCnt, TxTotWon, SendName, RecvName, BCode, Comment) VALUES (?, 2, '1234567890', '05', '5555', '2', "
        "'2026-12-01', '2026-12-02', '1101111234567', '123456', ?, 2, 3000, 'SEND01', 'RECV01', 'B1', ?)",
        {id, state, comment});
  }
  // Inserts an invoice whose tax amount and paid amount are both money and whose tax number is "T"
  // followed by the ID.
  void addInvoice(int trade, int id, qint64 money, int state, const QString& codeH = {}) {
    sql("INSERT INTO TradeSub (TradeID, ID, MainNo, SubNo, TaxNo, TaxDate, TradeDate, TaxMoney, Money, TranDate, "
        "GoodsName, State, CodeH) VALUES (?, ?, '1234567890', '2345678901', ?, '2026-12-01', '2026-12-01', ?, ?, "
        "'2026-12-20', '부품', ?, ?)",
        {trade, id, QStringLiteral("T%1").arg(id), money, money, state, codeH});
  }
  // The column name is spliced into the text because a bound value cannot name a column; the ID is
  // bound.
  QVariant trade(int id, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM Trade WHERE ID = ?").arg(column), {id});
  }
  // When the batch window opens its lines window modally, the runner shows it, runs the steps and
  // closes it, which returns control to the caller; the cast holds only while the lines window is
  // the one shown.
  void withLines(std::function<void(TfmTradeSub&)> steps) {
    SetModalRunner([steps](QWidget& window) {
      auto& lines = static_cast<TfmTradeSub&>(window);
      lines.show();
      QApplication::processEvents();
      steps(lines);
      lines.close();
    });
  }
  // The texts of one invoice line in entry order; an empty text leaves that field empty.
  struct Typed {
    const char *mainNo, *subNo, *taxMoney, *money, *taxDate, *tranDate, *exeDate;
  };
  // Fills every editor field; the tax number is always the same text with a dash and a space, and
  // the trade date always repeats the invoice date.
  static void type(TfmTradeSub& s, const Typed& t) {
    s.edit(QStringLiteral("MainNo"))->setText(QString::fromLatin1(t.mainNo));
    s.edit(QStringLiteral("SubNo"))->setText(QString::fromLatin1(t.subNo));
    s.edit(QStringLiteral("TaxNo"))->setText(QStringLiteral("2026-1214 0001"));
    s.edit(QStringLiteral("TaxMoney"))->setText(QString::fromLatin1(t.taxMoney));
    s.edit(QStringLiteral("Money"))->setText(QString::fromLatin1(t.money));
    s.edit(QStringLiteral("TaxDate"))->setText(QString::fromLatin1(t.taxDate));
    s.edit(QStringLiteral("TradeDate"))->setText(QString::fromLatin1(t.taxDate));
    s.edit(QStringLiteral("TranDate"))->setText(QString::fromLatin1(t.tranDate));
    s.edit(QStringLiteral("ExeDate"))->setText(QString::fromLatin1(t.exeDate));
    s.edit(QStringLiteral("GoodsName"))->setText(QStringLiteral("전자 부품"));
  }
};

TEST_F(TradeWindowTest, ANewBatchTakesItsDefaultsAndTheTradeDateMayNotPrecedeTheFileDate) {
  // The menu entry's window key makes this window.
  const BusinessWindowFactory make = BusinessWindowFactoryOf(QStringLiteral("Trade"));
  ASSERT_TRUE(make);
  // The window made from the menu key is freed before the test opens its own.
  std::unique_ptr<QWidget> fromMenu(make(dm_.get(), nullptr));
  ASSERT_NE(qobject_cast<TfmTrade*>(fromMenu.get()), nullptr);
  fromMenu.reset();
  auto w = open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("매매 정보 - 의뢰인 정보"));
  // Insert mode fills the defaults checked below: the only institution of kind 5, the first kind
  // with code "1", and both dates.
  w->BtnInsertClick();
  ASSERT_TRUE(w->entering());
  EXPECT_EQ(w->kiGwanBox()->currentText(), QStringLiteral("외환 매매"));  // only institutions of kind 5
  EXPECT_EQ(w->kiGwanBox()->count(), 1);
  EXPECT_EQ(w->kindBox()->currentText(), QStringLiteral("납품대금지급"));
  // The kind's code box and its list set each other.
  auto* kindCode = w->findChild<QLineEdit*>(QStringLiteral("edGubun"));
  ASSERT_NE(kindCode, nullptr);
  EXPECT_TRUE(kindCode->isEnabled());
  EXPECT_EQ(kindCode->text(), QStringLiteral("1"));
  // Typing a code picks the matching kind and picking a kind writes its code, so code "3" selects
  // the third kind and index 1 gives "2".
  kindCode->clear();
  QTest::keyClicks(kindCode, QStringLiteral("3"));
  EXPECT_EQ(w->kindBox()->currentText(), QStringLiteral("외상매출수금"));
  w->kindBox()->setCurrentIndex(1);
  EXPECT_EQ(kindCode->text(), QStringLiteral("2"));
  w->kindBox()->setCurrentIndex(0);
  EXPECT_EQ(w->dateBox(QStringLiteral("InfoDate"))->date(), today());
  EXPECT_EQ(w->dateBox(QStringLiteral("ProcDate"))->date(), QDate(2026, 12, 15));  // the next working day

  // Each case is valid in all but one field: a wrong password, a missing file date, a missing
  // processing date, then a processing date before the file date.
  struct Case {
    const char* pass;
    QDate info, proc;
    const char* message;
  } refusals[] = {
      {"1234", today(), today(), "비밀번호가 틀립니다."},
      {"5555", QDate(), today(), "\"화일전송일\" 항목이 입력되지 않았습니다."},
      {"5555", today(), QDate(), "\"거래(처리)일자\" 항목이 입력되지 않았습니다."},
      {"5555", today(), today().addDays(-1), "\"거래(처리)일\" 은 \"화일전송일\" 의 익일로 설정하여야 합니다."},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.message);
    w->passBox()->setText(QString::fromLatin1(c.pass));
    w->dateBox(QStringLiteral("InfoDate"))->setDate(c.info);
    w->dateBox(QStringLiteral("ProcDate"))->setDate(c.proc);
    // Save(true) returns false on each refusal and writes no batch.
    EXPECT_FALSE(w->Save(true));
    EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
    EXPECT_EQ(count(QStringLiteral("Trade")), 0);
  }
  // The same day is accepted.
  w->dateBox(QStringLiteral("ProcDate"))->setDate(today());
  w->edit(QStringLiteral("CorNo"))->setText(QStringLiteral("110111-1234567"));
  // Index 2 is the kind stored as Gubun "3", and the business number is kept with its dash as
  // typed.
  w->kindBox()->setCurrentIndex(2);
  ASSERT_TRUE(w->Save(true));
  EXPECT_EQ(prompter_.lastText(), kSaved);
  QSqlQuery q = sql("SELECT State, Gubun, BankID, CorCode, Pass, SendName, CorNo, InfoDate, ProcDate FROM Trade");
  ASSERT_TRUE(q.next());
  // A new batch is stored with state -1.
  EXPECT_EQ(q.value(0).toInt(), -1);
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("3"));
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("05"));
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("1234567890"));
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("5555"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("SEND01"));
  EXPECT_EQ(q.value(6).toString(), QStringLiteral("110111-1234567"));
  EXPECT_EQ(q.value(7).toDate(), today());
  EXPECT_EQ(q.value(8).toDate(), today());
}

TEST_F(TradeWindowTest, InvoiceLinesAreCheckedInTurnAndTheBatchAddsThemUp) {
  // Batch 10 is new, state -1, with its processing date one day after its file date; the line
  // checks below measure dates against these two.
  addTrade(10, -1);
  sql("UPDATE Trade SET InfoDate = '2026-12-14', ProcDate = '2026-12-15' WHERE ID = 10");
  reload();
  auto w = open();
  // Each case breaks one rule with every earlier field valid, so the list's order is the order in
  // which the lines window checks an invoice.
  const std::vector<std::pair<Typed, const char*>> refusals = {
      {{"", "2345678901", "1000", "1000", "2026-12-10", "2026-12-20", ""}, "\"주 사업자번호\" 항목이 입력되지 않았습니다."},
      {{"1234567890", "", "1000", "1000", "2026-12-10", "2026-12-20", ""}, "\"부 사업자번호\" 항목이 입력되지 않았습니다."},
      {{"1234567890", "2345678901", "", "1000", "2026-12-10", "2026-12-20", ""},
       "\"세금계산서 발급액\" 항목이 입력되지 않았습니다."},
      {{"1234567890", "2345678901", "1000", "", "2026-12-10", "2026-12-20", ""}, "\"대금지급금액\" 항목이 입력되지 않았습니다."},
      {{"1234567890", "2345678901", "1000", "1000", "2026-12-10", "", ""}, "\"대금결제일\" 항목이 입력되지 않았습니다."},
      {{"1234567890", "2345678901", "1000", "1001", "2026-12-10", "2026-12-20", ""},
       "\"대금지급금액\" 은 \"세금계산서 발급액\" 보다 작거나 같아야 합니다."},
      {{"1234567890", "2345678901", "1000", "1000", "2026-12-10", "2026-12-20", "2026-12-14"},
       "일괄실행 일자는 거래일자보다 크거나 같고 대금결제일보다는 적어야 한다."},
      {{"1234567890", "2345678901", "1000", "1000", "2026-12-10", "2026-12-20", "2026-12-20"},
       "일괄실행 일자는 거래일자보다 크거나 같고 대금결제일보다는 적어야 한다."},
      // The payment date on the file date, or not after the invoice date.
      {{"1234567890", "2345678901", "1000", "1000", "2026-12-10", "2026-12-14", ""},
       "\"대금결제일\" 은 \"화일전송일\", \"세금계산서 발급일\" 보다 커야 합니다."},
      {{"1234567890", "2345678901", "1000", "1000", "2026-12-20", "2026-12-20", ""},
       "\"대금결제일\" 은 \"화일전송일\", \"세금계산서 발급일\" 보다 커야 합니다."},
  };
  withLines([&](TfmTradeSub& s) {
    EXPECT_EQ(s.windowTitle(), QStringLiteral("매매 정보 - 거래인 정보"));
    s.BtnInsertClick();
    ASSERT_TRUE(s.entering());
    // A new line's payment date starts as the batch's file date.
    EXPECT_EQ(s.edit(QStringLiteral("TranDate"))->text(), QStringLiteral("2026-12-14"));
    for (const auto& [typed, message] : refusals) {
      SCOPED_TRACE(message);
      prompter_.clear();
      type(s, typed);
      // A refused save leaves the same new line open, so each following case is typed over it.
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(message));
      EXPECT_EQ(count(QStringLiteral("TradeSub")), 0);
    }
    prompter_.clear();
    // Business numbers typed with a dash or spaces are stored as bare digits, as is the tax
    // number; an execution date on the batch's processing date passes, where the cases above
    // refused the day before it and the payment date itself.
    type(s, {"123-45-67890", "234 56 78901", "1000", "1000", "2026-12-10", "2026-12-20", "2026-12-15"});
    ASSERT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    // The next line starts with the business number and the dates of the last.
    s.BtnInsertClick();
    EXPECT_EQ(s.edit(QStringLiteral("MainNo"))->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(s.edit(QStringLiteral("TaxDate"))->text(), QStringLiteral("2026-12-10"));
    EXPECT_EQ(s.edit(QStringLiteral("TranDate"))->text(), QStringLiteral("2026-12-20"));
    s.edit(QStringLiteral("SubNo"))->setText(QStringLiteral("3456789012"));
    // "5,000" is read with its comma, and 4000 stays within it, so no check refuses the line.
    s.edit(QStringLiteral("TaxMoney"))->setText(QStringLiteral("5,000"));
    s.edit(QStringLiteral("Money"))->setText(QStringLiteral("4000"));
    ASSERT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  });
  // Opening the lines window runs the steps above; once it returns, the batch holds 2 lines with
  // the paid sum 1000 + 4000 = 5000, and its state has moved from -1 to 1.
  w->BtnYouClick();
  EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || MainNo || ':' || SubNo || ':' || TaxNo || ':' || Money || ':' || "
                   "COALESCE(ExeDate, '-') || ':' || State, ',') FROM (SELECT * FROM TradeSub ORDER BY ID)")
                .toString(),
            QStringLiteral("1:1234567890:2345678901:202612140001:1000:2026-12-15:1,"
                           "2:1234567890:3456789012::4000:-:1"));
  EXPECT_EQ(trade(10, "State").toInt(), 1);
  EXPECT_EQ(trade(10, "TxTotCnt").toInt(), 2);
  EXPECT_EQ(trade(10, "TxTotWon").toLongLong(), 5000);
}

TEST_F(TradeWindowTest, AFailedLinesCopyTakesOnlyRefusedLinesAndNoneWhenNoneWasRefused) {
  // Batch 10 came back with one line accepted, code "0000", and one refused, "E101"; batch 20 had
  // only accepted lines.
  addTrade(10, 3, QStringLiteral("원본"));
  addInvoice(10, 1, 1000, 3, QStringLiteral("0000"));
  addInvoice(10, 2, 2000, 3, QStringLiteral("E101"));
  addTrade(20, 3, QStringLiteral("모두 정상"));
  addInvoice(20, 1, 1000, 3, QStringLiteral("0000"));
  reload();
  auto w = open();
  struct Case {
    int source;
    QString lines;
    int count;
    qint64 won;
  } cases[] = {{10, QStringLiteral("2:2000:1"), 1, 2000}, {20, QString(), 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The copy is taken from whichever batch is current.
    ASSERT_TRUE(dm_->table(QStringLiteral("Trade")).locate({QStringLiteral("ID")}, {c.source}));
    w->CopyFailedClick();
    // Only copies have comments starting with the copy prefix, so the count grows to 1 and then 2;
    // batch 20 still yields a copy, just with no lines.
    ASSERT_EQ(count(QStringLiteral("Trade"), QStringLiteral("Comment LIKE '불능%'")), c.source == 10 ? 1 : 2);
    // The newest row by rowid is the copy just made.
    const int copy = scalar("SELECT ID FROM Trade ORDER BY rowid DESC LIMIT 1").toInt();
    EXPECT_EQ(trade(copy, "State").toInt(), 1);
    EXPECT_EQ(trade(copy, "TxTotCnt").toInt(), c.count);
    EXPECT_EQ(trade(copy, "TxTotWon").toLongLong(), c.won);
    EXPECT_EQ(trade(copy, "InfoDate").toDate(), today());
    EXPECT_EQ(trade(copy, "ProcDate").toDate(), QDate(2026, 12, 15));
    EXPECT_EQ(trade(copy, "CorNo").toString(), QStringLiteral("1101111234567"));
    EXPECT_TRUE(trade(copy, "Comment").toString().startsWith(QStringLiteral("불능 자료 복사 - ")));
    EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || Money || ':' || State, ',') FROM TradeSub WHERE TradeID = ?",
                     {copy})
                  .toString(),
              c.lines);
  }
}

TEST_F(TradeWindowTest, TheUnprocessedWalkPassesProcessedLinesAndTheResultViewCountsThem) {
  // Only the third line has a refusal code; the batch's totals say 3 received, 2 processed and 1
  // not.
  addTrade(10, 3);
  addInvoice(10, 1, 1000, 3, QStringLiteral("0000"));
  addInvoice(10, 2, 2000, 3, QStringLiteral("0000"));
  addInvoice(10, 3, 4000, 3, QStringLiteral("E101"));
  sql("UPDATE Trade SET TotCnt = 3, TotWon = 7000, OkCnt = 2, OkWon = 3000, FailCnt = 1, FailWon = 4000");
  reload();
  auto w = open();
  withLines([&](TfmTradeSub& s) {
    s.BtnErrClick();
    EXPECT_EQ(dm_->table(QStringLiteral("TradeSub")).toInt(QStringLiteral("ID")), 3);
    prompter_.clear();
    s.BtnErrClick();
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("미처리된 자료가 없습니다."));
  });
  w->BtnYouClick();
  EXPECT_EQ(trade(10, "State").toInt(), 3);  // a received batch stays received

  TfmTradeRes view(*dm_);
  EXPECT_EQ(view.windowTitle(), QStringLiteral("매매정보 결과 보기"));
  // The received, processed and unprocessed figures read 3, 2 and 1, the counts set on the batch
  // above.
  EXPECT_EQ(view.figure(0, QStringLiteral("수 신 완 료"), 0), QStringLiteral("3"));
  EXPECT_EQ(view.figure(0, QStringLiteral("정 상 처 리"), 0), QStringLiteral("2"));
  EXPECT_EQ(view.figure(0, QStringLiteral("미   처   리"), 0), QStringLiteral("1"));
  EXPECT_EQ(view.figure(1, QStringLiteral("정 상 처 리"), 0), QStringLiteral("2"));
}

TEST_F(TradeWindowTest, TheTransferListOpensOnlyForABatchWithTransfers) {
  addTrade(10, 3);
  addTrade(20, 3);
  // Only batch 20 has a transfer, with one detail line; batch 10 has none.
  sql("INSERT INTO TradeIche (ID, TradeID, CorCode, CorNo, ContractNo, TotCnt, TotWon, ExeDate, Gubun) VALUES "
      "(1, 20, '1234567890', '1101111234567', '123456', 1, 998500, '2026-12-18', '2')");
  sql("INSERT INTO TradeIcheSub (ID, TradeIcheID, OutBankNo, OutWon, Commission, InWon, InBanKNo, MainSaupNo, GuBun) "
      "VALUES (1, 1, '12345678901', 1000000, 1500, 998500, '98765432101', '1234567890', '자금이체')");
  reload();
  auto w = open();
  int opened = 0;
  // Any modal window here is the transfer list, and the counter records each opening.
  SetModalRunner([&](QWidget& window) {
    auto& list = dynamic_cast<TfmTradeIcheList&>(window);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("외환매매정보 - 자금 이체/상환 내역"));
    EXPECT_EQ(list.transfers()->model()->rowCount(), 1);
    EXPECT_EQ(list.transfers()->model()->index(0, 0).data().toString(), QStringLiteral("자금이체"));
    EXPECT_EQ(list.lines()->model()->rowCount(), 1);
    ++opened;
  });
  // Batch 10 is current on opening, with the button as browse mode leaves it.
  DbTable& trades = dm_->table(QStringLiteral("Trade"));
  ASSERT_EQ(trades.toInt(QStringLiteral("ID")), 10);
  // On batch 10 the click is refused with a message and opens nothing.
  w->BtnResultListClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("해당 거래 내역서가 없습니다."));
  EXPECT_EQ(opened, 0);
  ASSERT_TRUE(trades.locate({QStringLiteral("ID")}, {20}));
  // Moving to batch 20 enables the button, and one click opens the list once.
  EXPECT_TRUE(w->commands()->button(QStringLiteral("BtnResultList"))->isEnabled());
  w->BtnResultListClick();
  EXPECT_EQ(opened, 1);
  // Back on a batch without transfers the button follows it.
  ASSERT_TRUE(trades.locate({QStringLiteral("ID")}, {10}));
  EXPECT_FALSE(w->commands()->button(QStringLiteral("BtnResultList"))->isEnabled());
}

TEST_F(TradeWindowTest, SearchesMatchContainedTextsAndInclusiveDateRanges) {
  addTrade(10, 3);
  addTrade(20, 1);
  addTrade(30, 1);
  // Batches 20 and 30 share the contract number and processing date; batch 10 keeps the fixture's
  // values.
  sql("UPDATE Trade SET ContractNo = '77-0099', ProcDate = '2026-12-10' WHERE ID IN (20, 30)");
  addInvoice(20, 1, 1000, 1);
  addInvoice(20, 2, 2000, 1);
  sql("UPDATE TradeSub SET GoodsName = '전자 부품 A' WHERE ID = 2");
  reload();
  DbTable& trades = dm_->table(QStringLiteral("Trade"));
  TfmFindTrade find(*dm_, trades);
  // The text is trimmed and matched as contained, so " 0099 " finds "77-0099".
  find.textBox(QStringLiteral("ContractNo"))->setText(QStringLiteral(" 0099 "));
  find.dateBox(QStringLiteral("ProcDate"), false)->setDate(QDate(2026, 12, 10));
  // Since moving the true box before the false box below leaves no match, the true box is the
  // range's end; both on one day still match that day.
  find.dateBox(QStringLiteral("ProcDate"), true)->setDate(QDate(2026, 12, 10));
  ASSERT_TRUE(find.findFirst());
  EXPECT_EQ(trades.toInt(QStringLiteral("ID")), 20);
  // The next match after 20 is 30, and a further step fails with its own message.
  ASSERT_TRUE(find.findNext());
  EXPECT_EQ(trades.toInt(QStringLiteral("ID")), 30);
  EXPECT_FALSE(find.findNext());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("더 이상 찾을 수 없습니다."));
  // An end before the start matches nothing, and findFirst's message differs from findNext's.
  find.dateBox(QStringLiteral("ProcDate"), true)->setDate(QDate(2026, 12, 9));
  EXPECT_FALSE(find.findFirst());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("조건에 해당하는 자료를 찾을 수 없습니다."));

  ASSERT_TRUE(trades.locate({QStringLiteral("ID")}, {20}));
  DbTable& lines = dm_->table(QStringLiteral("TradeSub"));
  TfmFindTradeSub findLine(*dm_, lines);
  findLine.textBox(QStringLiteral("GoodsName"))->setText(QStringLiteral("부품 A"));
  ASSERT_TRUE(findLine.findFirst());
  EXPECT_EQ(lines.toInt(QStringLiteral("ID")), 2);
}

// The full report prints the bank's text only beside a line it refused.
TEST(TradeReport, TheResultTextPrintsOnlyForARefusedLine) {
  // The "trade" print's full report has a detail item that prints the line field Result through an
  // onPrint callback.
  const BatchPrint* print = BatchPrintOf(QStringLiteral("trade"));
  ASSERT_NE(print, nullptr);
  const report::Form form = print->fullReport();
  const report::Band* detail = form.band(report::kDetailBand);
  ASSERT_NE(detail, nullptr);
  const report::Item* result = nullptr;
  for (const report::Item& item : detail->items)
    if (item.kind == report::Item::LineField && item.text == QLatin1String("Result")) result = &item;
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(result->onPrint);
  report::FixedData data;
  data.fields = {QStringLiteral("CodeH"), QStringLiteral("Result")};
  data.rows = {{QStringLiteral("0000"), QStringLiteral("정상처리")}, {QStringLiteral("E101"), QStringLiteral("한도 초과")}};
  // The second value picks the row: the row coded "0000" prints nothing and the row coded "E101"
  // prints its Result text.
  EXPECT_EQ(result->onPrint({data, 0, 1}), QString());
  EXPECT_EQ(result->onPrint({data, 1, 1}), QStringLiteral("한도 초과"));
}

// Pictures of the windows holding a received batch, for a person to look
// at: run only with SCREENSHOT_DIR set.
TEST_F(TradeWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Skipped unless the variable names a folder; the font is set so the pictures are drawn with one
  // known typeface.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  addTrade(10, 3, QStringLiteral("12월 납품대금"));
  addInvoice(10, 1, 1000000, 3, QStringLiteral("0000"));
  addInvoice(10, 2, 500000, 3, QStringLiteral("E101"));
  sql("UPDATE TradeSub SET Result = CASE ID WHEN 1 THEN '정상처리' ELSE '세금계산서 확인 불가' END, "
      "ProcNo = CASE ID WHEN 1 THEN '42' END, ProcMoney = CASE ID WHEN 1 THEN 450000 END");
  // The batch's figures are set to agree with its two lines: 1,000,000 accepted and 500,000
  // refused.
  sql("UPDATE Trade SET RecvDate = '2026-12-14', TxTotCnt = 2, TxTotWon = 1500000, TotCnt = 2, TotWon = 1500000, "
      "OkCnt = 1, OkWon = 1000000, FailCnt = 1, FailWon = 500000");
  addTrade(11, 1, QStringLiteral("새 의뢰"));
  sql("INSERT INTO TradeIche (ID, TradeID, CorCode, CorNo, ContractNo, TotCnt, TotWon, ExeDate, Gubun) VALUES "
      "(1, 10, '1234567890', '1101111234567', '123456', 1, 999500, '2026-12-18', '2'), "
      "(2, 10, '1234567890', '1101111234567', '123456', 1, 1000000, '2026-12-18', '3')");
  sql("INSERT INTO TradeIcheSub (ID, TradeIcheID, OutBankNo, OutWon, Commission, InWon, InBanKNo, GumaeNo, MainSaupNo, "
      "SubSaupNo, EtcInfo, GuBun) VALUES (1, 1, '10020030040', 1000000, 500, 999500, '50060070080', 'T1', "
      "'1234567890', '2345678901', '부품', '자금이체')");
  reload();
  auto w = open();
  w->resize(1100, 520);
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/trade_batches.png")));
  {
    // Each window lives in its own block, so it is destroyed before the next one is shown.
    TfmTradeRes r(*dm_);
    r.show();
    QApplication::processEvents();
    EXPECT_TRUE(r.grab().save(dir + QStringLiteral("/trade_results.png")));
  }
  {
    TfmTradeIcheList list(*dm_);
    list.show();
    QApplication::processEvents();
    EXPECT_TRUE(list.grab().save(dir + QStringLiteral("/trade_transfers.png")));
  }
  TfmTradeSub s(*dm_);
  s.show();
  QApplication::processEvents();
  EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/trade_lines.png")));
}

// "자료변환" opens the trade layouts and appends the file's invoices after
// the batch's lines, up to the first record it refuses.
TEST_F(TradeWindowTest, DataConversionAppendsInvoicesUpToTheRefusedRecord) {
  addTrade(10, 1);
  addInvoice(10, 1, 1000, 1);
  sql(QStringLiteral("INSERT INTO CatchTrade (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, "
                     "Field4S, Field4N, Field5S, Field5N, Field6S, Field6N, Field7S, Field7N, Field8S, Field8N, "
                     "Field9S, Field9N, Field10S, Field10N, Field11S, Field11N) VALUES ('본점', 0, 1, 12, 13, 12, "
                     "25, 10, 35, 8, 43, 8, 51, 10, 61, 10, 71, 8, 79, 12, 91, 6, 97, 8)"));
  reload();
  // Records are fixed-width, and only the fourth piece, the issue date, differs between them.
  auto record = [](const char* taxDate) -> QByteArray {
    return QByteArray("123-45-67890" "2208112345  " "T-0001    ") + taxDate +
           QByteArray("20261202" "1000000   " "900000    " "20261220" "CHAIR       " "A1    " "20261221\r\n");
  };
  // The second record's issue date has month 13, so conversion stops there and the valid third
  // record is not converted.
  writeFile(QStringLiteral("trade.txt"), record("20261201") + record("20261315") + record("20261201"));
  auto w = open();
  bool dialogShown = false;
  // Two modal windows open in turn: the lines window, whose convert button opens the layout
  // dialog; the dialog is given the file and converts, and back in the lines window 2 rows show
  // with highest ID 2.
  SetModalRunner([&](QWidget& window) {
    if (auto* d = qobject_cast<LayoutDialog*>(&window)) {
      dialogShown = true;
      EXPECT_EQ(d->windowTitle(), QStringLiteral("매매정보 자료변환"));
      prompter_.chooseFile(home() + QStringLiteral("trade.txt"));
      d->commands()->trigger(QStringLiteral("BtnConvert"));
      return;
    }
    auto& lines = static_cast<TfmTradeSub&>(window);
    lines.show();
    QApplication::processEvents();
    lines.commands()->trigger(QStringLiteral("BtnConvert"));
    EXPECT_EQ(lines.grid()->model()->rowCount(), 2);
    EXPECT_EQ(lines.highestLineId(), 2);
    lines.close();
  });
  w->BtnYouClick();
  // The runner is cleared so no later modal window calls the lambda, which captures this test's
  // locals.
  SetModalRunner(nullptr);
  EXPECT_TRUE(dialogShown);
  // The last two messages are the refusal of the bad date and a total of one converted record.
  EXPECT_EQ(prompter_.texts().mid(prompter_.texts().size() - 2),
            (QStringList{QStringLiteral("\"20261315\"는 적절하지 않은 발급일 데이타입니다."),
                         QStringLiteral("총 1 건의 자료가 변환되었습니다.")}));
  // The stored amount is the record's second amount, 900000, not the first, 1000000.
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || TaxNo || ':' || Money, ' ') FROM "
                                  "(SELECT * FROM TradeSub WHERE TradeID = 10 ORDER BY ID)")).toString(),
            QStringLiteral("1:T1:1000 2:T0001:900000"));  // numbers are kept without "-"
}

}  // namespace
