// The group windows driven offscreen: groups typed, named, copied under a
// new name, their lines checked, and a batch built from a new group in the
// transfer window.
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "batchtest.h"
#include "convert/TfmCatcPreview.h"
#include "convert/layoutdialog.h"
#include "convert/sheetshow.h"
#include "platform/cp949.h"
#include "transfer/TfmGBank.h"
#include "transfer/TfmTrans.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

class GroupWindowTest : public BatchTest {
 protected:
  // Builds the group window on the fixture's data module and shows it, then processes pending
  // events so the window has loaded its rows before the test reads or clicks anything. The window
  // is closed and destroyed when the returned pointer goes out of scope.
  std::unique_ptr<TfmGBank> open() {
    auto w = std::make_unique<TfmGBank>(*dm_);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Starts a new entry, types a password and the given name, and returns what Save(true) reports.
  // A refused save returns false and leaves its message in prompter_, so callers can check both.
  bool newGroup(TfmGBank& w, const QString& name) {
    w.BtnInsertClick();
    w.passBox()->setText(QStringLiteral("1234"));
    w.nameBox()->setText(name);
    return w.Save(true);
  }
  // Installs a modal runner, so whatever the test calls next that opens the lines window modally
  // (BtnYouClick here) runs these steps inside it and then closes it. The steps are captured by
  // value because the runner is called after this method has returned. The static_cast assumes the
  // lines window is the only modal window opened while the runner is set.
  void withLines(std::function<void(TfmGBankSub&)> steps) {
    SetModalRunner([steps](QWidget& window) {
      auto& lines = static_cast<TfmGBankSub&>(window);
      lines.show();
      QApplication::processEvents();
      steps(lines);
      lines.close();
    });
  }
  // Fills the five checked boxes of a line and a fixed holder name. An empty QString leaves that
  // box blank, which is how each refusal case below leaves out one field.
  static void typeLine(TfmGBankSub& s, const QString& bank, const QString& account, const QString& won,
                       const QString& day, const QString& codeD) {
    s.edit(QStringLiteral("BankId"))->setText(bank);
    s.edit(QStringLiteral("BankNo"))->setText(account);
    s.edit(QStringLiteral("TrsWon"))->setText(won);
    s.edit(QStringLiteral("TrsDate"))->setText(day);
    s.edit(QStringLiteral("CodeD"))->setText(codeD);
    s.edit(QStringLiteral("ExName"))->setText(QStringLiteral("김철수"));
  }
  // The column name is pasted into the SQL text, while the id is bound as a parameter.
  QVariant group(int id, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM GBank WHERE ID = ?").arg(column), {id});
  }
};

// Batch 10 already exists, yet the first group gets key 1000001, so group keys stay above batch
// keys. The refusals then check that a blank or repeated name is rejected without writing a row.
TEST_F(GroupWindowTest, GroupKeysLieAboveBatchKeysAndNamesAreUnique) {
  addBatch(10, QStringLiteral("05"), 1);
  reload();
  auto w = open();
  EXPECT_TRUE(newGroup(*w, QStringLiteral("월급")));
  EXPECT_TRUE(newGroup(*w, QStringLiteral("상여")));
  // group_concat over an ordered subquery gives the keys in ascending order as one string:
  // "1000001,1000002".
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM GBank ORDER BY ID)")).toString(),
            QStringLiteral("1000001,1000002"));
  // Saved with the institution's data; a group is not sent, so no dates.
  EXPECT_EQ(group(1000001, QStringLiteral("BankID")).toString(), QStringLiteral("05"));
  // SendName and CodeA are not typed by newGroup, so they are copied from the fixture's
  // institution.
  EXPECT_EQ(group(1000001, QStringLiteral("SendName")).toString(), QStringLiteral("SEND01"));
  EXPECT_EQ(group(1000001, QStringLiteral("CodeA")).toString(), QStringLiteral("A"));

  // A name of two spaces is refused as missing, so spaces alone do not count as a name. The second
  // entry repeats the first group's name.
  struct Refusal {
    QString name;
    const char* message;
  } refusals[] = {{QStringLiteral("  "), "그룹명을 입력하십시오."},
                  {QStringLiteral("월급"), "그룹명이 중복됩니다.\r다른 이름을 사용하십시오."}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.message);
    // Cleared so that lastText holds only the message of this attempt.
    prompter_.clear();
    EXPECT_FALSE(newGroup(*w, r.name));
    EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(r.message));
    // After a refusal the window is still entering the new group. Cancel ends that entry, so the
    // next newGroup starts from a fresh insert and not from the rejected one.
    EXPECT_TRUE(w->entering());
    w->BtnCancelClick();
  }
  // Still two rows: neither refusal wrote anything.
  EXPECT_EQ(count(QStringLiteral("GBank")), 2);
  // A group keeps its own name when edited.
  w->BtnEditClick();
  // Editing asks for the password again. The save succeeds, so the group's own unchanged name is
  // not counted as a duplicate of itself.
  w->passBox()->setText(QStringLiteral("1234"));
  EXPECT_TRUE(w->Save(true));
}

