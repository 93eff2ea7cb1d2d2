// The fund-transfer batch window and its lines window, driven offscreen as a
// user would: buttons, keys and entries, with the scripted prompter answering.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <array>
#include <gtest/gtest.h>
#include <memory>

#include "app/TfmMain.h"
#include "common/paths.h"
#include "transfer/TfmTranSub.h"
#include "transfer/TfmTrans.h"
#include "batches/formstorage.h"
#include "transfer/transrules.h"
#include "batchtest.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "platform/registry.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

// Fixture for both transfer windows: its helpers open the batch window, read a toolbar button,
// fill the batch header or a line, and stand in for the modal lines window.
class TransWindowTest : public BatchTest {
 protected:
  // The window is shown and pending events run once, so the work done on show (the first batch
  // made current, the header filled, the button rules applied) has happened before a test reads
  // anything.
  std::unique_ptr<TfmTrans> open() {
    auto w = std::make_unique<TfmTrans>(*dm_);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Looks the button up by its object name in the window's command bar, so a test reads the
  // button's own state rather than the key or menu item mapped to it.
  static bool enabled(TfmTrans& w, const char* button) {
    return w.commands()->button(QString::fromLatin1(button))->isEnabled();
  }
  // Types a batch into the header of a window in entry mode.
  static void typeBatch(TfmTrans& w, const QString& pass, const QDate& trs, const QDate& end) {
    // All three header fields are written on every call, so a refusal case leaves nothing behind
    // for the next one; an invalid QDate stands for a date left empty.
    w.passBox()->setText(pass);
    w.trsDateBox()->setDate(trs);
    w.trsEndDateBox()->setDate(end);
  }
  // The lines window is "open" while `steps` run.
  void withLines(std::function<void(TfmTranSub&)> steps) {
    // SetModalRunner takes over the modal run of a window the batch window opens; steps is
    // captured by value because the runner is kept and only called later, when BtnYouClick opens
    // the lines window.
    SetModalRunner([steps](QWidget& window) {
      // The cast assumes the window handed to the runner is the lines window, which is why this
      // helper is set only before BtnYouClick.
      auto& lines = static_cast<TfmTranSub&>(window);
      lines.show();
      QApplication::processEvents();
      steps(lines);
      // Closing is what lets the batch window recount the batch's lines, state and totals, as the
      // checks after each BtnYouClick show.
      lines.close();
    });
  }
  // Batch 10, waiting, with lines 1 to 3 of 100, 200 and 300 won in the states given.
  void batchOfThreeLines(std::array<int, 3> states) {
    addBatch(10, QStringLiteral("05"), 1);
    for (int i = 0; i < 3; ++i)
      addLine(10, i + 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100 * (i + 1), states[i]);
    // Called after the seeding, as in every test here, before any window is built on the data
    // module.
    reload();
  }
  static void typeLine(TfmTranSub& s, const QString& bank, const QString& account, const QString& won,
                       const QString& jumin = {}, const QString& day = {}, const QString& codeD = {},
                       const QString& napbu = {}) {
    // Every box is written, optional ones as empty strings, so a day, kind code or payer number
    // typed for one case never carries over into the next.
    s.edit(QStringLiteral("BankId"))->setText(bank);
    s.edit(QStringLiteral("BankNo"))->setText(account);
    s.edit(QStringLiteral("TrsWon"))->setText(won);
    s.edit(QStringLiteral("Jumin"))->setText(jumin);
    s.edit(QStringLiteral("TrsDate"))->setText(day);
    s.edit(QStringLiteral("CodeD"))->setText(codeD);
    s.edit(QStringLiteral("NapbuNo"))->setText(napbu);
    // The holder name is the same on every line, so a missing name is never the reason a case is
    // refused.
    s.edit(QStringLiteral("ExName"))->setText(QStringLiteral("김철수"));
  }
};

TEST_F(TransWindowTest, NewBatchIsCheckedThenSavedWithTheInstitutionsData) {
  auto w = open();
  // With no batch stored, Edit and the lines button are off; Insert turns the lines button on for
  // the batch being entered.
  EXPECT_FALSE(enabled(*w, "BtnEdit"));
  EXPECT_FALSE(enabled(*w, "BtnYou"));
  w->BtnInsertClick();
  ASSERT_TRUE(w->entering());
  EXPECT_FALSE(enabled(*w, "BtnInsert"));
  // The grid is disabled during entry, so the current row cannot move off the batch being typed.
  EXPECT_FALSE(w->grid()->isEnabled());
  EXPECT_TRUE(enabled(*w, "BtnSave"));
  EXPECT_TRUE(enabled(*w, "BtnYou"));
  // Insert fills the defaults: the first institution, kind code C and today() as the transfer
  // date.
  EXPECT_EQ(w->kiGwanBox()->currentText(), QStringLiteral("본사"));
  EXPECT_EQ(w->codeABox()->code(), QStringLiteral("C"));
  EXPECT_EQ(w->trsDateBox()->date(), today());

  // Each refusal shows its text, keeps the entry and writes nothing.
  struct Case {
    // The cases cover a wrong password, each date left empty, a past date, holidays and a Saturday
    // as the start, a Sunday as the end, and a start after the end; 1234 is the only password
    // accepted here.
    QString pass;
    QDate trs, end;
    const char* message;
  } cases[] = {
      {QStringLiteral("9999"), today(), today(), "비밀번호가 틀립니다."},
      {QStringLiteral("1234"), QDate(), today(), "이체일자를 입력 하시기 바랍니다."},
      {QStringLiteral("1234"), today(), QDate(), "이체 종료 일자를 입력 하시기 바랍니다."},
      {QStringLiteral("1234"), today().addDays(-1), today(), "이체일자는 과거가 될수 없습니다."},
      {QStringLiteral("1234"), QDate(2026, 12, 25), QDate(2026, 12, 28), "설정된 이체일자가 공휴일입니다."},
      {QStringLiteral("1234"), QDate(2026, 12, 19), QDate(2026, 12, 21), "설정된 이체일자가 공휴일입니다."},  // Saturday
      {QStringLiteral("1234"), QDate(2027, 9, 15), QDate(2027, 9, 17), "설정된 이체일자가 공휴일입니다."},   // Chuseok
      {QStringLiteral("1234"), today(), QDate(2026, 12, 20), "설정된 이체종료일자가 일요일입니다."},
      {QStringLiteral("1234"), QDate(2026, 12, 16), QDate(2026, 12, 15), "이체일자가 이체종료일자보다 이후입니다."},
  };
  // Each case clears the prompter first, so lastText belongs to that case alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    prompter_.clear();
    typeBatch(*w, c.pass, c.trs, c.end);
    // Save returns false on a refusal; the row count staying at zero shows nothing was written,
    // not even part of a row.
    EXPECT_FALSE(w->Save(true));
    EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
    EXPECT_TRUE(w->entering());
    EXPECT_EQ(count(QStringLiteral("Trans")), 0);
  }

  // The end date here falls on a Saturday, which is accepted: the cases refuse a Saturday only as
  // the start and refuse a Sunday as the end.
  typeBatch(*w, QStringLiteral("1234"), today(), QDate(2026, 12, 19));
  w->commentBox()->setText(QStringLiteral("12월 급여"));
  prompter_.clear();
  EXPECT_TRUE(w->Save(true));
  // A save that passes shows no box at all, not even a confirmation.
  EXPECT_TRUE(prompter_.shown().empty());
  EXPECT_FALSE(w->entering());
  // Of these columns, only Pass, Comment, CodeA and the dates come from the header; the others are
  // filled from the institution and fixed codes, as the expected values show.
  QSqlQuery q = sql(QStringLiteral("SELECT ID, BankID, BankNo, LocalBank, CorCode, Pass, SendName, RecvName, BCode, "
                                   "State, CodeA, CodeB, TrsNo, ReTrs, VANCODE, Comment, TrsEndDate FROM Trans"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);  // the first key after seeding an empty table
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("05"));
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("123-456789-012"));
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("001"));
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("1234567890"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("1234"));
  EXPECT_EQ(q.value(6).toString(), QStringLiteral("SEND01"));
  EXPECT_EQ(q.value(7).toString(), QStringLiteral("RECV01"));
  EXPECT_EQ(q.value(8).toString(), QStringLiteral("B1"));
  // State -1 is what a batch without lines carries; ClosingTheLinesWindowRecountsTheBatchState
  // shows the same -1 coming back once a batch's last line is gone.
  EXPECT_EQ(q.value(9).toInt(), -1);
  EXPECT_EQ(q.value(10).toString(), QStringLiteral("C"));
  EXPECT_EQ(q.value(11).toString(), QStringLiteral("1"));
  EXPECT_EQ(q.value(12).toString(), QStringLiteral("1"));
  EXPECT_EQ(q.value(13).toString(), QStringLiteral("1"));
  EXPECT_EQ(q.value(14).toString(), QStringLiteral("VELTA"));
  EXPECT_EQ(q.value(15).toString(), QStringLiteral("12월 급여"));
  EXPECT_EQ(q.value(16).toString(), QStringLiteral("2026-12-19"));
  // A batch without lines: no results to look at; editing asks for the password again.
  EXPECT_FALSE(enabled(*w, "BtnResult"));
  EXPECT_TRUE(enabled(*w, "BtnEdit"));
  // Entering edit empties the password box, so each edit needs the password typed again; Cancel
  // leaves the stored one untouched.
  w->BtnEditClick();
  EXPECT_TRUE(w->passBox()->text().isEmpty());
  w->BtnCancelClick();
  EXPECT_EQ(batchValue(2, QStringLiteral("Pass")).toString(), QStringLiteral("1234"));
}

TEST_F(TransWindowTest, NoInstitutionOfTheTransferPartMeansNoNewBatch) {
  // Part 2 on every institution leaves none for this window, which makes Insert ask whether to set
  // one up.
  sql(QStringLiteral("UPDATE KiGwan SET Part = '2'"));
  reload();
  auto w = open();
  // No declines the offer, so Insert ends without entry mode and without a row.
  prompter_.answer(No);
  w->BtnInsertClick();
  EXPECT_FALSE(w->entering());
  EXPECT_EQ(prompter_.lastText(),
            QStringLiteral("기관 코드가 설정되어 있지 않습니다.\r\r기관 코드 설정을 지금 하시겠습니까 ?"));
  EXPECT_EQ(count(QStringLiteral("Trans")), 0);

  // Yes opens the institution window; one set there lets the batch begin.
  QString opened;
  // The runner stands in for the institution window: it records which window was opened and adds
  // institution 3, as a user would there, before the window returns.
  SetModalRunner([&](QWidget& window) {
    opened = window.objectName();
    addInstitution(3, QStringLiteral("지점"), QStringLiteral("05"), QStringLiteral("1234"), QStringLiteral("001"));
  });
  prompter_.answer(Yes);
  w->BtnInsertClick();
  EXPECT_EQ(opened, QStringLiteral("fmKiGwan"));
  EXPECT_TRUE(w->entering());
  // Only the institution added inside the runner is listed, since the seeded ones were all moved
  // to part 2.
  EXPECT_EQ(w->kiGwanBox()->count(), 1);
  w->BtnCancelClick();
}

