// The code-table windows: codes, banks and institutions, driven offscreen
// with the scripted prompter, and their rules on their own.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/TfmMain.h"
#include "common/messages.h"
#include "business/startup.h"
#include "db/dbtest.h"
#include "db/tablemodel.h"
#include "maint/TfmBankCode.h"
#include "maint/TfmCodes.h"
#include "maint/TfmKiGwan.h"
#include "maint/codetables.h"
#include "platform/registry.h"

using namespace orvan;
using orvan::test::DbTest;

namespace {

// A user's choice in a list: the entry with that value, and the signal a
// choice gives.
void choose(QComboBox* box, const QString& value) {
  // Looks the value up as item data first and falls back to the visible text, so callers can pass
  // a bank ID such as "21" or a caption such as "일부면제". ASSERT_GE is a fatal gtest assertion, so a
  // missing entry ends only this helper and the calling test carries on with the old selection.
  int i = box->findData(value);
  if (i < 0) i = box->findText(value);
  ASSERT_GE(i, 0) << value.toStdString();
  box->setCurrentIndex(i);
  // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for user
  // choices. Emitting it here runs the slots a real pick would run, such as the institution window
  // filling in the bank files.
  Q_EMIT box->activated(i);
}

// Same as choose, but by position. It is used where an entry is picked by place, such as 0 for the
// old layout in the send-version list.
void chooseIndex(QComboBox* box, int i) {
  box->setCurrentIndex(i);
  Q_EMIT box->activated(i);
}

// The enabled state of the six commands, in toolbar order.
QString buttons(const TCodeTableForm& w) {
  // Gives one character per command, in the order New, Edit, Delete, Save, Cancel, Close. "111001"
  // means browsing with Save and Cancel off, and "000111" means an entry in progress.
  QString s;
  for (QAction* a : {w.btnNew(), w.btnEdit(), w.btnDelete(), w.btnSave(), w.btnCancel(), w.btnClose()})
    s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  return s;
}

// Reads through the grid's own model, so the result is the text the grid shows and not the stored
// value. For example, a bank stored with SENDVERSION "1" shows a format caption in column 2.
QString gridText(const TCodeTableForm& w, int row, int col) {
  return w.grid()->model()->index(row, col).data().toString();
}

}  // namespace

// Fixture for the window tests. It builds on DbTest, whose data module dm_, scripted prompter_ and
// sql/scalar helpers every test here uses.
class CodeTablesTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Each test runs only after the data module has reopened all its tables, so rows written by
    // SQL in an earlier test are visible through the tables.
    ASSERT_TRUE(dm_->ReopenAllTables());
  }
  // Runs a one-value query and returns it as an int, e.g. count("SELECT count(*) FROM BankCode").
  int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
  template <typename W, typename... Args>
  std::unique_ptr<W> open(Args&&... args) {
    // Every window takes the data module first, then the forwarded arguments, such as the kind
    // number and the viewing-mode flag.
    auto w = std::make_unique<W>(*dm_, std::forward<Args>(args)...);
    w->show();
    // Lets the work queued by show() run before the caller asserts on the window. The returned
    // unique_ptr destroys the window when its scope ends, and the first codes test relies on that.
    QApplication::processEvents();
    return w;
  }
  // Adds an institution straight into the table.
  void addInstitution(const QString& part, int id, const QString& name, const QString& bank, const QString& corCode) {
    // Writes a complete row with a fixed account, password, bank ID and file names, going around
    // the data module.
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, CorCode, Pass, SendName, "
                       "RecvName, BCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {part, id, name, bank, QStringLiteral("123-45-678901"), corCode, QStringLiteral("1234"),
         QStringLiteral("JH200"), QStringLiteral("JH201"), QStringLiteral("CHBBANK")});
    // Needed because the INSERT bypasses the data module's KiGwan table, which would otherwise not
    // list the new row.
    dm_->tblKiGwan().refresh();
  }
};

// --- Rules without windows ----------------------------------------------------

TEST(CodeTableRules, KindLettersFollowTheMenuTags) {
  // Menu tag to kind letter: 1 gives A, 4 gives D and 14 gives N. The tags 0 and 15 on either side
  // give an empty letter.
  EXPECT_EQ(CodeKindLetter(1), QStringLiteral("A"));
  EXPECT_EQ(CodeKindLetter(4), QStringLiteral("D"));
  EXPECT_EQ(CodeKindLetter(14), QStringLiteral("N"));
  EXPECT_TRUE(CodeKindLetter(0).isEmpty());
  EXPECT_TRUE(CodeKindLetter(15).isEmpty());
}

// The first argument is the stored layout: an empty string reads as layout 0, "1" as layout 1, and
// any unknown value such as "7" as -1, meaning nothing is chosen.
TEST(CodeTableRules, BankSwitches) {
  // Stored values: empty is the old layout, an unknown one no choice.
  EXPECT_EQ(BankSwitchesOf(QString(), false, false).version, 0);
  EXPECT_EQ(BankSwitchesOf(QStringLiteral("1"), true, false).version, 1);
  EXPECT_EQ(BankSwitchesOf(QStringLiteral("7"), false, false).version, -1);

  BankSwitches s;  // a new bank: nothing chosen
  // Ticking the resident-number check on a fresh set also ticks the consent check and picks layout
  // 1.
  TickJuminCheck(s, true);
  EXPECT_TRUE(s.moneyLaw);
  EXPECT_EQ(s.version, 1);
  TickMoneyLaw(s, false);  // leaves the resident-number check on: refused at save
  // Unticking the consent check leaves the resident-number check on. CheckBankSwitches returns a
  // refusal for that pair, and an empty optional means the set may be saved.
  ASSERT_TRUE(CheckBankSwitches(s).has_value());
  EXPECT_EQ(CheckBankSwitches(s)->text,
            QStringLiteral("출금동의서적용이 되어야 실명번호검사적용이 가능합니다.\r실명번호 검사  체크를 해제 하세요!"));
  // Choosing layout 0 clears both flags, after which the set passes.
  ChooseSendVersion(s, 0);
  EXPECT_FALSE(s.moneyLaw);
  EXPECT_FALSE(s.juminCheck);
  EXPECT_FALSE(CheckBankSwitches(s).has_value());
  // A default set with no layout chosen is refused with its own text.
  EXPECT_EQ(CheckBankSwitches(BankSwitches{})->text, QStringLiteral("은행송신전문 선택하세요 "));
}

