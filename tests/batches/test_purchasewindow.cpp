// The card batch windows of both kinds, their lines window and the company
// window, driven offscreen as a user would, with the scripted prompter
// answering: the date rules of a batch, the checks of a line in their
// order, the company look-up, the copy refused while resident numbers are
// held, receive cancel, search, delete and export of companies.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "batches/batchwidgets.h"
#include "business/business.h"
#include "batchtest.h"
#include "common/paths.h"
#include "db/table.h"
#include "platform/cp949.h"
#include "purchase/TfmCoInfo.h"
#include "purchase/TfmPurchase.h"
#include "purchase/TfmPurchaseSub.h"
#include "reports/printing.h"
#include "widgets/businesswindows.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

// Adds one institution per card kind, each used below with its own bank and password: 4 at bank 21
// with 8888, and 5 at bank 26 with 9999. Reload so the windows see them.
class PurchaseWindowTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    addInstitution(4, QStringLiteral("구매카드"), QStringLiteral("21"), QStringLiteral("8888"), QStringLiteral("001"),
                   QStringLiteral("8"));
    addInstitution(5, QStringLiteral("역구매카드"), QStringLiteral("26"), QStringLiteral("9999"), QStringLiteral("001"),
                   QStringLiteral("9"));
    reload();
  }
  // The window is built through the same named factory the main window's entries use, then cast to
  // TfmPurchase. Ownership moves from the QWidget pointer to the typed one before the window is
  // shown.
  std::unique_ptr<TfmPurchase> open(const char* window) {
    std::unique_ptr<QWidget> w(BusinessWindowFactoryOf(QString::fromLatin1(window))(dm_.get(), nullptr));
    auto* p = qobject_cast<TfmPurchase*>(w.get());
    EXPECT_NE(p, nullptr);
    w.release();
    std::unique_ptr<TfmPurchase> out(p);
    out->show();
    QApplication::processEvents();
    return out;
  }
  // Inserts a batch with a fixed client number, account, password 8888, dates 2026-12-14 and zero
  // totals. Callers vary only the key, kind, institution, bank and state.
  void addCardBatch(int id, const char* gubun, int kigwan, const char* bank, int state) {
    sql("INSERT INTO Purchase (ID, Gubun, KigwanID, CorCode, BankID, MoBankNo, Pass, InfoDate, ProcDate, State, "
        "TxTotCnt, TxTotWon, SendName, RecvName, BCode, Comment) VALUES (?, ?, ?, '1234567890', ?, '123-456789-012', "
        "'8888', '2026-12-14', '2026-12-14', ?, 0, 0, 'SEND01', 'RECV01', 'B1', '메모')",
        {id, gubun, kigwan, bank, state});
  }
  // Inserts a line with fixed bank 04, account, approval number and dates. The result defaults to
  // empty.
  void addCardLine(int batch, const char* gubun, int id, const char* saupNo, qint64 amt, int state,
                   const char* result = "") {
    sql("INSERT INTO PurchaseSub (PurchaseID, Gubun, ID, SaupNo, JoinNo, BankID, BankNo, Amt, IcheDate, SetDate, "
        "State, Result, AppNo) VALUES (?, ?, ?, ?, 'JN1', '04', '12345678901234', ?, '2026-12-14', '2026-12-31', ?, ?, "
        "700000001001)",
        {batch, gubun, id, saupNo, amt, state, result});
  }
  // Same pattern as in the group tests: the steps run inside the lines window the next modal call
  // opens, and the window is then closed.
  void withLines(std::function<void(TfmPurchaseSub&)> steps) {
    SetModalRunner([steps](QWidget& window) {
      auto& lines = static_cast<TfmPurchaseSub&>(window);
      lines.show();
      QApplication::processEvents();
      steps(lines);
      lines.close();
    });
  }
};

