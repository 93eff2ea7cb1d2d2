// The CMS request batch window and its lines window, driven offscreen as a
// user would, with the scripted prompter answering: what differs from the
// fund-transfer windows.
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "app/TfmMain.h"
#include "batches/batchwidgets.h"
#include "batchtest.h"
#include "cms/TfmCMS.h"
#include "cms/TfmCMSSub.h"
#include "convert/layoutdialog.h"
#include "platform/cp949.h"
#include "db/table.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

class CmsWindowTest : public BatchTest {
 protected:
  // Adds institution 3 of part 2 with bank 26, so the CMS window, listing only part-2
  // institutions, has this one choice while the base's part-1 institution stays out.
  void SetUp() override {
    BatchTest::SetUp();
    // A CMS institution of bank 26 beside the fund-transfer one.
    addInstitution(3, QStringLiteral("수납 기관"), QStringLiteral("26"), QStringLiteral("4321"), QStringLiteral("001"),
                   QStringLiteral("2"));
    // The base SetUp reopened the tables before this row existed, so they are reopened again.
    reload();
  }
  std::unique_ptr<TfmCMS> open() {
    // Shown and given one round of events so it is laid out and loaded before a test acts on it.
    auto w = std::make_unique<TfmCMS>(*dm_);
    w->show();
    QApplication::processEvents();
    return w;
  }
  void addRequest(int id, int state, const QDate& date = today(), const QString& comment = {}) {
    // Every request belongs to institution 3 with bank 26 and fixed totals (TotCnt 5, WillCnt 1,
    // TxNewSCnt 2, TxDelSCnt 1, TxEditSCnt 0); the request, start and end dates all take the one
    // date.
    sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsStartDate, "
                       "TrsEndDate, CodeB, CodeC, GyRo, VANCODE, State, TotCnt, NewSCnt, WillCnt, TxNewSCnt, "
                       "TxDelSCnt, TxEditSCnt, SendName, RecvName, BCode, Comment) VALUES (?, 3, 'A', '1234567890', "
                       "'26', '4321', ?, ?, ?, '1', '2', 'G1234', 'VELTA', ?, 5, 5, 1, 2, 1, 0, 'SEND01', 'RECV01', "
                       "'B1', ?)"),
        {id, date.toString(Qt::ISODate), date.toString(Qt::ISODate), date.toString(Qt::ISODate), state, comment});
  }
  void addRequestLine(int batch, int id, const char* codeF, int state, const char* codeG = "",
                      const char* napbu = "") {
    // CodeH gets 0012 only when a codeG is given, so a line with a result always has a code in
    // CodeH; AutoDate is always 05 and TrsDate a fixed day.
    sql(QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, CodeD, AutoDate, ChyCode, TrsDate, "
                       "Jumin, ExName, State, CodeG, CodeH, NapbuNo, GuBunJa) VALUES (?, ?, '04', '123-45-6789-012', "
                       "?, '10', '05', '123456', '2026-12-01', '800101', ?, ?, ?, ?, ?, 'G')"),
        {batch, id, QString::fromLatin1(codeF), QStringLiteral("홍길동"), state, QString::fromLatin1(codeG),
         *codeG ? QStringLiteral("0012") : QString(), QString::fromLatin1(napbu)});
  }
  QVariant request(int id, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM Cms WHERE ID = ?").arg(column), {id});
  }
  // The runner takes over when the batch window opens its lines window modally: it shows it, runs
  // the steps and closes it, so the steps run inside the call that opened it, such as BtnYouClick.
  void withLines(std::function<void(TfmCMSSub&)> steps) {
    SetModalRunner([steps](QWidget& window) {
      // In every test using withLines the only modal window is the lines window.
      auto& lines = static_cast<TfmCMSSub&>(window);
      lines.show();
      QApplication::processEvents();
      steps(lines);
      lines.close();
    });
  }
  static void typeLine(TfmCMSSub& s, const QString& bank, const QString& account, const QString& codeF,
                       const QString& day = {}, const QString& jumin = {}) {
    // Every field the save checks is set, empty ones included, so a value from an earlier refused
    // try cannot carry over; the holder name is always the same.
    s.edit(QStringLiteral("BankID"))->setText(bank);
    s.edit(QStringLiteral("BankNo"))->setText(account);
    s.edit(QStringLiteral("CodeF"))->setText(codeF);
    s.edit(QStringLiteral("AutoDate"))->setText(day);
    s.edit(QStringLiteral("Jumin"))->setText(jumin);
    s.edit(QStringLiteral("ExName"))->setText(QStringLiteral("김철수"));
  }
};

