// The e-receivable and purchase-fund loan window pairs, driven offscreen as
// a user would, with the scripted prompter answering: the batch date rules,
// the checks of a claim and of an invoice in their order, the approval list
// opening and clearing its boxes, hyphenated accounts and the result views.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "batches/batchdialogs.h"
#include "batches/batchwidgets.h"
#include "batchtest.h"
#include "convert/layoutdialog.h"
#include "db/table.h"
#include "loan/TfmCHBTrade.h"
#include "loan/TfmCHBTradeSub.h"
#include "receivable/TfmCTrade.h"
#include "receivable/TfmCTradeSub.h"
#include "widgets/businesswindows.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

// setCurrentIndex alone does not emit activated(), so it is emitted by hand to run the window's
// handlers as a user's pick would.
void choose(QComboBox* list, int index) {
  list->setCurrentIndex(index);
  emit list->activated(index);
}

// Installs a modal runner for the next window opened modally; it casts that window to Lines
// unchecked, so the caller must know which window comes next. It shows the window, flushes events,
// runs the steps and closes it.
template <typename Lines>
void withLines(std::function<void(Lines&)> steps) {
  SetModalRunner([steps](QWidget& window) {
    auto& lines = static_cast<Lines&>(window);
    lines.show();
    QApplication::processEvents();
    steps(lines);
    lines.close();
  });
}

// Only institutions 3 and 7 are used for batches; 2 shares 3's work kind but sits at bank 05.
class FinancingWindowTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // Trade information shares the receivables' work kind at another bank.
    addInstitution(2, QStringLiteral("외환 매매"), QStringLiteral("05"), QStringLiteral("5555"), QStringLiteral("001"),
                   QStringLiteral("5"));
    addInstitution(3, QStringLiteral("전자 외상"), QStringLiteral("21"), QStringLiteral("2121"), QStringLiteral("001"),
                   QStringLiteral("5"));
    addInstitution(7, QStringLiteral("구매 대출"), QStringLiteral("21"), QStringLiteral("7777"), QStringLiteral("001"),
                   QStringLiteral("7"));
    reload();
  }
  // Clearing the runner stops a later test from inheriting one that captures this test's locals.
  void TearDown() override {
    SetModalRunner(nullptr);
    BatchTest::TearDown();
  }
  // The window is built on the data module, shown and given one event pass so its first layout
  // runs; the caller owns it.
  template <typename W>
  std::unique_ptr<W> open() {
    auto w = std::make_unique<W>(*dm_);
    w->show();
    QApplication::processEvents();
    return w;
  }
};

TEST_F(FinancingWindowTest, TheMenuKeysMakeBothBatchWindows) {
  // Each menu key must yield a factory, and the window it builds must carry the caption paired
  // with that key.
  for (const auto& [key, caption] : {std::pair{"CTrade", "조흥전자외상매출"},
                                     std::pair{"CHBTrade", "기업구매자금 대출 정보 - 의뢰인 정보"}}) {
    SCOPED_TRACE(key);
    const BusinessWindowFactory make = BusinessWindowFactoryOf(QString::fromLatin1(key));
    ASSERT_TRUE(make);
    // The factory gets dm_ and no parent; the unique_ptr takes ownership of the window.
    std::unique_ptr<QWidget> w(make(dm_.get(), nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(caption));
  }
}

// Of the three institutions only 3 appears: 2 has the same kind but is at bank 05, and 7 is at
// bank 21 under another kind.
TEST_F(FinancingWindowTest, AReceivableBatchOffersOnlyBank21AndTakesItsInstitutionsAccount) {
  auto w = open<TfmCTrade>();
  w->BtnInsertClick();
  ASSERT_TRUE(w->entering());
  EXPECT_EQ(w->kiGwanBox()->count(), 1);
  EXPECT_EQ(w->kiGwanBox()->currentText(), QStringLiteral("전자 외상"));
  EXPECT_EQ(w->dateBox(QStringLiteral("InfoDate"))->date(), today());
  // The default processing date is 2026-12-15, the day after today(), which is 2026-12-14 here.
  EXPECT_EQ(w->dateBox(QStringLiteral("ProcDate"))->date(), QDate(2026, 12, 15));
  struct Case {
    const char* pass;
    QDate info, proc;
    const char* message;
  } refusals[] = {
      {"1234", today(), today(), "비밀번호가 틀립니다."},
      {"2121", QDate(), today(), "\"화일전송일\" 항목이 입력되지 않았습니다."},
      {"2121", today(), QDate(), "\"거래(처리)일자\" 항목이 입력되지 않았습니다."},
      {"2121", today(), today().addDays(-1), "\"거래(처리)일\" 은 \"화일전송일\" 의 익일로 설정하여야 합니다."},
  };
  // Each refusal breaks one rule and must leave CTrade empty; the cases run in order: password,
  // then each date missing, then a processing date before the info date.
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.message);
    w->passBox()->setText(QString::fromLatin1(c.pass));
    w->dateBox(QStringLiteral("InfoDate"))->setDate(c.info);
    w->dateBox(QStringLiteral("ProcDate"))->setDate(c.proc);
    EXPECT_FALSE(w->Save(true));
    EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
    EXPECT_EQ(count(QStringLiteral("CTrade")), 0);
  }
  prompter_.clear();
  // This leaves both dates on today(); equal dates are accepted, and the last refusal only set the
  // processing date a day earlier.
  w->dateBox(QStringLiteral("ProcDate"))->setDate(today());
  w->commentBox()->setText(QStringLiteral("12월 외상"));
  ASSERT_TRUE(w->Save(true));
  // A receivable batch saves without any prompt; on failure the prompts are printed to show which
  // check fired.
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  // A new batch is stored at state -1, and MoBankNo is never typed: it comes from the chosen
  // institution.
  EXPECT_EQ(scalar("SELECT State || ':' || BankID || ':' || KiGwanID || ':' || Pass || ':' || MoBankNo || ':' || "
                   "Comment FROM CTrade")
                .toString(),
            QStringLiteral("-1:21:3:2121:123-456789-012:12월 외상"));
}