// Codes 66 and 67 map to the two window names. Each window lists only its own kind's batch and
// institution, and refuses, in turn, a wrong password, a Sunday on either date and a written date
// after the requested one.
TEST_F(PurchaseWindowTest, EachKindShowsItsOwnBatchesAndInstitutionsAndRefusesSundays) {
  addCardBatch(20, "1", 4, "21", 1);
  addCardBatch(21, "2", 5, "26", 1);
  reload();
  // The main window's two entries open the two kinds.
  ASSERT_NE(BusinessByCode(66), nullptr);
  ASSERT_NE(BusinessByCode(67), nullptr);
  EXPECT_EQ(BusinessByCode(66)->window, QStringLiteral("Purchase1"));
  EXPECT_EQ(BusinessByCode(67)->window, QStringLiteral("Purchase2"));
  struct Kind {
    const char* window;
    const char* caption;
    int batch;
    const char* institution;
    const char* pass;
    const char* gubun;
  } kinds[] = {{"Purchase1", "기업 구매카드 - 의뢰인정보", 20, "구매카드", "8888", "1"},
               {"Purchase2", "기업 역구매카드 - 의뢰인정보", 21, "역구매카드", "9999", "2"}};
  // Run once per kind, each with the password of its own institution.
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.window);
    auto w = open(k.window);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(k.caption));
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
    EXPECT_EQ(dm_->tblPurchase().toInt(QStringLiteral("ID")), k.batch);
    w->BtnInsertClick();
    ASSERT_TRUE(w->entering());
    EXPECT_EQ(w->kiGwanBox()->count(), 1);
    EXPECT_EQ(w->kiGwanBox()->currentText(), QString::fromUtf8(k.institution));
    EXPECT_EQ(w->dateBox(QStringLiteral("InfoDate"))->date(), today());
    EXPECT_EQ(w->dateBox(QStringLiteral("ProcDate"))->date(), today());
    struct Case {
      const char* pass;
      QDate info, proc;
      // 2026-12-13 and 2026-12-20 are Sundays. A request date of 2026-12-12, earlier than today,
      // is refused because the written date comes after it.
      const char* message;
    } refusals[] = {
        {"1234", today(), today(), "비밀번호가 틀립니다."},
        {k.pass, QDate(2026, 12, 13), today(), "설정된 자료 작성일자가 일요일입니다."},
        {k.pass, today(), QDate(2026, 12, 20), "설정된 처리 요청일자가 일요일입니다."},
        {k.pass, today(), QDate(2026, 12, 12), "작성일자가 요청일자보다 이후입니다."},
    };
    // Taken before the refusals so each can check that no batch row was added.
    const int before = count(QStringLiteral("Purchase"));
    for (const Case& c : refusals) {
      SCOPED_TRACE(c.message);
      w->passBox()->setText(QString::fromLatin1(c.pass));
      w->dateBox(QStringLiteral("InfoDate"))->setDate(c.info);
      w->dateBox(QStringLiteral("ProcDate"))->setDate(c.proc);
      EXPECT_FALSE(w->Save(true));
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
      EXPECT_EQ(count(QStringLiteral("Purchase")), before);
    }
    // Saturday 2026-12-12 as the written date, before a request date of today, is accepted.
    w->dateBox(QStringLiteral("InfoDate"))->setDate(QDate(2026, 12, 12));  // a Saturday is a working day here
    w->dateBox(QStringLiteral("ProcDate"))->setDate(today());
    ASSERT_TRUE(w->Save(true)) << prompter_.lastText().toStdString();
    // The newest row by rowid is the batch just saved. It is stored with State -1, its kind's
    // Gubun and the password typed.
    QSqlQuery q = sql("SELECT Gubun, State, BankID, Pass, MoBankNo, SendName FROM Purchase ORDER BY rowid DESC LIMIT 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(k.gubun));
    EXPECT_EQ(q.value(1).toInt(), -1);
    EXPECT_EQ(q.value(3).toString(), QString::fromLatin1(k.pass));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("123-456789-012"));  // the institution's account
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("SEND01"));
    // The grid now shows the old batch and the new one.
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);
    w->close();
  }
  // Closing a window leaves the table unfiltered for the next one.
  EXPECT_EQ(dm_->tblPurchase().rowCount(), 4);
}

