// The consent register driven as a user would, with the scripted prompter
// answering its questions.
#include <QPlainTextEdit>
#include <algorithm>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTableWidget>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QToolButton>

#include "batches/batchwidgets.h"
#include "convert/sheetreader.h"
#include "convert/sheetshow.h"
#include "convert/spreadsheet.h"
#include "convert/workbook.h"
#include "convert/TfmCatcPreview.h"
#include "consent/TfmCatcTongRegister.h"
#include "consent/TfmTongRegister.h"
#include "platform/cp949.h"
#include "db/accountno.h"
#include "db/dbtest.h"
#include "platform/clock.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Message shown when a chosen consent has no evidence on record; the registration test expects it
// followed by a blank line and a list of the rows that lack evidence.
const QString kNoEvidence = QStringLiteral(
    "증빙자료 전송이 안된 자료가 발견 되었습니다.\r\n증빙자료 전송 후 출금 동의 신청 부탁드립니다.\r\n증빙자료 "
    "전송 면제 대상 업체인 경우 은행 정보 설정 화면에서 \r\n증빙자료 제출 구분을 변경하여 주시기 바랍니다.");

// Each test starts from DbTest's database with two institutions added: C001, whose AUTHSENDTYPE is
// '면제', and C002, whose AUTHSENDTYPE is '제출'. The registration test shows that C001 consents
// register without evidence and C002 consents need it. The clock is pinned for the whole fixture,
// so day counts are fixed.
class TongRegisterTest : public DbTest {
 protected:
  void SetUp() override {
    // The base set-up runs first so the database exists before the KiGwan rows are inserted.
    DbTest::SetUp();
    // Files the program hands to the desktop are only noted.
    SetFileOpener([this](const QString& path) {
      // Returning true tells the program the open succeeded, so it goes on as if a desktop
      // application had taken the file.
      opened_ << path;
      return true;
    });
    // Both institutions use Part '2' and differ in bank ID, code and evidence type. Later tests
    // give consents either code to pick one evidence rule or the other.
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, CorCode, AUTHSENDTYPE) "
                       "VALUES ('2', 1, '면제기관', '04', 'R', 'C001', '면제'), "
                       "('2', 2, '제출기관', '26', 'R', 'C002', '제출')"));
  }
  // Writes a consent straight into TongRegister and skips every check the register's save runs, so
  // tests can set up any state or result code. The default resultCd is an empty QVariant, which is
  // bound as NULL.
  void consent(const char* inst, const char* bank, const char* account, const char* payer, int status,
               const char* name = "홍길동", const char* jumin = "800101", QVariant resultCd = {}) {
    sql(QStringLiteral("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, NAME, JuminNO, ResultCD) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {QString::fromLatin1(inst), QString::fromLatin1(bank), QString::fromLatin1(account),
         QString::fromLatin1(payer), status, QString::fromUtf8(name), QString::fromLatin1(jumin), resultCd});
  }
  // Reads back a consent's Status by its payer number; the tests use it to check which state
  // changes were written and which were held back.
  int statusOf(const char* payer) {
    return scalar(QStringLiteral("SELECT Status FROM TongRegister WHERE NapbuNO = ?"), {QString::fromLatin1(payer)})
        .toInt();
  }
  // Scans the rows the register currently shows and compares NapbuNO exactly. It returns -1 when
  // the payer is filtered out or absent, and the callers pass that straight to selectRows.
  static int rowOf(TfmTongRegister& w, const char* payer) {
    for (int r = 0; r < w.table().rowCount(); ++r)
      if (w.table().valueAt(r, QStringLiteral("NapbuNO")).toString() == QLatin1String(payer)) return r;
    return -1;
  }
  // Types a new consent into the panel.
  void type(TfmTongRegister& w, const QString& bank, const QString& account, const QString& payer,
            const QString& institution = QStringLiteral("C001")) {
    // Only bank, account, name, payer and institution are filled; every other field of a new
    // consent keeps the panel's default.
    w.bankBox()->setText(bank);
    w.accountBox()->setText(account);
    w.nameBox()->setText(QStringLiteral("김철수"));
    w.payerBox()->setText(payer);
    // findData gives -1 for a code the box does not hold, and qMax turns that into index 0 rather
    // than leaving the box with no choice.
    w.institutionBox()->setCurrentIndex(qMax(0, w.institutionBox()->findData(institution)));
    // A number the bank's rule doubts is saved anyway.
    if (!IsAccountNoValid(bank, account)) prompter_.answer(Yes);
  }

  // The opener is reset before the base tear-down so that no later code can call a lambda holding
  // this fixture's opened_ list.
  void TearDown() override {
    SetFileOpener({});
    DbTest::TearDown();
  }
  // Every path the program handed to the desktop in this test, in order; the export and import
  // tests read the files found here.
  QStringList opened_;
  // Pins "now" at 2026-12-14 10:00 for the life of the fixture. The evidence dates in the
  // registration test are counted from it: 20261208 is six days earlier and 20261206 is eight.
  ScopedClock clock_{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
};