TEST_F(TransWindowTest, SaveButtonComputesTheCodeCtrlSDoesNot) {
  // The seeded batch carries BackCode OLD, which shows below whether a save recomputed the code.
  addBatch(10, QStringLiteral("05"), 1);
  addLine(10, 1, QStringLiteral("05"), QStringLiteral("123-45-67890"), 10000, 1);
  reload();
  auto w = open();
  w->BtnEditClick();
  typeBatch(*w, QStringLiteral("1234"), QDate(2026, 12, 15), QDate(2026, 12, 15));
  w->setFocus();
  // Ctrl+S saves the header but leaves BackCode as it was, while the Save button recomputes it.
  QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(w->entering());
  EXPECT_EQ(batchValue(10, QStringLiteral("TrsDate")).toString(), QStringLiteral("2026-12-15"));
  EXPECT_EQ(batchValue(10, QStringLiteral("BackCode")).toString(), QStringLiteral("OLD"));

  w->BtnEditClick();
  typeBatch(*w, QStringLiteral("1234"), QDate(2026, 12, 16), QDate(2026, 12, 16));
  QTest::mouseClick(w->commands()->button(QStringLiteral("BtnSave")), Qt::LeftButton);
  // The expected code is built from the same inputs the button uses (bank 05, the new date and the
  // single line's account and amount), so the test follows ComputeBackCode instead of fixing a
  // value.
  BackCodeInput in;
  in.bank = QStringLiteral("05");
  in.trsDate = QDate(2026, 12, 16);
  in.lines.push_back({QStringLiteral("123-45-67890"), 10000});
  EXPECT_EQ(batchValue(10, QStringLiteral("BackCode")).toString(), ComputeBackCode(in).code);
  // This second check rules out a recompute that happens to return the seeded value.
  EXPECT_NE(batchValue(10, QStringLiteral("BackCode")).toString(), QStringLiteral("OLD"));
}

TEST_F(TransWindowTest, KeysAndMenuItemsOfDisabledButtonsDoNothing) {
  // Batch 10 is in state 2, which keeps Edit and Delete off.
  addBatch(10, QStringLiteral("05"), 2);
  reload();
  auto w = open();
  EXPECT_FALSE(enabled(*w, "BtnEdit"));  // a sent batch
  w->setFocus();
  QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(w->entering());
  QTest::keyClick(w.get(), Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(w->entering());
  // In entry mode neither delete nor copy runs, whatever the keys.
  QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
  QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(prompter_.shown().empty());
  // Emitting aboutToShow runs the menu's update without opening it; the loop then finds the Delete
  // and Edit items and expects both off.
  emit w->contextMenu()->aboutToShow();
  int checked = 0;
  for (QAction* a : w->contextMenu()->actions()) {
    if (a->text() == QStringLiteral("삭 제") || a->text() == QStringLiteral("수 정")) {
      EXPECT_FALSE(a->isEnabled());
      ++checked;
    }
  }
  // Counting the matches makes the test fail if the item texts change, instead of silently
  // checking nothing.
  EXPECT_EQ(checked, 2);
  // Escape cancels the entry; a single batch row shows the insert wrote nothing.
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_FALSE(w->entering());
  EXPECT_EQ(count(QStringLiteral("Trans")), 1);
}

TEST_F(TransWindowTest, LinesAreCheckedOneByOneAndTheBatchFollowsThem) {
  // A batch without lines (state -1) that the accepted lines then bring to waiting.
  addBatch(10, QStringLiteral("05"), -1);
  reload();
  auto w = open();
  struct Refusal {
    QString bank, account, won, jumin, day, codeD, napbu;
    // answers are queued on the prompter before the save and used, in order, by the questions that
    // ask whether to continue; No makes the save stop there.
    std::vector<Button> answers;
    const char* message;
  };
  // In order: a missing bank, an unknown bank, days 0 and 32 outside 1 to 31, an unknown kind
  // code, a missing account, an account the bank's check rejects, a zero amount, a 13-digit
  // resident number, and a 21-character payer number for bank 88.
  const std::vector<Refusal> refusals = {
      {QString(), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, {}, {}, {}, {}, "은행코드 항목이 누락되었습니다."},
      {QStringLiteral("99"), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, {}, {}, {}, {},
       "등록되어 있지 않은 은행코드입니다."},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, QStringLiteral("0"), {}, {}, {},
       "이체일 데이타는 1부터 31까지만 가능합니다."},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, QStringLiteral("32"), {}, {}, {},
       "이체일 데이타는 1부터 31까지만 가능합니다."},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, {}, QStringLiteral("ZZ"), {}, {},
       "등록되어 있지 않은 거래구분코드입니다."},
      {QStringLiteral("04"), QString(), QStringLiteral("1000"), {}, {}, {}, {}, {}, "계좌번호를 입력하지 않았습니다."},
      {QStringLiteral("04"), QStringLiteral("12"), QStringLiteral("1000"), {}, {}, {}, {}, {No},
       "계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?"},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("0"), {}, {}, {}, {}, {No},
       "이체금액은 0보다 커야 합니다.\r\r계속 진행하시겠습니까?"},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"), QStringLiteral("8001011234567"), {},
       {}, {}, {}, "실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다."},
      {QStringLiteral("88"), QStringLiteral("12345678901"), QStringLiteral("1000"), {}, {}, {},
       QStringLiteral("123456789012345678901"), {}, "신한은행(통합)의 납부자번호는 최대 20자리입니다."},
  };
  withLines([&](TfmTranSub& s) {
    // A window with no lines has Edit off; while a line is being entered Exit is off, so the
    // window cannot be closed mid-entry.
    EXPECT_FALSE(s.commands()->button(QStringLiteral("BtnEdit"))->isEnabled());
    s.BtnInsertClick();
    ASSERT_TRUE(s.entering());
    EXPECT_FALSE(s.commands()->button(QStringLiteral("BtnExit"))->isEnabled());
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.message);
      prompter_.clear();
      for (Button b : r.answers) prompter_.answer(b);
      typeLine(s, r.bank, r.account, r.won, r.jumin, r.day, r.codeD, r.napbu);
      // BtnSaveClick returns whether the line was stored, so false here together with a zero row
      // count means nothing was written.
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(r.message));
      EXPECT_TRUE(s.entering());
      EXPECT_EQ(count(QStringLiteral("TranSub")), 0);
    }
    // Accepted: hyphenated, the day, a known kind of bank 00, a birth date.
    prompter_.clear();
    // The accepted line shows the conversions: 1,000,000 typed with separators is stored as
    // 1000000, and account 123456789012 at bank 04 is stored as 123-45-6789-012.
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1,000,000"),
             QStringLiteral("800101"), QStringLiteral("25"), QStringLiteral("04"));
    EXPECT_TRUE(s.BtnSaveClick());
    EXPECT_TRUE(prompter_.shown().empty());
    // An account the bank does not take, kept on Yes; a 20-character payer number for bank 88.
    s.BtnInsertClick();
    // Yes answers the continue question about account 12, so the line is kept with the account
    // exactly as typed.
    prompter_.answer(Yes);
    typeLine(s, QStringLiteral("04"), QStringLiteral("12"), QStringLiteral("500"));
    EXPECT_TRUE(s.BtnSaveClick());
    s.BtnInsertClick();
    // Twenty characters is the accepted maximum for bank 88, one fewer than the refused case.
    typeLine(s, QStringLiteral("88"), QStringLiteral("12345678901"), QStringLiteral("300"), {}, {}, {},
             QStringLiteral("12345678901234567890"));
    EXPECT_TRUE(s.BtnSaveClick());
  });
  // withLines only registered the steps; they run here, when the lines button opens the lines
  // window, and its close updates the batch.
  w->BtnYouClick();
  QSqlQuery q = sql(QStringLiteral("SELECT ID, BankId, BankNo, TrsWon, State, Jumin, TrsDate, CodeD FROM TranSub "
                                   "WHERE TransID = 10 ORDER BY ID"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("04"));
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("123-45-6789-012"));
  EXPECT_EQ(q.value(3).toLongLong(), 1000000);
  EXPECT_EQ(q.value(4).toInt(), 1);
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("800101"));
  EXPECT_EQ(q.value(6).toString(), QStringLiteral("25"));
  EXPECT_EQ(q.value(7).toString(), QStringLiteral("04"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("12"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 3);
  EXPECT_FALSE(q.next());
  // The batch after the lines window: waiting, counted, summed, coded.
  EXPECT_EQ(batchValue(10, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(batchValue(10, QStringLiteral("TxTotCnt")).toInt(), 3);
  // Worked sum: 1,000,000 + 500 + 300 = 1,000,800 over three lines.
  EXPECT_EQ(batchValue(10, QStringLiteral("TxTotWon")).toLongLong(), 1000800);
  EXPECT_EQ(batchValue(10, QStringLiteral("BackCode")).toString().size(), 4);
  EXPECT_TRUE(enabled(*w, "BtnResult"));
  // The grid shows that sum as a won amount in column 8 and the line count in column 7.
  EXPECT_EQ(w->grid()->model()->index(0, 8).data().toString(), QStringLiteral("₩1,000,800"));
  EXPECT_EQ(w->grid()->model()->index(0, 7).data().toString(), QStringLiteral("3"));
}

// Without bank 88 in the bank table, a line of 88, or of 21 merged into it,
// asks for the new code to be added and stores nothing.
TEST_F(TransWindowTest, AMissingBank88IsAskedFor) {
  // Bank 88 is removed from the bank table before any window reads it.
  sql(QStringLiteral("DELETE FROM BankCode WHERE ID = '88'"));
  addBatch(10, QStringLiteral("05"), -1);
  reload();
  auto w = open();
  withLines([&](TfmTranSub& s) {
    for (const char* bank : {"88", "21"}) {
      SCOPED_TRACE(bank);
      s.BtnInsertClick();
      prompter_.clear();
      typeLine(s, QString::fromLatin1(bank), QStringLiteral("12345678901"), QStringLiteral("1000"));
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QStringLiteral("신규 신한은행 코드[88]를 추가 하십시오!   "));
      EXPECT_EQ(count(QStringLiteral("TranSub")), 0);
      // Cancel ends each entry, so the next bank starts from a fresh Insert.
      s.BtnCancelClick();
    }
  });
  w->BtnYouClick();
  // The runner is cleared because its steps hold references to this test's locals.
  SetModalRunner(nullptr);
}

TEST_F(TransWindowTest, MergedBanksAreRewrittenWithTheirBoxBeforeTheAccountCheck) {
  // Each case gets its own batch with its own date and kind code, since whether a bank is
  // rewritten depends on the batch, not the line.
  struct Case {
    const char* bank;
    QDate date;
    const char* codeA;
    const char* stored;
    const char* box;
  } cases[] = {
      {"26", QDate(2026, 12, 14), "C", "88", "조흥/신한은행 통합으로 신규 신한은행코드[88]로 자동으로 바뀌었습니다."},
      {"05", QDate(2016, 6, 3), "C", "05", ""},
      {"05", QDate(2016, 6, 4), "C", "81", "외환/하나은행 통합으로 KEB하나은행코드[81]로 자동으로 바뀌었습니다."},
      {"05", QDate(2016, 6, 4), "B", "05", ""},
  };
  int id = 10;
  // Batches 10 to 13 are built in the order of the cases, so id follows the case below.
  for (const Case& c : cases) addBatch(id++, QStringLiteral("04"), -1, c.date, QString::fromLatin1(c.codeA));
  reload();
  id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.date.toString().toStdString());
    // Locating the batch makes it the one a new lines window adds its lines to.
    ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {id}));
    prompter_.clear();
    TfmTranSub s(*dm_);
    s.BtnInsertClick();
    // An account empty after the rewrite: the box comes first, then the refusal.
    typeLine(s, QString::fromLatin1(c.bank), QString(), QStringLiteral("1000"));
    EXPECT_FALSE(s.BtnSaveClick());
    QStringList expected;
    // An empty box text means no rewrite: bank 05 dated the day before the third case, or dated
    // the same day but with kind B.
    if (*c.box) expected << QString::fromUtf8(c.box);
    expected << QStringLiteral("계좌번호를 입력하지 않았습니다.");
    EXPECT_EQ(prompter_.texts(), expected);
    // The bank box already holds the rewritten code, so typing it back stores the line under the
    // bank the case expects.
    typeLine(s, s.edit(QStringLiteral("BankId"))->text(), QStringLiteral("123456789012"), QStringLiteral("1000"));
    EXPECT_TRUE(s.BtnSaveClick());
    EXPECT_EQ(scalar(QStringLiteral("SELECT BankId FROM TranSub WHERE TransID = ?"), {id}).toString(),
              QString::fromLatin1(c.stored));
    ++id;
  }
}