// The copy prompt is answered first with a name that is taken and then with a free one. The copy
// gets the next key, the institution's bank and both lines.
TEST_F(GroupWindowTest, CopyAsksAgainWhileTheNameIsTaken) {
  auto w = open();
  ASSERT_TRUE(newGroup(*w, QStringLiteral("월급")));
  // Lines are inserted by SQL: one with State 1 and CodeG 'N', one with State 0 and an empty
  // CodeG. This shows what the copy keeps and what it clears.
  sql(QStringLiteral("INSERT INTO GBankSub (TransID, ID, BankId, BankNo, TrsWon, State, CodeD, ExName, CodeG) VALUES "
                     "(1000001, 1, '04', '123-45-6789-011', 1000, 1, '04', '홍길동', 'N'), "
                     "(1000001, 2, '04', '123-45-6789-012', 2000, 0, '04', '김철수', '')"));
  // Reload so the window's grid sees the rows inserted behind its back.
  reload();
  ASSERT_TRUE(w->grid()->model()->rowCount() > 0);
  // The copy works on the selected group.
  w->grid()->selectRow(0);

  prompter_.clear();
  // Two answers are queued. The first is taken, which makes the window warn and ask again. The
  // second is free.
  prompter_.type(QStringLiteral("월급")).type(QStringLiteral("월급 복사"));
  w->CopyAllClick();
  // Exactly two answers were used, so the window asked twice and no more.
  ASSERT_EQ(prompter_.inputs().size(), 2u);
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("같은 이름의 그룹이 이미 존재합니다.")});
  EXPECT_EQ(group(1000002, QStringLiteral("GName")).toString(), QStringLiteral("월급 복사"));
  EXPECT_EQ(group(1000002, QStringLiteral("BankID")).toString(), QStringLiteral("05"));
  // The expected text "1:1::홍길동,2:0::김철수" shows that the line IDs and each State are kept, while
  // CodeG comes out empty for both lines. coalesce makes a NULL and an empty CodeG read the same.
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || State || ':' || coalesce(CodeG, '') || ':' || "
                                  "ExName) FROM (SELECT * FROM GBankSub WHERE TransID = 1000002 ORDER BY ID)"))
                .toString(),
            QStringLiteral("1:1::홍길동,2:0::김철수"));

  // Cancelled: nothing copied.
  prompter_.clear();
  // The next name prompt is answered with Cancel, and the group count stays at two.
  prompter_.cancelInput();
  w->CopyAllClick();
  EXPECT_EQ(count(QStringLiteral("GBank")), 2);
}