TEST_F(CmsWindowTest, NewBatchTakesItsDefaultsAndOnlyTheWithdrawalPeriodIsChecked) {
  auto w = open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("수납(CMS) 신청 - 의뢰인 정보"));
  // The code lists are those of bank 00 whatever the batch's bank.
  EXPECT_GE(w->codeBox(QStringLiteral("CodeC"))->findText(QStringLiteral("지정일이체"), Qt::MatchContains), 0);
  // Starts entry of a new batch, which fills the defaults checked next.
  w->BtnInsertClick();
  ASSERT_TRUE(w->entering());
  EXPECT_EQ(w->kiGwanBox()->currentText(), QStringLiteral("수납 기관"));  // only institutions of kind 2
  EXPECT_EQ(w->kiGwanBox()->count(), 1);
  EXPECT_EQ(w->codeBox(QStringLiteral("CodeA"))->code(), QStringLiteral("A"));
  EXPECT_EQ(w->codeBox(QStringLiteral("CodeC"))->code(), QStringLiteral("1"));
  // The three dates default to today(), the day of the fixture's clock.
  for (const char* c : {"TrsDate", "TrsStartDate", "TrsEndDate"})
    EXPECT_EQ(w->dateBox(QString::fromLatin1(c))->date(), today()) << c;

  w->passBox()->setText(QStringLiteral("4321"));
  // A start date ten days after the end date is the check refused here.
  w->dateBox(QStringLiteral("TrsStartDate"))->setDate(today().addDays(10));
  EXPECT_FALSE(w->Save(true));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("거래개시일자가 거래종료일자보다 이후입니다."));
  // A request date in the past is no fault of a CMS request.
  w->dateBox(QStringLiteral("TrsStartDate"))->setDate(today());
  w->dateBox(QStringLiteral("TrsDate"))->setDate(today().addDays(-30));
  // GyRo is typed by hand and must be stored as typed.
  w->edit(QStringLiteral("GyRo"))->setText(QStringLiteral("G777"));
  ASSERT_TRUE(w->Save(true)) << prompter_.lastText().toStdString();
  // The saved row takes State -1, bank, account, company code, sender and VAN code from
  // institution 3 rather than from the form, and TxNewSCnt starts at 0.
  QSqlQuery q = sql(QStringLiteral("SELECT State, BankID, BankNo, CorCode, SendName, VANCODE, GyRo, TxNewSCnt, "
                                   "CodeB FROM Cms"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), -1);
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("26"));
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("123-456789-012"));
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("1234567890"));
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("SEND01"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("VELTA"));
  EXPECT_EQ(q.value(6).toString(), QStringLiteral("G777"));
  EXPECT_EQ(q.value(7).toInt(), 0);
  EXPECT_EQ(q.value(8).toString(), QStringLiteral("1"));
  // Nothing but the receive cancel: the copy menu has the resident-number change.
  EXPECT_EQ(w->receiveCancelItem(), nullptr);
  EXPECT_EQ(w->commands()->button(QStringLiteral("BtnGroup")), nullptr);
}