TEST_F(TransWindowTest, ContinuousEntryNumbersEveryNewLineOnce) {
  addBatch(10, QStringLiteral("05"), 1);
  addLine(10, 4, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 1);
  reload();
  TfmTranSub s(*dm_);
  // highestLineId reads 4 from the seeded line, so the three new lines become 5, 6 and 7 and the
  // copy below becomes 8.
  EXPECT_EQ(s.highestLineId(), 4);
  // With BtnContinue checked, each save starts the next line at once.
  s.commands()->button(QStringLiteral("BtnContinue"))->setChecked(true);
  s.BtnInsertClick();
  for (int i = 0; i < 3; ++i) {
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("100"));
    ASSERT_TRUE(s.BtnSaveClick());
    EXPECT_TRUE(s.entering());  // the next line is started at once
  }
  // Cancel drops the fourth, untyped line, leaving the seeded one and three new ones.
  s.BtnCancelClick();
  EXPECT_EQ(count(QStringLiteral("TranSub")), 4);
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM TranSub ORDER BY ID)")).toString(),
            QStringLiteral("4,5,6,7"));
  // An edited line does not start another.
  s.BtnEditClick();
  ASSERT_TRUE(s.entering());
  EXPECT_TRUE(s.BtnSaveClick());
  EXPECT_FALSE(s.entering());
  // A copied line takes the next number too.
  s.BtnCopyClick();
  // The copy takes one past the highest ID, 7 + 1.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Max(ID) FROM TranSub")).toInt(), 8);
}

TEST_F(TransWindowTest, LinesOfASentBatchCannotBeDeletedTogetherWithOthers) {
  // Lines in states 1, 2 and 0; the one in state 2 is the line that may not be deleted.
  batchOfThreeLines({1, 2, 0});
  TfmTranSub s(*dm_);
  s.show();
  // With all three selected the question counts three, and after Yes the state-2 line blocks the
  // whole delete rather than letting the other two go.
  s.grid()->selectAll();
  prompter_.answer(Yes);
  s.BtnDeleteClick();
  EXPECT_EQ(prompter_.texts(),
            QStringList({QStringLiteral("선택한 3 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r"),
                         QStringLiteral("수신 대기중인 자료는 삭제할 수 없습니다.")}));
  EXPECT_EQ(count(QStringLiteral("TranSub")), 3);
  // The window is enabled again after the refusal.
  EXPECT_TRUE(s.isEnabled());

  s.grid()->clearSelection();
  s.grid()->selectionModel()->select(s.grid()->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  s.grid()->selectionModel()->select(s.grid()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  prompter_.clear();
  prompter_.answer(Yes);
  s.BtnDeleteClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM TranSub")).toString(), QStringLiteral("2"));
  // The remaining line is sent: no edit, delete or copy on it.
  EXPECT_FALSE(s.commands()->button(QStringLiteral("BtnDelete"))->isEnabled());
  EXPECT_FALSE(s.commands()->button(QStringLiteral("BtnEdit"))->isEnabled());
}

// Lines deleted in the lines window: the batch's count, sum and state follow
// once the window closes, down to a batch with no line at all.
TEST_F(TransWindowTest, DeletedLinesAreCountedOutOfTheBatch) {
  batchOfThreeLines({1, 1, 0});
  auto w = open();
  // Each call registers steps that select the given rows, answer Yes and delete, then opens the
  // lines window so the batch recounts when it closes; the runner is cleared so a later call
  // starts clean.
  auto deleteRows = [&](std::vector<int> rows) {
    withLines([rows, this](TfmTranSub& s) {
      for (int r : rows)
        s.grid()->selectionModel()->select(s.grid()->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
      prompter_.answer(Yes);
      s.BtnDeleteClick();
    });
    w->BtnYouClick();
    SetModalRunner(nullptr);
  };
  struct After {
    int state;
    qint64 count, won;
  };
  auto after = [&] {
    return After{batchValue(10, QStringLiteral("State")).toInt(), batchValue(10, QStringLiteral("TxTotCnt")).toLongLong(),
                 batchValue(10, QStringLiteral("TxTotWon")).toLongLong()};
  };
  deleteRows({0, 1});
  After a = after();
  EXPECT_EQ(a.state, 0);  // only a line not to be sent is left
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.won, 300);
  // Deleting that last line leaves no lines: state -1 and zero totals.
  deleteRows({0});
  a = after();
  EXPECT_EQ(a.state, -1);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.won, 0);
  EXPECT_TRUE(enabled(*w, "BtnInsert"));  // the toolbar is back
}

TEST_F(TransWindowTest, DoubleClickSwitchesLinesAndBatches) {
  // A batch in state 0 whose lines are in states 0 and 3.
  addBatch(10, QStringLiteral("05"), 0);
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 0);
  addLine(10, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 3);
  reload();
  auto w = open();
  prompter_.answer(Yes);
  // A double click on a state-0 batch asks to make it waiting; Yes sets the batch to 1 and its
  // state-0 line to 1, while the state-3 line keeps 3.
  w->GridDblClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("\"송신불가\"를 \"송신대기\"로 변환하시겠습니까 ?"));
  EXPECT_EQ(batchValue(10, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(State) FROM TranSub")).toString(), QStringLiteral("1,3"));
  prompter_.answer(No);
  // On the now waiting batch, No leaves state 1.
  w->GridDblClick();
  EXPECT_EQ(batchValue(10, QStringLiteral("State")).toInt(), 1);

  TfmTranSub s(*dm_);
  prompter_.clear();
  prompter_.answer(Yes);
  s.GridDblClick();  // 1 -> 0 asks
  EXPECT_EQ(prompter_.shown().back().caption, QStringLiteral("송신불가"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("송신불가로 변경하시겠습니까?"));
  s.GridDblClick();  // 0 -> 1 does not
  // The switch back from 0 to 1 adds no second box.
  EXPECT_EQ(prompter_.shown().size(), 1u);
  dm_->tblTranSub().moveTo(1);
  s.GridDblClick();  // a received line stays
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(State) FROM TranSub")).toString(), QStringLiteral("1,3"));
}

// Amounts the window shows with separators are no typing: opening, moving
// through and closing the lines of a received batch shows no amount box.
TEST_F(TransWindowTest, ShowingReceivedAmountsAsksNothing) {
  addBatch(10, QStringLiteral("05"), 3);
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 50000, 3, QStringLiteral("Y"));
  // Both lines are received; the second has a seven-digit amount whose separators must not be
  // taken back as typing.
  addLine(10, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1234567, 3, QStringLiteral("N"), 1234567);
  reload();
  prompter_.answer(No);  // "수신자료를 엑셀로 내보내시겠습니까?"
  {
    // The scope ends the window before the check, so whatever it does on close is covered too.
    TfmTranSub s(*dm_);
    s.show();
    QApplication::processEvents();
    dm_->tblTranSub().moveTo(1);
    QApplication::processEvents();
    dm_->tblTranSub().moveTo(0);
    QApplication::processEvents();
    // Outside editing, the box shows the stored 50000 with separators.
    EXPECT_EQ(s.edit(QStringLiteral("TrsWon"))->text(), QStringLiteral("50,000"));
    s.close();
    QApplication::processEvents();
  }
  QApplication::processEvents();
  // Every box shown is checked, not just the last one; the caption is printed to name any box that
  // matches.
  for (const auto& shown : prompter_.shown())
    EXPECT_NE(shown.text, QStringLiteral("이체금액이 적절하지 않습니다.")) << shown.caption.toStdString();
}

// A commit of another program (orvanctl, the scheduled exchange) reaches an
// open window: the grid follows on the batch it stood on, and a double click
// asks about the state that is stored, not the one that was shown.
TEST_F(TransWindowTest, FollowsWhatOtherProgramsCommit) {
  // Two waiting batches; the window stands on batch 10.
  addBatch(10, QStringLiteral("05"), 1);
  addBatch(11, QStringLiteral("05"), 1);
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 1);
  reload();
  auto w = open();
  DbTable& batches = dm_->tblTrans();
  ASSERT_TRUE(batches.locate({QStringLiteral("ID")}, {10}));
  // followDatabase returns true only when it has re-read the table because of a commit from
  // another connection; here nothing has changed yet.
  EXPECT_FALSE(w->followDatabase());
  // The window's own change is no change from elsewhere.
  sql(QStringLiteral("UPDATE Trans SET Comment = 'own' WHERE ID = 11"));
  EXPECT_FALSE(w->followDatabase());

  // The inner braces end the query and the connection before removeDatabase, as Qt expects no
  // object to still use a connection when it is removed; the named connection keeps the default
  // one untouched.
  auto otherProgram = [&](const QString& statement) {
    {
      // The same database file is opened through a second connection, so its commit counts as
      // coming from elsewhere.
      QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherProgram"));
      other.setDatabaseName(dm_->databasePath());
      ASSERT_TRUE(other.open());
      QSqlQuery q(other);
      ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otherProgram"));
  };

  // Sent meanwhile: the double click tells so and changes nothing.
  otherProgram(QStringLiteral("UPDATE Trans SET State = 2 WHERE ID = 10"));
  prompter_.clear();
  prompter_.answer(Yes);
  // The double click reads the stored state first: finding 2 where 1 was shown, it shows a single
  // box about the change and alters nothing.
  w->GridDblClick();
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.lastText(),
            QStringLiteral("이 자료의 상태가 다른 작업에서 \"송신대기\"에서 \"송신완료\"(으)로 바뀌었습니다."));
  EXPECT_EQ(batchValue(10, QStringLiteral("State")).toInt(), 2);
  EXPECT_EQ(batches.toInt(QStringLiteral("ID")), 10);
  // The in-memory row now holds the stored state 2, and the current row stays on batch 10.
  EXPECT_EQ(batches.toInt(QStringLiteral("State")), 2);

  // Followed without a click, staying on the batch; nothing new, nothing read.
  otherProgram(QStringLiteral("UPDATE Trans SET State = 0 WHERE ID = 11"));
  // The change to batch 11 is picked up once, with the current row kept on batch 10.
  EXPECT_TRUE(w->followDatabase());
  EXPECT_EQ(batches.toInt(QStringLiteral("ID")), 10);
  ASSERT_TRUE(batches.locate({QStringLiteral("ID")}, {11}));
  EXPECT_EQ(batches.toInt(QStringLiteral("State")), 0);
  // A second call with nothing new returns false and does not reload, as the unchanged loadCount
  // shows.
  const quint64 loads = batches.loadCount();
  EXPECT_FALSE(w->followDatabase());
  EXPECT_EQ(batches.loadCount(), loads);

  // Not while a batch is being entered: it would drop what is typed.
  otherProgram(QStringLiteral("UPDATE Trans SET Comment = 'x' WHERE ID = 10"));
  // The commit is made before the edit and held back while entering, so typed header values are
  // not replaced; after Cancel it is followed.
  w->BtnEditClick();
  ASSERT_TRUE(w->entering());
  EXPECT_FALSE(w->followDatabase());
  w->BtnCancelClick();
  EXPECT_TRUE(w->followDatabase());
}