// Each refusal row gets one field wrong, and the test checks the message. It then checks what a
// group line accepts that a transfer line might not, how the account is stored, and the totals the
// group keeps.
TEST_F(GroupWindowTest, LinesTakeOnlyTheGroupsChecks) {
  auto w = open();
  ASSERT_TRUE(newGroup(*w, QStringLiteral("월급")));
  struct Refusal {
    QString bank, account, won, day, codeD;
    const char* message;
  };
  // QString() and {} leave a box empty. Bank 99 and kind ZZ are unregistered codes, and day 32 is
  // outside 1..31.
  const std::vector<Refusal> refusals = {
      {QString(), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, QStringLiteral("04"),
       "은행코드 항목이 누락되었습니다."},
      {QStringLiteral("99"), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, QStringLiteral("04"),
       "등록되어 있지 않은 은행코드입니다."},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"), QStringLiteral("32"),
       QStringLiteral("04"), "이체일 데이타는 1부터 31까지만 가능합니다."},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, {},
       "거래구분 항목이 누락되었습니다."},
      {QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("1000"), {}, QStringLiteral("ZZ"),
       "등록되어 있지 않은 거래구분코드입니다."},
      {QStringLiteral("04"), QString(), QStringLiteral("1000"), {}, QStringLiteral("04"),
       "계좌번호를 입력하지 않았습니다."},
  };
  withLines([&](TfmGBankSub& s) {
    s.BtnInsertClick();
    // The same new line is retyped for each case: after a refusal the window stays in insert mode,
    // so no second BtnInsertClick is needed.
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.message);
      prompter_.clear();
      typeLine(s, r.bank, r.account, r.won, r.day, r.codeD);
      EXPECT_FALSE(s.BtnSaveClick());
      EXPECT_EQ(prompter_.lastText(), QString::fromUtf8(r.message));
    }
    // A zero amount and a full resident number pass: a group is no transfer yet.
    prompter_.clear();
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("0"), QStringLiteral("25"),
             QStringLiteral("04"));
    s.edit(QStringLiteral("Jumin"))->setText(QStringLiteral("8001011234567"));
    EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    // The second line's amount is typed with a thousands comma and no day. Both are accepted, and
    // "5,000" is stored as 5000.
    s.BtnInsertClick();
    typeLine(s, QStringLiteral("04"), QStringLiteral("123456789013"), QStringLiteral("5,000"), {},
             QStringLiteral("04"));
    EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
  });
  // This opens the lines window modally, which runs the steps given to withLines above.
  w->BtnYouClick();
  // The 12 typed digits of a bank 04 account are stored grouped 3-2-4-3: "123456789012" becomes
  // "123-45-6789-012".
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BankNo) FROM (SELECT BankNo FROM GBankSub ORDER BY ID)"))
                .toString(),
            QStringLiteral("123-45-6789-012,123-45-6789-013"));
  // The group's totals are 2 lines and 0 + 5000 = 5000 won, and its State is 1.
  EXPECT_EQ(group(1000001, QStringLiteral("TxTotCnt")).toInt(), 2);
  EXPECT_EQ(group(1000001, QStringLiteral("TxTotWon")).toLongLong(), 5000);
  EXPECT_EQ(group(1000001, QStringLiteral("State")).toInt(), 1);
}

TEST_F(GroupWindowTest, TheTransferWindowBuildsABatchFromANewGroup) {
  {
    auto w = open();
    ASSERT_TRUE(newGroup(*w, QStringLiteral("월급")));
    withLines([&](TfmGBankSub& s) {
      s.BtnInsertClick();
      typeLine(s, QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("7,000"), {},
               QStringLiteral("04"));
      EXPECT_TRUE(s.BtnSaveClick()) << prompter_.lastText().toStdString();
    });
    w->BtnYouClick();
  }
  // The transfer window uses the same data module, so it sees the group saved above.
  auto t = std::make_unique<TfmTrans>(*dm_);
  t->show();
  QApplication::processEvents();
  // The group menu has one entry per group. Its text starts with the group's name and ends with
  // the line count ("1건").
  const QList<QAction*> items = t->groupMenu()->actions();
  ASSERT_EQ(items.size(), 1);
  EXPECT_TRUE(items[0]->text().startsWith(QStringLiteral("월급"))) << items[0]->text().toStdString();
  EXPECT_TRUE(items[0]->text().endsWith(QStringLiteral("1건"))) << items[0]->text().toStdString();
  // Triggering the entry writes one Trans row with the comment "그룹 자료 - 월급". Its TranSub amount is
  // 7000, parsed from the typed "7,000".
  items[0]->trigger();
  EXPECT_EQ(count(QStringLiteral("Trans")), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT Comment FROM Trans")).toString(), QStringLiteral("그룹 자료 - 월급"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT TrsWon FROM TranSub")).toLongLong(), 7000);
  // The group keeps its line.
  EXPECT_EQ(count(QStringLiteral("GBankSub")), 1);
}