// Each refusal leaves one field wrong, and the cases follow the order of the window's checks. The
// company look-up then fills a line from a stored business number, and the saved line updates the
// batch's totals.
TEST_F(PurchaseWindowTest, LinesAreCheckedInTurnAndFilledFromTheCompanyByRealNameNumber) {
  // The batch is kind 2 at bank 26, with State -1, as a freshly saved batch is.
  addCardBatch(20, "2", 5, "26", -1);
  sql("INSERT INTO CoInfo (SaupNo, Comp, BankID, BankNo, JoinNo) VALUES ('1234567890', '가나상사', '04', "
      "'12345678901234', '4000123412341234')");
  reload();
  auto w = open("Purchase2");
  struct Typed {
    const char *bank, *account, *amount, *saupNo, *iche;
  };
  // Only these five boxes are typed. Others, such as Comp and JoinNo, keep whatever earlier typing
  // or a look-up left there.
  auto type = [](TfmPurchaseSub& s, const Typed& t) {
    s.edit(QStringLiteral("BankID"))->setText(QString::fromLatin1(t.bank));
    s.edit(QStringLiteral("BankNo"))->setText(QString::fromLatin1(t.account));
    s.edit(QStringLiteral("Amt"))->setText(QString::fromLatin1(t.amount));
    s.edit(QStringLiteral("SaupNo"))->setText(QString::fromLatin1(t.saupNo));
    s.edit(QStringLiteral("IcheDate"))->setText(QString::fromLatin1(t.iche));
  };
  // Numbers of no stored company: leaving the box fills nothing.
  const struct {
    Typed typed;
    const char* message;
  } refusals[] = {
      {{"", "12345678901234", "1000", "2345678901", "2026-12-15"}, "은행코드 항목이 누락되었습니다."},
      {{"99", "12345678901234", "1000", "2345678901", "2026-12-15"}, "등록되어 있지 않은 은행코드입니다."},
      {{"04", "--", "1000", "2345678901", "2026-12-15"}, "계좌번호를 입력하지 않았습니다."},
      // Both questions answered No by default.
      {{"04", "1", "1000", "2345678901", "2026-12-15"}, "계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?"},
      {{"04", "12345678901234", "0", "2345678901", "2026-12-15"}, "이체금액은 0보다 커야 합니다.\r\r계속 진행하시겠습니까?"},
      {{"04", "12345678901234", "1000", "", "2026-12-15"}, "실명번호를 입력하셔야 합니다."},
      // A full resident number for a batch at bank 26.
      {{"04", "12345678901234", "1000", "800101-1234567", "2026-12-15"},
       "실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다."},
      {{"04", "12345678901234", "1000", "234-56-78901", ""}, "이체일자를 입력하셔야 합니다."},
  };
  withLines([&](TfmPurchaseSub& s) {
    EXPECT_EQ(s.windowTitle(), QStringLiteral("기업 구매/역구매카드 자금이체 - 거래인 정보"));
    s.BtnInsertClick();
    ASSERT_TRUE(s.entering());
    // Offscreen the window may not be active and then holds no focus, so either outcome passes.
    EXPECT_TRUE(s.edit(QStringLiteral("SaupNo"))->hasFocus() || !s.isActiveWindow());
    for (const auto& r : refusals) {
      SCOPED_TRACE(r.message);
      prompter_.clear();
      type(s, r.typed);
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(r.message));
      EXPECT_EQ(count(QStringLiteral("PurchaseSub")), 0);
    }
    // A typed number that is no company, quote and all, finds nothing and
    // changes nothing.
    type(s, {"", "", "5000", "1\" OR \"1\"=\"1", "2026-12-15"});
    EXPECT_FALSE(s.LookUpCompany());
    EXPECT_EQ(s.edit(QStringLiteral("Comp"))->text(), QString());
    // The company's number, typed with hyphens, fills bank, account, name and member number.
    s.edit(QStringLiteral("SaupNo"))->setText(QStringLiteral("123-45-67890"));
    ASSERT_TRUE(s.LookUpCompany());
    EXPECT_EQ(s.edit(QStringLiteral("BankID"))->text(), QStringLiteral("04"));
    EXPECT_EQ(s.bankNameBox()->currentText(), QStringLiteral("국민은행"));
    EXPECT_EQ(s.edit(QStringLiteral("BankNo"))->text(), QStringLiteral("12345678901234"));
    EXPECT_EQ(s.edit(QStringLiteral("Comp"))->text(), QStringLiteral("가나상사"));
    EXPECT_EQ(s.edit(QStringLiteral("JoinNo"))->text(), QStringLiteral("4000123412341234"));
    prompter_.clear();
    ASSERT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
  });
  w->BtnYouClick();
  SetModalRunner(nullptr);
  QSqlQuery q = sql("SELECT PurchaseID, Gubun, ID, SaupNo, BankID, Comp, Amt, State FROM PurchaseSub");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 20);
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("2"));
  EXPECT_EQ(q.value(2).toInt(), 1);
  // The business number is stored without hyphens.
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("1234567890"));  // kept without "-"
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("04"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("가나상사"));
  EXPECT_EQ(q.value(6).toLongLong(), 5000);
  EXPECT_EQ(q.value(7).toInt(), 1);
  // Saving the first line moved the batch from -1 to State 1, with 1 line and 5000 won.
  EXPECT_EQ(scalar("SELECT State || ':' || TxTotCnt || ':' || TxTotWon FROM Purchase WHERE ID = 20").toString(),
            QStringLiteral("1:1:5000"));
}