// Each row gives a work kind and a bank, says whether anything is filled in, and lists the bank ID
// and the two file names expected. Only the pairs 1/21 and 5/21 fill anything, and kind 5 uses the
// same name for both files.
TEST(CodeTableRules, InstitutionFilesAndAccount) {
  struct Case {
    const char *part, *bank;
    bool fills;
    const char *bcode, *send, *recv;
  } cases[] = {
      {"1", "21", true, "CHBBANK", "JH200", "JH201"}, {"5", "21", true, "CHBBANK", "JH301", "JH301"},
      {"2", "21", false, "", "", ""},                 {"1", "20", false, "", "", ""},
  };
  for (const Case& c : cases) {
    auto f = InstitutionAutoFill(QString::fromLatin1(c.part), QString::fromLatin1(c.bank));
    // ASSERT_EQ stops the whole test at the first pair whose fill/no-fill result is wrong. The
    // continue skips the field checks when nothing was filled.
    ASSERT_EQ(f.has_value(), c.fills) << c.part << "/" << c.bank;
    if (!f) continue;
    EXPECT_EQ(f->bcode, QString::fromLatin1(c.bcode));
    EXPECT_EQ(f->sendName, QString::fromLatin1(c.send));
    EXPECT_EQ(f->recvName, QString::fromLatin1(c.recv));
  }
  // Among these pairs, only work kind 3 with bank 81 goes without an account. Changing either the
  // kind or the bank brings the account back.
  EXPECT_TRUE(InstitutionWithoutAccount(QStringLiteral("3"), QStringLiteral("81")));
  EXPECT_FALSE(InstitutionWithoutAccount(QStringLiteral("3"), QStringLiteral("21")));
  EXPECT_FALSE(InstitutionWithoutAccount(QStringLiteral("1"), QStringLiteral("81")));
}

TEST(CodeTableRules, InstitutionChecksInOrder) {
  // The base entry passes all checks. Its 11-digit account is expected back hyphenated as
  // 123-45-678901.
  const InstitutionEntry good{QStringLiteral("1"),       QStringLiteral("21"),   QStringLiteral("pw"),
                              QStringLiteral("CHBBANK"), QStringLiteral("JH201"), QStringLiteral("12345678901")};
  // Each case copies the base entry and changes it. Cases that break two fields fix the check
  // order. "no bank" also clears the password but gets the bank text, so the bank is checked
  // first. "blank password" also clears the bank ID but gets the password text, so the password
  // comes before the bank ID.
  struct Case {
    const char* what;
    std::function<void(InstitutionEntry&)> change;
    InstitutionVerdict::Kind kind;
    QString text;  // shown, or the account stored
  } cases[] = {
      {"valid account stored hyphenated", [](InstitutionEntry&) {}, InstitutionVerdict::Accept,
       QStringLiteral("123-45-678901")},
      {"no bank", [](InstitutionEntry& e) { e.bank.clear(); e.pass.clear(); }, InstitutionVerdict::Refuse,
       QStringLiteral("은행명을 입력하지 않았습니다.")},
      {"blank password", [](InstitutionEntry& e) { e.pass = QStringLiteral("  "); e.bcode.clear(); },
       InstitutionVerdict::Refuse, QStringLiteral("비밀번호를 입력 하세요.")},
      {"six-character bank ID", [](InstitutionEntry& e) { e.bcode = QStringLiteral("CHBBAN "); },
       InstitutionVerdict::Refuse, QStringLiteral("은행ID를 정확히 를 입력 하세요.")},
      {"eight-character bank ID", [](InstitutionEntry& e) { e.bcode = QStringLiteral("CHBBANKS"); },
       InstitutionVerdict::Refuse, QStringLiteral("은행ID를 정확히 를 입력 하세요.")},
      {"four-character result file", [](InstitutionEntry& e) { e.recvName = QStringLiteral("JH20"); },
       InstitutionVerdict::Refuse, QStringLiteral("수신파일명을 정확히 를 입력 하세요.")},
      {"hyphens only", [](InstitutionEntry& e) { e.account = QStringLiteral("--"); }, InstitutionVerdict::Refuse,
       QStringLiteral("계좌번호를 입력하지 않았습니다.")},
      {"unknown form asked", [](InstitutionEntry& e) { e.account = QStringLiteral("12345"); },
       InstitutionVerdict::AskAccount, QStringLiteral("계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?")},
      {"send name of the archive folder", [](InstitutionEntry& e) { e.sendName = QStringLiteral("old"); },
       InstitutionVerdict::Refuse, QStringLiteral("송신명 \"old\"은(는) 파일 이름으로 쓸 수 없습니다.")},
      {"send name with a slash", [](InstitutionEntry& e) { e.sendName = QStringLiteral("a/b"); },
       InstitutionVerdict::Refuse, QStringLiteral("송신명 \"a/b\"은(는) 파일 이름으로 쓸 수 없습니다.")},
      {"collection statements of bank 81 need no account",
       [](InstitutionEntry& e) { e.part = QStringLiteral("3"); e.bank = QStringLiteral("81"); e.account.clear(); },
       InstitutionVerdict::Accept, QString()},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one case's changes out of the next.
    InstitutionEntry e = good;
    c.change(e);
    InstitutionVerdict v = CheckInstitutionEntry(e);
    EXPECT_EQ(v.kind, c.kind) << c.what;
    // For an accepted entry the comparison is against the account as stored (empty for the bank 81
    // case). Otherwise it is against the refusal or question text.
    EXPECT_EQ(v.kind == InstitutionVerdict::Accept ? v.account : v.refusal.text, c.text) << c.what;
  }
}

// --- Codes window ------------------------------------------------------------

TEST_F(CodeTablesTest, CodesWindowShowsOneKindAndDropsTheFilterOnClose) {
  // Taken before any window opens, so it is the unfiltered row count the later checks compare
  // against.
  const int all = dm_->tblCodes().rowCount();
  const int kindD = count(QStringLiteral("SELECT count(*) FROM FBCodes WHERE Kind = ?"), {QStringLiteral("D")});
  ASSERT_GT(kindD, 0);
  {
    // Menu tag 4 opens kind D. False means editing is allowed; the viewing-mode test passes true.
    auto w = open<TfmCodes>(4, false);
    EXPECT_EQ(w->kind(), QStringLiteral("D"));
    EXPECT_EQ(w->grid()->model()->rowCount(), kindD);
    // The filter sits on the data module's shared table itself and not only on the grid, so every
    // row of dm_->tblCodes() is kind D while the window is open.
    for (int r = 0; r < dm_->tblCodes().rowCount(); ++r)
      EXPECT_EQ(dm_->tblCodes().valueAt(r, QStringLiteral("Kind")).toString(), QStringLiteral("D"));
    // Bank "00" is shown with the caption of the list's first entry, whose data is "00". The list
    // holds that entry plus one entry per BankCode row.
    EXPECT_EQ(gridText(*w, 0, 0), QStringLiteral("모든은행"));
    EXPECT_EQ(w->grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("코     드     명"));
    EXPECT_EQ(w->cbBank()->itemText(0), QStringLiteral("모든은행"));
    EXPECT_EQ(w->cbBank()->itemData(0).toString(), QStringLiteral("00"));
    EXPECT_EQ(w->cbBank()->count(), 1 + count(QStringLiteral("SELECT count(*) FROM BankCode")));
    EXPECT_EQ(buttons(*w), QStringLiteral("111001"));
    // Closing removes the filter, so the shared table is unfiltered and back to its full row
    // count.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(dm_->tblCodes().filtered());
    EXPECT_EQ(dm_->tblCodes().rowCount(), all);
  }
  // Destroyed without a close: the filter goes all the same.
  { auto w = open<TfmCodes>(8, false); }
  EXPECT_EQ(dm_->tblCodes().rowCount(), all);
}