TEST_F(CmsWindowTest, LinesAreCheckedInTurnAndTheBatchCountsThemByKind) {
  addRequest(10, -1);
  reload();
  auto w = open();
  struct Refusal {
    const char *bank, *account, *day, *jumin;
    std::vector<Button> answers;
    const char* message;
  };
  // Refusals are tried in turn on the same new entry; the short account is refused only after No
  // answers the prompt asking whether to go on.
  const std::vector<Refusal> refusals = {
      {"", "123456789012", "", "", {}, "은행코드 항목이 누락되었습니다."},
      {"99", "123456789012", "", "", {}, "등록되어 있지 않은 은행코드입니다."},
      {"04", "123456789012", "32", "", {}, "자동납부일 데이타는 1부터 31까지만 가능합니다."},
      {"04", "123456789012", "0", "", {}, "자동납부일 데이타는 1부터 31까지만 가능합니다."},
      {"04", "", "5", "", {}, "계좌번호를 입력하십시오."},
      {"04", "12", "5", "", {No}, "계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?"},
      // Bank 26 of the batch no longer takes full resident numbers.
      {"04", "123456789012", "5", "8001011234567", {},
       "실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다."},
  };
  // The steps run when BtnYouClick below opens the lines window for batch 10.
  withLines([&](TfmCMSSub& s) {
    EXPECT_EQ(s.windowTitle(), QStringLiteral("수납(CMS) 신청 - 거래인 정보"));
    s.BtnInsertClick();
    ASSERT_TRUE(s.entering());
    EXPECT_EQ(s.edit(QStringLiteral("CodeF"))->text(), QStringLiteral("1"));
    EXPECT_EQ(s.edit(QStringLiteral("CodeD"))->text(), QStringLiteral("10"));
    EXPECT_EQ(s.edit(QStringLiteral("TrsDate"))->text(), QStringLiteral("2026-12-14"));
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.message);
      prompter_.clear();
      // Queued answers are taken by prompts in order; a case with none queues nothing.
      for (Button b : r.answers) prompter_.answer(b);
      typeLine(s, QString::fromLatin1(r.bank), QString::fromLatin1(r.account), QStringLiteral("1"),
               QString::fromLatin1(r.day), QString::fromLatin1(r.jumin));
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(r.message));
      // While any refusal stands nothing reaches the table.
      EXPECT_EQ(count(QStringLiteral("CmsSub")), 0);
    }
    // Two new registrations (no payment day; bank 26 kept as it is) and a termination.
    prompter_.clear();
    // 800101 is already a birth date, so the bank-26 ban on full numbers lets it through.
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1"), {}, QStringLiteral("800101"));
    EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    s.BtnInsertClick();
    typeLine(s, QStringLiteral("26"), QStringLiteral("12345678901"), QStringLiteral("1"), QStringLiteral("25"));
    EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    s.BtnInsertClick();
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789013"), QStringLiteral("2"), QStringLiteral("5"));
    EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  });
  // On return from the lines window the batch has counted the lines saved in it.
  w->BtnYouClick();
  // Accounts are stored with hyphens by bank: 123456789012 under 04 becomes 123-45-6789-012 and
  // 12345678901 under 26 becomes 123-45-678901; the empty payment day reads as empty.
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || BankID || ':' || BankNo || ':' || CodeF || ':' || "
                                  "coalesce(AutoDate, '') || ':' || State, ',') FROM (SELECT * FROM CmsSub ORDER BY ID)"))
                .toString(),
            QStringLiteral("1:04:123-45-6789-012:1::1,2:26:123-45-678901:1:25:1,3:04:123-45-6789-013:2:5:1"));
  // Saving lines took the batch from -1 to 1.
  EXPECT_EQ(request(10, QStringLiteral("State")).toInt(), 1);
  // "신규", "해지", "변경" in the grid.
  const QAbstractItemModel* m = w->grid()->model();
  // Columns 7, 8 and 9 hold the counts by kind: two kind-1 lines, one kind-2 and no kind-3.
  EXPECT_EQ(m->index(0, 7).data().toString(), QStringLiteral("2"));
  EXPECT_EQ(m->index(0, 8).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(m->index(0, 9).data().toString(), QStringLiteral("0"));
}