TEST_F(PurchaseWindowTest, ACopyIsRefusedUntilResidentNumbersAreBirthDates) {
  addCardBatch(20, "1", 4, "26", 3);
  addCardLine(20, "1", 1, "8001011234567", 1000, 3, "0000");
  addCardLine(20, "1", 2, "1234567890", 2000, 3, "0001");
  reload();
  auto w = open("Purchase1");
  const QString refusal = QStringLiteral("복사하려는 원본 데이터에 주민등록번호가 존재합니다.\r\n원본 데이터의 주민등록번호를 "
                                         "변경 후 복사 가능합니다.\r\n(복사메뉴 - 주민번호변경)");
  // Refused while a 13-digit number is present: no new batch.
  w->CopyAllClick();
  EXPECT_EQ(prompter_.lastText(), refusal);
  EXPECT_EQ(count(QStringLiteral("Purchase")), 1);
  prompter_.clear();
  // The change question is answered Yes. The 13-digit number is cut to its first six digits,
  // "800101", and the 10-digit business number is left as it was.
  prompter_.answer(Yes);
  w->JuminChangeClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업이 완료 되었습니다."));
  EXPECT_EQ(scalar("SELECT group_concat(SaupNo, ',') FROM (SELECT SaupNo FROM PurchaseSub ORDER BY ID)").toString(),
            QStringLiteral("800101,1234567890"));
  prompter_.clear();
  w->CopyFailedClick();
  ASSERT_EQ(count(QStringLiteral("Purchase")), 2);
  // Only the refused line, of the same kind, without its approval number.
  QSqlQuery q = sql("SELECT p.Gubun, p.State, p.MoBankNo, s.Gubun, s.SaupNo, s.Amt, s.State, s.AppNo, s.IcheDate "
                    "FROM Purchase p JOIN PurchaseSub s ON s.PurchaseID = p.ID WHERE p.ID <> 20");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("1"));
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("123-456789-012"));
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("1"));
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("1234567890"));
  EXPECT_EQ(q.value(5).toLongLong(), 2000);
  EXPECT_EQ(q.value(6).toInt(), 1);
  EXPECT_TRUE(q.value(7).toString().isEmpty());
  EXPECT_EQ(q.value(8).toDate(), today());
  EXPECT_FALSE(q.next());
}

// Batch 20 has State 2 and is refused as not received. Batch 21 has State 3 and is cancelled only
// after the program password is typed.
TEST_F(PurchaseWindowTest, ReceiveCancelOnlyForAReceivedBatchAndOnlyWithThePassword) {
  addCardBatch(20, "1", 4, "21", 2);
  addCardBatch(21, "1", 4, "21", 3);
  sql("UPDATE Purchase SET RecvDate = '2026-12-14', TotCnt = 2, OKCnt = 1, OKWon = 1000, FailCnt = 1 WHERE ID = 21");
  addCardLine(21, "1", 1, "1234567890", 1000, 3, "0000");
  addCardLine(21, "1", 2, "1234567890", 2000, 3, "0001");
  reload();
  auto w = open("Purchase1");
  ASSERT_NE(w->receiveCancelItem(), nullptr);
  ASSERT_TRUE(dm_->tblPurchase().locate({QStringLiteral("ID")}, {20}));
  prompter_.answer(Yes);
  w->ReceiveCancelClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("수신처리된 자료가 아닙니다."));
  ASSERT_TRUE(dm_->tblPurchase().locate({QStringLiteral("ID")}, {21}));
  // Sets the password the cancel prompt is compared with.
  WriteProgramPassword(QStringLiteral("pw"));
  prompter_.clear();
  // Three wrong answers: batch 21 stays at State 3.
  prompter_.answer(Yes).type(QStringLiteral("x")).type(QStringLiteral("y")).type(QStringLiteral("z"));
  w->ReceiveCancelClick();
  EXPECT_EQ(scalar("SELECT State FROM Purchase WHERE ID = 21").toInt(), 3);
  prompter_.clear();
  // With the right password, the batch returns to State 2, loses its receive date and OK figures,
  // and gets " - 수신취소" added to its comment. Each line returns to State 2 with an empty result.
  prompter_.answer(Yes).type(QStringLiteral("pw"));
  w->ReceiveCancelClick();
  EXPECT_EQ(scalar("SELECT State || ':' || COALESCE(RecvDate, '-') || ':' || OKCnt || ':' || OKWon || ':' || Comment "
                   "FROM Purchase WHERE ID = 21")
                .toString(),
            QStringLiteral("2:-:0:0:메모 - 수신취소"));
  EXPECT_EQ(scalar("SELECT group_concat(State || '/' || Result, ',') FROM PurchaseSub").toString(),
            QStringLiteral("2/,2/"));
}