TEST_F(CodeTablesTest, CodeAddedEditedAndDeleted) {
  auto w = open<TfmCodes>(4, false);
  const int before = w->table().rowCount();
  // Starting an entry switches the buttons to Save, Cancel and Close only, and disables the grid
  // so the current row cannot move mid-entry.
  w->btnNewClick();
  EXPECT_TRUE(w->entering());
  EXPECT_EQ(buttons(*w), QStringLiteral("000111"));
  EXPECT_FALSE(w->grid()->isEnabled());
  choose(w->cbBank(), QStringLiteral("21"));
  w->edtID()->setText(QStringLiteral("77"));
  w->edtName()->setText(QStringLiteral("시험코드"));
  w->btnSaveClick();
  EXPECT_FALSE(w->entering());
  // An empty prompt list means the save met no refusal. lastText is printed only when the check
  // fails.
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.lastText().toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM FBCodes WHERE BankID = ? AND Kind = ? AND ID = ?"),
                   {QStringLiteral("21"), QStringLiteral("D"), QStringLiteral("77")})
                .toString(),
            QStringLiteral("시험코드"));
  EXPECT_EQ(w->table().rowCount(), before + 1);
  // CodeName reads through the data module, so this also checks that the shared table sees the new
  // code.
  EXPECT_EQ(dm_->CodeName(QStringLiteral("21"), QStringLiteral("D"), QStringLiteral("77")), QStringLiteral("시험코드"));

  // The saved row is the current one: edit it.
  EXPECT_EQ(w->edtID()->text(), QStringLiteral("77"));
  // The edit is on the row just saved. The ID box still holding "77" shows that the save left that
  // row current.
  w->btnEditClick();
  w->edtName()->setText(QStringLiteral("고친코드"));
  w->btnSaveClick();
  EXPECT_EQ(dm_->CodeName(QStringLiteral("21"), QStringLiteral("D"), QStringLiteral("77")), QStringLiteral("고친코드"));

  // Cancel leaves the row as it was.
  w->btnEditClick();
  w->edtName()->setText(QStringLiteral("버릴이름"));
  // Cancel reloads the box from the stored row, and the database keeps the edited name.
  w->btnCancelClick();
  EXPECT_EQ(w->edtName()->text(), QStringLiteral("고친코드"));
  EXPECT_EQ(dm_->CodeName(QStringLiteral("21"), QStringLiteral("D"), QStringLiteral("77")), QStringLiteral("고친코드"));

  // The scripted prompter returns No to the delete question, so the question is shown but the row
  // count does not change.
  prompter_.answer(No);
  w->btnDeleteClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("삭제하시겠습니까?"));
  EXPECT_EQ(w->table().rowCount(), before + 1);
  prompter_.answer(Yes);
  // With Yes, the row goes both from the window's table and from FBCodes.
  w->btnDeleteClick();
  EXPECT_EQ(w->table().rowCount(), before);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM FBCodes WHERE ID = ?"), {QStringLiteral("77")}), 0);

  // Closing in the middle of an entry drops it.
  w->btnNewClick();
  choose(w->cbBank(), QStringLiteral("00"));
  w->edtID()->setText(QStringLiteral("76"));
  w->edtName()->setText(QStringLiteral("닫힐코드"));
  // Closing in the middle of an entry is not refused. The table returns to Browse and the code
  // typed as 76 is never stored.
  EXPECT_TRUE(w->close());
  EXPECT_EQ(dm_->tblCodes().state(), DbTable::Browse);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM FBCodes WHERE ID = ?"), {QStringLiteral("76")}), 0);
}

TEST_F(CodeTablesTest, CodeEntriesRefusedStoreNothing) {
  // Two refusal texts are expected: one for a duplicate key and one for any missing field.
  const QString input = QStringLiteral("잘못 입력하셨습니다\r입력한 데이타를 확인하여 주십시오.");
  const QString missing = QStringLiteral("필수 입력 항목을 입력하지 않았습니다.");
  // The first case reuses the existing key bank "00", kind D, code "01". A null bank skips choose,
  // so the bank box keeps whatever btnNewClick left there.
  struct Case {
    const char* what;
    const char *bank, *id, *name;
    QString text;
  } cases[] = {
      {"existing bank, kind and code", "00", "01", "다른이름", input},
      {"no name", "00", "78", "", missing},
      {"no code", "21", "", "이름", missing},
      {"no bank", nullptr, "79", "이름", missing},
  };
  auto w = open<TfmCodes>(4, false);
  const int rows = count(QStringLiteral("SELECT count(*) FROM FBCodes"));
  for (const Case& c : cases) {
    prompter_.clear();
    w->btnNewClick();
    if (c.bank) choose(w->cbBank(), QString::fromLatin1(c.bank));
    w->edtID()->setText(QString::fromLatin1(c.id));
    w->edtName()->setText(QString::fromUtf8(c.name));
    w->btnSaveClick();
    // Each refused save shows exactly one message and leaves the entry open. Cancel then resets
    // the window for the next case.
    EXPECT_EQ(prompter_.texts(), QStringList{c.text}) << c.what;
    EXPECT_TRUE(w->entering()) << c.what;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM FBCodes")), rows) << c.what;
    w->btnCancelClick();
  }
  // The duplicate-key case did not overwrite the existing code's name.
  EXPECT_EQ(dm_->CodeName(QStringLiteral("00"), QStringLiteral("D"), QStringLiteral("01")), QStringLiteral("급여"));
}

// --- Viewing mode ----------------------------------------------------------------