// Batch 10 starts at state 0 with a single line, ID 7 for 100; the new line must take ID 8 and the
// totals must grow.
TEST_F(FinancingWindowTest, ClaimsAreCheckedInTurnAndFollowTheHighestLineNumber) {
  sql("INSERT INTO CTrade (ID, KiGwanID, CorCode, BankID, Pass, InfoDate, ProcDate, State, TxtTotCnt, TxtTotWon) "
      "VALUES (10, 3, '1234567890', '21', '2121', '2026-12-14', '2026-12-15', 0, 1, 100)");
  sql("INSERT INTO CTradeSub (CTradeID, ID, YSangNo, Gubun, YSangWon, SaNo, YSangBankNo, EndDate, ResultBankNo, State) "
      "VALUES (10, 7, 'OLD', '1', 100, '1', '1', '2027-01-01', '1', 0)");
  reload();
  auto w = open<TfmCTrade>();
  struct Typed {
    const char *no, *saNo, *account, *settlement, *amount, *endDate;
    int kind;
    const char* message;
  };
  // Each row empties one field of an otherwise good claim, listed in the order the window checks
  // them, so the message shows which check fires first.
  const Typed refusals[] = {
      {"", "1234567890", "210123456789", "10020300400", "5000", "2027-03-31", 0, "외상채권번호를 입력하여주세요"},
      {"C-1", "1234567890", "210123456789", "10020300400", "5000", "2027-03-31", -1, "구분을 입력하여주세요"},
      {"C-1", "1234567890", "210123456789", "10020300400", "", "2027-03-31", 0, "외상채권금액을 입력하여주세요"},
      {"C-1", "", "210123456789", "10020300400", "5000", "2027-03-31", 0, "사업자번호를 입력하여주세요"},
      {"C-1", "1234567890", "", "10020300400", "5000", "2027-03-31", 0, "외상채권번호 입력하여주세요"},
      {"C-1", "1234567890", "210123456789", "", "5000", "2027-03-31", 0, "결제계좌번호를 입력하여주세요"},
      {"C-1", "1234567890", "210123456789", "10020300400", "5000", "", 0, "만기일자를 입력하여주세요"},
  };
  // Every field is written on each call, so one case's blank field is gone when the next case is
  // typed.
  auto type = [](TfmCTradeSub& s, const Typed& t) {
    s.edit(QStringLiteral("YSangNo"))->setText(QString::fromLatin1(t.no));
    s.edit(QStringLiteral("SaNo"))->setText(QString::fromLatin1(t.saNo));
    s.edit(QStringLiteral("YSangBankNo"))->setText(QString::fromLatin1(t.account));
    s.edit(QStringLiteral("ResultBankNo"))->setText(QString::fromLatin1(t.settlement));
    s.edit(QStringLiteral("YSangWon"))->setText(QString::fromLatin1(t.amount));
    s.edit(QStringLiteral("EndDate"))->setText(QString::fromLatin1(t.endDate));
    // A negative kind clears the Gubun box itself, which leaves the code empty whatever the list
    // shows.
    if (t.kind < 0)
      s.edit(QStringLiteral("Gubun"))->clear();
    else
      choose(s.kindList(), t.kind);
  };
  withLines<TfmCTradeSub>([&](TfmCTradeSub& s) {
    EXPECT_EQ(s.windowTitle(), QStringLiteral("전자외상매출상세화면"));
    s.BtnInsertClick();
    ASSERT_TRUE(s.entering());
    for (const Typed& t : refusals) {
      SCOPED_TRACE(t.message);
      // The prompter is cleared per case, so lastText belongs to this save alone.
      prompter_.clear();
      type(s, t);
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(t.message));
    }
    prompter_.clear();
    // Kind index 1 shows as '어음' and is stored as Gubun '2', which the query below checks.
    type(s, {"C-1", "1234567890", "210123456789", "10020300400", "1234567890123", "2027-03-31", 1, ""});
    ASSERT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    EXPECT_EQ(s.kindList()->currentText(), QStringLiteral("어음"));
  });
  // BtnYouClick opens the lines window modally, which runs the steps above; the checks below run
  // after it has closed.
  w->BtnYouClick();
  // The new line takes ID 8, one past the highest existing line (7), and is stored at state 1.
  EXPECT_EQ(scalar("SELECT ID || ':' || Gubun || ':' || YSangWon || ':' || State FROM CTradeSub WHERE YSangNo = 'C-1'")
                .toString(),
            QStringLiteral("8:2:1234567890123:1"));
  // The settlement account is kept as the bank writes it.
  EXPECT_TRUE(scalar("SELECT ResultBankNo FROM CTradeSub WHERE ID = 8").toString().contains(QLatin1Char('-')));
  // The totals become 1 + 1 = 2 lines and 100 + 1234567890123 = 1234567890223, and the batch moves
  // from state 0 to 1.
  EXPECT_EQ(scalar("SELECT State || ':' || TxtTotCnt || ':' || TxtTotWon FROM CTrade").toString(),
            QStringLiteral("1:2:1234567890223"));
}