// Each case starts a new entry, types it in and saves. The cases go in the order of the checks:
// bank missing, bank unknown, account missing, payer missing, payer too long, institution missing.
// The payer limit depends on the bank. Bank 11 refuses the 14-character A1234567890123 with a
// 13-character limit. Bank 04 refuses 16 characters, saves 15 and reports a 15-character limit.
// Bank 26 saves a 20-character payer.
TEST_F(TongRegisterTest, SaveChecksInOrderWithThePayerNumberLimitsByBank) {
  struct Case {
    const char *bank, *account, *payer, *institution;
    const char* message;  // empty: saved
  };
  // Only the last two cases save, so exactly two rows are expected at the end.
  const Case cases[] = {
      {"", "1234567890", "P1", "C001", "은행명(은행코드) 항목이 누락되었습니다."},
      {"99", "1234567890", "P1", "C001", "은행코드가 적절하지 않습니다."},
      {"04", "", "P1", "C001", "계좌번호 항목이 누락되었습니다."},
      {"04", "1234567890", "", "C001", "납부자번호를 입력하세요"},
      {"11", "30200000000011", "A1234567890123", "C001", "납부자번호 최대길이는 13자리입니다"},
      {"04", "1234567890", "A123456789012345", "C001", "납부자번호 최대길이는 15자리입니다"},
      {"04", "1234567890", "P1", "", "기관업체를 선택하세요"},
      {"04", "1234567890", "A12345678901234", "C001", ""},
      {"26", "110123456789", "A1234567890123456789", "C001", ""},
  };
  // One window serves every case, so each failing case must leave entry mode before the next one
  // starts.
  TfmTongRegister w(*dm_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + "/" + c.payer);
    // Clearing the prompter makes lastText belong to this case's save alone.
    prompter_.clear();
    w.BtnInsertClick();
    // ASSERT stops the test here, since typing into a panel that did not enter entry mode would
    // test nothing.
    ASSERT_TRUE(w.editing());
    type(w, QString::fromLatin1(c.bank), QString::fromLatin1(c.account), QString::fromLatin1(c.payer),
         QString::fromLatin1(c.institution));
    const bool saved = w.BtnSaveClick();
    // A message whose first character is not zero marks a case that must be refused.
    if (*c.message) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(c.message));
      EXPECT_TRUE(w.editing());
      // Cancel drops the refused entry so that the next BtnInsertClick opens a fresh record
      // instead of the half-typed one.
      w.BtnCancelClick();
    } else {
      EXPECT_TRUE(saved) << prompter_.lastText().toStdString();
      EXPECT_FALSE(w.editing());
    }
  }
  // Only the two passing cases wrote rows, so the count is exactly 2.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 2);
  // The saved bank-04 consent gets Status 0 and Autoichedate 0, because the panel set neither.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Status || ':' || Autoichedate FROM TongRegister WHERE Bankcd = '04'"))
                .toString(),
            QStringLiteral("0:0"));
  // The state counts follow the saves: two rows in all, and both sit in the first state item.
  EXPECT_EQ(w.allStates()->text(), QStringLiteral("전체(2)"));
  EXPECT_EQ(w.stateItem(0)->text(), QStringLiteral("등록대기(2)"));
}

// Every action of the register meets a database that fails under it: the
// failure is shown with the step it stopped, the program goes on and the
// consents stay exactly as they were.
TEST_F(TongRegisterTest, ADatabaseFailureInAnyActionIsShownWithItsStepAndChangesNothing) {
  // Two starting consents: P1 in state 3 under C001, and P2 in state 0 under C002. The cases
  // choose one or the other depending on the action.
  consent("C001", "04", "1234567890", "P1", 3, "이순신");
  consent("C002", "26", "110123456789", "P2", 0);
  // Lists payer, status and send date for each row, ordered by payer, and is compared before and
  // after every broken action. IFNULL is needed because in SQLite `||` with a NULL makes the whole
  // string NULL.
  const auto snapshot = [this] {
    QStringList rows;
    QSqlQuery q = sql(QStringLiteral("SELECT NapbuNO || ':' || Status || ':' || IFNULL(Senddate, '') FROM TongRegister "
                                     "ORDER BY NapbuNO"));
    while (q.next()) rows << q.value(0).toString();
    return rows;
  };
  const QStringList before = snapshot();
  // breakIt sets up the fault, and run drives the action through the window. step is a prefix that
  // at least one shown message must start with. staysEditing is whether the window is still in
  // entry mode afterwards.
  struct Case {
    const char* action;
    std::function<void(DatabaseTrouble&)> breakIt;
    std::function<void(TfmTongRegister&)> run;
    const char* step;  // the message box names the step that failed
    bool staysEditing;
  };
  // Selects the single row for the payer; with an unknown payer, rowOf's -1 is passed on.
  const auto choose = [](TfmTongRegister& w, const char* payer) { w.selectRows({rowOf(w, payer)}); };
  const Case cases[] = {
      {"registration request, the state change locked out",
       [](DatabaseTrouble& t) { t.lockWrites(); },
       [&](TfmTongRegister& w) {
         choose(w, "P1");
         // The Ok answers the confirmation so the action goes on to write the new state, which is
         // where the write lock makes it fail.
         prompter_.answer(Ok);
         w.BtnRegisterClick();
       },
       "진행상태 변경 중 오류가 발생하였습니다.", false},
      {"registration request, its evidence check unreadable",
       [](DatabaseTrouble& t) { t.hide(QStringLiteral("KiGwan")); },
       [&](TfmTongRegister& w) {
         choose(w, "P1");
         w.BtnRegisterClick();
       },
       "등록신청 중 오류가 발생하였습니다.", false},
      {"termination request locked out",
       [](DatabaseTrouble& t) { t.lockWrites(); },
       [&](TfmTongRegister& w) {
         choose(w, "P2");
         prompter_.answer(Ok);
         w.BtnTerminateClick();
       },
       "진행상태 변경 중 오류가 발생하였습니다.", false},
      {"evidence upload, the consents unreadable",
       [](DatabaseTrouble& t) { t.hide(QStringLiteral("TongRegister")); },
       [&](TfmTongRegister& w) {
         // TongRegister is hidden after the window has loaded its rows, so only the re-reading of
         // the chosen consents meets the fault.
         choose(w, "P2");
         w.BtnEvidenceUploadClick();
       },
       "선택 자료 확인 중 오류가 발생하였습니다.", false},
      {"save checks, the bank codes unreadable",
       [](DatabaseTrouble& t) { t.hide(QStringLiteral("BankCode")); },
       [&](TfmTongRegister& w) {
         w.BtnInsertClick();
         // Account 1234567891 is not in the table, so the duplicate check would not stop this
         // save. The expected stop comes from the hidden BankCode table during the checks.
         type(w, QStringLiteral("04"), QStringLiteral("1234567891"), QStringLiteral("P3"));
         EXPECT_FALSE(w.BtnSaveClick());
       },
       "저장 전 검사 중 오류가 발생하였습니다.", true},
      {"save locked out",
       [](DatabaseTrouble& t) { t.lockWrites(); },
       [&](TfmTongRegister& w) {
         w.BtnInsertClick();
         // Same entry as the previous case, but here the checks can read and the final write is
         // locked, so the message names the save step instead.
         type(w, QStringLiteral("04"), QStringLiteral("1234567891"), QStringLiteral("P3"));
         EXPECT_FALSE(w.BtnSaveClick());
       },
       "저장 중 오류가 발생하였습니다.", true},
      {"state counts unreadable",
       [](DatabaseTrouble& t) { t.hide(QStringLiteral("TongRegister")); },
       [](TfmTongRegister& w) { w.CountByState(); },
       "상태별 건수 조회 중 오류가 발생하였습니다.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // A fresh window per case is built before the fault is set up, so its first load succeeds and
    // is the state compared against.
    TfmTongRegister w(*dm_);
    // The counts text is kept so the test can check that a failed action leaves the old counts in
    // place instead of blanking them.
    const QString counts = w.allStates()->text();
    prompter_.clear();
    {
      // The inner block ends the trouble object's life before the snapshot query and the cancel
      // run.
      DatabaseTrouble trouble(*dm_);
      c.breakIt(trouble);
      c.run(w);
      const QStringList texts = prompter_.texts();
      // any_of is used because an action may show several messages, and only one of them has to
      // name the step. On failure, every shown text is printed.
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                              [&](const QString& t) { return t.startsWith(QString::fromUtf8(c.step)); }))
          << texts.join(QLatin1Char('\n')).toStdString();
      EXPECT_EQ(w.editing(), c.staysEditing);
      EXPECT_EQ(w.allStates()->text(), counts);
    }
    EXPECT_EQ(snapshot(), before);
    // Leaves entry mode before the window is destroyed at the end of the loop body.
    if (w.editing()) w.BtnCancelClick();
  }
}