// What a box cannot show or list must come back unchanged from a save: an
// amount wider than the box with its separators, a stored code that the
// bank's list lacks.
TEST_F(TransWindowTest, SavingKeepsWhatTheBoxesCannotShow) {
  // Kind code Z is stored on the batch but not offered in the bank's kind list.
  addBatch(10, QStringLiteral("05"), 1, today(), QStringLiteral("Z"));
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 987654321, 1);
  reload();
  {
    TfmTranSub s(*dm_);
    s.show();
    QApplication::processEvents();
    // Outside editing the amount shows separators; in edit mode it shows the plain digits, and
    // only the holder name is changed before the save.
    EXPECT_EQ(s.edit(QStringLiteral("TrsWon"))->text(), QStringLiteral("987,654,321"));
    s.BtnEditClick();
    EXPECT_EQ(s.edit(QStringLiteral("TrsWon"))->text(), QStringLiteral("987654321"));
    s.edit(QStringLiteral("ExName"))->setText(QStringLiteral("박영수"));
    ASSERT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    s.close();
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT TrsWon FROM TranSub WHERE ID = 1")).toLongLong(), 987654321);
  EXPECT_EQ(scalar(QStringLiteral("SELECT ExName FROM TranSub WHERE ID = 1")).toString(), QStringLiteral("박영수"));

  auto w = open();
  w->BtnEditClick();
  ASSERT_TRUE(w->entering());
  w->passBox()->setText(QStringLiteral("1234"));
  w->commentBox()->setText(QStringLiteral("고친 비고"));
  // The save keeps Z, which the kind box cannot list, and stores only the changed remark.
  ASSERT_TRUE(w->Save(false)) << prompter_.lastText().toStdString();
  EXPECT_EQ(batchValue(10, QStringLiteral("CodeA")).toString(), QStringLiteral("Z"));
  EXPECT_EQ(batchValue(10, QStringLiteral("Comment")).toString(), QStringLiteral("고친 비고"));
}

// Browse mode after a cancel or a save decides Delete by the batch's state.
TEST_F(TransWindowTest, CancelOrSaveOnASentBatchLeavesDeleteOff) {
  // A sent batch: Delete and Edit are off from the start.
  addBatch(11, QStringLiteral("05"), 2);
  reload();
  auto w = open();
  EXPECT_FALSE(enabled(*w, "BtnDelete"));
  w->BtnInsertClick();
  ASSERT_TRUE(w->entering());
  // Cancelling an Insert returns the current row to batch 11, so the rules for state 2 apply
  // again.
  w->BtnCancelClick();
  EXPECT_EQ(batchValue(11, QStringLiteral("State")).toInt(), 2);
  EXPECT_EQ(dm_->tblTrans().toInt(QStringLiteral("ID")), 11);
  EXPECT_FALSE(enabled(*w, "BtnDelete"));
  EXPECT_FALSE(enabled(*w, "BtnEdit"));
}

TEST_F(TransWindowTest, ClosingTheLinesWindowRecountsTheBatchState) {
  struct Case {
    int state;
    std::vector<int> lines;
    int expected;
  } cases[] = {{1, {}, -1}, {1, {0, 0}, 0}, {-1, {0, 1}, 1}, {2, {2, 3}, 2}, {3, {0}, 3}, {0, {3}, 0}};
  int id = 10;
  for (const Case& c : cases) {
    addBatch(id, QStringLiteral("20"), c.state);
    int n = 0;
    for (int st : c.lines) addLine(id, ++n, QStringLiteral("20"), QStringLiteral("123-45-678901"), 100, st);
    ++id;
  }
  reload();
  auto w = open();
  // Empty steps: the lines window opens and closes at once, and that alone makes the recount.
  withLines([](TfmTranSub&) {});
  id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {id}));
    // Locating each batch first makes BtnYouClick open its lines; the runner stays set across the
    // loop.
    w->BtnYouClick();
    EXPECT_EQ(batchValue(id, QStringLiteral("State")).toInt(), c.expected);
    EXPECT_EQ(batchValue(id, QStringLiteral("TxTotCnt")).toInt(), static_cast<int>(c.lines.size()));
    // Every line carries 100, so e.g. two lines give 200.
    EXPECT_EQ(batchValue(id, QStringLiteral("TxTotWon")).toLongLong(), 100 * static_cast<qint64>(c.lines.size()));
    // Results are on for every state except -1.
    EXPECT_EQ(enabled(*w, "BtnResult"), c.expected != -1);
    ++id;
  }
}

TEST_F(TransWindowTest, DeletingSelectedBatchesTakesTheirLinesAlong) {
  for (int id : {10, 11, 12, 13}) {
    // Batch 12 is in state 3 and the others in 1, each with two lines.
    addBatch(id, QStringLiteral("05"), id == 12 ? 3 : 1);
    addLine(id, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 1);
    addLine(id, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 1);
  }
  reload();
  auto w = open();
  // No selection: the current batch alone.
  prompter_.answer(No);
  w->BtnDeleteClick();
  EXPECT_EQ(prompter_.lastText(),
            QStringLiteral("선택한 1 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r"));
  EXPECT_EQ(count(QStringLiteral("Trans")), 4);
  // Rows 0, 2 and 3 are batches 10, 12 and 13; the received batch 12 is deleted along with the
  // others.
  for (int row : {0, 2, 3})
    w->grid()->selectionModel()->select(w->grid()->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  prompter_.clear();
  prompter_.answer(Yes);
  w->BtnDeleteClick();
  EXPECT_EQ(prompter_.lastText(),
            QStringLiteral("선택한 3 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM Trans")).toString(), QStringLiteral("11"));
  // Three batches with two lines each take six lines along, leaving batch 11's two.
  EXPECT_EQ(count(QStringLiteral("TranSub")), 2);
  EXPECT_EQ(count(QStringLiteral("TranSub"), QStringLiteral("TransID = 11")), 2);
  // After the delete the selection is cleared, the toolbar is on again and the grid is down to one
  // row.
  EXPECT_TRUE(w->grid()->selectionModel()->selectedRows().isEmpty());
  EXPECT_TRUE(w->commands()->isEnabled());
  EXPECT_EQ(w->grid()->model()->rowCount(), 1);
}

TEST_F(TransWindowTest, AFailedBatchDeleteLeavesEveryBatchAndLine) {
  for (int id : {10, 11}) {
    addBatch(id, QStringLiteral("05"), 1);
    addLine(id, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 1);
  }
  // The trigger aborts only the delete of batch 11; batch 10 and both batches' lines remain too,
  // so the delete is taken as a whole.
  sql(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Trans WHEN OLD.ID = 11 BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  reload();
  auto w = open();
  w->grid()->selectAll();
  prompter_.answer(Yes);
  w->BtnDeleteClick();
  EXPECT_EQ(count(QStringLiteral("Trans")), 2);
  EXPECT_EQ(count(QStringLiteral("TranSub")), 2);
  // The in-memory table keeps both rows as well.
  EXPECT_EQ(dm_->tblTrans().rowCount(), 2);
  EXPECT_TRUE(w->commands()->isEnabled());
  EXPECT_TRUE(w->grid()->isEnabled());
}

TEST_F(TransWindowTest, CopiesOfAllAndOfFailedLines) {
  // A received source with stored totals; its lines' codes Y, Z and N decide what the failed-lines
  // copy takes.
  addBatch(10, QStringLiteral("05"), 3, QDate(2026, 12, 1), QStringLiteral("C"), QStringLiteral("원본"));
  sql(QStringLiteral("UPDATE Trans SET TotCnt = 3, TotWon = 6000, TxTotCnt = 3, TxTotWon = 6000 WHERE ID = 10"));
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1000, 3, QStringLiteral("Y"));
  addLine(10, 2, QStringLiteral("26"), QStringLiteral("123-45-678901"), 2000, 3, QStringLiteral("Z"), 1500);
  addLine(10, 3, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 3000, 3, QStringLiteral("N"));
  reload();
  auto w = open();
  w->CopyAllClick();
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("은행코드 21,26은 조흥/신한은행 통합으로 88로 자동으로 바뀌었습니다.")});
  const int all = 2;
  // The copy's remark is a prefix plus the source's remark; it is waiting again with TotCnt back
  // to 0, and TxTotWon is 1000 + 2000 + 3000 = 6000 from the lines' amounts.
  EXPECT_EQ(batchValue(all, QStringLiteral("Comment")).toString(), QStringLiteral("전체 자료 복사 - 원본"));
  EXPECT_EQ(batchValue(all, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(batchValue(all, QStringLiteral("TrsDate")).toString(), QStringLiteral("2026-12-14"));
  EXPECT_EQ(batchValue(all, QStringLiteral("TotCnt")).toInt(), 0);
  EXPECT_EQ(batchValue(all, QStringLiteral("TxTotCnt")).toInt(), 3);
  EXPECT_EQ(batchValue(all, QStringLiteral("TxTotWon")).toLongLong(), 6000);
  // Each copied line reads bank:amount:state:code, with state 1 and the code emptied.
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BankId || ':' || TrsWon || ':' || State || ':' || coalesce(CodeG, '')) "
                                  "FROM (SELECT * FROM TranSub WHERE TransID = ? ORDER BY ID)"),
                   {all})
                .toString(),
            QStringLiteral("04:1000:1:,88:2000:1:,04:3000:1:"));

  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  prompter_.clear();
  w->CopyFailedClick();
  const int failed = 3;
  EXPECT_EQ(batchValue(failed, QStringLiteral("Comment")).toString(), QStringLiteral("불능 자료 복사 - 원본"));
  EXPECT_EQ(batchValue(failed, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(batchValue(failed, QStringLiteral("TxTotCnt")).toInt(), 2);
  EXPECT_EQ(batchValue(failed, QStringLiteral("TxTotWon")).toLongLong(), 4500);
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || BankId || ':' || TrsWon) FROM "
                                  "(SELECT * FROM TranSub WHERE TransID = ? ORDER BY ID)"),
                   {failed})
                .toString(),
            QStringLiteral("2:88:1500,3:04:3000"));
  // The source stays as it was.
  EXPECT_EQ(count(QStringLiteral("TranSub"), QStringLiteral("TransID = 10")), 3);
  EXPECT_EQ(batchValue(10, QStringLiteral("State")).toInt(), 3);
}