// Expected figures: batch 10 has no state-1 line and so 0 waiting; batch 20 has one state-1 line
// (ID 3) and so 1 waiting; each batch has one processed line and one refused line.
TEST_F(FinancingWindowTest, TheResultViewsCountProcessedAndRefusedLines) {
  sql("INSERT INTO CTrade (ID, KiGwanID, BankID, State, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon) "
      "VALUES (10, 3, '21', 3, 2, 700, 1, 500, 1, 200)");
  sql("INSERT INTO CTradeSub (CTradeID, ID, YSangNo, YSangWon, Result, State) VALUES (10, 1, 'A', 500, '0000', 3), "
      "(10, 2, 'B', 200, 'E101', 3)");
  sql("INSERT INTO CHBTrade (ID, KiGwanID, BankID, State, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon) "
      "VALUES (20, 7, '21', 3, 2, 900, 1, 900, 1, 0)");
  sql("INSERT INTO CHBTradeSub (CHBTradeID, ID, DaeChulPrice, CodeH, State) VALUES (20, 1, 900, '0000', 3), "
      "(20, 2, 0, 'E201', 3), (20, 3, 50, '', 1)");
  reload();
  struct Case {
    // open returns the window as a BatchWindow, so both window kinds share one loop.
    std::function<std::unique_ptr<BatchWindow>()> open;
    const char *title, *objectName, *waiting, *done, *failed;
  };
  const Case cases[] = {
      {[this] { return std::unique_ptr<BatchWindow>(open<TfmCTrade>()); }, "매매정보 결과 보기", "TfmTradeRes", "0",
       "1", "1"},
      {[this] { return std::unique_ptr<BatchWindow>(open<TfmCHBTrade>()); }, "구매자금대출 결과 보기", "TfmCHBTradeRes",
       "1", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto w = c.open();
    QStringList seen;
    // The runner captures seen by reference and is cleared right after BtnResultClick, so it never
    // outlives this pass of the loop.
    SetModalRunner([&](QWidget& window) {
      auto* view = qobject_cast<BatchResultView*>(&window);
      ASSERT_NE(view, nullptr);
      seen << window.windowTitle() << window.objectName() << view->figure(0, QStringLiteral("송 신 대 기"), 0)
           << view->figure(0, QStringLiteral("정 상 처 리"), 0) << view->figure(0, QStringLiteral("미   처   리"), 0);
    });
    w->BtnResultClick();
    SetModalRunner(nullptr);
    EXPECT_EQ(seen, QStringList({QString::fromUtf8(c.title), QString::fromLatin1(c.objectName),
                                 QString::fromLatin1(c.waiting), QString::fromLatin1(c.done),
                                 QString::fromLatin1(c.failed)}));
  }
}

// For a loan batch the two dates must be equal, unlike a receivable batch, and both default to
// today().
TEST_F(FinancingWindowTest, ALoanBatchKeepsBothDatesTheSameAndSaysItWasSaved) {
  auto w = open<TfmCHBTrade>();
  w->BtnInsertClick();
  ASSERT_TRUE(w->entering());
  EXPECT_EQ(w->kiGwanBox()->currentText(), QStringLiteral("구매 대출"));
  EXPECT_EQ(w->dateBox(QStringLiteral("ProcDate"))->date(), today());
  struct Case {
    QDate info, proc;
    const char* message;
  } refusals[] = {
      {QDate(), today(), "\"자료작성일자\" 항목이 입력되지 않았습니다."},
      {today(), QDate(), "\"처리요청일자\" 항목이 입력되지 않았습니다."},
      {today(), today().addDays(1), "\"처리요청일\" 과 \"자료작성일\" 은 같은 날짜로 설정하여야 합니다."},
  };
  // The correct password is typed once, so each refusal below comes from the dates alone.
  w->passBox()->setText(QStringLiteral("7777"));
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.message);
    w->dateBox(QStringLiteral("InfoDate"))->setDate(c.info);
    w->dateBox(QStringLiteral("ProcDate"))->setDate(c.proc);
    EXPECT_FALSE(w->Save(true));
    EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
    EXPECT_EQ(count(QStringLiteral("CHBTrade")), 0);
  }
  w->dateBox(QStringLiteral("InfoDate"))->setDate(today());
  w->dateBox(QStringLiteral("ProcDate"))->setDate(today());
  ASSERT_TRUE(w->Save(true));
  // Unlike a receivable batch, a saved loan batch reports it in a prompt.
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("저장되었습니다."));
  EXPECT_EQ(scalar("SELECT State || ':' || BankID || ':' || KiGwanID FROM CHBTrade").toString(), QStringLiteral("-1:21:7"));
}