// The stored payer is P1 and the typed one is p1, yet the save is refused, so the duplicate check
// ignores letter case. The message repeats the payer as typed.
TEST_F(TongRegisterTest, ADuplicateConsentIsRefusedAndNothingSaved) {
  consent("C001", "04", "1234567890", "P1", 2);
  TfmTongRegister w(*dm_);
  w.BtnInsertClick();
  type(w, QStringLiteral("04"), QStringLiteral("1234567890"), QStringLiteral("p1"));
  EXPECT_FALSE(w.BtnSaveClick());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("출금동의 등록/해지[자료변환-중복 데이타 발견]\n\r기관:C001,은행:04,"
                                                 "계좌:1234567890,납부자:p1"));
  w.BtnCancelClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 1);
}

// A consent in state 1 is selected; BtnInsertClick refuses to enter entry mode and names the
// consent's holder in its message.
TEST_F(TongRegisterTest, AConsentBeingSentCannotBeEdited) {
  consent("C001", "04", "1234567890", "P1", 1, "이순신");
  TfmTongRegister w(*dm_);
  w.selectRows({rowOf(w, "P1")});
  w.BtnInsertClick();
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("이순신:상태가 '등록중/해지중' 데이타 입니다."));
}

// EXEMPT belongs to C001, the '면제' institution, and registers with no evidence. FRESH belongs to
// C002 and has evidence sent six days before the pinned clock, so it registers too. STALE's
// evidence is eight days old, so it is refused and stays in state 3.
TEST_F(TongRegisterTest, RegistrationNeedsEvidenceUploadedWithinSevenDaysUnlessExempt) {
  consent("C001", "04", "1234567890", "EXEMPT", 3);
  consent("C002", "26", "110123456789", "FRESH", 3);
  consent("C002", "26", "110123456790", "STALE", 3);
  // Stores a sent evidence record for bank 26 and customer C002, keyed by payer (CMSSERIALNO) and
  // account. Only the date differs between the two calls.
  auto evidence = [&](const char* account, const char* payer, const char* date) {
    sql(QStringLiteral("INSERT INTO Evidential (BANKCD, CUSTNO, CMSSERIALNO, ACCTNO, AUTHTYPE, AUTHFILE, SENDSTATE, "
                       "SENDDATE) VALUES ('26', 'C002', ?, ?, '1', 'f.jpg', '1', ?)"),
        {QString::fromLatin1(payer), QString::fromLatin1(account), QString::fromLatin1(date)});
  };
  evidence("110123456789", "FRESH", "20261208");  // six days ago
  evidence("110123456790", "STALE", "20261206");  // eight days ago
  TfmTongRegister w(*dm_);

  // Both rows are chosen together, and the single Ok answers the one count confirmation shown for
  // the batch.
  w.selectRows({rowOf(w, "EXEMPT"), rowOf(w, "FRESH")});
  prompter_.answer(Ok);
  w.BtnRegisterClick();
  // The first shown prompt is the confirmation with the count 2; the last is the success message.
  EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("등록신청"));
  EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("선택갯수 = [2] 일괄 신청하시겠습니까?"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 등록신청되었습니다."));
  EXPECT_EQ(statusOf("EXEMPT"), 0);
  EXPECT_EQ(statusOf("FRESH"), 0);
  // After the request, state 0 holds both registered rows and state 3 holds STALE alone.
  EXPECT_EQ(w.stateItem(0)->text(), QStringLiteral("등록대기(2)"));
  EXPECT_EQ(w.stateItem(3)->text(), QStringLiteral("등록오류(1)"));

  prompter_.clear();
  w.selectRows({rowOf(w, "STALE")});
  w.BtnRegisterClick();
  // The list of texts is compared as a whole, so the evidence message is the only prompt shown. No
  // confirmation is asked before the refusal.
  EXPECT_EQ(prompter_.texts(), QStringList{kNoEvidence + QStringLiteral("\r\n\r\n증빙자료가 전송되지 않은 자료 1건:"
                                                                        "\r\n  홍길동 (납부자번호 STALE, 26 110123456790)")});
  EXPECT_EQ(statusOf("STALE"), 3);

  // Nothing chosen: the selection hint.
  prompter_.clear();
  w.selectRows({});
  // With no rows chosen, termination shows the hint about how to select rows and nothing else.
  w.BtnTerminateClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("키보드(Shift)+방향키, 마우스+키보드(CTRL)키를 이용하여 선택하세요"));
}