// The application date is a date box: what the resident-number ban reads is
// the date shown, and a line without one is refused a full number.
TEST_F(CmsWindowTest, TheApplicationDateIsADateBoxThatTheResidentNumberBanReads) {
  addRequest(10, -1);
  reload();
  auto w = open();
  const QString banned =
      QStringLiteral("실명번호의 주민등록번호는 생년월일로 대체 되었습니다.\r\n확인 후 수정해 주시기 바랍니다.");
  const QString wrong = QStringLiteral("잘못 입력하셨습니다\r입력한 데이타를 확인하여 주십시오.");
  // An empty refusal means the save must succeed, and stored then holds the expected TrsDate, a
  // null QVariant expecting NULL.
  struct Case {
    const char* date;  // as typed into the box
    const char* jumin;
    QString refusal;   // empty: saved
    QVariant stored;
  } cases[] = {
      {"", "8001011234567", banned, {}},
      {"2026-12-14", "8001011234567", banned, {}},
      // Bank 26 took full numbers until 2014-08-05.
      {"2014-08-05", "8001011234567", {}, QStringLiteral("2014-08-05")},
      {"2026-13-45", "800101", wrong, {}},
      {"", "800101", {}, QVariant()},
  };
  withLines([&](TfmCMSSub& s) {
    // The date edit must be a DateBox; qobject_cast gives null otherwise and the test stops.
    auto* date = qobject_cast<DateBox*>(s.edit(QStringLiteral("TrsDate")));
    ASSERT_NE(date, nullptr);
    int saved = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.date) + " " + c.jumin);
      prompter_.clear();
      // A refused save leaves the entry open, so a new entry is begun only after a successful one.
      if (!s.entering()) s.BtnInsertClick();
      typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1"), {},
               QString::fromLatin1(c.jumin));
      // Typed after typeLine so the box holds exactly the case's text, including an empty or
      // impossible date.
      date->setText(QString::fromLatin1(c.date));
      EXPECT_EQ(s.BtnSaveClick(), c.refusal.isEmpty());
      EXPECT_EQ(prompter_.lastText(), c.refusal);
      if (!c.refusal.isEmpty()) continue;
      // saved counts successful saves and doubles as the new line's ID, lines being numbered 1, 2
      // in save order.
      ++saved;
      QSqlQuery q = sql(QStringLiteral("SELECT TrsDate, Jumin FROM CmsSub WHERE ID = ?"), {saved});
      ASSERT_TRUE(q.next());
      // Compared for nullness first: the empty-date case expects NULL, not an empty string.
      EXPECT_EQ(q.value(0).isNull(), c.stored.isNull());
      if (!c.stored.isNull()) {
        EXPECT_EQ(q.value(0).toString(), c.stored.toString());
      }
      EXPECT_EQ(q.value(1).toString(), QString::fromLatin1(c.jumin));
    }
    // Two of the five cases save: the early date with a full number and the empty date with a
    // birth date.
    EXPECT_EQ(count(QStringLiteral("CmsSub")), 2);
  });
}