TEST_F(CodeTablesTest, ViewingModeRefusesEveryChange) {
  // Adds one institution, because each window's table must hold at least one row for the checks
  // below.
  addInstitution(QStringLiteral("1"), 1, QStringLiteral("본사"), QStringLiteral("21"), QStringLiteral("C001"));
  std::vector<std::unique_ptr<TCodeTableForm>> windows;
  windows.push_back(open<TfmCodes>(4, true));
  windows.push_back(open<TfmBankCode>(true));
  windows.push_back(open<TfmKiGwan>(true));
  // The three table counts are joined into one string here and compared again at the end, to show
  // that no window stored or deleted anything.
  const QString before = QString::number(count(QStringLiteral("SELECT count(*) FROM FBCodes"))) +
                         QString::number(count(QStringLiteral("SELECT count(*) FROM BankCode"))) +
                         QString::number(count(QStringLiteral("SELECT count(*) FROM KiGwan")));
  for (auto& w : windows) {
    SCOPED_TRACE(w->objectName().toStdString());
    ASSERT_GT(w->table().rowCount(), 0);
    EXPECT_EQ(buttons(*w), QStringLiteral("000001"));
    // In the popup menu only Close is enabled. Separators are skipped because they carry no
    // command.
    for (QAction* a : w->popupMenu()->actions()) {
      if (a->isSeparator()) continue;
      EXPECT_EQ(a->isEnabled(), a == w->btnClose()) << a->text().toStdString();
    }
    for (QWidget* box : w->entryBoxes()) EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    // Yes is queued so that an unguarded delete would go through. Every command then runs; none
    // starts an entry, and no prompt is shown, not even the delete question.
    prompter_.answer(Yes);
    w->btnNewClick();
    w->btnEditClick();
    w->btnDeleteClick();
    w->btnSaveClick();
    EXPECT_FALSE(w->entering());
    EXPECT_EQ(w->table().state(), DbTable::Browse);
    EXPECT_TRUE(prompter_.shown().empty());
    prompter_.clear();
  }
  EXPECT_EQ(QString::number(count(QStringLiteral("SELECT count(*) FROM FBCodes"))) +
                QString::number(count(QStringLiteral("SELECT count(*) FROM BankCode"))) +
                QString::number(count(QStringLiteral("SELECT count(*) FROM KiGwan"))),
            before);
}

TEST_F(CodeTablesTest, ToolbarCaptionsAndShortcuts) {
  auto w = open<TfmCodes>(1, false);
  // The captions include their spacing. Cancel is bound to plain Escape, and the other commands
  // use Ctrl shortcuts.
  const QList<QPair<QString, QKeySequence>> want = {
      {QStringLiteral("  입 력  "), QKeySequence(Qt::CTRL | Qt::Key_I)},
      {QStringLiteral("수 정"), QKeySequence(Qt::CTRL | Qt::Key_E)},
      {QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D)},
      {QStringLiteral("저 장"), QKeySequence(Qt::CTRL | Qt::Key_S)},
      {QStringLiteral("취 소"), QKeySequence(Qt::Key_Escape)},
      {QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4)}};
  QList<QAction*> got{w->btnNew(), w->btnEdit(), w->btnDelete(), w->btnSave(), w->btnCancel(), w->btnClose()};
  for (int i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i]->text(), want[i].first);
    EXPECT_EQ(got[i]->shortcut(), want[i].second);
    // Every toolbar command is also in the popup menu, so the two share one QAction and one
    // enabled state.
    EXPECT_TRUE(w->popupMenu()->actions().contains(got[i]));
  }
  // The keys work on the window itself.
  w->activateWindow();
  // The shortcuts reach the window only when it is active, so the test waits for activation before
  // sending keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QTest::keyClick(w.get(), Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(w->entering());
  // Escape acts as Cancel: the entry ends and the table is back in Browse.
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_FALSE(w->entering());
  EXPECT_EQ(w->table().state(), DbTable::Browse);
}

// --- Bank window -------------------------------------------------------------------

TEST_F(CodeTablesTest, BankAddedWithItsSwitchesAndDeleted) {
  auto w = open<TfmBankCode>(false);
  w->btnNewClick();
  // A new bank starts with no layout chosen (index -1), the same as a default BankSwitches.
  EXPECT_EQ(w->cbSendVersion()->currentIndex(), -1);
  w->edtID()->setText(QStringLiteral("90"));
  w->edtName()->setText(QStringLiteral("시험은행"));
  // The resident-number check alone brings the consent check and layout 1.
  w->grpAfterLaw()->show();
  // Ticking the resident-number box alone also ticks the consent box and picks the layout-1
  // caption.
  w->chkJuminCheck()->click();
  EXPECT_TRUE(w->chkMoneyLaw()->isChecked());
  EXPECT_EQ(w->cbSendVersion()->currentText(), QStringLiteral("전금법후(1)"));
  // Back to the old layout clears both and hides the group.
  chooseIndex(w->cbSendVersion(), 0);
  EXPECT_FALSE(w->chkMoneyLaw()->isChecked());
  EXPECT_FALSE(w->chkJuminCheck()->isChecked());
  EXPECT_TRUE(w->grpAfterLaw()->isHidden());
  chooseIndex(w->cbSendVersion(), 1);
  EXPECT_FALSE(w->grpAfterLaw()->isHidden());
  // After index 0 cleared both boxes, this click ticks only the consent box. That pair is allowed,
  // so the save goes through.
  w->chkMoneyLaw()->click();
  w->btnSaveClick();
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.lastText().toStdString();
  EXPECT_FALSE(w->entering());
  // The switches are stored as SENDVERSION "1", MONEYLAW 1 and JUMINCHECK 0, with Chk100 0.
  QSqlQuery q = sql(QStringLiteral("SELECT Name, SENDVERSION, MONEYLAW, JUMINCHECK, Chk100 FROM BankCode WHERE ID = ?"),
                    {QStringLiteral("90")});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("시험은행"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("1"));
  EXPECT_EQ(q.value(2).toInt(), 1);
  EXPECT_EQ(q.value(3).toInt(), 0);
  EXPECT_EQ(q.value(4).toInt(), 0);
  // finish() releases the open query before the window and table do more database work.
  q.finish();
  // The saved row is current, so recNo() locates it in the grid. Column 4 shows the consent
  // caption, and column 5 stays empty while the resident-number check is off.
  const int row = w->table().recNo();
  EXPECT_EQ(gridText(*w, row, 0), QStringLiteral("90"));
  EXPECT_EQ(gridText(*w, row, 2), QStringLiteral("80 바이트 포맷 적용"));
  EXPECT_EQ(gridText(*w, row, 3), QStringLiteral("1"));
  EXPECT_EQ(gridText(*w, row, 4), QStringLiteral("적용"));
  EXPECT_EQ(gridText(*w, row, 5), QString());
  // The data module's bank table was read again.
  EXPECT_TRUE(dm_->tblBankCode().locate({QStringLiteral("ID")}, {QStringLiteral("90")}));

  prompter_.answer(Yes);
  w->btnDeleteClick();
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BankCode WHERE ID = ?"), {QStringLiteral("90")}), 0);
  EXPECT_FALSE(dm_->tblBankCode().locate({QStringLiteral("ID")}, {QStringLiteral("90")}));
}