// Termination is refused while any chosen row holds a 13-digit resident number; P1 keeps state 2.
// BtnJuminClick, answered Yes, cuts 8001011234567 to its first six digits, 800101. After that,
// terminating P1 alone moves it to state 4 and leaves P2 in state 2. With one row chosen, the
// confirmation names the holder instead of giving a count.
TEST_F(TongRegisterTest, TerminationStopsAtAFullResidentNumber) {
  consent("C001", "04", "1234567890", "P1", 2, "홍길동", "8001011234567");
  consent("C001", "04", "1234567891", "P2", 2, "김철수", "800101");
  TfmTongRegister w(*dm_);
  w.selectRows({rowOf(w, "P1"), rowOf(w, "P2")});
  prompter_.answer(Ok);
  w.BtnTerminateClick();
  EXPECT_TRUE(prompter_.lastText().startsWith(QStringLiteral("선택 자료에 주민등록번호가 존재합니다.")));
  EXPECT_EQ(statusOf("P1"), 2);

  // The change cuts every full number to the birth date; then it goes.
  prompter_.clear();
  prompter_.answer(Yes);
  w.BtnJuminClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업이 완료 되었습니다."));
  EXPECT_EQ(scalar(QStringLiteral("SELECT JuminNO FROM TongRegister WHERE NapbuNO = 'P1'")).toString(),
            QStringLiteral("800101"));
  w.selectRows({rowOf(w, "P1")});
  prompter_.clear();
  prompter_.answer(Ok);
  w.BtnTerminateClick();
  EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("이름 = [홍길동] 를 신청하시겠습니까?"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 해지신청되었습니다."));
  EXPECT_EQ(statusOf("P1"), 4);
  EXPECT_EQ(statusOf("P2"), 2);
}

TEST_F(TongRegisterTest, GridShowsStatesResultTextsAndFiltersByState) {
  // Arguments are institution, bank, account, payer, status, name, resident number and ResultCD.
  // Rows A to C carry result codes, and D keeps a NULL code.
  consent("C002", "26", "110123456789", "A", 2, "가", "800101", 2005);
  consent("C002", "12", "30200000000011", "B", 3, "나", "800101", 10);
  consent("C002", "26", "110123456790", "C", 3, "다", "800101", 10);
  consent("C002", "26", "110123456791", "D", 5, "라");
  TfmTongRegister w(*dm_);
  // Reads the text the grid model shows for a payer's row: column 0 is the state and column 9 is
  // the result text.
  auto cell = [&](const char* payer, int column) {
    return w.grid()->model()->index(rowOf(w, payer), column).data().toString();
  };
  EXPECT_EQ(cell("A", 0), QStringLiteral("등록완료"));
  EXPECT_EQ(cell("B", 0), QStringLiteral("등록오류"));
  EXPECT_EQ(cell("D", 0), QStringLiteral("해지중"));
  EXPECT_EQ(cell("A", 9), QStringLiteral("[2005]정상처리-이중신청(동일 납부자번호&동일계좌)"));
  // The same code 10 gives a different text for B (bank 12) and for C (bank 26), so the result
  // text depends on the bank as well as the code.
  EXPECT_EQ(cell("B", 9), QStringLiteral("[10]해더식별코드"));
  EXPECT_EQ(cell("C", 9), QStringLiteral("[10]은행에 문의필요"));
  EXPECT_EQ(w.stateItem(3)->text(), QStringLiteral("등록오류(2)"));
  EXPECT_EQ(w.allStates()->text(), QStringLiteral("전체(4)"));

  // chooseState(3) shows only the two rows in state 3 and unchecks the "all" item; chooseState(-1)
  // brings back all four rows and checks it again.
  w.chooseState(3);
  EXPECT_EQ(w.table().rowCount(), 2);
  EXPECT_FALSE(w.allStates()->isChecked());
  // Select-all only takes the rows left by the filter, so the label reads 2 of 2.
  w.BtnSelectAllClick();
  EXPECT_EQ(w.countLabel()->text(), QStringLiteral("선택갯수:[2]/[2]"));
  w.chooseState(-1);
  EXPECT_EQ(w.table().rowCount(), 4);
  EXPECT_TRUE(w.allStates()->isChecked());
}

// A selection that contains a state-0 row is refused as a whole: the message names that row's
// holder and P1 keeps state 3. Without it, P1 goes from 3 to 0 and P2 from 7 to 4. Sorting by
// state then account puts P2, now in state 4, last of the three rows. In continuous mode the save
// stays in entry mode with an empty payer box.
TEST_F(TongRegisterTest, BackToWaitingContinuousEntryAndSorting) {
  consent("C001", "04", "1234567890", "P0", 0, "대기중");
  consent("C001", "04", "1234567891", "P1", 3);
  consent("C001", "04", "1234567892", "P2", 7);
  TfmTongRegister w(*dm_);
  w.selectRows({rowOf(w, "P0"), rowOf(w, "P1")});
  w.BtnResetClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("대기중:데이타를 삭제하셔야 합니다."));
  EXPECT_EQ(statusOf("P1"), 3);
  w.selectRows({rowOf(w, "P1"), rowOf(w, "P2")});
  prompter_.answer(Ok);
  w.BtnResetClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("일괄 재신청되었습니다."));
  EXPECT_EQ(statusOf("P1"), 0);
  EXPECT_EQ(statusOf("P2"), 4);

  // Sorted by state, then account: the terminations come last.
  w.setSort(1);
  EXPECT_EQ(w.table().valueAt(2, QStringLiteral("NapbuNO")).toString(), QStringLiteral("P2"));

  // In continuous mode a saved new consent opens the next one.
  w.setContinuous(true);
  w.BtnInsertClick();
  type(w, QStringLiteral("04"), QStringLiteral("1234567893"), QStringLiteral("P3"));
  EXPECT_TRUE(w.BtnSaveClick()) << prompter_.lastText().toStdString();
  EXPECT_TRUE(w.editing());
  EXPECT_TRUE(w.payerBox()->text().isEmpty());
  w.BtnCancelClick();
  // P0, P1, P2 and the new P3 make four rows, so the cancelled follow-on entry wrote nothing.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 4);
}