// The account is typed without "-" and shown with the bank's hyphens once
// the box is left, as in the fund-transfer lines window.
TEST_F(CmsWindowTest, TheAccountDropsItsHyphensWhileTypedAndTakesThemWhenLeft) {
  addRequest(10, -1);
  reload();
  auto w = open();
  withLines([&](TfmCMSSub& s) {
    s.BtnInsertClick();
    QLineEdit* account = s.edit(QStringLiteral("BankNo"));
    s.edit(QStringLiteral("BankID"))->setText(QStringLiteral("04"));
    account->setText(QStringLiteral("123-45-6789-012"));
    // Focus events are sent directly, so the test does not depend on the offscreen window getting
    // focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(account, &in);
    // Focus in strips the hyphens for typing; focus out puts back bank 04's pattern.
    EXPECT_EQ(account->text(), QStringLiteral("123456789012"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(account, &out);
    EXPECT_EQ(account->text(), QStringLiteral("123-45-6789-012"));
  });
}

TEST_F(CmsWindowTest, CopyingAReceivedBatchKeepsItReceivedAndItsLinesStatesButSent) {
  addRequest(10, 3, QDate(2026, 12, 1), QStringLiteral("원본"));
  addRequestLine(10, 1, "1", 3, "Y", "NB-1");
  addRequestLine(10, 2, "2", 2);
  addRequestLine(10, 3, "3", 3, "N");
  addRequestLine(10, 4, "1", 0);
  reload();
  auto w = open();
  w->CopyAllClick();
  // The copy is found by its comment, whose prefix marks a copy of all lines.
  const int all = scalar(QStringLiteral("SELECT ID FROM Cms WHERE Comment LIKE '전체%'")).toInt();
  EXPECT_EQ(request(all, QStringLiteral("State")).toInt(), 3);
  EXPECT_EQ(request(all, QStringLiteral("Comment")).toString(), QStringLiteral("전체 자료 복사 - 원본"));
  // TrsStartDate becomes today() and TotCnt is zeroed, while WillCnt keeps the source's 1 and
  // TxNewSCnt reads 2.
  EXPECT_EQ(request(all, QStringLiteral("TrsStartDate")).toDate(), today());
  EXPECT_EQ(request(all, QStringLiteral("TotCnt")).toInt(), 0);
  EXPECT_EQ(request(all, QStringLiteral("WillCnt")).toInt(), 1);
  EXPECT_EQ(request(all, QStringLiteral("TxNewSCnt")).toInt(), 2);
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || State || ':' || coalesce(CodeG, '') || ':' || "
                                  "coalesce(NapbuNo, '') || ':' || AutoDate, ',') FROM (SELECT * FROM CmsSub WHERE "
                                  "CMSId = ? ORDER BY ID)"),
                   {all})
                .toString(),
            QStringLiteral("1:3:::05,2:1:::05,3:3:::05,4:0:::05"));

  // The failed lines alone wait, counted by kind.
  ASSERT_TRUE(dm_->tblCms().locate({QStringLiteral("ID")}, {10}));
  // The source is made current again first, since the copy above left its new batch current.
  w->CopyFailedClick();
  const int failed = scalar(QStringLiteral("SELECT ID FROM Cms WHERE Comment LIKE '불능%'")).toInt();
  EXPECT_EQ(request(failed, QStringLiteral("State")).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM CmsSub WHERE CMSId = ?"), {failed}).toString(),
            QStringLiteral("3"));
  EXPECT_EQ(request(failed, QStringLiteral("TxNewSCnt")).toInt(), 0);
  EXPECT_EQ(request(failed, QStringLiteral("TxEditSCnt")).toInt(), 1);
}