TEST_F(CodeTablesTest, BankEntriesRefusedStoreNothing) {
  // Each case gives an ID, a name and a way of setting the switches, plus the exact message kind,
  // caption and text expected. The switch errors are Information under the application title; the
  // duplicate and missing-name errors are Error under their own caption.
  struct Case {
    const char* what;
    const char *id, *name;
    std::function<void(TfmBankCode&)> switches;
    MsgKind kind;
    QString caption, text;
  } cases[] = {
      {"no layout chosen", "91", "은행", [](TfmBankCode&) {}, MsgKind::Information, ApplicationTitle(),
       QStringLiteral("은행송신전문 선택하세요 ")},
      {"resident-number check without consent check", "91", "은행",
       [](TfmBankCode& w) {
         // Clicking the resident-number box ticks both boxes. Clicking the consent box then
         // unticks it, leaving the refused pair.
         w.grpAfterLaw()->show();
         w.chkJuminCheck()->click();
         w.chkMoneyLaw()->click();
       },
       MsgKind::Information, ApplicationTitle(),
       QStringLiteral("출금동의서적용이 되어야 실명번호검사적용이 가능합니다.\r실명번호 검사  체크를 해제 하세요!")},
      {"existing bank code", "03", "다른은행", [](TfmBankCode& w) { chooseIndex(w.cbSendVersion(), 0); },
       MsgKind::Error, QStringLiteral("입력오류"), QStringLiteral("코드가 중복됩니다.")},
      {"no name", "92", "", [](TfmBankCode& w) { chooseIndex(w.cbSendVersion(), 0); }, MsgKind::Error,
       QStringLiteral("입력오류"), QStringLiteral("필수항목이 누락되었습니다. ")},
  };
  auto w = open<TfmBankCode>(false);
  const int rows = count(QStringLiteral("SELECT count(*) FROM BankCode"));
  const QString name03 = scalar(QStringLiteral("SELECT Name FROM BankCode WHERE ID = '03'")).toString();
  for (const Case& c : cases) {
    prompter_.clear();
    w->btnNewClick();
    w->edtID()->setText(QString::fromLatin1(c.id));
    w->edtName()->setText(QString::fromUtf8(c.name));
    c.switches(*w);
    w->btnSaveClick();
    // ASSERT_EQ stops the test if a save shows no message or more than one, before indexing
    // shown()[0].
    ASSERT_EQ(prompter_.shown().size(), 1u) << c.what;
    EXPECT_EQ(prompter_.shown()[0].kind, c.kind) << c.what;
    EXPECT_EQ(prompter_.shown()[0].caption, c.caption) << c.what;
    EXPECT_EQ(prompter_.shown()[0].text, c.text) << c.what;
    EXPECT_TRUE(w->entering()) << c.what;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BankCode")), rows) << c.what;
    w->btnCancelClick();
  }
  // The duplicate-code case left the existing bank 03's name as it was.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM BankCode WHERE ID = '03'")).toString(), name03);
}

TEST_F(CodeTablesTest, BankSwitchesFollowTheRowShown) {
  // Bank 21 is given layout 1 with both switches on, and bank 20 an empty layout with both off.
  // The window then opens on these stored values.
  sql(QStringLiteral("UPDATE BankCode SET SENDVERSION = ?, MONEYLAW = 1, JUMINCHECK = 1 WHERE ID = ?"),
      {QStringLiteral("1"), QStringLiteral("21")});
  sql(QStringLiteral("UPDATE BankCode SET SENDVERSION = ?, MONEYLAW = 0, JUMINCHECK = 0 WHERE ID = ?"),
      {QString(), QStringLiteral("20")});
  auto w = open<TfmBankCode>(false);
  // Locating moves the window's table, and selecting the grid row makes the switch boxes show that
  // row.
  auto go = [&](const char* id) {
    ASSERT_TRUE(w->table().locate({QStringLiteral("ID")}, {QString::fromLatin1(id)}));
    w->grid()->selectRow(w->table().recNo());
  };
  go("21");
  EXPECT_EQ(w->cbSendVersion()->currentIndex(), 1);
  EXPECT_TRUE(w->chkMoneyLaw()->isChecked());
  EXPECT_TRUE(w->chkJuminCheck()->isChecked());
  EXPECT_FALSE(w->grpAfterLaw()->isHidden());
  // Column 5 shows its caption only while the resident-number check is stored on.
  EXPECT_EQ(gridText(*w, w->table().recNo(), 5), QStringLiteral("검사"));
  go("20");
  EXPECT_EQ(w->cbSendVersion()->currentIndex(), 0);  // empty reads as the old layout
  EXPECT_FALSE(w->chkMoneyLaw()->isChecked());
  EXPECT_TRUE(w->grpAfterLaw()->isHidden());

  // A click in the grid moves the table too.
  ASSERT_TRUE(w->table().locate({QStringLiteral("ID")}, {QStringLiteral("20")}));
  const int row20 = w->table().recNo();
  go("21");
  w->grid()->selectRow(row20);
  // Selecting a grid row moves the table's current record to it, and the switch group follows.
  EXPECT_EQ(w->table().text(QStringLiteral("ID")), QStringLiteral("20"));
  EXPECT_TRUE(w->grpAfterLaw()->isHidden());
}

// --- Institution window --------------------------------------------------------