// P1 is already registered, so of the two file rows only P9 is added, in state 0. The register
// then shows one waiting row, and P1's state 2 is not counted in the first state item. The report
// written to Temp starts with the duplicate marker in CP949.
TEST_F(TongRegisterTest, BulkRegistrationFromATextFileThroughThePreview) {
  consent("C001", "04", "1234567890", "P1", 2);
  // Two rows in the delivered layout, the first already registered.
  auto line = [](const char* account, const char* payer) {
    QByteArray l(94, ' ');
    // Positions are 1-based as in the layout, so 1 is subtracted for QByteArray::replace. The name
    // is CP949-encoded so that byte positions match the layout's.
    auto put = [&l](int pos, const QByteArray& v) { l.replace(pos - 1, v.size(), v); };
    put(1, cp949::encode(QStringLiteral("홍길동")));
    put(8, "C001");
    put(18, "04");
    put(25, account);
    put(39, payer);
    put(53, "800101");
    return QByteArray(l + "\r\n");
  };
  writeFile(QStringLiteral("in.txt"), line("1234567890", "P1") + line("1234567899", "P9"));
  TfmTongRegister w(*dm_);
  int previews = 0;
  // The runner stands in for each modal dialog. In the bulk dialog it first converts with no file,
  // which gives the file prompt, then sets the file and converts. In the preview it checks two
  // rows with no errors and applies.
  SetModalRunner([&](QWidget& window) {
    if (auto* d = qobject_cast<TfmCatcTongRegister*>(&window)) {
      d->BtnConvertClick();  // nothing chosen yet
      d->fileBox()->setText(home() + QStringLiteral("in.txt"));
      d->BtnConvertClick();
    } else if (auto* p = qobject_cast<TfmCatcPreview*>(&window)) {
      ++previews;
      EXPECT_EQ(p->grid()->rowCount(), 2);
      EXPECT_EQ(p->statusLabel()->text(), QStringLiteral(" 전체=[2],오류=[0]"));
      EXPECT_TRUE(p->errorsBox()->toPlainText().isEmpty());
      ASSERT_TRUE(p->applyButton()->isEnabled());
      p->applyButton()->click();
    }
  });
  w.BtnReadDataClick();
  // The runner is cleared right away so that no later dialog in this test reaches the lambda and
  // its references to locals.
  SetModalRunner(nullptr);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(prompter_.texts().first(), QStringLiteral("파일을 선택하십시요!"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("1 건의 자료가 변환되었습니다."));
  EXPECT_EQ(statusOf("P9"), 0);
  // The register shows the waiting rows and the new counts.
  EXPECT_EQ(w.table().rowCount(), 1);
  EXPECT_EQ(w.stateItem(0)->text(), QStringLiteral("등록대기(1)"));
  EXPECT_TRUE(readFile(QStringLiteral("Temp/출금동의신청.txt")).startsWith(cp949::encode(QStringLiteral("-->[중복]"))));
}

TEST_F(TongRegisterTest, SearchFindsByEveryFilledBox) {
  consent("C001", "04", "1234567890", "P1", 0, "홍길동");
  consent("C001", "04", "1234567891", "P2", 0, "홍길동");
  TfmTongRegister w(*dm_);
  // The find dialog works on the register's table and grid. A row must match every filled box,
  // here name and payer.
  TfmFindRegister f(w.table(), w.grid());
  f.box(0)->setText(QStringLiteral("홍길동"));
  f.box(3)->setText(QStringLiteral("P2"));
  // find(true) searches from the start and moves the current row to P2. find(false) goes on from
  // there and finds nothing more. A payer that no row has gives the plain "nothing found" message
  // instead.
  EXPECT_TRUE(f.find(true));
  EXPECT_EQ(w.table().text(QStringLiteral("NapbuNO")), QStringLiteral("P2"));
  EXPECT_FALSE(f.find(false));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("더이상 조건에 해당하는 자료가 없습니다."));
  f.box(3)->setText(QStringLiteral("P3"));
  EXPECT_FALSE(f.find(true));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("조건에 해당하는 자료가 없습니다."));
}