TEST_F(CmsWindowTest, SearchByRequestDateAndTheResultView) {
  addRequest(10, 1, QDate(2019, 12, 31));
  addRequest(11, 3, QDate(2020, 1, 15));
  addRequest(12, 1, QDate(2020, 2, 1));
  // The reported totals of batch 11 are set apart from its five lines, so figures read from the
  // batch can be told from figures counted over lines.
  sql(QStringLiteral("UPDATE Cms SET TotCnt = 4, NewSCnt = 2, DelSCnt = 1, EditSCnt = 1, OkCnt = 3, NewCnt = 2, "
                     "DelCnt = 1, EditCnt = 0, NoCnt = 1 WHERE ID = 11"));
  addRequestLine(11, 1, "1", 3, "Y");
  addRequestLine(11, 2, "1", 3, "Y");
  addRequestLine(11, 3, "2", 3, "Y");
  addRequestLine(11, 4, "3", 3, "N");
  addRequestLine(11, 5, "2", 1);
  reload();
  DbTable& t = dm_->tblCms();
  TfmFindCMS f(*dm_, t);
  // The CMS search form has no account box.
  EXPECT_EQ(f.accountBox(), nullptr);
  // The range covers one month, and the other two batches fall just outside it, one day before and
  // one day after, so only batch 11 is found.
  f.dateBox(0)->setDate(QDate(2020, 1, 1));
  f.dateBox(1)->setDate(QDate(2020, 1, 31));
  EXPECT_TRUE(f.findFirst());
  EXPECT_EQ(t.toInt(QStringLiteral("ID")), 11);
  EXPECT_FALSE(f.findNext());

  // The result view reads the batch that findFirst made current.
  TfmCMSRes r(*dm_);
  EXPECT_EQ(r.windowTitle(), QStringLiteral("CMS신청 결과 보기"));
  // Page 0 counts batch 11's lines: four received and one waiting, three received with Y and one
  // with N.
  const QList<QPair<const char*, const char*>> byState = {
      {"송신 대기 건수", "1"}, {"수신 완료 건수", "4"}, {"해 지 등 록", "1"}, {"신 규 등 록", "0"},
      {"신규등록", "2"},       {"해지등록", "1"},       {"변경등록", "0"},    {"정 상 건 수", "3"},
      {"불 능 건 수", "1"}};
  for (const auto& [label, value] : byState)
    EXPECT_EQ(r.figure(0, QString::fromUtf8(label), 0), QString::fromLatin1(value)) << label;
  // Page 1 shows the batch's own columns as set by the update above, such as TotCnt 4 and NoCnt 1.
  const QList<QPair<const char*, const char*>> reported = {
      {"총 의 뢰 건 수", "4"}, {"변경 의뢰", "1"}, {"정상 처리 건수", "3"}, {"해지 처리", "1"}, {"불 능 건 수", "1"}};
  for (const auto& [label, value] : reported)
    EXPECT_EQ(r.figure(1, QString::fromUtf8(label), 0), QString::fromLatin1(value)) << label;
}

TEST_F(CmsWindowTest, DataConversionAppendsTheFileUpToTheRefusedRecord) {
  addRequest(10, 1);
  addRequestLine(10, 1, "1", 1);
  // Text lines: bank 1/2, account 3/14, application kind 17/1, transaction
  // kind 18/2, holder 20/10.
  sql(QStringLiteral("INSERT INTO CatchCms (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, "
                     "Field4S, Field4N, Field9S, Field9N) VALUES ('본점', 0, 1, 2, 3, 14, 17, 1, 18, 2, 20, 10)"));
  reload();
  writeFile(QStringLiteral("cms.txt"), cp949::encode(QStringLiteral("04123456789012  110김철수\r\n"
                                                                    "04123456789012  310이영희\r\n"
                                                                    "99123456789012  110박민수\r\n"
                                                                    "04123456789012  110최지우\r\n")));
  auto w = open();
  bool dialogShown = false;
  // One runner serves both modal windows: the layout dialog is answered by choosing the file and
  // converting, and in the lines window conversion is triggered and its result checked.
  SetModalRunner([&](QWidget& window) {
    if (auto* d = qobject_cast<LayoutDialog*>(&window)) {
      dialogShown = true;
      EXPECT_EQ(d->windowTitle(), QStringLiteral("CMS신청 자료변환"));
      EXPECT_EQ(d->resultTag(), 0);
      prompter_.chooseFile(home() + QStringLiteral("cms.txt"));
      d->commands()->trigger(QStringLiteral("BtnConvert"));
      return;
    }
    auto& lines = static_cast<TfmCMSSub&>(window);
    lines.show();
    QApplication::processEvents();
    // After conversion the window and its commands must be enabled again, showing 3 lines with 3
    // as the highest ID.
    lines.commands()->trigger(QStringLiteral("BtnConvert"));
    EXPECT_TRUE(lines.isEnabled());
    EXPECT_TRUE(lines.commands()->isEnabled());
    EXPECT_EQ(lines.grid()->model()->rowCount(), 3);
    EXPECT_EQ(lines.highestLineId(), 3);
    lines.close();
  });
  w->BtnYouClick();
  // The runner captures locals of this test by reference, so it is removed before the test body
  // ends.
  SetModalRunner(nullptr);
  EXPECT_TRUE(dialogShown);
  // The last two prompts are the refusal of bank 99 and the count of converted records.
  EXPECT_EQ(prompter_.texts().mid(prompter_.texts().size() - 2),
            (QStringList{QStringLiteral("\"99\"는 등록되어 있지 않은 은행코드 데이타입니다."),
                         QStringLiteral("총 2 건의 자료가 변환되었습니다.")}));
  // Converted accounts take bank 04's hyphens, and the application kind read from column 17 lands
  // in CodeF.
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || BankNo || ':' || CodeF || ':' || ExName, ' ') FROM "
                                  "(SELECT * FROM CmsSub WHERE CMSId = 10 AND ID > 1 ORDER BY ID)")).toString(),
            QStringLiteral("2:123-45-6789-012:1:김철수 3:123-45-6789-012:3:이영희"));
}