TEST_F(TransWindowTest, ACopyThatFailsHalfwayLeavesNoBatchAndNoLines) {
  addBatch(10, QStringLiteral("20"), 1);
  addLine(10, 1, QStringLiteral("20"), QStringLiteral("123-45-678901"), 1000, 1);
  // The second line's holder is BOOM, the only name the trigger below refuses.
  addLine(10, 2, QStringLiteral("20"), QStringLiteral("123-45-678901"), 2000, 1, {}, 0, {}, QStringLiteral("BOOM"));
  reload();
  // The trigger is created after seeding, since the BOOM line must first exist in the source; only
  // the copy's insert of it aborts.
  sql(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON TranSub WHEN NEW.ExName = 'BOOM' BEGIN "
                     "SELECT RAISE(ABORT, 'disk full'); END"));
  auto w = open();
  w->CopyAllClick();
  // Neither the batch written before the failing line nor any copied line remains, in the database
  // or the in-memory table.
  EXPECT_EQ(count(QStringLiteral("Trans")), 1);
  EXPECT_EQ(count(QStringLiteral("TranSub")), 2);
  EXPECT_EQ(dm_->tblTrans().rowCount(), 1);
  EXPECT_EQ(prompter_.shown().size(), 1u);  // the failure is reported
  EXPECT_TRUE(w->commands()->isEnabled());
  // The lines still show their display fields afterwards.
  EXPECT_FALSE(dm_->tblTranSub().text(QStringLiteral("BankName")).isEmpty());
}

TEST_F(TransWindowTest, ResidentNumbersBlockACopyUntilChangedToBirthDates) {
  addBatch(10, QStringLiteral("05"), 1);
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1000, 1, {}, 0, QStringLiteral("800101-1234567"));
  addLine(10, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1000, 1, {}, 0, QStringLiteral("123-45-67890"));
  reload();
  auto w = open();
  // A copy is refused while any line holds a resident number.
  w->CopyAllClick();
  EXPECT_EQ(prompter_.lastText(),
            QStringLiteral("복사하려는 원본 데이터에 주민등록번호가 존재합니다.\r\n원본 데이터의 주민등록번호를 변경 후 복사 "
                           "가능합니다.\r\n(복사메뉴 - 주민번호변경)"));
  EXPECT_EQ(count(QStringLiteral("Trans")), 1);
  prompter_.answer(Yes);
  // After Yes, the resident number is cut to its first six digits, 800101.
  w->JuminChangeClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업이 완료 되었습니다."));
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Jumin) FROM TranSub")).toString(),
            QStringLiteral("800101,123-45-67890"));
  prompter_.answer(Yes);
  // A second run finds nothing to change and says so.
  w->JuminChangeClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("해당 데이터의 거래인에 주민등록번호가 존재하지 않습니다."));
  prompter_.clear();
  w->CopyAllClick();
  // With the numbers changed, the copy goes through.
  EXPECT_EQ(count(QStringLiteral("Trans")), 2);
}

TEST_F(TransWindowTest, GroupMenuMakesABatchFromASavedGroup) {
  // Group 5 with kind code F and two lines of 1000 and 2000.
  sql(QStringLiteral("INSERT INTO GBank (GName, ID, KiGwanID, CodeA, CorCode, BankID, Pass, BankNo, CodeB, ReTrs, "
                     "LocalBank, VANCODE, State, TxTotCnt, TxTotWon, SendName, RecvName, BCode) VALUES "
                     "('월급', 5, 1, 'F', '1234567890', '05', '1234', '123-456789-012', '1', '1', '001', 'VELTA', 1, 2, "
                     "3000, 'SEND01', 'RECV01', 'B1')"));
  for (int i = 1; i <= 2; ++i)
    sql(QStringLiteral("INSERT INTO GBankSub (TransID, ID, BankId, BankNo, ExName, TrsWon, State) VALUES "
                       "(5, ?, '04', '123-45-6789-012', '직원', ?, 1)"),
        {i, i * 1000});
  reload();
  auto w = open();
  const QList<QAction*> items = w->groupMenu()->actions();
  ASSERT_EQ(items.size(), 1);
  // The item shows the group name padded with spaces, a tab and the line count; its data carries
  // the group ID.
  EXPECT_EQ(items[0]->text(), QStringLiteral("월급     \t2건"));
  EXPECT_EQ(items[0]->data().toInt(), 5);
  // Triggering the item makes batch 2 from the group: kind F, state 1, sum 3000 and a BackCode,
  // while the group keeps its own lines.
  items[0]->trigger();
  const int id = 2;
  EXPECT_EQ(batchValue(id, QStringLiteral("Comment")).toString(), QStringLiteral("그룹 자료 - 월급"));
  EXPECT_EQ(batchValue(id, QStringLiteral("CodeA")).toString(), QStringLiteral("F"));
  EXPECT_EQ(batchValue(id, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(batchValue(id, QStringLiteral("TxTotWon")).toLongLong(), 3000);
  EXPECT_EQ(count(QStringLiteral("TranSub"), QStringLiteral("TransID = ?"), {id}), 2);
  EXPECT_EQ(count(QStringLiteral("GBankSub"), QStringLiteral("TransID = 5")), 2);  // the group keeps its lines
  EXPECT_FALSE(batchValue(id, QStringLiteral("BackCode")).toString().isEmpty());
}

TEST_F(TransWindowTest, AFailedGroupCopyOrReceiveCancelChangesNothing) {
  // The group's only line has the holder BOOM, which the insert trigger refuses.
  sql(QStringLiteral("INSERT INTO GBank (GName, ID, KiGwanID, CodeA, BankID, State, TxTotCnt, TxTotWon) VALUES "
                     "('월급', 5, 1, 'C', '20', 1, 1, 1000)"));
  sql(QStringLiteral("INSERT INTO GBankSub (TransID, ID, BankId, BankNo, ExName, TrsWon, State) VALUES "
                     "(5, 1, '20', '123-45-678901', 'BOOM', 1000, 1)"));
  addBatch(10, QStringLiteral("05"), 3, today(), QStringLiteral("C"), QStringLiteral("메모"));
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 3, QStringLiteral("Y"));
  reload();
  sql(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON TranSub WHEN NEW.ExName = 'BOOM' BEGIN "
                     "SELECT RAISE(ABORT, 'disk full'); END"));
  // The update trigger refuses any change to a line, which makes the receive cancel of batch 10
  // fail.
  sql(QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON TranSub BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  auto w = open();
  // The group copy fails on its line and leaves no batch behind, in the database or in memory.
  w->groupMenu()->actions()[0]->trigger();
  EXPECT_EQ(count(QStringLiteral("Trans")), 1);
  EXPECT_EQ(dm_->tblTrans().rowCount(), 1);

  prompter_.clear();
  prompter_.answer(Yes).type(QString());  // no program password is stored
  w->ReceiveCancelClick();
  // The failed cancel leaves the batch's state, remark and in-memory state as they were.
  EXPECT_EQ(batchValue(10, QStringLiteral("State")).toInt(), 3);
  EXPECT_EQ(batchValue(10, QStringLiteral("Comment")).toString(), QStringLiteral("메모"));
  EXPECT_EQ(dm_->tblTrans().toInt(QStringLiteral("State")), 3);
  EXPECT_EQ(prompter_.shown().size(), 2u);  // the question and the failure
}

TEST_F(TransWindowTest, EmptyGroupMenuSaysSo) {
  auto w = open();
  // With no group stored, the menu holds a single placeholder item.
  ASSERT_EQ(w->groupMenu()->actions().size(), 1);
  EXPECT_EQ(w->groupMenu()->actions()[0]->text(), QStringLiteral("없 음"));
}

TEST_F(TransWindowTest, ReceiveCancelOnlyForReceivedBatchesAfterThePassword) {
  addBatch(10, QStringLiteral("05"), 2);
  addBatch(11, QStringLiteral("05"), 3, today(), QStringLiteral("C"), QStringLiteral("메모"));
  sql(QStringLiteral("UPDATE Trans SET RecvDate = '2026-12-14', TotCnt = 1, OkCnt = 1, OkWon = 100 WHERE ID = 11"));
  addLine(11, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 3, QStringLiteral("Y"), 50);
  reload();
  auto w = open();
  // The item is enabled even on a sent batch; whether the batch was received is checked only when
  // it runs.
  emit w->contextMenu()->aboutToShow();
  EXPECT_TRUE(w->receiveCancelItem()->isEnabled());
  prompter_.answer(Yes);
  // Batch 10 is sent, not received, so the cancel refuses and leaves state 2.
  w->ReceiveCancelClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("수신처리된 자료가 아닙니다."));
  EXPECT_EQ(batchValue(10, QStringLiteral("State")).toInt(), 2);

  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {11}));
  // With a program password stored, the cancel asks for it; each type() answers one password
  // prompt, in order.
  WriteProgramPassword(QStringLiteral("pw"));
  prompter_.clear();
  prompter_.answer(Yes).type(QStringLiteral("x")).type(QStringLiteral("y")).type(QStringLiteral("z"));
  w->ReceiveCancelClick();  // three wrong passwords
  EXPECT_EQ(batchValue(11, QStringLiteral("State")).toInt(), 3);
  prompter_.clear();
  prompter_.answer(Yes).type(QStringLiteral("pw"));
  // The right password puts the batch back to sent: its remark gets a suffix, RecvDate and OkWon
  // are cleared, and the line returns to state 2 with MiWon 0 and no code.
  w->ReceiveCancelClick();
  EXPECT_EQ(batchValue(11, QStringLiteral("State")).toInt(), 2);
  EXPECT_EQ(batchValue(11, QStringLiteral("Comment")).toString(), QStringLiteral("메모 - 수신취소"));
  EXPECT_TRUE(batchValue(11, QStringLiteral("RecvDate")).isNull());
  EXPECT_EQ(batchValue(11, QStringLiteral("OkWon")).toLongLong(), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT State || ':' || MiWon || ':' || CodeG FROM TranSub WHERE TransID = 11")).toString(),
            QStringLiteral("2:0:"));
}