// A sheet as the three writers below take it: texts, whole numbers (as a
// user's program stores typed digits), {"date": ...} cells and nulls.
void writeSheet(const QString& maker, const QString& path, const QJsonArray& rows) {
  // The program's own writer stores texts as text cells and numbers as number cells. It writes a
  // date object as its ISO text, not as a date cell.
  if (maker == QLatin1String("own")) {
    XlsxBook book(path);
    for (int r = 0; r < rows.size(); ++r) {
      const QJsonArray row = rows[r].toArray();
      for (int c = 0; c < row.size(); ++c) {
        const QJsonValue v = row[c];
        if (v.isString()) book.text(r, c, v.toString());
        if (v.isDouble()) book.number(r, c, v.toDouble());
        if (v.isObject()) book.text(r, c, v[QLatin1String("date")].toString());
      }
    }
    book.close(0);
    return;
  }
  // The other two writers run this script under python3 with the maker, path and rows as
  // arguments. openpyxl writes real dates. xlwt writes dates with a yyyy-mm-dd number format and
  // leaves null cells unwritten.
  static const char* const script =
      "import sys, json, datetime\n"
      "kind, path, rows = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])\n"
      "val = lambda v: datetime.date.fromisoformat(v['date']) if isinstance(v, dict) else v\n"
      "if kind == 'openpyxl':\n"
      "    import openpyxl\n"
      "    wb = openpyxl.Workbook()\n"
      "    for r in rows: wb.active.append([val(v) for v in r])\n"
      "    wb.save(path)\n"
      "else:\n"
      "    import xlwt\n"
      "    wb = xlwt.Workbook(encoding='utf-8')\n"
      "    ws = wb.add_sheet('Sheet1')\n"
      "    for i, r in enumerate(rows):\n"
      "        for j, v in enumerate(r):\n"
      "            v = val(v)\n"
      "            if isinstance(v, datetime.date): ws.write(i, j, v, xlwt.easyxf(num_format_str='yyyy-mm-dd'))\n"
      "            elif v is not None: ws.write(i, j, v)\n"
      "    wb.save(path)\n";
  QProcess p;
  // The rows travel as one compact JSON argument, and the interpreter is called by its absolute
  // path.
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QString::fromLatin1(script), maker, path,
           QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
  // These ASSERTs return only from this helper, not from the calling test. A failed write shows up
  // later as a preview that does not match.
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST_F(TongRegisterTest, BulkRegistrationFromSpreadsheetsOfEveryKind) {
  // Every sheet uses the titles the import expects, so a preview that finds the title row maps
  // each column by its title.
  const QJsonArray titles = QJsonArray::fromStringList(consentSourceTitles());
  const QJsonObject applied{{QStringLiteral("date"), QStringLiteral("2026-12-01")}};
  // Bank codes typed as numbers lose their zero; the preview restores it.
  const QJsonArray good{
      QJsonArray{"기존", "C001", 4, "123456789010", "p1", "800101", QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()},
      QJsonArray{"홍길동", "C001", 4, "123-45-6789-019", "p9", "800101", applied, 5, QJsonValue(), "y"},
      QJsonArray{"이영희", "C001", "04", "12AB56", "P4", "800101", QJsonValue(), QJsonValue(), QJsonValue(), "N"},
  };
  // bad is good plus a row with no institution; it is the fifth row in the preview and its only
  // error.
  QJsonArray bad = good;
  bad.append(QJsonArray{"김철수", QJsonValue(), "04", "123456789012", "P3", QJsonValue(), QJsonValue(), QJsonValue(),
                        QJsonValue(), QJsonValue()});
  // Builds the sheet's rows: an optional notice row, an optional title row, then the data rows.
  auto titled = [&](const QJsonArray& rows, bool withTitles, bool banner) {
    QJsonArray out;
    if (banner) out.append(QJsonArray{"<주의 사항> 이름부터 입력하십시오."});
    if (withTitles) out.append(titles);
    for (const QJsonValue& r : rows) out.append(r);
    return out;
  };
  struct Case {
    const char* maker;
    const char* ending;
    bool titles;  // without them the rows start at the sheet's first row
    bool banner;  // a notice above the titles
  } const cases[] = {
      {"own", ".xlsx", false, false},
      {"openpyxl", ".xlsx", true, true},
      {"xlwt", ".xls", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maker);
    // Each maker starts from a table holding only P1 in state 2, with the account used by the
    // first sheet row.
    sql(QStringLiteral("DELETE FROM TongRegister"));
    consent("C001", "04", "123456789010", "P1", 2);
    const QString maker = QString::fromLatin1(c.maker);
    const QString badFile = home() + maker + QStringLiteral("-bad") + QString::fromLatin1(c.ending);
    const QString goodFile = home() + maker + QStringLiteral("-good") + QString::fromLatin1(c.ending);
    writeSheet(maker, badFile, titled(bad, c.titles, c.banner));
    writeSheet(maker, goodFile, titled(good, c.titles, c.banner));
    // The old report is removed so that the check below reads the one written for this maker.
    QFile::remove(home() + QStringLiteral("Temp/출금동의신청.txt"));
    prompter_.clear();
    // Queues the bad sheet as the answer to the file dialog that the bulk dialog's file menu
    // opens.
    prompter_.chooseFile(badFile);

    TfmTongRegister w(*dm_);
    int previews = 0;
    opened_.clear();
    SetModalRunner([&](QWidget& window) {
      if (auto* d = qobject_cast<TfmCatcTongRegister*>(&window)) {
        ASSERT_NE(d->fileMenu(), nullptr);
        // The first preview opens the bad sheet and is rejected, so the dialog stays unaccepted.
        // OpenSheet then loads the good sheet straight away, without a second file prompt.
        d->fileMenu()->actions().at(0)->trigger();  // "엑셀파일(*.xls)", the faulty sheet
        EXPECT_NE(d->result(), QDialog::Accepted);  // a faulty sheet leaves the dialog open
        EXPECT_TRUE(d->OpenSheet(goodFile));
      } else if (auto* p = qobject_cast<TfmCatcPreview*>(&window)) {
        ++previews;
        EXPECT_EQ(p->grid()->horizontalHeaderItem(1)->text(), QStringLiteral("기관업체코드"));
        // The bank was typed as the number 4 and shows as 04, so the zero is restored whatever the
        // writer.
        EXPECT_EQ(p->grid()->item(1, 2)->text(), QStringLiteral("04"));
        EXPECT_LE(p->grid()->rowHeight(0), p->grid()->fontMetrics().height() + 8) << "rows of one line";
        // The recheck text is the same for all three makers, with or without a title row or notice
        // above the data.
        EXPECT_EQ(p->recheckBox()->toPlainText(), QStringLiteral("[4행[이영희]: 4열]=12AB56"));
        if (previews == 1) {
          EXPECT_EQ(p->statusLabel()->text(), QStringLiteral(" 전체=[4],오류=[1]"));
          EXPECT_TRUE(p->errorsBox()->toPlainText().startsWith(QStringLiteral("[5행[김철수]: 2")))
              << p->errorsBox()->toPlainText().toStdString();
          EXPECT_FALSE(p->applyButton()->isEnabled());
          // The faults can be kept in a file for whoever fixes the sheet.
          const QString kept = home() + QStringLiteral("faults.txt");
          // Queues the answer to the save dialog that the save-errors button opens; this is the
          // second file request counted below.
          prompter_.chooseFile(kept);
          p->saveErrorsButton()->click();
          EXPECT_EQ(opened_, QStringList{kept});
          // The saved faults are the errors box in CP949 plus a closing CRLF, and the file is then
          // handed to the desktop.
          EXPECT_EQ(cp949::decode(readFile(QStringLiteral("faults.txt"))),
                    p->errorsBox()->toPlainText() + QStringLiteral("\r\n"));
          p->reject();
        } else {
          EXPECT_EQ(p->statusLabel()->text(), QStringLiteral(" 전체=[3],오류=[0]"));
          ASSERT_TRUE(p->applyButton()->isEnabled());
          p->applyButton()->click();
        }
      }
    });
    w.BtnReadDataClick();
    SetModalRunner(nullptr);
    EXPECT_EQ(previews, 2);
    ASSERT_EQ(prompter_.fileRequests().size(), 2u);
    EXPECT_TRUE(prompter_.fileRequests()[0].filter.contains(QStringLiteral("*.xls ")));
    EXPECT_TRUE(prompter_.fileRequests()[0].filter.contains(QStringLiteral("*.xlsx")));
    // The report has one line per applied row, marked as a duplicate or as new, with values
    // already cleaned. The dashes leave 123-45-6789-019 as 123456789019, letters are dropped from
    // 12AB56 to give 1256, and payers are uppercased.
    EXPECT_EQ(cp949::decode(readFile(QStringLiteral("Temp/출금동의신청.txt"))),
              QStringLiteral("-->[중복]행번호:[1]= 기관:C001, 은행:04, 계좌:123456789010, 납부자:P1\r\n"
                             "[신규]행번호:[2]= 기관:C001, 은행:04, 계좌:123456789019, 납부자:P9\r\n"
                             "[신규]행번호:[3]= 기관:C001, 은행:04, 계좌:1256, 납부자:P4\r\n"));
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("2 건의 자료가 변환되었습니다."));
    EXPECT_EQ(opened_.last(), home() + QStringLiteral("Temp/출금동의신청.txt"));
    // p9's applied date becomes RequestDate 2026-12-01, the 5 becomes Autoichedate, and "y"
    // becomes CheckJumin 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Status || '|' || Autoichedate || '|' || CheckJumin || '|' || "
                                    "substr(RequestDate, 1, 10) FROM TongRegister WHERE NapbuNO = 'P9'"))
                  .toString(),
              QStringLiteral("0|5|1|2026-12-01"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegister")).toInt(), 3);
    // The register shows only the waiting rows, P9 and P4; P1 stays in state 2.
    EXPECT_EQ(w.table().rowCount(), 2);  // the waiting rows
  }
}