TEST_F(PurchaseWindowTest, BatchAndLineSearchesMatchByBankNameDatesAndEqualTexts) {
  addCardBatch(20, "1", 4, "21", 1);
  addCardBatch(21, "1", 4, "26", 1);
  addCardBatch(22, "1", 4, "26", 1);
  // Moves batch 21's written date to 12-01, so the date condition excludes it although it is also
  // at bank 26.
  sql("UPDATE Purchase SET InfoDate = '2026-12-01' WHERE ID = 21");
  addCardLine(22, "1", 1, "1234567890", 1000, 1);
  addCardLine(22, "1", 2, "2345678901", 2000, 1);
  addCardLine(22, "1", 3, "2345678901", 3000, 1);
  reload();
  auto w = open("Purchase1");
  // Bank 26 written from December 10th on: only batch 22.
  SetModalRunner([&](QWidget& window) {
    auto& find = static_cast<TfmFindPrc&>(window);
    // The bank is chosen by its shown name. Only batches 21 and 22 are at bank 26, and 21 fails
    // the date, so the search finds 22 alone.
    find.bankBox(QStringLiteral("BankID"))->setCurrentIndex(find.bankBox(QStringLiteral("BankID"))->findText(QStringLiteral("신한은행")));
    find.dateBox(QStringLiteral("InfoDate"), false)->setDate(QDate(2026, 12, 10));
    EXPECT_TRUE(find.findFirst());
    EXPECT_EQ(dm_->tblPurchase().toInt(QStringLiteral("ID")), 22);
    EXPECT_FALSE(find.findNext());
  });
  w->BtnFindClick();
  ASSERT_EQ(dm_->tblPurchase().toInt(QStringLiteral("ID")), 22);
  // The lines of one real-name number, one after the other.
  std::vector<qint64> found;
  SetModalRunner([&](QWidget& window) {
    // Two modal windows arrive here in turn. The lines window, opened by BtnYouClick, opens the
    // line search from its own find button, and that search is handled by the second branch.
    if (auto* lines = qobject_cast<TfmPurchaseSub*>(&window)) {
      lines->show();
      QApplication::processEvents();
      lines->BtnFindClick();
      lines->close();
      return;
    }
    auto& find = static_cast<TfmFindPrcSub&>(window);
    find.textBox(QStringLiteral("SaupNo"))->setText(QStringLiteral(" 2345678901 "));
    DbTable& lines = dm_->tblPurchaseSub();
    for (bool more = find.findFirst(); more; more = find.findNext()) found.push_back(lines.value(QStringLiteral("Amt")).toLongLong());
  });
  w->BtnYouClick();
  SetModalRunner(nullptr);
  EXPECT_EQ(found, (std::vector<qint64>{2000, 3000}));
}

// Results "0000", "" and "0001" show that an empty result counts as processed: 2 lines for 1000 +
// 2000 = 3000. Only "0001" is left unprocessed: 1 line for 4000.
TEST_F(PurchaseWindowTest, ResultViewCountsProcessedAndRefusedLinesApart) {
  addCardBatch(20, "1", 4, "21", 3);
  addCardLine(20, "1", 1, "1234567890", 1000, 3, "0000");
  addCardLine(20, "1", 2, "1234567890", 2000, 3, "");
  addCardLine(20, "1", 3, "1234567890", 4000, 3, "0001");
  reload();
  auto w = open("Purchase1");
  std::vector<QString> shown;
  SetModalRunner([&](QWidget& window) {
    auto* view = qobject_cast<TfmPurchaseRes*>(&window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("자금이체 결과 보기"));
    // Each row's two figures are pushed in turn, so the count of row r is at index 2r and its
    // amount at 2r+1.
    for (const char* row : {"수 신 완 료", "정 상 처 리", "미   처   리"})
      for (int column : {0, 1}) shown.push_back(view->figure(0, QString::fromUtf8(row), column));
  });
  w->BtnResultClick();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], QStringLiteral("3"));
  EXPECT_EQ(shown[2], QStringLiteral("2"));
  EXPECT_TRUE(shown[3].contains(QStringLiteral("3,000"))) << shown[3].toStdString();
  EXPECT_EQ(shown[4], QStringLiteral("1"));
  EXPECT_TRUE(shown[5].contains(QStringLiteral("4,000"))) << shown[5].toStdString();
}