TEST_F(TransWindowTest, ResultViewCountsTheLinesByState) {
  // Four received lines coded Y, 1, Y and N, plus a state-0 line of 1,234,567 and a state-2 line
  // of 700.
  addBatch(10, QStringLiteral("05"), 3);
  sql(QStringLiteral("UPDATE Trans SET TotCnt = 4, TotWon = 10000, OkCnt = 3, OkWon = 6000, FailCnt = 1, FailWon = 4000"));
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("1"), 1000, 3, QStringLiteral("Y"));
  addLine(10, 2, QStringLiteral("04"), QStringLiteral("1"), 2000, 3, QStringLiteral("1"));
  addLine(10, 3, QStringLiteral("04"), QStringLiteral("1"), 3000, 3, QStringLiteral("Y"));
  addLine(10, 4, QStringLiteral("04"), QStringLiteral("1"), 4000, 3, QStringLiteral("N"));
  addLine(10, 5, QStringLiteral("04"), QStringLiteral("1"), 1234567, 0);
  // Sent, but the bank's answer did not name it.
  addLine(10, 6, QStringLiteral("04"), QStringLiteral("1"), 700, 2);
  reload();
  TfmTransRes r(*dm_);
  EXPECT_EQ(r.windowTitle(), QStringLiteral("자금이체 결과 보기"));
  // figure takes a column, a row title and 0 for the count or 1 for the amount.
  EXPECT_EQ(r.figure(0, QStringLiteral("송 신 불 가"), 1), QStringLiteral("₩1,234,567"));
  EXPECT_EQ(r.figure(0, QStringLiteral("수 신 완 료"), 0), QStringLiteral("4"));
  // Column 0 counts from the lines: codes Y and 1 are processed, 1000 + 2000 + 3000 = 6000, and
  // the N line is the single unprocessed one.
  EXPECT_EQ(r.figure(0, QStringLiteral("정 상 처 리"), 1), QStringLiteral("₩6,000"));
  EXPECT_EQ(r.figure(0, QStringLiteral("미   처   리"), 0), QStringLiteral("1"));
  EXPECT_EQ(r.figure(0, QStringLiteral("송 신 대 기"), 1), QStringLiteral("₩0"));
  // Column 1's figures equal what the UPDATE stores on the batch, TotWon 10000 and FailWon 4000,
  // and its waiting-for-result row holds the state-2 line, 1 and 700.
  EXPECT_EQ(r.figure(1, QStringLiteral("총   의   뢰"), 1), QStringLiteral("₩10,000"));
  EXPECT_EQ(r.figure(1, QStringLiteral("미   처   리"), 1), QStringLiteral("₩4,000"));
  EXPECT_EQ(r.figure(1, kWaitingForResult, 0), QStringLiteral("1"));
  EXPECT_EQ(r.figure(1, kWaitingForResult, 1), QStringLiteral("₩700"));
}

TEST_F(TransWindowTest, SearchesFindBatchesAndLinesByEveryCriterion) {
  // Institution 2 uses bank 20; batch 11 is moved to it.
  addInstitution(2, QStringLiteral("지점"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("002"));
  addBatch(10, QStringLiteral("05"), 1, QDate(2026, 12, 1));
  addBatch(11, QStringLiteral("20"), 1, QDate(2026, 12, 10));
  addBatch(12, QStringLiteral("05"), 1, QDate(2026, 12, 20));
  sql(QStringLiteral("UPDATE Trans SET KiGwanID = 2 WHERE ID = 11"));
  addLine(12, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1, 1, {}, 0, QStringLiteral("800101"), QStringLiteral("갑"));
  addLine(12, 2, QStringLiteral("20"), QStringLiteral("123-45-678901"), 1, 1, {}, 0, {}, QStringLiteral("을"));
  addLine(12, 3, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1, 1, {}, 0, {}, QStringLiteral("병"));
  reload();
  DbTable& t = dm_->tblTrans();
  TfmFindTrs f(*dm_, t);
  // Choosing institution 2 limits the bank list to a blank and its own bank and finds only batch
  // 11.
  f.kiGwanBox()->setCurrentIndex(f.kiGwanBox()->findText(QStringLiteral("지점")));
  EXPECT_EQ(f.bankBox()->count(), 2);  // blank and the institution's bank
  EXPECT_TRUE(f.findFirst());
  EXPECT_EQ(t.toInt(QStringLiteral("ID")), 11);
  EXPECT_FALSE(f.findNext());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("더 이상 찾을 수 없습니다."));
  f.kiGwanBox()->setCurrentIndex(0);
  // A date range whose upper bound equals batch 12's date finds 11 and then 12.
  f.dateBox(0)->setDate(QDate(2026, 12, 2));
  f.dateBox(1)->setDate(QDate(2026, 12, 20));
  EXPECT_TRUE(f.findFirst());
  EXPECT_EQ(t.toInt(QStringLiteral("ID")), 11);
  EXPECT_TRUE(f.findNext());
  EXPECT_EQ(t.toInt(QStringLiteral("ID")), 12);  // bounds inclusive
  f.dateBox(2)->setDate(QDate(2026, 1, 1));
  EXPECT_FALSE(f.findFirst());  // no batch was received
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("조건에 해당하는 자료를 찾을 수 없습니다."));

  ASSERT_TRUE(t.locate({QStringLiteral("ID")}, {12}));
  DbTable& lines = dm_->tblTranSub();
  TfmFindTrsSub s(*dm_, lines);
  s.bankBox()->setCurrentIndex(s.bankBox()->findText(QStringLiteral("국민은행")));
  s.accountBox()->setText(QStringLiteral("123456789012"));
  EXPECT_TRUE(s.findFirst());
  EXPECT_EQ(lines.toInt(QStringLiteral("ID")), 1);
  EXPECT_TRUE(s.findNext());
  EXPECT_EQ(lines.toInt(QStringLiteral("ID")), 3);
  s.holderBox()->setText(QStringLiteral(" 갑 "));
  s.juminBox()->setText(QStringLiteral("800101"));
  EXPECT_TRUE(s.findFirst());
  EXPECT_EQ(lines.toInt(QStringLiteral("ID")), 1);
  EXPECT_FALSE(s.findNext());
}

TEST_F(TransWindowTest, UnprocessedLinesAreVisitedInTurn) {
  addBatch(10, QStringLiteral("05"), 3);
  // Even lines are coded N, odd lines Y.
  for (int i = 1; i <= 4; ++i)
    addLine(10, i, QStringLiteral("04"), QStringLiteral("1"), 1, 3, i % 2 == 0 ? QStringLiteral("N") : QStringLiteral("Y"));
  reload();
  TfmTranSub s(*dm_);
  // Each click moves to the next N line after the current one: 2, then 4; past 4 there is none, so
  // it says so and stays.
  s.BtnErrClick();
  EXPECT_EQ(dm_->tblTranSub().toInt(QStringLiteral("ID")), 2);
  s.BtnErrClick();
  EXPECT_EQ(dm_->tblTranSub().toInt(QStringLiteral("ID")), 4);
  s.BtnErrClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("미처리된 자료가 없습니다."));
  EXPECT_EQ(dm_->tblTranSub().toInt(QStringLiteral("ID")), 4);
}

TEST_F(TransWindowTest, TitleClicksOrderLinesAndTheOrderOutlivesTheWindow) {
  addBatch(10, QStringLiteral("05"), 1);
  // Amounts 300, 100 and 200 at banks 04, 20 and 03.
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("1"), 300, 1);
  addLine(10, 2, QStringLiteral("20"), QStringLiteral("1"), 100, 1);
  addLine(10, 3, QStringLiteral("03"), QStringLiteral("1"), 200, 1);
  reload();
  DbTable& lines = dm_->tblTranSub();
  auto ids = [&] {
    QStringList out;
    for (int r = 0; r < lines.rowCount(); ++r) out << lines.valueAt(r, QStringLiteral("ID")).toString();
    return out.join(QLatin1Char(','));
  };
  {
    TfmTranSub s(*dm_);
    s.TitleClick(7);  // 이체금액
    EXPECT_EQ(ids(), QStringLiteral("2,3,1"));
    s.TitleClick(2);  // 은 행 명
    EXPECT_EQ(ids(), QStringLiteral("3,1,2"));
    s.TitleClick(3);  // the account title does nothing
    EXPECT_EQ(ids(), QStringLiteral("3,1,2"));
  }
  // The sort is left on the shared table after the window is gone, as TransID then BankID.
  EXPECT_EQ(lines.order(), QStringList({QStringLiteral("TransID"), QStringLiteral("BankID")}));
  // Clears the order the window left on the table.
  lines.setOrder({});
}

TEST_F(TransWindowTest, GridLayoutIsRememberedUnderTheTransSection) {
  addBatch(10, QStringLiteral("05"), 1);
  reload();
  {
    auto w = open();
    // Column 1 is widened and column 0 moved to visual position 3; closing the window stores the
    // layout.
    w->grid()->setColumnWidth(1, 222);
    w->grid()->horizontalHeader()->moveSection(0, 3);
    w->close();
  }
  // The layout is written under the Trans section's key as GridTrans values.
  EXPECT_TRUE(Registry::user().readString(GridLayoutKey(QStringLiteral("Trans")), QStringLiteral("GridTrans.Widths")).has_value());
  auto w = open();
  // A new window reads the stored width and column order back.
  EXPECT_EQ(w->grid()->columnWidth(1), 222);
  EXPECT_EQ(w->grid()->horizontalHeader()->visualIndex(0), 3);
}