// A group has no failed lines: its "복 사" is one command, on its button,
// its key Ctrl+Y and the right-click menu, copying the whole group under a
// new name; the batch windows' Ctrl+T does nothing here.
TEST_F(GroupWindowTest, CopyIsOneCommandOnItsButtonKeyAndMenu) {
  // The copy command is checked through three routes: its button, Ctrl+Y and the context menu
  // item. Each copy uses one queued name and produces the next group key.
  auto w = open();
  ASSERT_TRUE(newGroup(*w, QStringLiteral("월급")));
  // The button is looked up by its object name, not by its caption.
  QToolButton* copy = w->commands()->button(QStringLiteral("BtnCopy"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text(), QStringLiteral("복 사"));
  // No menu on the button: the copy is a single command, not a dropdown of choices.
  EXPECT_EQ(copy->menu(), nullptr);
  // Emitting aboutToShow lets the menu update its items as it would before being shown, without
  // actually opening it.
  emit w->contextMenu()->aboutToShow();
  QAction* item = nullptr;
  QStringList items;
  // Separators are skipped. Items with submenus get " >" so the failure message shows the menu's
  // structure.
  for (QAction* a : w->contextMenu()->actions()) {
    if (a->isSeparator()) continue;
    items << a->text() + (a->menu() ? QStringLiteral(" >") : QString());
    if (a->text() == QStringLiteral("복 사")) item = a;
  }
  ASSERT_NE(item, nullptr) << items.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(item->menu(), nullptr);
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
  EXPECT_TRUE(item->isEnabled());

  // Focus is set so the key clicks below reach the window's shortcuts.
  w->setFocus();
  // Ctrl+T asks for no name and adds no group.
  QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(prompter_.inputs().empty());
  EXPECT_EQ(count(QStringLiteral("GBank")), 1);

  prompter_.type(QStringLiteral("월급 둘"));
  // Ctrl+Y takes the queued name "월급 둘" and makes group 1000002.
  QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
  // A key without Ctrl, so the application no longer takes Ctrl as held.
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_EQ(group(1000002, QStringLiteral("GName")).toString(), QStringLiteral("월급 둘"));
  prompter_.type(QStringLiteral("월급 셋"));
  // The menu item makes group 1000003, and the button click below makes 1000004.
  item->trigger();
  EXPECT_EQ(group(1000003, QStringLiteral("GName")).toString(), QStringLiteral("월급 셋"));
  prompter_.type(QStringLiteral("월급 넷"));
  copy->click();
  EXPECT_EQ(group(1000004, QStringLiteral("GName")).toString(), QStringLiteral("월급 넷"));
  // Three names were used, one per copy: Ctrl+T used none.
  EXPECT_EQ(prompter_.inputs().size(), 3u);
}

// A company's file converted into a group through the fund-transfer
// layouts: good records become the group's next lines, each record passes
// the group's own checks (the kind is required; a full resident number and
// an amount of 0 are no faults), a faulty record is listed with its reasons
// and leaves nothing of itself behind, and no transfer line is written.
TEST_F(GroupWindowTest, ConversionIntoAGroupTakesTheGroupsChecks) {
  // A file of four records is converted into the group through the layout dialog. Two records are
  // kept and two are refused. The error list is written but not opened, and nothing goes into
  // TranSub.
  auto w = open();
  ASSERT_TRUE(newGroup(*w, QStringLiteral("월급")));
  // The existing line holds ID 1 and 300 won, so converted lines start at ID 2 and the group total
  // becomes 300 plus the new amounts.
  sql(QStringLiteral("INSERT INTO GBankSub (TransID, ID, BankId, BankNo, TrsWon, State, CodeD) VALUES "
                     "(1000001, 1, '04', '123-45-6789-011', 300, 1, '04')"));
  // Bank 1/2, account 3/14, amount 17/10, kind 27/2, holder 29/6, resident number 35/13.
  sql(QStringLiteral("INSERT INTO CatchTrs (Name, RecLen, Field1S, Field1N, Field2S, Field2N, Field3S, Field3N, "
                     "Field4S, Field4N, Field6S, Field6N, Field7S, Field7N) "
                     "VALUES ('급여', 0, 1, 2, 3, 14, 27, 2, 17, 10, 29, 6, 35, 13)"));
  reload();
  // Record 1 is complete: amount 0000050000 = 50000. Record 2 has the bank as "4 ", the kind as "
  // 4" and amount 0, and it is stored with bank 04 and kind 04. Record 3 has a blank kind. Record
  // 4 has a blank account and the amount "1,2a0".
  writeFile(QStringLiteral("pay.prn"),
            cp949::encode(QStringLiteral("04123456789012  000005000004홍길동8001011234567\r\n"
                                         "4 123456789013  0000000000 4김철수\r\n"
                                         "04123456789014  0000002000  이영희\r\n"
                                         "04              1,2a0     04박민수\r\n")));
  // Records every path the window asks to open. The list stays empty because the error-list
  // question is answered No.
  QStringList opened;
  SetFileOpener([&](const QString& path) {
    opened << path;
    return true;
  });
  int converted = 0;
  // The runner handles each modal window by its type. The lines window (from BtnYouClick) starts
  // the conversion. The layout dialog it opens is given the file and converts it. The preview is
  // accepted. prompter_.answer(No) is queued before ConvertLines so it answers the error-list
  // question.
  SetModalRunner([&](QWidget& window) {
    if (auto* s = qobject_cast<TfmGBankSub*>(&window)) {
      s->show();
      QApplication::processEvents();
      prompter_.answer(No);  // the error list is not opened
      s->ConvertLines();
      // Rows in the lines grid after the conversion: the old line plus two converted ones = 3.
      converted = s->grid()->model()->rowCount();
      s->close();
    } else if (auto* d = qobject_cast<LayoutDialog*>(&window)) {
      d->show();
      prompter_.chooseFile(home() + QStringLiteral("pay.prn"));
      d->BtnConvertClick();
    } else if (auto* p = qobject_cast<TfmCatcPreview*>(&window)) {
      p->accept();
    }
  });
  w->BtnYouClick();
  // The runners are cleared so later modal windows and the fixture's teardown are not driven by
  // these lambdas.
  SetModalRunner(nullptr);
  SetFileOpener({});

  EXPECT_EQ(converted, 3);
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || BankId || ':' || BankNo || ':' || CodeD || ':' || "
                                  "TrsWon || ':' || State || ':' || ExName || ':' || coalesce(Jumin, ''), ' ') "
                                  "FROM (SELECT * FROM GBankSub WHERE TransID = 1000001 AND ID > 1 ORDER BY ID)"))
                .toString(),
            QStringLiteral("2:04:123-45-6789-012:04:50000:1:홍길동:800101-1234567 "
                           "3:04:123-45-6789-013:04:0:1:김철수:"));
  // No TranSub row: the conversion fills only the group's lines.
  EXPECT_EQ(count(QStringLiteral("TranSub")), 0);
  // The error list is read as CP949 and split on CRLF. Each reason takes its own line, with the
  // record text, two spaces and the reason, so record 4 appears twice.
  const QStringList listed =
      cp949::decode(readFile(QStringLiteral("Temp/ErrorList.Txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(listed, (QStringList{QStringLiteral("04123456789014  0000002000  이영희  거래구분"),
                                 QStringLiteral("04              1,2a0     04박민수  계좌번호 오류"),
                                 QStringLiteral("04              1,2a0     04박민수  이체금액")}));
  EXPECT_TRUE(prompter_.texts().contains(QStringLiteral("총 4 건의 자료가 변환되었습니다.")));
  EXPECT_TRUE(opened.isEmpty());
  // The group counts its lines again once the lines window closes.
  EXPECT_EQ(group(1000001, QStringLiteral("TxTotCnt")).toInt(), 3);
  // The stored total is 300 + 50000 + 0 = 50300.
  EXPECT_EQ(group(1000001, QStringLiteral("TxTotWon")).toLongLong(), 50300);
}

}  // namespace