TEST_F(CmsWindowTest, TheMainWindowOpensItFromItsMenuEntry) {
  addRequest(10, 1);
  reload();
  TfmMain main(dm_.get(), {});
  main.show();
  // The window is opened by business name and becomes the active child; exiting it leaves none.
  ASSERT_TRUE(main.OpenBusinessWindow(QStringLiteral("Cms")));
  auto* w = qobject_cast<TfmCMS*>(main.activeChild());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->grid()->model()->rowCount(), 1);
  w->BtnExitClick();
  QApplication::processEvents();
  EXPECT_EQ(main.activeChild(), nullptr);
}

}  // namespace

// Pictures of the two windows and the result view holding a small batch,
// for a person to look at: run only with SCREENSHOT_DIR set.
TEST_F(CmsWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Without the variable the test is skipped, so ordinary runs write no files.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  addRequest(10, 1, today(), QStringLiteral("12월 신규 회원"));
  addRequest(11, 3, QDate(2026, 12, 1), QStringLiteral("11월 변경분"));
  sql(QStringLiteral("UPDATE Cms SET RecvDate = '2026-12-03', SetDate = '2026-12-02', TotCnt = 3, NewSCnt = 2, "
                     "DelSCnt = 0, EditSCnt = 1, OkCnt = 2, NoCnt = 1, NewCnt = 1, DelCnt = 0, EditCnt = 1, "
                     "TxNewSCnt = 2, TxDelSCnt = 0, TxEditSCnt = 1 WHERE ID = 11"));
  // Batch 10's Tx counts match its three lines of kinds 1, 1 and 2.
  sql(QStringLiteral("UPDATE Cms SET TxNewSCnt = 2, TxDelSCnt = 1, TxEditSCnt = 0 WHERE ID = 10"));
  addRequestLine(10, 1, "1", 1);
  addRequestLine(10, 2, "1", 1);
  addRequestLine(10, 3, "2", 0);
  addRequestLine(11, 1, "1", 3, "Y");
  addRequestLine(11, 2, "1", 3, "N");
  addRequestLine(11, 3, "3", 3, "Y");
  reload();
  {
    // Each window lives in its own scope, so it is gone before the next one is shown.
    TfmCMS w(*dm_);
    w.resize(1100, 520);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/cms_batches.png")));
    w.BtnInsertClick();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/cms_batches_entry.png")));
    // Cancelling leaves no new batch behind before the result view reads the current batch.
    w.BtnCancelClick();
  }
  // The result view reads the current batch, so batch 11, the one with results, is located first.
  ASSERT_TRUE(dm_->tblCms().locate({QStringLiteral("ID")}, {11}));
  {
    TfmCMSRes r(*dm_);
    r.show();
    QApplication::processEvents();
    EXPECT_TRUE(r.grab().save(dir + QStringLiteral("/cms_results.png")));
  }
  // Batch 10, whose lines are still waiting, becomes current for the lines window.
  ASSERT_TRUE(dm_->tblCms().locate({QStringLiteral("ID")}, {10}));
  TfmCMSSub s(*dm_);
  s.show();
  QApplication::processEvents();
  EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/cms_lines.png")));
  s.BtnInsertClick();
  QApplication::processEvents();
  EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/cms_lines_entry.png")));
  s.BtnCancelClick();
}