TEST_F(CodeTablesTest, InstitutionAddedWithTheBankFilesEditedAndDeleted) {
  // The one existing row has ID 4. The new entry below is given ID 5 and is counted again after
  // the delete.
  addInstitution(QStringLiteral("2"), 4, QStringLiteral("지점"), QStringLiteral("20"), QStringLiteral("C004"));
  auto w = open<TfmKiGwan>(false);
  EXPECT_EQ(w->table().recNo(), 0);
  w->btnNewClick();
  EXPECT_EQ(w->table().value(QStringLiteral("KiGwanID")).toInt(), 5);
  // A new entry starts with work kind "1", so choosing bank 21 fills the CHBBANK, JH200 and JH201
  // files.
  EXPECT_EQ(w->cbPart()->currentData().toString(), QStringLiteral("1"));
  w->edtKiGwanName()->setText(QStringLiteral("본사"));
  w->edtPass()->setText(QStringLiteral("1234"));
  choose(w->cbBank(), QStringLiteral("21"));
  EXPECT_EQ(w->edtBCode()->text(), QStringLiteral("CHBBANK"));
  EXPECT_EQ(w->edtSendName()->text(), QStringLiteral("JH200"));
  EXPECT_EQ(w->edtRecvName()->text(), QStringLiteral("JH201"));
  w->edtBankNo()->setText(QStringLiteral("12345678901"));
  w->edtCorCode()->setText(QStringLiteral("ABC0001"));
  w->edtRegisterOut()->setText(QStringLiteral("R0001"));
  // The authorisation type is chosen by its caption, through choose's text fallback.
  choose(w->cbAuthSendType(), QStringLiteral("일부면제"));
  w->btnSaveClick();
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.lastText().toStdString();
  EXPECT_FALSE(w->entering());
  QSqlQuery q = sql(QStringLiteral("SELECT Part, KiGwanName, BankID, BankNo, BCode, SendName, RecvName, CorCode, "
                                   "Pass, TREGISTEROUT, AUTHSENDTYPE FROM KiGwan WHERE KiGwanID = 5"));
  ASSERT_TRUE(q.next());
  const QStringList stored = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                              q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                              q.value(9).toString(), q.value(10).toString()};
  q.finish();
  // The 11 typed digits are stored hyphenated as 123-45-678901, and the files come from the
  // auto-fill.
  EXPECT_EQ(stored, (QStringList{QStringLiteral("1"), QStringLiteral("본사"), QStringLiteral("21"),
                                 QStringLiteral("123-45-678901"), QStringLiteral("CHBBANK"), QStringLiteral("JH200"),
                                 QStringLiteral("JH201"), QStringLiteral("ABC0001"), QStringLiteral("1234"),
                                 QStringLiteral("R0001"), QStringLiteral("일부면제")}));
  const int row = w->table().recNo();
  // The grid shows captions, not codes: column 0 shows the work kind's name and column 2 the
  // bank's name.
  EXPECT_EQ(gridText(*w, row, 0), QStringLiteral("자금이체"));
  EXPECT_EQ(gridText(*w, row, 2), QStringLiteral("조흥은행"));
  EXPECT_EQ(gridText(*w, row, 3), QStringLiteral("123-45-678901"));

  // Work kind 5 with bank 21 brings the trade files.
  w->btnEditClick();
  // The bank is chosen again after the work kind changes, so the auto-fill runs for kind 5 and
  // replaces both files with JH301.
  choose(w->cbPart(), QStringLiteral("5"));
  choose(w->cbBank(), QStringLiteral("21"));
  EXPECT_EQ(w->edtSendName()->text(), QStringLiteral("JH301"));
  EXPECT_EQ(w->edtRecvName()->text(), QStringLiteral("JH301"));
  w->btnSaveClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT RecvName FROM KiGwan WHERE KiGwanID = 5 AND Part = '5'")).toString(),
            QStringLiteral("JH301"));

  prompter_.answer(Yes);
  w->btnDeleteClick();
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KiGwan WHERE KiGwanID = 5")), 0);
  // Only the institution added before the window opened is left.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KiGwan")), 1);
}

TEST_F(CodeTablesTest, InstitutionEntriesRefusedStoreNothing) {
  // Each case starts from an entry that would pass, then breaks one field. The expected focus is
  // the object name of the box the refusal sends the user to; a null focus is not checked.
  struct Case {
    const char* what;
    std::function<void(TfmKiGwan&)> change;
    QString text;
    const char* focus;
  } cases[] = {
      {"no bank", [](TfmKiGwan& w) { w.cbBank()->setCurrentIndex(-1); }, QStringLiteral("은행명을 입력하지 않았습니다."),
       "cbBank"},
      {"no password", [](TfmKiGwan& w) { w.edtPass()->setText(QStringLiteral("   ")); },
       QStringLiteral("비밀번호를 입력 하세요."), "edtPass"},
      {"six-character bank ID", [](TfmKiGwan& w) { w.edtBCode()->setText(QStringLiteral("CHBBAN")); },
       QStringLiteral("은행ID를 정확히 를 입력 하세요."), "edtBCode"},
      {"four-character result file", [](TfmKiGwan& w) { w.edtRecvName()->setText(QStringLiteral("JH20")); },
       QStringLiteral("수신파일명을 정확히 를 입력 하세요."), "edtRecvName"},
      {"no account", [](TfmKiGwan& w) { w.edtBankNo()->clear(); }, QStringLiteral("계좌번호를 입력하지 않았습니다."),
       "edtBankNo"},
      {"no name", [](TfmKiGwan& w) { w.edtKiGwanName()->clear(); },
       QStringLiteral("필요한 항목들을 모두 입력하여 주십시오."), nullptr},
  };
  auto w = open<TfmKiGwan>(false);
  // The focus checks read QApplication::focusWidget(), which points into this window only while it
  // is the active window.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  for (const Case& c : cases) {
    prompter_.clear();
    w->btnNewClick();
    w->edtKiGwanName()->setText(QStringLiteral("본사"));
    w->edtPass()->setText(QStringLiteral("pw"));
    // Choosing bank 21 with the default work kind 1 fills the bank ID and both files, so they only
    // need changing in the cases that break them.
    choose(w->cbBank(), QStringLiteral("21"));
    w->edtBankNo()->setText(QStringLiteral("123-45-678901"));
    c.change(*w);
    w->btnSaveClick();
    EXPECT_EQ(prompter_.texts(), QStringList{c.text}) << c.what;
    EXPECT_TRUE(w->entering()) << c.what;
    if (c.focus) {
      ASSERT_NE(QApplication::focusWidget(), nullptr) << c.what;
      EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.what;
    }
    // The table starts with no institutions and has none after each refused save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KiGwan")), 0) << c.what;
    w->btnCancelClick();
  }
}