// Batch 42 at state -1 under institution 7 gives the lines window a batch to add to.
class LoanLinesTest : public FinancingWindowTest {
 protected:
  void SetUp() override {
    FinancingWindowTest::SetUp();
    sql("INSERT INTO CHBTrade (ID, KiGwanID, CorCode, BankID, Pass, InfoDate, ProcDate, State) VALUES "
        "(42, 7, '1234567890', '21', '7777', '2026-12-14', '2026-12-14', -1)");
    reload();
  }
  // An invoice that passes every check under the approval given.
  static void typeGood(TfmCHBTradeSub& s) {
    s.edit(QStringLiteral("MainNo"))->setText(QStringLiteral("123-45-67890"));
    s.edit(QStringLiteral("SubNo"))->setText(QStringLiteral("2345678901"));
    s.edit(QStringLiteral("TaxNo"))->setText(QStringLiteral("T1"));
    s.edit(QStringLiteral("TaxDt"))->setText(QStringLiteral("2026-12-01"));
    s.edit(QStringLiteral("TaxMoney"))->setText(QStringLiteral("10000"));
    s.edit(QStringLiteral("GoodsName"))->setText(QStringLiteral("전자부품"));
    s.edit(QStringLiteral("RfndFDt"))->setText(QStringLiteral("2026-12-14"));
    s.edit(QStringLiteral("RfndTDt"))->setText(QStringLiteral("2026-12-14"));
    s.edit(QStringLiteral("RfndPrice"))->setText(QStringLiteral("5000"));
    s.edit(QStringLiteral("TranDt"))->setText(QStringLiteral("2026-12-15"));
    s.edit(QStringLiteral("JiGubBNo"))->setText(QStringLiteral("10020300400"));
  }
  // A box counts as open when it is enabled.
  static bool isOpen(const TfmCHBTradeSub& s, const char* field) { return s.edit(QString::fromLatin1(field))->isEnabled(); }
};

