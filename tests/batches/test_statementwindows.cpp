// The windows of received statements, driven offscreen with the scripted
// prompter answering: delete with its question, the detail window of what is
// left, the result view of the header's figures, print of a statement with
// and without lines, the search dialogs' inclusive bounds and sorting.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include "batches/batchwidgets.h"
#include "batches/fieldsearch.h"
#include "db/table.h"
#include "reports/TfmPrintOption.h"
#include "reports/reportpreview.h"
#include "reports/reporttest.h"
#include "statements/statementwindows.h"
#include "widgets/businesswindows.h"

using namespace orvan;
using orvan::test::ReportTest;

namespace {

// Fills the Recv and RecvSub tables with three statements and gives each test helpers to write
// rows, open the statements window and pick grid rows.
class StatementWindowTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Three statements: two movements, three, none.
    statement(1, "03", "2026-12-10", 2, 70000);
    movement(1, 1, "111-22-3333", 30000, QStringLiteral("홍길동"));
    movement(1, 2, "111-22-3333", 40000, QStringLiteral("김영희"));
    statement(2, "88", "2026-12-11", 3, 60000);
    for (int i = 1; i <= 3; ++i) movement(2, i, "222-33-4444", i * 20000, QStringLiteral("이순신%1").arg(i));
    statement(3, "03", "2026-12-12", 0, 0);
    reload();
  }
  // Inserts one Recv header whose figures all derive from n and won: RecNo, RcvNo and InNo are n,
  // RcvWon and InWon are won, OkInNo is n - 1 (0 when n is 0), OkInWon is won / 2 and JanWon is
  // 1,000,000 + won; statement 2 (n 3, won 60,000) thus has 2 OK entries worth 30,000.
  void statement(int id, const char* bank, const char* date, int n, qint64 won) {
    sql("INSERT INTO Recv (ID, CodeA, CorCode, BankID, TrsDate, WSDate, WEDate, RecNo, RcvNo, RcvWon, InNo, InWon, "
        "OkInNo, OkInWon, JanWon, OutNo, OutWon) VALUES (?, 'A', 'COR01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
        {id, bank, date, date, date, n, n, won, n, won, n > 0 ? n - 1 : 0, won / 2, 1000000 + won});
  }
  // Inserts one RecvSub line under header recv; every line is dated 2026-12-10 at bank '03', and
  // its ExJanWon is 1,000,000 + won.
  void movement(int recv, int id, const char* account, qint64 won, const QString& name) {
    sql("INSERT INTO RecvSub (RecvID, ID, BankID, BankNo, ExDate, CodeJ, CodeD, ExWon, ExJanWon, InName) "
        "VALUES (?, ?, '03', ?, '2026-12-10', '11', '01', ?, ?, ?)",
        {recv, id, account, won, 1000000 + won, name});
  }
  // The caller owns the window; the processEvents call lets it lay out before the test clicks its
  // buttons.
  std::unique_ptr<TfmRecv> open() {
    auto w = std::make_unique<TfmRecv>(*dm_);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // IDs of the table's rows in their current order, so tests check both which rows are left and
  // how they are sorted.
  static QStringList ids(const DbTable& t) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.valueAt(r, QStringLiteral("ID")).toString();
    return out;
  }
  // Rows are grid indexes; the selection is cleared first so only these rows end up selected, each
  // as a whole row.
  void select(QTableView* grid, std::initializer_list<int> rows) {
    grid->clearSelection();
    for (int r : rows)
      grid->selectionModel()->select(grid->model()->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

TEST_F(StatementWindowTest, DeletingTwoSelectedStatementsTakesTheirLinesAndLeavesTheThirdWhole) {
  auto w = open();
  DbTable& headers = w->headers();
  ASSERT_EQ(ids(headers), (QStringList{"1", "2", "3"}));
  select(w->grid(), {0, 1});

  // "No" (the preselected answer) keeps everything.
  prompter_.answer(No);
  w->BtnDeleteClick();
  EXPECT_EQ(prompter_.lastText(),
            QStringLiteral("선택한 2 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r"));
  // All five lines, two of statement 1 and three of statement 2, are still there.
  EXPECT_EQ(count(QStringLiteral("RecvSub")), 5);

  // The selection is set again before the second delete so it acts on the same two rows.
  select(w->grid(), {0, 1});
  prompter_.answer(Yes);
  w->BtnDeleteClick();
  EXPECT_EQ(ids(headers), QStringList{"3"});
  EXPECT_EQ(count(QStringLiteral("Recv")), 1);
  // Statement 3 had no lines, so zero lines left means both deleted headers took all of theirs.
  EXPECT_EQ(count(QStringLiteral("RecvSub")), 0);
  EXPECT_TRUE(w->grid()->selectionModel()->selectedRows().isEmpty());

  // Put lines under the one left: its detail window shows them, nothing else.
  movement(3, 1, "333-44-5555", 5000, QStringLiteral("세종대왕"));
  reload();
  // Assigning a new window destroys the old one; the new one is built after the reload that holds
  // the line added above.
  w = open();
  int shown = -1;
  QString panel;
  // The runner is given each modal window as it opens; here BtnDetailClick opens the lines window
  // of the current statement.
  SetModalRunner([&](QWidget& window) {
    auto* lines = qobject_cast<StatementLinesWindow*>(&window);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->objectName(), QStringLiteral("TfmRecvSub"));
    shown = lines->grid()->model()->rowCount();
    panel = lines->panelText(QStringLiteral("InName")) + QLatin1Char('|') + lines->panelText(QStringLiteral("ExWon"));
  });
  w->BtnDetailClick();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(panel, QStringLiteral("세종대왕|₩5,000"));

  // With nothing left, only "닫 기" stays enabled.
  prompter_.answer(Yes);
  // No rows are selected here, and the one statement left is still deleted.
  w->BtnDeleteClick();
  EXPECT_EQ(count(QStringLiteral("Recv")), 0);
  for (const char* b : {"BtnDetail", "BtnFind", "BtnResult", "BtnPrint", "BtnDelete"})
    EXPECT_FALSE(w->commands()->button(QString::fromLatin1(b))->isEnabled()) << b;
  EXPECT_TRUE(w->commands()->button(QStringLiteral("BtnExit"))->isEnabled());

  // A statement received while the window is open enables them again.
  statement(4, "03", "2026-12-14", 0, 0);
  // A refresh of the headers table alone, with no reload, is enough to bring the buttons back.
  w->headers().refresh();
  for (const char* b : {"BtnDetail", "BtnFind", "BtnResult", "BtnPrint", "BtnDelete"})
    EXPECT_TRUE(w->commands()->button(QString::fromLatin1(b))->isEnabled()) << b;
}

// Statement 2 has n 3 and won 60,000, so the whole and incoming rows read 3/60,000 and the normal
// row the derived 2/30,000.
TEST_F(StatementWindowTest, ResultViewShowsTheFiguresAsReceived) {
  auto w = open();
  ASSERT_TRUE(w->headers().locate({QStringLiteral("ID")}, {2}));
  QStringList seen;
  SetModalRunner([&](QWidget& window) {
    auto* view = qobject_cast<StatementResultView*>(&window);
    ASSERT_NE(view, nullptr);
    // Column 0 of each figure row is a count and column 1 an amount.
    for (const char* row : {"전 체 거 래", "입      금", "정 상 입 금"})
      seen << view->figure(QString::fromUtf8(row), 0) + QLatin1Char('/') + view->figure(QString::fromUtf8(row), 1);
  });
  w->BtnResultClick();
  EXPECT_EQ(seen, (QStringList{"3/60,000 원", "3/60,000 원", "2/30,000 원"}));
}

// Statement 3 has a header but no lines.
TEST_F(StatementWindowTest, ListPrintOfAStatementWithoutLinesSaysSoWhileTheFullReportPrintsItsSummary) {
  auto w = open();
  ASSERT_TRUE(w->headers().locate({QStringLiteral("ID")}, {3}));
  const QString pdf = home() + QStringLiteral("summary.pdf");
  // Read by the runner each time the options dialog opens, so changing it between the two prints
  // picks the style.
  int style = StyleList;
  int previews = 0;
  // Answers the options dialog with the printer and the chosen style, saves any preview as PDF,
  // and fails the test on any other window.
  SetModalRunner([&](QWidget& window) {
    if (auto* options = qobject_cast<TfmPrintOption*>(&window)) {
      options->printerChoice()->setChecked(true);
      options->styleBox()->setCurrentIndex(style);
      options->BtnOkClick();
    } else if (auto* preview = qobject_cast<ReportPreview*>(&window)) {
      ++previews;
      // Sets the file the PDF save is written to.
      prompter_.chooseFile(pdf);
      EXPECT_TRUE(preview->SavePdfClick());
    } else {
      ADD_FAILURE() << window.metaObject()->className();
    }
  });
  w->BtnPrintClick();
  // In list style a statement without lines gives this message and no preview opens.
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("출력할 내용이 없습니다."));
  EXPECT_EQ(previews, 0);

  style = StyleFull;
  w->BtnPrintClick();
  ASSERT_EQ(previews, 1);
  // The text of all pages joined into one string, searched for the title, a figure row and
  // statement 3's date.
  const QString page = pdfPages(pdf).join(QString());
  EXPECT_TRUE(page.contains(QStringLiteral("집 금 내 역"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("정 상 입 금"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("2026-12-12"))) << page.toStdString();
}

TEST_F(StatementWindowTest, SearchBoundsAreInclusiveAndTheBankIsChosenByName) {
  // The bank name is looked up so the combo box can be set by its text, as a user would pick it.
  const QString bank88 = scalar("SELECT Name FROM BankCode WHERE ID = '88'").toString();
  ASSERT_FALSE(bank88.isEmpty());
  auto w = open();
  DbTable& headers = w->headers();
  // Statement dates are 1: 12-10 at bank 03, 2: 12-11 at bank 88, 3: 12-12 at bank 03; an empty
  // bound leaves that side open, so 12-12 onward finds 3 and up to 12-10 finds 1, while bank 88 on
  // 12-12 alone finds nothing.
  const struct {
    bool bank88;  // the bank chosen by its name; otherwise any
    const char *from, *to;
    int found;  // statement made current, 0: none
  } cases[] = {
      {false, "2026-12-11", "2026-12-11", 2},  // one day: both bounds hold it
      {false, "2026-12-12", "", 3},
      {false, "", "2026-12-10", 1},
      {true, "2026-12-10", "2026-12-12", 2},
      {true, "2026-12-12", "2026-12-12", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bank88 ? "88 " : "") + c.from + ".." + c.to);
    // Each case starts from the first row with no prompts recorded, so a found row shows no
    // message and a miss shows only its own.
    headers.first();
    prompter_.clear();
    SetModalRunner([&](QWidget& window) {
      auto& find = static_cast<FieldSearchDialog&>(window);
      EXPECT_EQ(find.objectName(), QStringLiteral("TfmFindRecv"));
      QComboBox* bank = find.bankBox(QStringLiteral("BankID"));
      // Index 0 means any bank; the ASSERT_GE below catches a name findText could not find.
      bank->setCurrentIndex(c.bank88 ? bank->findText(bank88) : 0);
      ASSERT_GE(bank->currentIndex(), 0);
      find.dateBox(QStringLiteral("TrsDate"), false)->setText(QString::fromLatin1(c.from));
      find.dateBox(QStringLiteral("TrsDate"), true)->setText(QString::fromLatin1(c.to));
      find.findFirst();
    });
    w->BtnFindClick();
    // A hit moves the headers table's current row silently; a miss leaves a message.
    if (c.found) {
      EXPECT_EQ(headers.toInt(QStringLiteral("ID")), c.found);
      EXPECT_TRUE(prompter_.shown().empty());
    } else {
      EXPECT_EQ(prompter_.lastText(), QStringLiteral("조건에 해당하는 자료를 찾을 수 없습니다."));
    }
  }

  // In the detail window: the movement date's bounds hold the day itself.
  ASSERT_TRUE(headers.locate({QStringLiteral("ID")}, {2}));
  int found = -1;
  SetModalRunner([&](QWidget& window) {
    auto* lines = qobject_cast<StatementLinesWindow*>(&window);
    ASSERT_NE(lines, nullptr);
    lines->onSearch = [&](FieldSearchDialog& find) {
      find.dateBox(QStringLiteral("ExDate"), false)->setText(QStringLiteral("2026-12-10"));
      find.dateBox(QStringLiteral("ExDate"), true)->setText(QStringLiteral("2026-12-10"));
      find.textBox(QStringLiteral("InName"))->setText(QStringLiteral("순신3"));
      find.findFirst();
    };
    lines->BtnFindClick();
    // The lines table's current row is where the search left it.
    found = dm_->tblRecvSub().toInt(QStringLiteral("ID"));
  });
  w->BtnDetailClick();
  EXPECT_EQ(found, 3);
}

TEST_F(StatementWindowTest, TitlesSortByTheirColumnsAndOthersDoNothing) {
  auto w = open();
  DbTable& headers = w->headers();
  // Finds the column by its header title and clicks it; a missing title fails the test.
  auto click = [&](const char* title) {
    for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
      if (w->grid()->model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title)) {
        w->TitleClick(c);
        return;
      }
    ADD_FAILURE() << title;
  };
  click("총거래금액");
  // Sorted by total, ascending: 3 (0), 2 (60,000), 1 (70,000).
  EXPECT_EQ(ids(headers), (QStringList{"3", "2", "1"}));
  click("은 행 명");  // no order of its own
  EXPECT_EQ(ids(headers), (QStringList{"3", "2", "1"}));
  click("번 호");
  EXPECT_EQ(ids(headers), (QStringList{"1", "2", "3"}));

  ASSERT_TRUE(headers.locate({QStringLiteral("ID")}, {1}));
  QStringList names;
  SetModalRunner([&](QWidget& window) {
    auto* lines = static_cast<StatementLinesWindow*>(&window);
    for (int c = 0; c < lines->grid()->model()->columnCount(); ++c)
      if (lines->grid()->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("거래금액"))
        lines->TitleClick(c);
    const DbTable& t = dm_->tblRecvSub();
    for (int r = 0; r < t.rowCount(); ++r) names << t.valueAt(r, QStringLiteral("InName")).toString();
  });
  w->BtnDetailClick();
  // Statement 1's lines in ascending amount: 30,000 then 40,000.
  EXPECT_EQ(names, (QStringList{"홍길동", "김영희"}));
}