namespace {

// Pictures of the group windows for a person to look at: run only with
// SCREENSHOT_DIR set.
TEST_F(GroupWindowTest, Screenshots) {
  // The test is skipped unless SCREENSHOT_DIR names a folder, so normal runs write no files.
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  // A fixed font keeps the pictures from depending on the machine's default font.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  // Two groups and two lines are inserted by SQL with their totals, so the pictures show filled
  // rows.
  sql(QStringLiteral("INSERT INTO GBank (ID, GName, KiGwanID, CodeA, CodeB, BankID, BankNo, State, TxTotCnt, TxTotWon) "
                     "VALUES (1000001, '12월 급여', 1, 'C', '1', '05', '123-456789-012', 1, 2, 4650000), "
                     "(1000002, '상여금', 1, 'A', '1', '05', '123-456789-012', 0, 1, 500000)"));
  sql(QStringLiteral("INSERT INTO GBankSub (TransID, ID, BankId, BankNo, ExName, Jumin, TrsWon, State, CodeD, TrsDate) "
                     "VALUES (1000001, 1, '04', '123-45-6789-012', '홍길동', '800101', 1250000, 1, '04', '25'), "
                     "(1000001, 2, '88', '123-45-678901', '김철수', '', 3400000, 1, '04', '25')"));
  reload();
  auto w = open();
  w->resize(1000, 460);
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/group_batches.png")));
  // Moving to group 1000001 first makes the lines window built next show that group's lines.
  ASSERT_TRUE(dm_->tblGBank().locate({QStringLiteral("ID")}, {1000001}));
  TfmGBankSub s(*dm_);
  s.resize(1000, 460);
  s.show();
  QApplication::processEvents();
  EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/group_lines.png")));
}

}  // namespace