TEST_F(LoanLinesTest, TheApprovalListOpensAndClearsItsBoxes) {
  auto w = open<TfmCHBTrade>();
  withLines<TfmCHBTradeSub>([&](TfmCHBTradeSub& s) {
    EXPECT_EQ(s.windowTitle(), QStringLiteral("기업구매자금대출 정보 - 거래인 정보"));
    s.BtnInsertClick();
    ASSERT_TRUE(s.entering());
    EXPECT_EQ(s.invoiceKindList()->currentText(), QStringLiteral("정상계산서"));
    EXPECT_EQ(s.approvalList()->currentText(), QStringLiteral("1. 자기자금"));
    EXPECT_EQ(s.refusalList()->currentText(), QStringLiteral("-- 없음"));
    // A new line starts with the bill date on today() and the payment date on the next day.
    EXPECT_EQ(s.edit(QStringLiteral("RfndFDt"))->text(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(s.edit(QStringLiteral("TranDt"))->text(), QStringLiteral("2026-12-15"));
    struct Step {
      const char* name;
      std::function<void()> act;
      bool loan, list, text;
    };
    // Each step makes one pick: approval index 1 opens the three loan boxes, index 2 opens the
    // refusal list, and only refusal index 7 opens the NotRslt text.
    const Step steps[] = {
        {"a new line: own funds", [] {}, false, false, false},
        {"a loan asked for", [&] { choose(s.approvalList(), 1); }, true, false, false},
        {"a refused payment", [&] { choose(s.approvalList(), 2); }, false, true, false},
        {"the seventh reason opens its text",
         [&] {
           choose(s.refusalList(), 7);
           s.edit(QStringLiteral("NotRslt"))->setText(QStringLiteral("수량 부족"));
         },
         false, true, true},
        {"another reason closes it", [&] { choose(s.refusalList(), 3); }, false, true, false},
        {"back to own funds clears the refusal", [&] { choose(s.approvalList(), 0); }, false, false, false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.act();
      for (const char* f : {"DaeChulBNo", "DaeChulPrice", "DaeChulLstDt"}) EXPECT_EQ(isOpen(s, f), step.loan) << f;
      EXPECT_EQ(s.refusalList()->isEnabled(), step.list);
      EXPECT_EQ(isOpen(s, "NotRslt"), step.text);
    }
    // Going back to own funds resets the refusal list and empties both the code and its text.
    EXPECT_EQ(s.refusalList()->currentText(), QStringLiteral("-- 없음"));
    EXPECT_EQ(s.edit(QStringLiteral("NotCode"))->text(), QString());
    EXPECT_EQ(s.edit(QStringLiteral("NotRslt"))->text(), QString());
    // Cancelling saves nothing, so the modal returns and BtnYouClick completes.
    s.BtnCancelClick();
  });
  w->BtnYouClick();
}

TEST_F(LoanLinesTest, InvoicesAreCheckedInTurn) {
  auto w = open<TfmCHBTrade>();
  struct Case {
    const char* name;
    std::function<void(TfmCHBTradeSub&)> change;
    const char* message;  // empty: saved
  };
  // Returns a change that overwrites one field of the good invoice.
  auto set = [](const char* field, const char* text) {
    return [field, text](TfmCHBTradeSub& s) { s.edit(QString::fromLatin1(field))->setText(QString::fromUtf8(text)); };
  };
  // Picks approval index 1 and fills all three loan boxes; only the price varies between cases.
  auto loan = [](const char* price) {
    return [price](TfmCHBTradeSub& s) {
      choose(s.approvalList(), 1);
      s.edit(QStringLiteral("DaeChulBNo"))->setText(QStringLiteral("21012345678"));
      s.edit(QStringLiteral("DaeChulPrice"))->setText(QString::fromLatin1(price));
      s.edit(QStringLiteral("DaeChulLstDt"))->setText(QStringLiteral("2027-03-15"));
    };
  };
  // Cases follow the window's order of checks. Worked limits: a bill of 10001 exceeds the 10000
  // invoice, a loan of 6000 exceeds the 5000 bill, and a payment on 12-14 is not after the bill
  // date.
  const Case cases[] = {
      {"buyer", set("MainNo", ""), "\"구매사 사업자번호\" 항목이 입력되지 않았습니다."},
      {"seller", set("SubNo", ""), "\"판매사 사업자번호\" 항목이 입력되지 않았습니다."},
      {"invoice number", set("TaxNo", ""), "\"세금계산서 번호\" 항목이 입력되지 않았습니다."},
      {"invoice date", set("TaxDt", ""), "\"세금계산서 적성일자\" 항목이 입력되지 않았습니다."},
      {"goods", set("GoodsName", ""), "\"대표품목\" 항목이 입력되지 않았습니다."},
      {"bill dates differ", set("RfndTDt", "2026-12-15"), "\"환어음발행일\" 과 \"환어음제시일\" 은 같은 날짜로 설정하여야 합니다."},
      {"bill dated before today",
       [](TfmCHBTradeSub& s) {
         // Both bill dates are set to 12-13, the day before today(), so they still match each
         // other and only the date rule fails.
         s.edit(QStringLiteral("RfndFDt"))->setText(QStringLiteral("2026-12-13"));
         s.edit(QStringLiteral("RfndTDt"))->setText(QStringLiteral("2026-12-13"));
       },
       "\"환어음발행일\" 과 \"환어음제시일\" 은 송신일자로 설정하여야 합니다."},
      {"invoice after the bill", set("TaxDt", "2026-12-15"),
       "\"세금계산서 작성일자는 송신일자(환어음발행일 또는 환어음제시일)보다 작게 설정하여야 합니다."},
      {"bill above the invoice", set("RfndPrice", "10001"), "환어음금액은 총공급가액보다 작거나 같아야 합니다."},
      {"payment not after the bill", set("TranDt", "2026-12-14"),
       "\"구매대금지급일\" 은 송신일자(환어음발행일 또는 환어음제시일)보다 크게 설정하여야 합니다."},
      {"loan above the bill under a loan", loan("6000"), "대출금액은 환어음금액보다 작거나 같아야 합니다."},
      {"loan without its account",
       [loan](TfmCHBTradeSub& s) {
         loan("4000")(s);
         s.edit(QStringLiteral("DaeChulBNo"))->clear();
       },
       "\"대출계좌 번호\" 항목이 입력되지 않았습니다."},
      {"payment account", set("JiGubBNo", ""), "\"지급계좌 번호\" 항목이 입력되지 않았습니다."},
      {"bill 31 days after the invoice", set("TaxDt", "2026-11-13"),
       "환어음발행일자는 세금계산서작성일로 부터 30일이 경과 할수 없습니다 ."},
      {"refusal without its reason", [](TfmCHBTradeSub& s) { choose(s.approvalList(), 2); },
       "\"거절사유코드\" 항목이 입력되지 않았습니다."},
      // Accepted: the loan boxes are not looked at under own funds, a bill
      // 30 days after the invoice passes, and a refusal with its reason.
      {"loan above the bill under own funds", [](TfmCHBTradeSub& s) { s.edit(QStringLiteral("DaeChulPrice"))->setText("6000"); }, ""},
      {"bill 30 days after the invoice", set("TaxDt", "2026-11-14"), ""},
      {"refusal with its reason",
       [](TfmCHBTradeSub& s) {
         choose(s.approvalList(), 2);
         choose(s.refusalList(), 2);
       },
       ""},
      {"loan within the bill", loan("5000"), ""},
  };
  withLines<TfmCHBTradeSub>([&](TfmCHBTradeSub& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      prompter_.clear();
      s.BtnInsertClick();
      ASSERT_TRUE(s.entering());
      typeGood(s);
      c.change(s);
      const bool saved = s.BtnSaveClick();
      // An empty message means the save must succeed and leave no prompt.
      EXPECT_EQ(saved, *c.message == '\0');
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
      // A refused entry is cancelled, so the next case starts from a fresh insert.
      if (!saved) s.BtnCancelClick();
    }
  });
  w->BtnYouClick();
  // Own funds keep no loan; the refusal its reason; the loan its hyphenated account.
  EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || MainNo || ':' || SungIn || ':' || DaeChulPrice || ':' || "
                   "COALESCE(NotCode, '') || ':' || TaxDt, ',') FROM (SELECT * FROM CHBTradeSub ORDER BY ID)")
                .toString(),
            QStringLiteral("1:1234567890:1:0::2026-12-01,2:1234567890:1:0::2026-11-14,3:1234567890:4:0:2:2026-12-01,"
                           "4:1234567890:2:5000::2026-12-01"));
  EXPECT_TRUE(scalar("SELECT DaeChulBNo FROM CHBTradeSub WHERE ID = 4").toString().contains(QLatin1Char('-')));
  EXPECT_EQ(scalar("SELECT State || ':' || TxTotCnt || ':' || TxTotWon || ':' || TotCnt || ':' || TotWon FROM CHBTrade")
                .toString(),
            QStringLiteral("1:4:5000:4:5000"));
}