TEST_F(CodeTablesTest, InstitutionAccountQuestionAndBank81Statements) {
  auto w = open<TfmKiGwan>(false);
  // Bank ID and result file are typed by hand, because neither pair used here (1/20, 3/81) fills
  // them in.
  auto start = [&](const char* part, const char* bank) {
    w->btnNewClick();
    choose(w->cbPart(), QString::fromLatin1(part));
    w->edtKiGwanName()->setText(QStringLiteral("본사"));
    w->edtPass()->setText(QStringLiteral("pw"));
    choose(w->cbBank(), QString::fromLatin1(bank));
    w->edtBCode()->setText(QStringLiteral("BANKID7"));
    w->edtRecvName()->setText(QStringLiteral("RECV1"));
  };
  // An account the library does not know: No keeps the entry open.
  start("1", "20");
  w->edtBankNo()->setText(QStringLiteral("12345"));
  prompter_.answer(No);
  // The unknown account form brings a yes/no question. No keeps the entry open, and nothing is
  // written.
  w->btnSaveClick();
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?"));
  EXPECT_TRUE(w->entering());
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KiGwan")), 0);
  // Yes keeps it as typed.
  prompter_.answer(Yes);
  // Saving again with Yes stores the account as typed ("12345") and not in a hyphenated form.
  w->btnSaveClick();
  EXPECT_FALSE(w->entering());
  EXPECT_EQ(scalar(QStringLiteral("SELECT BankNo FROM KiGwan")).toString(), QStringLiteral("12345"));

  // Collection statements of bank 81: the account box closes and the entry
  // is saved without one.
  start("3", "81");
  // Work kind 3 with bank 81 disables and empties the account box. Changing only the work kind
  // turns the box on and off again.
  EXPECT_FALSE(w->edtBankNo()->isEnabled());
  EXPECT_TRUE(w->edtBankNo()->text().isEmpty());
  choose(w->cbPart(), QStringLiteral("1"));
  EXPECT_TRUE(w->edtBankNo()->isEnabled());
  choose(w->cbPart(), QStringLiteral("3"));
  EXPECT_FALSE(w->edtBankNo()->isEnabled());
  w->btnSaveClick();
  EXPECT_FALSE(w->entering()) << prompter_.lastText().toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KiGwan WHERE Part = '3' AND BankID = '81' AND BankNo = ''")),
            1);
  // This is the second row stored by this test (the table was empty before the first save), and it
  // gets ID 2.
  EXPECT_EQ(scalar(QStringLiteral("SELECT KiGwanID FROM KiGwan WHERE Part = '3'")).toInt(), 2);
}

TEST_F(CodeTablesTest, InstitutionAccountShownPlainWhileEdited) {
  auto w = open<TfmKiGwan>(false);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  w->btnNewClick();
  choose(w->cbBank(), QStringLiteral("03"));
  w->edtBankNo()->setFocus();
  // The 14 digits are typed key by key, so the box sees the same events as typing.
  QTest::keyClicks(w->edtBankNo(), QStringLiteral("12345678901234"));
  // When focus leaves the box, the account for bank 03 is shown hyphenated as 123-456789-01-234,
  // and the table field takes the same form. Coming back shows the plain digits again.
  w->edtLocalBank()->setFocus();
  EXPECT_EQ(w->edtBankNo()->text(), QStringLiteral("123-456789-01-234"));
  EXPECT_EQ(w->table().text(QStringLiteral("BankNo")), QStringLiteral("123-456789-01-234"));
  w->edtBankNo()->setFocus();
  EXPECT_EQ(w->edtBankNo()->text(), QStringLiteral("12345678901234"));
  // Saving from inside the box stores the display form.
  w->edtKiGwanName()->setText(QStringLiteral("본사"));
  w->edtPass()->setText(QStringLiteral("pw"));
  w->edtBCode()->setText(QStringLiteral("BANKID7"));
  w->edtRecvName()->setText(QStringLiteral("RECV1"));
  // The save happens while focus is in the box, which holds plain digits, yet the stored account
  // is the hyphenated form.
  w->btnSaveClick();
  EXPECT_FALSE(w->entering()) << prompter_.lastText().toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT BankNo FROM KiGwan")).toString(), QStringLiteral("123-456789-01-234"));
}

// --- From the main window --------------------------------------------------------

class CodeTablesFromMainTest : public CodeTablesTest {
 protected:
  std::unique_ptr<TfmMain> start() {
    Registry reg = Registry::user();
    // The registry values and the business mask are written before TfmMain is built.
    reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
    WriteBusinessMask(reg, 1);
    auto w = std::make_unique<TfmMain>(dm_.get(), QStringList{});
    w->FormCreate();
    w->LoadCodeLists();
    dm_->ReloadInstitutionBankList();
    // Clears the messages left by startup, so the tests see only those from the code windows.
    prompter_.clear();
    return w;
  }
  // Runs the menu command; the step acts on the modal window it opens, which
  // is then closed.
  template <typename W>
  QString run(TfmMain& main, const QString& action, std::function<void(W&)> step) {
    // The menu command opens the window modally, so trigger() returns only after it closes. A
    // zero-delay timer fires inside that modal loop, runs the step and then closes the window. The
    // lambda captures caption and seen by reference while run is still inside trigger().
    QString caption;
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
      // If the modal window is not the expected type, the visible code window is closed so
      // trigger() can return. seen stays false and the check after trigger fails.
      if (!w) {
        // Not the window expected: close whatever opened so the test ends.
        for (QWidget* top : QApplication::topLevelWidgets())
          if (qobject_cast<TCodeTableForm*>(top) && top->isVisible()) top->close();
        return;
      }
      seen = true;
      // The caption is read before the step runs, so it is the one the menu command gave the
      // window.
      caption = w->windowTitle();
      step(*w);
      w->close();
    });
    main.action(action)->trigger();
    EXPECT_TRUE(seen) << action.toStdString();
    return caption;
  }
};

TEST_F(CodeTablesFromMainTest, NewInstitutionReachesTheListsAfterTheWindowCloses) {
  auto main = start();
  // The institution code list lives on the main window and is not in the list before the window
  // opens.
  EXPECT_FALSE(main->corCodeList().contains(QStringLiteral("NEW0001")));
  QString caption = run<TfmKiGwan>(*main, QStringLiteral("itmKiGwan"), [this](TfmKiGwan& w) {
    EXPECT_FALSE(w.readOnly());
    w.btnNewClick();
    w.edtKiGwanName()->setText(QStringLiteral("본사"));
    w.edtPass()->setText(QStringLiteral("pw"));
    choose(w.cbBank(), QStringLiteral("21"));
    w.edtBankNo()->setText(QStringLiteral("12345678901"));
    w.edtCorCode()->setText(QStringLiteral("NEW0001"));
    w.btnSaveClick();
    EXPECT_TRUE(prompter_.shown().empty()) << prompter_.lastText().toStdString();
  });
  EXPECT_EQ(caption, QStringLiteral("기관 코드 설정"));
  // Once the window closes, the main window's list and the data module's institution-to-bank
  // lookup both have the new code.
  EXPECT_TRUE(main->corCodeList().contains(QStringLiteral("NEW0001")));
  EXPECT_EQ(dm_->BankOfInstitution(QStringLiteral("NEW0001")), QStringLiteral("21"));

  caption = run<TfmKiGwan>(*main, QStringLiteral("itmSubKiGwan"),
                           [](TfmKiGwan& w) { EXPECT_EQ(buttons(w), QStringLiteral("000001")); });
  EXPECT_EQ(caption, QStringLiteral("기관 코드 보기"));

  // Deleted again: gone from the lists once the window closes.
  run<TfmKiGwan>(*main, QStringLiteral("itmKiGwan"), [this](TfmKiGwan& w) {
    ASSERT_TRUE(w.table().locate({QStringLiteral("CorCode")}, {QStringLiteral("NEW0001")}));
    prompter_.answer(Yes);
    w.btnDeleteClick();
  });
  // After the deleting window closes, the code is gone from both the list and the lookup.
  EXPECT_FALSE(main->corCodeList().contains(QStringLiteral("NEW0001")));
  EXPECT_TRUE(dm_->BankOfInstitution(QStringLiteral("NEW0001")).isEmpty());
}