// A file that is not a workbook makes OpenSheet return false before any preview. Exactly one Error
// message is shown and the dialog stays unaccepted.
TEST_F(TongRegisterTest, UnreadableSheetIsReportedAndNothingIsPreviewed) {
  writeFile(QStringLiteral("broken.xlsx"), QByteArray("not a workbook"));
  TfmCatcTongRegister bulk(*dm_);
  bool previewed = false;
  SetModalRunner([&previewed](QWidget&) { previewed = true; });
  EXPECT_FALSE(bulk.OpenSheet(home() + QStringLiteral("broken.xlsx")));
  SetModalRunner(nullptr);
  EXPECT_FALSE(previewed);
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].kind, MsgKind::Error);
  EXPECT_NE(bulk.result(), QDialog::Accepted);
}

// The dialog starts with one layout. Its account field starts at 25, the position used for the
// text file above.
TEST_F(TongRegisterTest, LayoutEditorOfTheBulkDialog) {
  TfmCatcTongRegister d(*dm_);
  d.show();
  ASSERT_EQ(d.layoutList()->count(), 1);
  EXPECT_EQ(d.layoutList()->item(0)->text(), QStringLiteral("출금동의"));
  EXPECT_EQ(d.itemGrid()->horizontalHeaderItem(1)->text(), QStringLiteral("시 작"));
  EXPECT_EQ(d.itemGrid()->horizontalHeaderItem(3)->text(), QStringLiteral("내      용"));
  EXPECT_EQ(d.itemGrid()->item(3, 0)->text(), QStringLiteral("계좌번호"));
  EXPECT_EQ(d.itemGrid()->item(3, 1)->text(), QStringLiteral("25"));  // the delivered layout

  // The sample starts after the title line and shows 100 positions.
  writeFile(QStringLiteral("titled.txt"),
            cp949::encode(QStringLiteral("출금동의 목록\r\n이름   기관\r\n홍길동 C001      04\r\n김철수 C002\r\n")));
  prompter_.chooseFile(home() + QStringLiteral("titled.txt"));
  d.fileMenu()->actions().at(1)->trigger();  // "텍스트파일(*.txt)"
  EXPECT_EQ(d.fileBox()->text(), home() + QStringLiteral("titled.txt"));
  const QStringList sample = d.sampleBox()->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(sample.size(), 2);
  EXPECT_TRUE(sample[0].startsWith(QStringLiteral("홍길동 C001"))) << sample[0].toStdString();
  EXPECT_EQ(cp949::byteLength(sample[0]), 100);
  // The name item takes 6 bytes from position 1; 홍길동 is three two-byte CP949 characters, so it
  // fills them exactly.
  EXPECT_EQ(d.itemGrid()->item(0, 3)->text(), QStringLiteral("홍길동"));  // name at 1/6

  // A taken name and an empty name are refused; the window stays in entry mode with the focus on
  // the name box. A start that is not a number still saves, and the row below shows it stored as
  // 0.
  struct Save {
    const char* what;
    QString name;
    QString start;  // of the first item
    QString message;  // empty: saved
  } saves[] = {
      {"a name taken", QStringLiteral("출금동의"), QStringLiteral("1"), QStringLiteral("자료명칭이 중복됩니다.")},
      {"no name", QString(), QStringLiteral("1"), QStringLiteral("필수항목이 누락되었습니다.")},
      {"a start that is no number", QStringLiteral("지점용"), QStringLiteral("x"), QString()},
  };
  for (const Save& c : saves) {
    SCOPED_TRACE(c.what);
    prompter_.clear();
    // BtnNewClick only runs when no entry is open, because a refused save leaves the previous
    // entry open for the next case.
    if (!d.entering()) d.BtnNewClick();
    d.nameBox()->setText(c.name);
    d.itemGrid()->item(0, 1)->setText(c.start);
    d.itemGrid()->item(0, 2)->setText(QStringLiteral("6"));
    const bool saved = d.BtnSaveClick();
    EXPECT_EQ(saved, c.message.isEmpty());
    EXPECT_EQ(prompter_.lastText(), c.message);
    if (!saved) {
      EXPECT_TRUE(d.entering());
      EXPECT_EQ(d.focusWidget(), d.nameBox());
    }
  }
  // The saved layout has LEN 0, a first item starting at 0 (from "x") and a length of 6.
  EXPECT_EQ(scalar(QStringLiteral("SELECT LEN || '/' || FIELD1S || '/' || FIELD1N FROM TongRegisterConv "
                                  "WHERE NAME = '지점용'")).toString(),
            QStringLiteral("0/0/6"));
  EXPECT_TRUE(d.fileMenu()->isVisible());  // the file menu follows a save
  d.fileMenu()->hide();

  ASSERT_EQ(d.layoutList()->count(), 2);
  d.layoutList()->setCurrentItem(d.layoutList()->findItems(QStringLiteral("지점용"), Qt::MatchExactly).value(0));
  EXPECT_EQ(d.nameBox()->text(), QStringLiteral("지점용"));
  // Answering No leaves both layouts in place. Yes deletes only the selected one, so only the
  // delivered layout remains.
  prompter_.answer(No);
  d.BtnDeleteClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("선택된 설정 내역을 삭제하시겠습니까?"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TongRegisterConv")).toInt(), 2);
  prompter_.answer(Yes);
  d.BtnDeleteClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM TongRegisterConv")).toString(), QStringLiteral("출금동의"));
  EXPECT_EQ(d.layoutList()->count(), 1);
}

// Filtered to state 0, the register shows the 0099 and A7 rows, so the export has a title row and
// those two rows. The payers are sorted before comparing because the row order is not checked.
// Column 2 holds the institution code.
TEST_F(TongRegisterTest, ExportWritesTheRowsTheRegisterShows) {
  consent("C001", "04", "01234567890123", "0099", 0, "홍길동");
  consent("C001", "04", "1234567891", "P2", 2, "김철수");
  consent("C002", "26", "110123456789", "A7", 0, "이영희");
  TfmTongRegister w(*dm_);
  w.chooseState(0);
  ASSERT_EQ(w.table().rowCount(), 2);
  ASSERT_TRUE(w.BtnExportClick());
  ASSERT_EQ(opened_.size(), 1);
  // opened_ holds the one file the export handed to the desktop, and that file is read back as a
  // dense grid of texts.
  const QList<QStringList> rows = ReadXlsx(opened_[0]).dense();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], TableExportModeOf(1)->titles);
  QStringList payers{rows[1].value(5), rows[2].value(5)};
  payers.sort();
  // Leading zeros of payer numbers survive as text.
  EXPECT_EQ(payers, (QStringList{QStringLiteral("0099"), QStringLiteral("A7")}));
  EXPECT_TRUE(rows[1].value(2).startsWith(QLatin1Char('C')));
}