TEST_F(TransWindowTest, ConsentCheckOnlyForWithdrawalsOfVersionOneBanks) {
  // Both batches use kind B; per the comment, bank 06 sends in version 0.
  addBatch(10, QStringLiteral("04"), 1, today(), QStringLiteral("B"));
  addBatch(11, QStringLiteral("06"), 1, today(), QStringLiteral("B"));  // send version 0
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 1);
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  {
    TfmTranSub s(*dm_);
    // FormShow is called directly, without showing the window.
    s.FormShow();
    ASSERT_TRUE(s.consentCheckAvailable());
    EXPECT_FALSE(s.consentBox()->isHidden());
    prompter_.answer(Yes);
    // Checking the box and calling its handler runs the check after Yes; the line's status becomes
    // the unregistered text and the status panel reports it.
    s.consentBox()->setChecked(true);
    s.ConsentBoxClicked(true);
    EXPECT_EQ(prompter_.shown().back().caption, QStringLiteral("검사"));
    EXPECT_EQ(dm_->tblTranSub().text(QStringLiteral("cStatus")), QStringLiteral("미등록"));
    EXPECT_EQ(s.statusPanel()->text(), QStringLiteral("출금동의 등록이 안된 데이타가 발견되었습니다"));
    s.close();
  }
  // After the window has closed, the data module's ShowConsentStatus flag is off.
  EXPECT_FALSE(dm_->ShowConsentStatus);
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {11}));
  TfmTranSub s(*dm_);
  s.FormShow();
  // For the bank 06 batch the check is unavailable and the box hidden.
  EXPECT_FALSE(s.consentCheckAvailable());
  EXPECT_TRUE(s.consentBox()->isHidden());
}

TEST_F(TransWindowTest, TheMainWindowOpensItAsItsTransferWindow) {
  addBatch(10, QStringLiteral("05"), 1);
  reload();
  {
    // The main window opens the transfer window by its section name; Exit then leaves no active
    // child.
    TfmMain main(dm_.get(), {});
    main.show();
    ASSERT_TRUE(main.OpenBusinessWindow(QStringLiteral("Trans")));
    auto* w = qobject_cast<TfmTrans*>(main.activeChild());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("자금 이체 - 의뢰인 정보"));
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
    w->BtnExitClick();
    QApplication::processEvents();
    EXPECT_EQ(main.activeChild(), nullptr);
  }
}

// ---------------------------------------------------------------- the grids drive the windows

// The user moves with the mouse and the arrow keys; the header, the button
// rules and the code lists follow every move, from the first batch on.
TEST_F(TransWindowTest, GridMovesRunTheCurrentBatchHandlers) {
  // A kind code K for bank 04 only, so the kind list holds K just while a bank-04 batch is
  // current.
  sql(QStringLiteral("INSERT INTO FBCodes (BankID, Kind, ID, Name) VALUES ('04', 'A', 'K', '국민 전용')"));
  // Batches in states 2, 1 and 3, each with its own remark to show which one the header holds.
  addBatch(10, QStringLiteral("04"), 2, today(), QStringLiteral("K"), QStringLiteral("보낸 배치"));
  addBatch(11, QStringLiteral("05"), 1, today(), QStringLiteral("C"), QStringLiteral("대기 배치"));
  addBatch(12, QStringLiteral("20"), 3, today(), QStringLiteral("C"), QStringLiteral("받은 배치"));
  reload();
  auto w = open();
  QTableView* grid = w->grid();
  auto codeListHas = [&](const QString& code) { return w->codeABox()->findData(code) >= 0; };
  // Opened: the first batch is the grid's current row and the header's.
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(w->commentBox()->text(), QStringLiteral("보낸 배치"));
  EXPECT_TRUE(codeListHas(QStringLiteral("K")));
  EXPECT_EQ(w->codeABox()->code(), QStringLiteral("K"));
  EXPECT_FALSE(enabled(*w, "BtnEdit"));

  // Each step names the move, the batch ID expected after it, its remark, and whether Edit,
  // Results and the code K are expected.
  struct Step {
    const char* how;
    std::function<void()> move;
    int id;
    const char* comment;
    bool edit, result, bank04Codes;
  } steps[] = {
      {"click on the second row",
       [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center()); },
       11, "대기 배치", true, true, false},
      {"arrow down", [&] { QTest::keyClick(grid, Qt::Key_Down); }, 12, "받은 배치", false, true, false},
      {"arrow up twice",
       [&] {
         QTest::keyClick(grid, Qt::Key_Up);
         QTest::keyClick(grid, Qt::Key_Up);
       },
       10, "보낸 배치", false, true, true},
  };
  // Focus on the grid so the arrow keys reach it.
  grid->setFocus();
  for (const Step& st : steps) {
    SCOPED_TRACE(st.how);
    st.move();
    QApplication::processEvents();
    // The current batch follows the view's current row, whether moved by mouse or key.
    EXPECT_EQ(dm_->tblTrans().toInt(QStringLiteral("ID")), st.id);
    EXPECT_EQ(w->commentBox()->text(), QString::fromUtf8(st.comment));
    EXPECT_EQ(enabled(*w, "BtnEdit"), st.edit);
    EXPECT_EQ(enabled(*w, "BtnResult"), st.result);
    // Delete is on in every state met here, sent and received included.
    EXPECT_TRUE(enabled(*w, "BtnDelete"));
    EXPECT_EQ(codeListHas(QStringLiteral("K")), st.bank04Codes);
  }
  // On the sent batch Edit stays off, by key and by button.
  QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
  w->BtnEditClick();
  EXPECT_FALSE(w->entering());
}

TEST_F(TransWindowTest, GridMovesRunTheCurrentLineRules) {
  // Lines in states 2, 1 and 0, each with its own holder name to show which one the boxes hold.
  addBatch(10, QStringLiteral("05"), 2);
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 2, {}, 0, {}, QStringLiteral("보낸이"));
  addLine(10, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 200, 1, {}, 0, {}, QStringLiteral("대기이"));
  addLine(10, 3, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 300, 0, {}, 0, {}, QStringLiteral("불가이"));
  reload();
  TfmTranSub s(*dm_);
  s.show();
  QApplication::processEvents();
  QTableView* grid = s.grid();
  auto on = [&](const char* b) { return s.commands()->button(QString::fromLatin1(b))->isEnabled(); };
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(s.edit(QStringLiteral("ExName"))->text(), QStringLiteral("보낸이"));
  // On the sent line Edit and Delete are off.
  EXPECT_FALSE(on("BtnEdit"));
  EXPECT_FALSE(on("BtnDelete"));

  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
  EXPECT_EQ(s.edit(QStringLiteral("ExName"))->text(), QStringLiteral("대기이"));
  EXPECT_EQ(s.edit(QStringLiteral("TrsWon"))->text(), QStringLiteral("200"));
  EXPECT_TRUE(on("BtnEdit"));
  EXPECT_TRUE(on("BtnCopy"));
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(s.edit(QStringLiteral("ExName"))->text(), QStringLiteral("불가이"));
  EXPECT_TRUE(on("BtnEdit"));
  QTest::keyClick(grid, Qt::Key_Up);
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(s.edit(QStringLiteral("ExName"))->text(), QStringLiteral("보낸이"));
  EXPECT_FALSE(on("BtnEdit"));
  // Edit is refused on the sent line.
  s.BtnEditClick();
  EXPECT_FALSE(s.entering());
}

// ---------------------------------------------------------------- copies and search

TEST_F(TransWindowTest, FailedLinesCopyTakesOnlyLinesTheBankDidNotProcess) {
  addBatch(10, QStringLiteral("05"), 3);
  // Lines coded Y, 1 and E012.
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1000, 3, QStringLiteral("Y"));
  addLine(10, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 2000, 3, QStringLiteral("1"));
  addLine(10, 3, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 3000, 3, QStringLiteral("E012"));
  reload();
  auto w = open();
  // Only the line coded E012 is taken; Y and 1 count as processed.
  w->CopyFailedClick();
  const int copy = 2;
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || TrsWon) FROM TranSub WHERE TransID = ?"), {copy}).toString(),
            QStringLiteral("3:3000"));
  EXPECT_EQ(batchValue(copy, QStringLiteral("TxTotCnt")).toInt(), 1);
  EXPECT_EQ(batchValue(copy, QStringLiteral("TxTotWon")).toLongLong(), 3000);
}

// A copy made when banks do not work is dated the next day they do, and the
// user is told; on a business day nothing is said.
TEST_F(TransWindowTest, CopiesMadeOnAHolidayAreDatedTheNextBusinessDay) {
  // A group without lines, so the group copy also gets a date.
  sql(QStringLiteral("INSERT INTO GBank (GName, ID, KiGwanID, CodeA, BankID, State, TxTotCnt, TxTotWon) VALUES "
                     "('월급', 5, 1, 'C', '05', 1, 0, 0)"));
  addBatch(50, QStringLiteral("05"), 3);  // beyond the keys the copies take
  addLine(50, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1000, 3, QStringLiteral("N"));
  reload();
  struct Case {
    QDate day;
    QString dated;
  } cases[] = {
      {QDate(2026, 12, 13), QStringLiteral("2026-12-14")},  // Sunday
      {QDate(2026, 12, 25), QStringLiteral("2026-12-28")},  // Christmas, a Friday
      {QDate(2026, 12, 14), QStringLiteral("2026-12-14")},  // a business day
  };
  auto w = open();
  // The nine copies take keys 2 to 10, below the source batch.
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
    // clock_ set at 10:00 on each day stands for today during the copies.
    clock_.set(QDateTime(c.day, QTime(10, 0)));
    // The note is expected only when the day has to be moved.
    const QString note = c.day.toString(Qt::ISODate) == c.dated
                             ? QString()
                             : QStringLiteral("오늘은 은행 영업일이 아니므로 복사한 자료의 이체일자를 다음 영업일인 %1(으)로 하였습니다.")
                                   .arg(c.dated);
    for (int kind = 0; kind < 3; ++kind) {
      // Batch 50 is located before each copy so it is always the source.
      ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {50}));
      prompter_.clear();
      if (kind == 0) w->CopyAllClick();
      if (kind == 1) w->CopyFailedClick();
      if (kind == 2) w->groupMenu()->actions()[0]->trigger();
      ++id;
      // TrsDate and TrsEndDate both take the same business day.
      EXPECT_EQ(batchValue(id, QStringLiteral("TrsDate")).toString(), c.dated) << kind;
      EXPECT_EQ(batchValue(id, QStringLiteral("TrsEndDate")).toString(), c.dated) << kind;
      EXPECT_EQ(prompter_.texts(), note.isEmpty() ? QStringList{} : QStringList{note}) << kind;
    }
  }
}

// The copy's prefix is the program's own: the remark is cut to the column
// at a whole letter rather than refused.
TEST_F(TransWindowTest, CopyPrefixCutsAFullRemarkAtAWholeLetter) {
  const QString remark(50, QChar(0xBE44));  // 100 bytes, the whole column
  addBatch(10, QStringLiteral("05"), 1, today(), QStringLiteral("C"), remark);
  reload();
  auto w = open();
  // Worked bytes: 100 − 17 = 83 remain, and 41 two-byte letters take 82 of them, 99 in all.
  w->CopyAllClick();
  // "전체 자료 복사 - " takes 17 bytes; 41 letters of the remark fit after it.
  EXPECT_EQ(batchValue(2, QStringLiteral("Comment")).toString(), QStringLiteral("전체 자료 복사 - ") + remark.left(41));
}