TEST_F(LoanLinesTest, ABillDatedAfterTodayIsSavedOnlyWhenConfirmed) {
  auto w = open<TfmCHBTrade>();
  withLines<TfmCHBTradeSub>([&](TfmCHBTradeSub& s) {
    // The same warning is asked both times; a No leaves the window in entry mode with nothing
    // saved, and a Yes saves.
    for (Button answer : {No, Yes}) {
      prompter_.clear();
      prompter_.answer(answer);
      // After a No the window is still entering, so Insert is pressed only on the first round.
      if (!s.entering()) s.BtnInsertClick();
      typeGood(s);
      // A bill dated 12-15, the day after today(), triggers the warning; the payment moves to
      // 12-16 so it stays after the bill.
      s.edit(QStringLiteral("RfndFDt"))->setText(QStringLiteral("2026-12-15"));
      s.edit(QStringLiteral("RfndTDt"))->setText(QStringLiteral("2026-12-15"));
      s.edit(QStringLiteral("TranDt"))->setText(QStringLiteral("2026-12-16"));
      EXPECT_EQ(s.BtnSaveClick(), answer == Yes);
      EXPECT_EQ(prompter_.lastText(), QStringLiteral("\"환어음발행일\" 은 송신일자로 설정하여야 합니다. 저장하시겠습니까 ?"));
    }
  });
  w->BtnYouClick();
  EXPECT_EQ(count(QStringLiteral("CHBTradeSub")), 1);
}

}  // namespace