TEST_F(StatementWindowTest, TheNotesWindowShowsItsStatementNotesAndFigures) {
  // Note 7's counts are RcvNo 1, OKNo 1, CanNo 2, BanNo 3, BunNo 4, JunNo 5; the result view's
  // cancel row shows CanNo and its split row JunNo, both with an empty amount.
  sql("INSERT INTO Note (ID, CodeA, CorCode, BankID, WDate, WsDate, WeDate, RecNo, RcvNo, RcvWon, OKNo, OKWon, CanNo, "
      "BanNo, BunNo, JunNo) VALUES (7, 'A', 'COR01', '03', '2026-12-14', '2026-12-13', '2026-12-13', 1, 1, 500000, "
      "1, 500000, 2, 3, 4, 5)");
  sql("INSERT INTO NoteSub (NoteID, ID, BankID, BankNo, ExDate, NoteNo, PenWon, NoteWon, GgDate, BalName, GBankID) "
      "VALUES (7, 1, '03', '111-22-3333', '2026-12-13', 'NOTE12345678', 500000, 500000, '2027-02-01', '발행회사', '88')");
  reload();
  TfmNote w(*dm_);
  w.show();
  QApplication::processEvents();
  QStringList seen;
  SetModalRunner([&](QWidget& window) {
    if (auto* view = qobject_cast<StatementResultView*>(&window)) {
      EXPECT_EQ(view->objectName(), QStringLiteral("TfmNoteRes"));
      for (const char* row : {"총   수   탁", "정 상 등 록", "취        소", "분 할 정 정"})
        seen << view->figure(QString::fromUtf8(row), 0) + QLatin1Char('/') + view->figure(QString::fromUtf8(row), 1);
    } else if (auto* lines = qobject_cast<StatementLinesWindow*>(&window)) {
      EXPECT_EQ(lines->objectName(), QStringLiteral("TfmNoteSub"));
      // GBankName is the name of GBankID '88' from BankCode, checked against that table below.
      for (const char* f : {"NoteNo", "BalName", "GBankName", "NoteWon"}) seen << lines->panelText(QString::fromLatin1(f));
    }
  });
  w.BtnResultClick();
  w.BtnDetailClick();
  EXPECT_EQ(seen, (QStringList{"1/500,000 원", "1/500,000 원", "2/", "5/", "NOTE12345678", "발행회사",
                               scalar("SELECT Name FROM BankCode WHERE ID = '88'").toString(), "₩500,000"}));
}