TEST_F(TransWindowTest, SearchOffersOnlyTheBusinesssInstitutions) {
  // Institution 2 is in part 2 and is left out of the search's list.
  addInstitution(2, QStringLiteral("CMS 본사"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("002"),
                 QStringLiteral("2"));
  addInstitution(3, QStringLiteral("지점"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("002"));
  reload();
  TfmFindTrs f(*dm_, dm_->tblTrans());
  QStringList names;
  for (int i = 0; i < f.kiGwanBox()->count(); ++i) names << f.kiGwanBox()->itemText(i);
  // A blank entry first, then the institutions' names.
  EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("본사"), QStringLiteral("지점")}));
}

// ---------------------------------------------------------------- what the user typed stays whole

// Types letter by letter as a keyboard (or an input method's commit) does;
// the test library's key clicks know ASCII only.
void typeText(QWidget* box, const QString& text) {
  // Each character goes as a press and release carrying it as text with key code 0, so the line
  // edit inserts it as typed and any typing rule runs, unlike setText.
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(box, &release);
  }
}

// Text boxes count the column's CP949 bytes as the user types: a Korean
// letter takes two. What is shown is what is stored.
TEST_F(TransWindowTest, TextBoxesHoldWhatTheirColumnsHold) {
  addBatch(10, QStringLiteral("05"), 1);
  reload();
  const QString name11 = QStringLiteral("가나다라마바사아자차카");  // 11 letters, 22 bytes
  const QString remark60 = QString(60, QChar(0xD55C));         // 60 letters, 120 bytes
  {
    auto w = open();
    w->BtnEditClick();
    QLineEdit* comment = w->commentBox();
    comment->clear();
    comment->setFocus();
    // Typing stops at 50 letters, the 100 bytes of the remark column.
    typeText(comment, remark60);
    EXPECT_EQ(comment->text(), remark60.left(50));
    // A box set beside the typing (as a paste would be) is refused at the save.
    comment->setText(remark60);
    w->passBox()->setText(QStringLiteral("1234"));
    prompter_.clear();
    // The save refuses the 60 letters with the byte message, keeps entry and stores nothing.
    EXPECT_FALSE(w->Save(false));
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("100 바이트(한글 50 자)까지 입력할 수 있습니다."));
    EXPECT_TRUE(w->entering());
    EXPECT_EQ(batchValue(10, QStringLiteral("Comment")).toString(), QString());
    comment->setText(remark60.left(50));
    // Cut to 50 letters, the remark is saved as shown.
    EXPECT_TRUE(w->Save(false));
    EXPECT_EQ(batchValue(10, QStringLiteral("Comment")).toString(), remark60.left(50));
  }
  // withLines only registers these steps; they run when BtnYouClick opens the lines window below,
  // on a batch window opened fresh.
  withLines([&](TfmTranSub& s) {
    s.BtnInsertClick();
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"));
    QLineEdit* holder = s.edit(QStringLiteral("ExName"));
    holder->clear();
    holder->setFocus();
    // The holder box takes 10 bytes, so 5 of the 11 letters typed remain.
    typeText(holder, name11);
    EXPECT_EQ(holder->text(), name11.left(5));
    // Pasted whole: refused with a word, the box as it was.
    QApplication::clipboard()->setText(name11);
    holder->clear();
    // Pasting 11 letters is refused whole: the box stays empty and the byte message shows.
    holder->paste();
    QApplication::processEvents();
    EXPECT_TRUE(holder->text().isEmpty());
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("예금주명 항목에는 10 바이트(한글 5 자)까지 입력할 수 있습니다."));
    holder->setText(name11);
    prompter_.clear();
    // The same limit is checked at the save.
    EXPECT_FALSE(s.BtnSaveClick());
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("예금주명 항목에는 10 바이트(한글 5 자)까지 입력할 수 있습니다."));
    EXPECT_EQ(count(QStringLiteral("TranSub")), 0);
    holder->setText(name11.left(5));
    EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
  });
  auto w = open();
  w->BtnYouClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT ExName FROM TranSub WHERE TransID = 10")).toString(), name11.left(5));
}

// Amount boxes take digits of whole won: letters, fractions, "inf" and
// amounts beyond the box are refused as typed or pasted and at the save;
// a stored amount wider than the box is shown and kept whole.
TEST_F(TransWindowTest, AmountBoxesTakeWholeWonOnly) {
  addBatch(10, QStringLiteral("05"), 1);
  // An 11-digit amount, 12345678901.
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 12345678901LL, 1);
  reload();
  withLines([&](TfmTranSub& s) {
    QLineEdit* won = s.edit(QStringLiteral("TrsWon"));
    // Opened for editing, the 11-digit amount is neither cut nor changed.
    EXPECT_EQ(won->text(), QStringLiteral("12,345,678,901"));
    s.BtnEditClick();
    EXPECT_EQ(won->text(), QStringLiteral("12345678901"));
    // Saved without change, the amount comes back whole.
    EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TrsWon FROM TranSub WHERE ID = 1")).toLongLong(), 12345678901LL);

    s.BtnInsertClick();
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QString());
    won->setFocus();
    // Letters, the point and the e are dropped as typed, leaving 1234.
    typeText(won, QStringLiteral("1a2.3e4"));
    EXPECT_EQ(won->text(), QStringLiteral("1234"));
    won->clear();
    // Of 12 digits typed, 10 are kept.
    typeText(won, QStringLiteral("123456789012"));
    EXPECT_EQ(won->text(), QStringLiteral("1234567890"));
    // Each paste replaces a selected 77; a refused paste leaves 77 and shows the amount message.
    for (const char* pasted : {"1000.6", "inf", "12345678901234567890", "abc"}) {
      SCOPED_TRACE(pasted);
      won->setText(QStringLiteral("77"));
      prompter_.clear();
      QApplication::clipboard()->setText(QString::fromLatin1(pasted));
      won->selectAll();
      won->paste();
      QApplication::processEvents();
      EXPECT_EQ(won->text(), QStringLiteral("77"));
      EXPECT_EQ(prompter_.lastText(), QStringLiteral("이체금액이 적절하지 않습니다."));
    }
    // Whatever reaches the box beside the typing is refused at the save.
    for (const char* typed : {"abc", "1000.6", "inf", "12345678901234567890", "-5"}) {
      SCOPED_TRACE(typed);
      // -5 is set with setText, which bypasses the typing rules.
      won->setText(QString::fromLatin1(typed));
      prompter_.clear();
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QStringLiteral("이체금액이 적절하지 않습니다."));
      EXPECT_TRUE(s.entering());
    }
    // Cancel drops the entry, so only the seeded line remains.
    s.BtnCancelClick();
  });
  auto w = open();
  w->BtnYouClick();
  // One line remains, with its amount unchanged.
  EXPECT_EQ(count(QStringLiteral("TranSub")), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT TrsWon FROM TranSub")).toLongLong(), 12345678901LL);
}

// A batch of more lines than the window keeps read at once: the last line
// is reached at once and shows its own values, sorting by amount turns the
// order round, and a selection spread over the whole batch deletes exactly
// the lines selected, as does the state switch on a line far down.
TEST_F(TransWindowTest, ABatchBiggerThanTheWindowsCacheIsShownSortedAndEditedLineByLine) {
  constexpr int kLines = 20000;
  addBatch(10, QStringLiteral("05"), 1);
  {
    // All 20,000 lines are inserted through one DbTransaction committed at the end.
    DbTransaction tx(dm_->db());
    QSqlQuery q(dm_->db());
    q.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, TrsWon, State) "
                             "VALUES (10, ?, '04', ?, '홍길동', ?, 1)"));
    for (int i = 1; i <= kLines; ++i) {
      q.bindValue(0, i);
      q.bindValue(1, QStringLiteral("110-%1").arg(i));
      q.bindValue(2, qint64(kLines + 1 - i) * 10);  // amounts fall as the numbers rise
      ASSERT_TRUE(q.exec());
    }
    tx.commit();
  }
  reload();
  TfmTranSub s(*dm_);
  s.show();
  QApplication::processEvents();
  // The cast assumes the grid's model is a DbTableModel.
  auto* model = static_cast<DbTableModel*>(s.grid()->model());
  ASSERT_EQ(model->rowCount(), kLines);
  // Column indexes are found by field name rather than fixed.
  const int account = static_cast<int>(model->fields().indexOf(QStringLiteral("BankNo")));
  const int amount = static_cast<int>(model->fields().indexOf(QStringLiteral("TrsWon")));
  ASSERT_GE(account, 0);
  ASSERT_GE(amount, 0);
  auto shown = [&](int row, int column) { return model->data(model->index(row, column)).toString(); };

  // The last row shows its own values, 110-20000 and ₩10, and the account box follows it.
  s.grid()->setCurrentIndex(model->index(kLines - 1, 0));
  s.grid()->scrollToBottom();
  QApplication::processEvents();
  EXPECT_EQ(shown(kLines - 1, account), QStringLiteral("110-%1").arg(kLines));
  EXPECT_EQ(shown(kLines - 1, amount), QStringLiteral("₩10"));
  EXPECT_EQ(s.edit(QStringLiteral("BankNo"))->text(), QStringLiteral("110-%1").arg(kLines));

  s.TitleClick(amount);
  EXPECT_EQ(shown(0, account), QStringLiteral("110-%1").arg(kLines));
  EXPECT_EQ(shown(kLines - 1, account), QStringLiteral("110-1"));
  // By bank: one bank here, so the lines' own order again.
  s.TitleClick(static_cast<int>(model->fields().indexOf(QStringLiteral("BankName"))));
  EXPECT_EQ(shown(0, account), QStringLiteral("110-1"));

  // Lines 1, 300, 10,001 and the last, from pages far apart.
  s.grid()->clearSelection();
  for (int r : {0, 299, 10000, kLines - 1})
    s.grid()->selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  prompter_.answer(Yes);
  s.BtnDeleteClick();
  EXPECT_EQ(count(QStringLiteral("TranSub")), kLines - 4);
  EXPECT_EQ(count(QStringLiteral("TranSub"), QStringLiteral("ID IN (1, 300, 10001, 20000)")), 0);
  ASSERT_EQ(model->rowCount(), kLines - 4);
  EXPECT_EQ(shown(298, account), QStringLiteral("110-301"));
  EXPECT_EQ(shown(kLines - 5, account), QStringLiteral("110-%1").arg(kLines - 1));

  // A double click far down with Yes sets that one line to state 0, and it is the only line in
  // state 0.
  s.grid()->setCurrentIndex(model->index(15000, 0));
  const QString line = shown(15000, account);
  prompter_.answer(Yes);
  s.GridDblClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BankNo) FROM TranSub WHERE State = 0")).toString(), line);
}

}  // namespace