namespace {

// "자료변환" opens the receivable layouts and appends the file's claims after
// the batch's highest line, up to the first record it refuses.
TEST_F(FinancingWindowTest, DataConversionAppendsClaimsAfterTheHighestLine) {
  // Batch 10's highest line is ID 3, so converted claims must start at ID 4.
  sql("INSERT INTO CTrade (ID, KiGwanID, BankID, Pass, InfoDate, ProcDate, State) VALUES (10, 3, '21', '2121', "
      "'2026-12-14', '2026-12-15', 1)");
  sql("INSERT INTO CTradeSub (CTradeID, ID, YSangNo, Gubun, YSangWon, State) VALUES (10, 3, 'OLD', '1', 100, 1)");
  // Start and length pairs tile the record: 1+10, 11+1, 12+13, 25+10, 35+12, 47+8 and 55+11, in
  // the same order as the pieces of each record below.
  sql("INSERT INTO CatchCTrade (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, Field4S, Field4N, "
      "Field5S, Field5N, Field6S, Field6N, Field7S, Field7N) VALUES ('본점', 0, 1, 10, 11, 1, 12, 13, 25, 10, 35, 12, "
      "47, 8, 55, 11)");
  reload();
  auto record = [](const char* no, const char* endDate) -> QByteArray {
    // Each record is 10 + 1 + 13 + 10 + 12 + 8 + 11 = 65 characters followed by CRLF.
    return QByteArray(no) + "2" "0000000005000" "1234567890" "210123456789" + endDate + "10020300400\r\n";
  };
  writeFile(QStringLiteral("claims.txt"),
            record("C-0001    ", "20270331") + record("C-0002    ", "20270230") + record("C-0003    ", "20270331"));
  auto w = open<TfmCTrade>();
  bool dialogShown = false;
  // One runner serves both modals: the lines window is opened first, and its convert command opens
  // the layout dialog inside it.
  SetModalRunner([&](QWidget& window) {
    if (auto* d = qobject_cast<LayoutDialog*>(&window)) {
      dialogShown = true;
      EXPECT_EQ(d->windowTitle(), QStringLiteral("전자외상매출"));
      prompter_.chooseFile(home() + QStringLiteral("claims.txt"));
      d->commands()->trigger(QStringLiteral("BtnConvert"));
      return;
    }
    auto& lines = static_cast<TfmCTradeSub&>(window);
    lines.show();
    QApplication::processEvents();
    lines.commands()->trigger(QStringLiteral("BtnConvert"));
    // Two rows remain in the grid: the old line and C-0001, the only claim converted.
    EXPECT_EQ(lines.grid()->model()->rowCount(), 2);
    EXPECT_EQ(lines.highestLineId(), 4);
    lines.close();
  });
  w->BtnYouClick();
  SetModalRunner(nullptr);
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(prompter_.texts().mid(prompter_.texts().size() - 2),
            (QStringList{QStringLiteral("\"20270230\"는 적절하지 않은 만기일자 데이타입니다."),
                         QStringLiteral("총 1 건의 자료가 변환되었습니다.")}));
  EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || YSangNo || ':' || YSangWon, ' ') FROM "
                   "(SELECT * FROM CTradeSub WHERE CTradeID = 10 ORDER BY ID)")
                .toString(),
            QStringLiteral("3:OLD:100 4:C-0001:5000"));
  // Two lines, with 100 + 5000 = 5100.
  EXPECT_EQ(scalar("SELECT TxtTotCnt || ':' || TxtTotWon FROM CTrade").toString(), QStringLiteral("2:5100"));
}

}  // namespace

namespace {

// Copies of a received loan batch ask again: dated today, waiting, without
// the bank's answers; all lines keep the totals asked for, failed lines
// count only themselves.
TEST_F(FinancingWindowTest, LoanCopiesAskAgainWithoutTheBanksAnswers) {
  // TotCnt 5 and TotWon 1 are set apart from the totals asked for (2 and 900000), so the check can
  // tell which pair the copy takes.
  sql("INSERT INTO CHBTrade (ID, KiGwanID, CorCode, BankID, Pass, InfoDate, ProcDate, State, TxTotCnt, TxTotWon, "
      "TotCnt, TotWon, Comment) VALUES (20, 7, '1234567890', '21', '7777', '2026-12-01', '2026-12-01', 3, 2, 900000, "
      "5, 1, '원본')");
  sql("INSERT INTO CHBTradeSub (CHBTradeID, ID, MainNo, TaxNo, SungIn, DaeChulPrice, CodeH, Result, State) VALUES "
      "(20, 1, '1234567890', 'T1', '2', 900000, '0000', '정상', 3), (20, 2, '1234567890', 'T2', '4', 0, 'E201', "
      "'거절', 3)");
  reload();
  auto w = open<TfmCHBTrade>();
  struct Case {
    const char* name;
    bool failedOnly;
    const char *batch, *lines;
  } cases[] = {
      {"all lines", false, "1:2:900000:2:900000:2026-12-14:2026-12-14", "1:T1::1,2:T2::1"},
      {"failed lines", true, "1:1:0:1:0:2026-12-14:2026-12-14", "2:T2::1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Batch 20 is located on every round, so each copy is made from it whatever row the previous
    // copy left current.
    ASSERT_TRUE(dm_->table(QStringLiteral("CHBTrade")).locate({QStringLiteral("ID")}, {20}));
    c.failedOnly ? w->CopyFailedClick() : w->CopyAllClick();
    // The newest row by rowid is the copy just made.
    const int copy = scalar("SELECT ID FROM CHBTrade ORDER BY rowid DESC LIMIT 1").toInt();
    ASSERT_NE(copy, 20);
    EXPECT_EQ(scalar("SELECT State || ':' || TxTotCnt || ':' || TxTotWon || ':' || TotCnt || ':' || TotWon || ':' || "
                     "InfoDate || ':' || ProcDate FROM CHBTrade WHERE ID = ?",
                     {copy})
                  .toString(),
              QString::fromLatin1(c.batch));
    EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || TaxNo || ':' || COALESCE(CodeH, '') || ':' || State, ',') FROM "
                     "(SELECT * FROM CHBTradeSub WHERE CHBTradeID = ? ORDER BY ID)",
                     {copy})
                  .toString(),
              QString::fromLatin1(c.lines));
  }
}

}  // namespace