TEST_F(TongRegisterTest, Screenshot) {
  // Runs only when SCREENSHOT_DIR is set; the font is fixed so the saved images look the same from
  // run to run.
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  consent("C002", "26", "110123456789", "A", 2, "가나다", "800101", 2005);
  consent("C002", "12", "30200000000011", "B", 3, "라마바", "800101", 10);
  consent("C001", "04", "1234567890", "C", 0, "사아자", "800101");
  consent("C001", "04", "1234567891", "D", 5, "차카타", "800101");
  TfmTongRegister w(*dm_);
  w.show();
  w.selectRows({rowOf(w, "A"), rowOf(w, "C")});
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/consent_register.png")));

  TfmCatcTongRegister bulk(*dm_);
  bulk.fileBox()->setText(QStringLiteral("/home/user/consents.txt"));
  bulk.show();
  QApplication::processEvents();
  EXPECT_TRUE(bulk.grab().save(dir + QStringLiteral("/consent_bulk.png")));
  QMenu* files = bulk.fileMenu();
  // The menu is popped up at the dialog's corner and grabbed on its own, because it is a separate
  // window.
  files->popup(bulk.mapToGlobal(QPoint(0, 0)));
  QApplication::processEvents();
  EXPECT_TRUE(files->grab().save(dir + QStringLiteral("/consent_bulk_files.png")));
  files->hide();

  // A title row, then three data rows: the second lacks an institution, and the third has letters
  // in its account. This is the same mix the spreadsheet test sends into the preview.
  StringGrid g;
  g.rows << QStringList{"이름", "기관업체코드", "은행코드", "계좌번호", "납부자번호",
                        "실명번호", "고객신청일자", "자동납부일자", "지점코드", "실명번호검사"}
         << QStringList{"홍길동", "C001", "04", "123-456-7890", "P1", "800101", "2026-12-01", "", "", "Y"}
         << QStringList{"김철수", "", "04", "1234567892", "P3", "", "", "", "", ""}
         << QStringList{"이영희", "C001", "04", "12AB56", "P4", "", "", "", "", ""};
  // The check runs directly on the grid, without the bulk dialog, and its grid, errors, recheck
  // text and status feed the preview window.
  const ConsentImportCheck check = CheckConsentImport(*dm_, g, 0);
  TfmCatcPreview preview({check.grid, check.errors, check.recheck, check.status()});
  preview.show();
  QApplication::processEvents();
  EXPECT_TRUE(preview.grab().save(dir + QStringLiteral("/consent_preview.png")));
}

}  // namespace