TEST_F(PurchaseWindowTest, CompaniesAreShownSearchedDeletedAndExportedWhole) {
  sql("INSERT INTO CoInfo (SaupNo, Comp, Owner, BankID, BankNo, Depositor, JoinNo, ZipCD, Addr, SendDate, WorkDate) "
      "VALUES ('1234567890', '가나상사', '홍길동', '04', '12345678901234', '가나', 'J1', 100101, '서울', '2026-12-10', "
      "'2026-12-11'), ('2222222222', '다라물산', '김철수', '20', '1002333444555', '다라', 'J2', 0, '부산', "
      "'2026-12-10', '2026-12-01'), ('3333333333', '마바유통', '이영희', '04', '99988877766655', '마바', 'J3', 0, "
      "'대구', NULL, NULL)");
  // Reload so the company window sees the three rows inserted by SQL.
  reload();
  std::unique_ptr<QWidget> made(BusinessWindowFactoryOf(QStringLiteral("CoInfo"))(dm_.get(), nullptr));
  auto* w = qobject_cast<TfmCoInfo*>(made.get());
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("기업 구매/역구매카드 업체정보"));
  EXPECT_EQ(w->grid()->model()->rowCount(), 3);
  // The panel shows the first company, with its number grouped 3-2-5 and its bank code 04 shown as
  // the bank's name. The boxes are read-only.
  EXPECT_EQ(w->panelBox(QStringLiteral("Comp"))->text(), QStringLiteral("가나상사"));
  EXPECT_EQ(w->panelBox(QStringLiteral("SaupNo"))->text(), QStringLiteral("123-45-67890"));
  EXPECT_EQ(w->panelBox(QStringLiteral("BankName"))->text(), QStringLiteral("국민은행"));
  EXPECT_TRUE(w->panelBox(QStringLiteral("Comp"))->isReadOnly());

  // Bank 04 and written in December: the third company has no date.
  SetModalRunner([&](QWidget& window) {
    auto& find = static_cast<TfmFindCoInfo&>(window);
    find.bankBox(QStringLiteral("BankID"))->setCurrentIndex(find.bankBox(QStringLiteral("BankID"))->findText(QStringLiteral("국민은행")));
    find.dateBox(QStringLiteral("WorkDate"), false)->setDate(QDate(2026, 12, 5));
    // Only the first company matches. The second is at bank 20, and the third is at bank 04 but
    // has no WorkDate. After findNext fails, the window reports that nothing more can be found.
    EXPECT_TRUE(find.findFirst());
    EXPECT_EQ(dm_->tblCoInfo().text(QStringLiteral("Comp")), QStringLiteral("가나상사"));
    EXPECT_FALSE(find.findNext());
  });
  w->BtnFindClick();
  SetModalRunner(nullptr);
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("더 이상 찾을 수 없습니다."));

  // The export holds every company, whatever row is current.
  dm_->tblCoInfo().last();
  // PrintOptions() is shared settings: print to a CP949 text file instead of a printer.
  PrintOptions().toPrinter = false;
  PrintOptions().fileKind = FileText;
  PrintOptions().fileName = home() + QStringLiteral("companies.txt");
  // Accepts the dialog that BtnPrintClick opens, so the export goes ahead.
  SetModalRunner([](QWidget& window) { static_cast<QDialog&>(window).accept(); });
  w->BtnPrintClick();
  SetModalRunner(nullptr);
  QFile f(home() + QStringLiteral("companies.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = cp949::decode(f.readAll());
  for (const char* name : {"가나상사", "다라물산", "마바유통"}) EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;

  // The list report as a PDF file holds the companies too.
  PrintOptions().fileKind = FilePdf;
  PrintOptions().fileName = home() + QStringLiteral("companies.pdf");
  SetModalRunner([](QWidget& window) { static_cast<QDialog&>(window).accept(); });
  w->BtnPrintClick();
  SetModalRunner(nullptr);
  QFile pdf(home() + QStringLiteral("companies.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // A PDF file starts with "%PDF".
  EXPECT_TRUE(pdf.read(4) == "%PDF");
  // The shared print settings are reset so later tests print with the defaults.
  PrintOptions() = TFBPrintOption{};

  // Two selected rows go after the question.
  w->grid()->selectRow(0);
  // Rows 0 and 2 are selected. After the Yes answer, 가나상사 and 마바유통 are deleted and only 다라물산 is
  // left. The question names the count of 2.
  w->grid()->selectionModel()->select(w->grid()->model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  prompter_.clear();
  prompter_.answer(Yes);
  w->BtnDeleteClick();
  EXPECT_EQ(prompter_.texts().value(0),
            QStringLiteral("선택한 2 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r"));
  EXPECT_EQ(scalar("SELECT group_concat(Comp, ',') FROM CoInfo").toString(), QStringLiteral("다라물산"));
  EXPECT_EQ(w->grid()->model()->rowCount(), 1);
}

TEST_F(PurchaseWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // The test is skipped unless SCREENSHOT_DIR is set.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  addCardBatch(20, "1", 4, "21", 3);
  addCardBatch(21, "1", 4, "21", 1);
  addCardBatch(22, "2", 5, "26", 3);
  // Gives every State 3 batch, here 20 and 22, received figures so the grid and the result view
  // show filled numbers.
  sql("UPDATE Purchase SET RecvDate = '2026-12-14', TxTotCnt = 2, TxTotWon = 3000, TotCnt = 2, TotWon = 3000, "
      "OKCnt = 1, OKWon = 1000, FailCnt = 1, FailWon = 2000 WHERE State = 3");
  for (const auto& [batch, gubun] : {std::pair{20, "1"}, std::pair{22, "2"}}) {
    addCardLine(batch, gubun, 1, "1234567890", 1000, 3, "0000");
    addCardLine(batch, gubun, 2, "2345678901", 2000, 3, "0001");
  }
  sql("UPDATE PurchaseSub SET Comp = CASE ID WHEN 1 THEN '가나상사' ELSE '다라물산' END");
  sql("INSERT INTO CoInfo (SaupNo, Comp, Owner, BankID, BankNo, Depositor, JoinNo, ZipCD, Addr, Tel, SendDate, WorkDate) "
      "VALUES ('1234567890', '가나상사', '홍길동', '04', '12345678901234', '가나상사', '4000123412341234', 100101, "
      "'서울특별시 중구 세종대로 1', '02-123-4567', '2026-12-10', '2026-12-11'), ('2345678901', '다라물산', '김철수', "
      "'20', '1002333444555', '다라물산', '4000999988887777', 48058, '부산광역시 해운대구', '051-000-0000', "
      "'2026-12-10', '2026-12-11')");
  reload();
  for (const auto& [window, name, batch] :
       {std::tuple{"Purchase1", "purchase", 20}, std::tuple{"Purchase2", "reverse_purchase", 22}}) {
    auto w = open(window);
    w->resize(1100, 520);
    // Each window's grid is moved to its received batch before the picture, and the lines window
    // built next shows that batch's lines.
    ASSERT_TRUE(dm_->tblPurchase().locate({QStringLiteral("ID")}, {batch}));
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/%1_batches.png").arg(QLatin1String(name))));
    // The lines window is given the window's kind, so each kind gets its own picture.
    TfmPurchaseSub s(*dm_, w->kind());
    s.show();
    QApplication::processEvents();
    EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/%1_lines.png").arg(QLatin1String(name))));
    // The result view is pictured once, for batch 20 only.
    if (batch == 20) {
      TfmPurchaseRes r(*dm_);
      r.show();
      QApplication::processEvents();
      EXPECT_TRUE(r.grab().save(dir + QStringLiteral("/purchase_results.png")));
    }
  }
  TfmCoInfo companies(*dm_);
  companies.resize(1100, 560);
  companies.show();
  QApplication::processEvents();
  EXPECT_TRUE(companies.grab().save(dir + QStringLiteral("/companies.png")));
}

}  // namespace