// The main window opens the windows of the menu entries "집급내역" and
// "받을어음" by the keys the entries name.
TEST_F(StatementWindowTest, TheMenuEntriesOpenTheStatementWindows) {
  for (const char* key : {"collection", "note"}) {
    SCOPED_TRACE(key);
    const BusinessDescriptor* d = BusinessByKey(QLatin1String(key));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->entries.size(), 1u);
    // The factory comes from the entry's window field; the unique_ptr below owns what it makes.
    const BusinessWindowFactory make = BusinessWindowFactoryOf(d->entries.front().window);
    ASSERT_TRUE(make);
    std::unique_ptr<QWidget> w(make(dm_.get(), nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QLatin1String(key) == QLatin1String("note") ? QStringLiteral("TfmNote")
                                                                          : QStringLiteral("TfmRecv"));
    EXPECT_EQ(w->windowTitle(), QLatin1String(key) == QLatin1String("note") ? QStringLiteral("받을어음 내역")
                                                                           : QStringLiteral("집금 내역"));
  }
}

// Pictures of the four windows holding statements, for a person to look at:
// run only with SCREENSHOT_DIR set.
TEST_F(StatementWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  // Fills RecvSub columns that movement() leaves unset so the pictured lines have them.
  sql("UPDATE RecvSub SET LocalBank = '0012', CodeK = '01', InNo = '100231', TaWon = 0");
  // Note 1 gets the three lines inserted below; note 2 has none.
  sql("INSERT INTO Note (ID, CodeA, CorCode, BankID, WDate, WsDate, WeDate, RecNo, RcvNo, RcvWon, OKNo, OKWon, CanNo, "
      "BanNo, BunNo, JunNo) VALUES (1, 'A', 'COR01', '03', '2026-12-14', '2026-12-13', '2026-12-13', 3, 3, 4500000, "
      "1, 1000000, 0, 0, 0, 0), (2, 'A', 'COR01', '88', '2026-12-14', '2026-12-01', '2026-12-13', 1, 1, 700000, 0, 0, "
      "0, 0, 0, 0)");
  const char* issuers[] = {"대한상사", "우리물산", "한빛산업"};
  // For i = 1 the line has NoteNo AB123401, 1,500,000 as both PenWon and NoteWon, ChNo 000001 and
  // issuer 대한상사.
  for (int i = 1; i <= 3; ++i)
    sql("INSERT INTO NoteSub (NoteID, ID, BankID, BankNo, ExDate, NoteNo, PenWon, NoteWon, GgDate, NoteJong, CodeL, "
        "ChDate, ChNo, CodeM, GBankID, GLBank, BalName, SuName, SuCode1, GupCode, SsWon) VALUES (1, ?, '03', "
        "'123-456789-01-234', '2026-12-13', ?, ?, ?, '2027-02-15', '01', '01', '2026-12-13', ?, '1', '88', '본점', ?, "
        "'오르반', 'S1', '0012', 500)",
        {i, QStringLiteral("AB%1").arg(123400 + i), i * 1000000 + 500000, i * 1000000 + 500000,
         QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QString::fromUtf8(issuers[i - 1])});
  reload();
  // Sizes, shows and paints a window, then saves its picture under the given file name.
  auto shoot = [&](QWidget& w, const char* file) {
    w.resize(1100, 560);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(file)));
  };
  // Statement 2, with three lines, is current before the window opens, so its lines window is the
  // one pictured.
  ASSERT_TRUE(dm_->tblRecv().locate({QStringLiteral("ID")}, {2}));
  {
    auto w = open();
    // The lines window is taken while the runner holds it, before the statements window itself.
    SetModalRunner([&](QWidget& window) { shoot(window, "statements_recvsub.png"); });
    w->BtnDetailClick();
    shoot(*w, "statements_recv.png");
  }
  TfmNote w(*dm_);
  SetModalRunner([&](QWidget& window) { shoot(window, "statements_notesub.png"); });
  w.BtnDetailClick();
  shoot(w, "statements_note.png");
}

}  // namespace