TEST_F(CodeTablesFromMainTest, BankAndCodeWindowsFromTheMenus) {
  auto main = start();
  QString caption = run<TfmBankCode>(*main, QStringLiteral("itmBankCode"), [](TfmBankCode& w) {
    w.btnNewClick();
    w.edtID()->setText(QStringLiteral("93"));
    w.edtName()->setText(QStringLiteral("새은행"));
    chooseIndex(w.cbSendVersion(), 0);
    w.btnSaveClick();
  });
  EXPECT_EQ(caption, QStringLiteral("코드설정 - 은행코드"));
  // The new bank appears in the main window's bank ID list and in the data module's name lookup.
  EXPECT_TRUE(main->bankIdList().contains(QStringLiteral("93")));
  EXPECT_EQ(dm_->BankName(QStringLiteral("93")), QStringLiteral("새은행"));

  // Renamed: the data module's bank table has the new name.
  run<TfmBankCode>(*main, QStringLiteral("itmBankCode"), [this](TfmBankCode& w) {
    ASSERT_TRUE(w.table().locate({QStringLiteral("ID")}, {QStringLiteral("93")}));
    w.btnEditClick();
    w.edtName()->setText(QStringLiteral("고친은행"));
    w.btnSaveClick();
    EXPECT_TRUE(prompter_.shown().empty()) << prompter_.lastText().toStdString();
  });
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM BankCode WHERE ID = '93'")).toString(), QStringLiteral("고친은행"));
  // The rename made in the window reaches the data module's bank table too.
  EXPECT_EQ(dm_->BankName(QStringLiteral("93")), QStringLiteral("고친은행"));

  EXPECT_EQ(run<TfmBankCode>(*main, QStringLiteral("itmSubBankCode"),
                             [](TfmBankCode& w) { EXPECT_TRUE(w.readOnly()); }),
            QStringLiteral("코드보기 - 은행코드"));

  // Taken before the codes windows open; each window's filter must be gone once it closes.
  const int all = dm_->tblCodes().rowCount();
  caption = run<TfmCodes>(*main, QStringLiteral("itmCode4"), [](TfmCodes& w) {
    EXPECT_EQ(w.kind(), QStringLiteral("D"));
    EXPECT_FALSE(w.readOnly());
    // The new bank is offered at once.
    EXPECT_GE(w.cbBank()->findData(QStringLiteral("93")), 0);
  });
  EXPECT_EQ(caption, QStringLiteral("코드설정 - 거래 구분 코드"));
  EXPECT_EQ(dm_->tblCodes().rowCount(), all);
  // Tag 14 opens kind N, and the viewing command opens it read-only.
  caption = run<TfmCodes>(*main, QStringLiteral("itmSubCode14"), [](TfmCodes& w) {
    EXPECT_EQ(w.kind(), QStringLiteral("N"));
    EXPECT_TRUE(w.readOnly());
  });
  EXPECT_EQ(caption, QStringLiteral("코드보기 - 취소 구분 코드"));
  EXPECT_EQ(dm_->tblCodes().rowCount(), all);
}

// --- Pictures for a person to look at (SCREENSHOT_DIR) -----------------------------

TEST_F(CodeTablesTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Skipped unless SCREENSHOT_DIR names a directory, which is then created if missing.
  if (dir.isEmpty()) GTEST_SKIP() << "set SCREENSHOT_DIR to write the pictures";
  QDir().mkpath(dir);
  const QFont oldFont = QApplication::font();
  // A fixed font is set for the pictures, and the old one is restored at the end.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  auto save = [&](QWidget* w, const QString& name) {
    // Pending events are processed first, so layout and painting are finished before grab() takes
    // the picture.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name)) << name.toStdString();
  };
  // Three institutions with different work kinds and banks, including the 3/81 account-less pair,
  // so the institution grid has several kinds of row.
  addInstitution(QStringLiteral("1"), 1, QStringLiteral("본사 자금부"), QStringLiteral("21"), QStringLiteral("C001"));
  addInstitution(QStringLiteral("2"), 2, QStringLiteral("CMS 수납"), QStringLiteral("20"), QStringLiteral("C002"));
  addInstitution(QStringLiteral("3"), 3, QStringLiteral("집금"), QStringLiteral("81"), QStringLiteral("C003"));
  {
    auto w = open<TfmCodes>(8, false);
    // The title is set by hand because the window is opened directly and not through a menu.
    w->setWindowTitle(QStringLiteral("코드설정 - 불능 코드"));
    save(w.get(), QStringLiteral("codes_browse.png"));
    w->btnNewClick();
    choose(w->cbBank(), QStringLiteral("21"));
    w->edtID()->setText(QStringLiteral("0101"));
    w->edtName()->setText(QStringLiteral("예금주 확인 불가"));
    save(w.get(), QStringLiteral("codes_entry.png"));
  }
  {
    // Bank 21 gets both switches on, so its row shows both switch captions in the picture.
    sql(QStringLiteral("UPDATE BankCode SET MONEYLAW = 1, JUMINCHECK = 1 WHERE ID = '21'"));
    auto w = open<TfmBankCode>(false);
    // The same caption the bank menu command gives the window.
    w->setWindowTitle(QStringLiteral("코드설정 - 은행코드"));
    ASSERT_TRUE(w->table().locate({QStringLiteral("ID")}, {QStringLiteral("21")}));
    save(w.get(), QStringLiteral("bank_browse.png"));
  }
  {
    auto w = open<TfmKiGwan>(false);
    save(w.get(), QStringLiteral("kigwan_browse.png"));
    // Pictured while editing the first row, with the entry boxes enabled.
    w->btnEditClick();
    save(w.get(), QStringLiteral("kigwan_entry.png"));
  }
  {
    // Opened in viewing mode, with the caption that the viewing menu command gives.
    auto w = open<TfmKiGwan>(true);
    w->setWindowTitle(QStringLiteral("기관 코드 보기"));
    save(w.get(), QStringLiteral("kigwan_view.png"));
  }
  QApplication::setFont(oldFont);
}