namespace {

// The receivable window's search and its lines window's search and delete
// work as their twins do.
TEST_F(FinancingWindowTest, ReceivableSearchesAndDeleteWorkAsTheirTwins) {
  // Batches 10 and 11 have info dates on either side of the 2026-12-05 searched for below.
  sql("INSERT INTO CTrade (ID, KiGwanID, BankID, InfoDate, ProcDate, State) VALUES (10, 3, '21', '2026-12-01', "
      "'2026-12-02', 1), (11, 3, '21', '2026-12-10', '2026-12-11', 1)");
  sql("INSERT INTO CTradeSub (CTradeID, ID, YSangNo, Gubun, YSangWon, State) VALUES (11, 1, 'A-100', '1', 100, 1), "
      "(11, 2, 'B-200', '1', 200, 1), (11, 3, 'B-300', '1', 300, 2)");
  reload();
  auto w = open<TfmCTrade>();
  DbTable& batches = dm_->table(QStringLiteral("CTrade"));
  ASSERT_TRUE(batches.locate({QStringLiteral("ID")}, {10}));
  SetModalRunner([&](QWidget& window) {
    auto* find = qobject_cast<TfmFindCTrade*>(&window);
    ASSERT_NE(find, nullptr);
    find->dateBox(QStringLiteral("InfoDate"), false)->setDate(QDate(2026, 12, 5));
    EXPECT_TRUE(find->findFirst());
  });
  w->BtnFindClick();
  SetModalRunner(nullptr);
  // The search started on batch 10 and must leave the table on batch 11.
  EXPECT_EQ(batches.toInt(QStringLiteral("ID")), 11);

  // One runner for the lines window and the search it opens: a runner
  // replaced while it runs would be freed under itself.
  DbTable& lines = dm_->table(QStringLiteral("CTradeSub"));
  SetModalRunner([&](QWidget& window) {
    if (auto* find = qobject_cast<TfmFindCTradeSub*>(&window)) {
      find->textBox(QStringLiteral("YSangNo"))->setText(QStringLiteral("B-"));
      EXPECT_TRUE(find->findFirst());
      EXPECT_EQ(lines.toInt(QStringLiteral("ID")), 2);
      EXPECT_TRUE(find->findNext());
      EXPECT_EQ(lines.toInt(QStringLiteral("ID")), 3);
      EXPECT_FALSE(find->findNext());
      return;
    }
    auto& s = static_cast<TfmCTradeSub&>(window);
    s.show();
    QApplication::processEvents();
    // BtnFindClick opens the search modally, so this same runner is entered again with the search
    // window before execution returns here.
    s.BtnFindClick();
    // A claim that went out is not deleted; a waiting one is, on Yes.
    s.grid()->clearSelection();
    ASSERT_TRUE(lines.locate({QStringLiteral("ID")}, {3}));
    prompter_.answer(Yes);
    s.BtnDeleteClick();
    ASSERT_TRUE(lines.locate({QStringLiteral("ID")}, {1}));
    prompter_.answer(Yes);
    s.BtnDeleteClick();
    s.close();
  });
  w->BtnYouClick();
  SetModalRunner(nullptr);
  EXPECT_EQ(scalar("SELECT group_concat(ID, ',') FROM (SELECT ID FROM CTradeSub WHERE CTradeID = 11 ORDER BY ID)")
                .toString(),
            QStringLiteral("2,3"));
}

}  // namespace
