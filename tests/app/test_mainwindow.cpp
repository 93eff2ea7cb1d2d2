/*
 * GoogleTest cases drive the main frame window end to end over the fixture's database. Each case
 * writes the first-start flag and business mask to the user registry, builds TfmMain, runs
 * FormCreate, then checks menus, start buttons, prompts, files and rows. Modal dialogs are
 * answered in one of three ways: a 20 ms QTimer that finds the active modal widget and clicks it,
 * the fixture's prompter_, or the SetModalRunner hook. Business windows are swapped in through
 * RegisterBusinessWindow, and the real factory is registered again at the end. Cases that need the
 * staged picture bundle skip when ORVAN_STAGE_DIR is empty.
 */
#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProcess>
#include <QResource>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QCloseEvent>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <zip.h>

#include "app/TfmMain.h"
#include "batches/batchwidgets.h"
#include "consent/TfmEvidentialAuthkey.h"
#include "consent/TfmTongRegister.h"
#include "app/program.h"
#include "widgets/businesswindows.h"
#include "business/business.h"
#include "app/startbutton.h"
#include "common/paths.h"
#include "business/startup.h"
#include "comm/ediconfig.h"
#include "db/dbtest.h"
#include "maint/TfmPrgConfig.h"
#include "widgets/helpwindow.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::DbTest;

namespace {

// Entries of a menu as text: captions, "-" for separators, "(off)" for
// disabled and "(hidden)" for invisible entries.
QStringList entries(const QMenu* m) {
  QStringList out;
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) {
      out << QStringLiteral("-");
      continue;
    }
    QString t = a->text();
    // A submenu entry gets " >" so the expected lists can tell it apart from a plain action.
    if (a->menu()) t += QStringLiteral(" >");
    // A hidden action reports itself disabled; look at it while shown.
    const bool visible = a->isVisible();
    // Visibility is put back right after the check, so listing a menu leaves every action as it
    // was for later assertions.
    a->setVisible(true);
    if (!a->isEnabled()) t += QStringLiteral(" (off)");
    a->setVisible(visible);
    if (!visible) t += QStringLiteral(" (hidden)");
    out << t;
  }
  return out;
}

// A business window whose close query can refuse.
class Placeholder : public QLabel {
 public:
  // allowClose may be null, and then every close is accepted. Otherwise the flag is read at each
  // close, so a test can flip it between attempts.
  explicit Placeholder(bool* allowClose) : QLabel(QStringLiteral("업무 화면")), allow_(allowClose) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (allow_ && !*allow_)
      e->ignore();
    else
      e->accept();
  }

 private:
  // Not owned; it points at a bool in the test body, which must outlive the widget.
  bool* allow_;
};

}  // namespace

// Extends DbTest with the staged folder path and a helper that prepares the registry and builds a
// frame.
class MainWindowTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The staged picture bundle sits beside the programs.
    stage = qEnvironmentVariable("ORVAN_STAGE_DIR");
  }
  // The registry values and the picture bundle are put in place before FormCreate reads them.
  // QFile::copy does not overwrite, so a bundle a test has already written to home() is kept.
  // Without any bundle the frame reports it missing and places no buttons.
  std::unique_ptr<TfmMain> start(qint32 mask, const QStringList& args = {}) {
    Registry reg = Registry::user();
    reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
    WriteBusinessMask(reg, mask);
    if (!stage.isEmpty()) QFile::copy(stage + QStringLiteral("/ZuDezuzu.rcc"), home() + QStringLiteral("ZuDezuzu.rcc"));
    auto w = std::make_unique<TfmMain>(dm_.get(), args);
    w->FormCreate();
    return w;
  }
  // Empty when ORVAN_STAGE_DIR is unset; cases that need the bundle skip then.
  QString stage;
};

// Mask 1 + 128 selects two businesses, so the work menu lists two business entries, group
// management and exit. The sub menu, used while a business window is open, lists the same entries
// disabled and ends with closing the work window instead of exit.
TEST_F(MainWindowTest, BusinessMenuForTransfersAndNotes) {
  auto w = start(1 + 128);
  QMenu* work = w->mainMenu().menu(QStringLiteral(" 업 무 "));
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(entries(work), (QStringList{QStringLiteral("자금이체"), QStringLiteral("-"), QStringLiteral("받을어음"),
                                        QStringLiteral("-"), QStringLiteral("자금이체 그룹관리"), QStringLiteral("-"),
                                        QStringLiteral("종  료")}));
  QMenu* sub = w->subMainMenu().menu(QStringLiteral("업무"));
  EXPECT_EQ(entries(sub), (QStringList{QStringLiteral("자금이체 (off)"), QStringLiteral("-"),
                                       QStringLiteral("받을어음 (off)"), QStringLiteral("-"),
                                       QStringLiteral("자금이체 그룹관리 (off)"), QStringLiteral("-"),
                                       QStringLiteral("작업화면 닫기")}));
  EXPECT_FALSE(w->action(QStringLiteral("itmCoInfo"))->isEnabled());
  EXPECT_FALSE(w->action(QStringLiteral("itmTfmCatchCMS"))->isEnabled());  // no CMS business
  EXPECT_EQ(w->action(QStringLiteral("itmExit"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
  EXPECT_EQ(w->action(QStringLiteral("itmCloseChild"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
}

// The schedule entry is offered only to a communication type that takes
// upgrades; "TEST" keeps the start-up look at the upgrade source away.
TEST_F(MainWindowTest, UpgradeEntryFollowsTheCommunicationType) {
  struct Case {
    std::optional<int> comType;
    bool offered;
  } cases[] = {{std::nullopt, false}, {1, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comType ? *c.comType : -1);
    Registry reg = Registry::user();
    // Deleting first makes every case start from no value, so the nullopt case really has none.
    reg.deleteValue(EdiCommKey(), QStringLiteral("COM-TYPE"));
    if (c.comType) reg.writeInteger(EdiCommKey(), QStringLiteral("COM-TYPE"), *c.comType);
    auto w = start(1, {QStringLiteral("TEST")});
    QAction* entry = w->action(QStringLiteral("itmUpgradeSet"));
    // Comparing presence with offered checks both ways: when not offered, the action must not
    // exist at all rather than just be disabled.
    ASSERT_EQ(entry != nullptr, c.offered);
    if (!entry) continue;
    EXPECT_EQ(entry->text(), QStringLiteral("자동업그레이드설정"));
    EXPECT_EQ(entry->data().toInt(), 100);
    EXPECT_TRUE(entries(w->mainMenu().menu(QStringLiteral("환경설정"))).contains(QStringLiteral("자동업그레이드설정")));
  }
}

// Mask 255 sets all eight low bits, so every business entry appears. The lists also pin the fixed
// menus, and which entries the sub menu disables, hides or leaves out.
TEST_F(MainWindowTest, EveryBusinessAndTheFixedMenus) {
  auto w = start(255);
  EXPECT_EQ(entries(w->mainMenu().menu(QStringLiteral(" 업 무 "))),
            (QStringList{QStringLiteral("자금이체"), QStringLiteral("수납(CMS)신청"), QStringLiteral("외환매매정보"),
                         QStringLiteral("조흥전자외상매출"), QStringLiteral("조흥기업구매자금대출"),
                         QStringLiteral("조흥기업구매/역구매카드 >"), QStringLiteral("-"), QStringLiteral("집급내역"),
                         QStringLiteral("받을어음"), QStringLiteral("-"), QStringLiteral("자금이체 그룹관리"),
                         QStringLiteral("-"), QStringLiteral("종  료")}));
  // Index 5 is the entry with a submenu; in the sub menu it stays listed but disabled.
  EXPECT_EQ(entries(w->subMainMenu().menu(QStringLiteral("업무"))).at(5), QStringLiteral("조흥기업구매/역구매카드 (off)"));
  EXPECT_TRUE(w->action(QStringLiteral("itmCoInfo"))->isEnabled());
  EXPECT_TRUE(w->action(QStringLiteral("itmTfmCatchCMS"))->isEnabled());
  EXPECT_EQ(entries(w->mainMenu().menu(QStringLiteral(" 통 신 "))),
            (QStringList{QStringLiteral("송수신"), QStringLiteral("송 신"), QStringLiteral("수 신"),
                         QStringLiteral("선택 수신 (재수신)"), QStringLiteral("수신리스트  보기"),
                         QStringLiteral("온라인 (PC 뱅킹)"), QStringLiteral("송수신 결과 보기"),
                         QStringLiteral("송수신 내역 조회 (hidden)"), QStringLiteral("농협이체상황조회")}));
  EXPECT_EQ(entries(w->subMainMenu().menu(QStringLiteral(" 통 신 "))),
            (QStringList{QStringLiteral("송수신 (off)"), QStringLiteral("송신 (off)"), QStringLiteral("수신 (off)"),
                         QStringLiteral("선택 수신 (재수신) (off)"), QStringLiteral("수신리스트  보기 (off)"),
                         QStringLiteral("온라인 (PC 뱅킹)"), QStringLiteral("송수신 결과 보기"),
                         QStringLiteral("송수신 내역 조회 (hidden)"), QStringLiteral("농협이체상황조회")}));
  QStringList codes = entries(w->mainMenu().menu(QStringLiteral("코드설정")));
  EXPECT_EQ(codes.first(), QStringLiteral("출금동의 등록/해지"));
  EXPECT_EQ(codes.at(1), QStringLiteral("사후증빙 자료 관리"));
  const QStringList kinds{QStringLiteral("화일 구분 코드"),      QStringLiteral("처리 결과 통보 구분 코드"),
                          QStringLiteral("이체 시기 구분 코드"), QStringLiteral("거래 구분 코드"),
                          QStringLiteral("VAN-CODE"),            QStringLiteral("신청 구분 코드"),
                          QStringLiteral("처리 여부 구분 코드"), QStringLiteral("불능 코드"),
                          QStringLiteral("실명번호/납부자번호"), QStringLiteral("거래 코드"),
                          QStringLiteral("거래 자금 구분 코드"), QStringLiteral("처리 구분 코드"),
                          QStringLiteral("추심 구분 코드"),      QStringLiteral("취소 구분 코드")};
  // The same fourteen code kinds start at index 3 in the main menu and at index 2 in the sub menu,
  // which lacks the evidence-data entry checked at the end.
  EXPECT_EQ(codes.mid(3, 14), kinds);
  EXPECT_EQ(entries(w->subMainMenu().menu(QStringLiteral("코드보기"))).mid(2, 14), kinds);
  EXPECT_EQ(codes.last(), QStringLiteral("은행 코드"));
  EXPECT_FALSE(entries(w->subMainMenu().menu(QStringLiteral("코드보기"))).contains(QStringLiteral("사후증빙 자료 관리")));
  EXPECT_EQ(entries(w->mainMenu().menu(QStringLiteral("자료관리"))),
            (QStringList{QStringLiteral("자료 받기 (PC로 저장.백업)"), QStringLiteral("자료 복구 (불러오기)"),
                         QStringLiteral("자료 재정리"), QStringLiteral("Corvane로 자료송신 >"), QStringLiteral("-"),
                         QStringLiteral("CMS신청 자료변환")}));
  EXPECT_EQ(entries(w->subMainMenu().menu(QStringLiteral("자료관리"))),
            (QStringList{QStringLiteral("자료 받기 (off)"), QStringLiteral("자료 복구 (off)"),
                         QStringLiteral("자료 재정리 (off)"), QStringLiteral("Velta으로 자료송신 > (off)")}));
  EXPECT_EQ(entries(w->mainMenu().menu(QStringLiteral("환경설정"))),
            (QStringList{QStringLiteral("기관 코드 설정"), QStringLiteral("기업 구매/역구매카드 업체정보"),
                         QStringLiteral("증빙자료 암호화키 등록"), QStringLiteral("통신 환경 설정"),
                         QStringLiteral("사용 환경 설정"), QStringLiteral("프린터 설정 (hidden)")}));
  EXPECT_EQ(entries(w->subMainMenu().menu(QStringLiteral("환경설정"))),
            (QStringList{QStringLiteral("기관 코드 보기"), QStringLiteral("기업 구매/역구매카드 업체정보 (off)"),
                         QStringLiteral("통신 환경 설정"), QStringLiteral("사용 환경 설정 (off)"),
                         QStringLiteral("프린터 설정 (hidden)")}));
  EXPECT_EQ(entries(w->mainMenu().menu(QStringLiteral(" 기 타 "))),
            (QStringList{QStringLiteral("이 프로그램은..."), QStringLiteral("도움말"),
                         QStringLiteral("자동이체신청(예:엑셀파일)"), QStringLiteral("메모 파일 보기"),
                         QStringLiteral("공지 사항 보기"), QStringLiteral("사용 환경 정보")}));
  EXPECT_EQ(entries(w->subMainMenu().menu(QStringLiteral(" 기 타 "))),
            (QStringList{QStringLiteral("이 프로그램은..."), QStringLiteral("도움말"),
                         QStringLiteral("메모 파일 보기"), QStringLiteral("공지 사항 보기"),
                         QStringLiteral("사용 환경 정보")}));
}

// Business buttons take consecutive PlaceStartButton slots from 0, and with two businesses the
// three communication buttons follow in slots 2, 3 and 4. With 255 they are given as explicit
// 69×96 rectangles 70 pixels apart. The exit button has one fixed place for both masks.
TEST_F(MainWindowTest, StartButtonsFollowTheBusinesses) {
  if (stage.isEmpty()) GTEST_SKIP() << "no staged folder";
  struct Case {
    qint32 mask;
    int buttons;
    QRect send, recv, sendRecv;
  } cases[] = {
      {1 + 128, 2, PlaceStartButton(2), PlaceStartButton(3), PlaceStartButton(4)},
      {255, 9, QRect(20, 340, 69, 96), QRect(90, 340, 69, 96), QRect(160, 340, 69, 96)},
  };
  for (const auto& c : cases) {
    auto w = start(c.mask);
    ASSERT_EQ(w->businessButtons().size(), c.buttons) << c.mask;
    for (int i = 0; i < c.buttons; ++i) {
      EXPECT_EQ(w->businessButtons()[i]->geometry(), PlaceStartButton(i));
      EXPECT_TRUE(w->businessButtons()[i]->hasPictures());
    }
    EXPECT_EQ(w->fixedButton(QStringLiteral("btnCommSend"))->geometry(), c.send);
    EXPECT_EQ(w->fixedButton(QStringLiteral("btnCommRecv"))->geometry(), c.recv);
    EXPECT_EQ(w->fixedButton(QStringLiteral("btnCommSendRecv"))->geometry(), c.sendRecv);
    EXPECT_EQ(w->fixedButton(QStringLiteral("btnExit"))->geometry(), QRect(440, 400, 100, 80));
    // No prompt at all, in particular no missing-bundle message.
    EXPECT_TRUE(prompter_.shown().empty());
  }
}

// The frame is built without start(), so no bundle is copied into home(). The frame shows the
// missing-bundle message once and places no business buttons.
TEST_F(MainWindowTest, MissingPictureBundleIsReportedAndButtonsStayOut) {
  Registry reg = Registry::user();
  reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
  WriteBusinessMask(reg, 1);
  TfmMain w(dm_.get(), QStringList{});
  w.FormCreate();
  EXPECT_TRUE(w.businessButtons().isEmpty());
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("ZuDezuzu.dll 파일이 없거나 사용할 수 없습니다.")});
}

TEST_F(MainWindowTest, ChildSwitchesMenusAndPanelAndGuardsTheClose) {
  bool allowClose = false;
  // The real factory is kept here so it can be registered again at the end.
  const BusinessWindowFactory real = BusinessWindowFactoryOf(QStringLiteral("Trans"));
  // The replacement builds a Placeholder that reads allowClose at each close attempt.
  RegisterBusinessWindow(QStringLiteral("Trans"), [&](TFbDM*, QWidget*) { return new Placeholder(&allowClose); });
  auto w = start(1);
  w->show();
  EXPECT_FALSE(w->showingSubMenu());
  // Opening business 1 makes the frame switch to the sub menu and hide the start panel.
  w->SelectBusiness(1);
  ASSERT_NE(w->activeChild(), nullptr);
  EXPECT_TRUE(w->showingSubMenu());
  EXPECT_FALSE(w->clientScrollBox()->isVisible());
  EXPECT_EQ(w->menuBar()->actions().first()->text(), QStringLiteral("업무"));

  // The child refuses to close: it stays, and so does the frame.
  EXPECT_FALSE(w->CloseActiveChild());
  EXPECT_NE(w->activeChild(), nullptr);
  // The frame's close fails too, because the child refuses first.
  EXPECT_FALSE(w->close());

  allowClose = true;
  EXPECT_TRUE(w->CloseActiveChild());
  // Events are processed so the closed child is gone before activeChild() is checked.
  QApplication::processEvents();
  EXPECT_EQ(w->activeChild(), nullptr);
  EXPECT_FALSE(w->showingSubMenu());
  EXPECT_TRUE(w->clientScrollBox()->isVisible());
  RegisterBusinessWindow(QStringLiteral("Trans"), real);
}

// FormShow puts the frame in its shown state. Answering No to the exit question makes close()
// return false and leaves the window visible. The BankCode count then shows the database is still
// open and still has rows. Answering Yes finally lets it close.
TEST_F(MainWindowTest, ExitQuestionAnsweredNoKeepsTheWindowAndTheDatabase) {
  auto w = start(1);
  w->show();
  w->FormShow();
  prompter_.answer(No);
  EXPECT_FALSE(w->close());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("펌뱅킹 프로그램을 종료하시겠습니까 ?"));
  EXPECT_TRUE(w->isVisible());
  QSqlQuery q(dm_->db());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM BankCode")));
  ASSERT_TRUE(q.next());
  EXPECT_GT(q.value(0).toInt(), 0);
  prompter_.answer(Yes);
  EXPECT_TRUE(w->close());
}

TEST_F(MainWindowTest, MenuSetArgumentShowsTheSelectionAgain) {
  Registry reg = Registry::user();
  reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
  WriteBusinessMask(reg, 1);
  // Answer the business selection dialog: tick "받을어음" too and confirm.
  int dialogs = 0;
  // The dialog runs its own modal loop inside FormCreate, so the test cannot click it directly;
  // this timer polls for it from within that loop.
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<TfmPrgConfig*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dlg->box(128)->setChecked(true);
      dlg->okButton()->click();
    }
  });
  timer.start();
  // "MenuSet" makes FormCreate show the business selection even though STARTING is already "NO".
  // Ticking box 128 turns mask 1 into 1 + 128 = 129.
  TfmMain w(dm_.get(), QStringList{QStringLiteral("MenuSet")});
  w.FormCreate();
  timer.stop();
  // Exactly one dialog: once OK is clicked, no TfmPrgConfig remains for the timer to find.
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(w.businessMask(), 129);
  // The first-start flag is not reset by showing the selection again.
  EXPECT_EQ(reg.readString(kFirstKey, QStringLiteral("STARTING")), QStringLiteral("NO"));
}

TEST_F(MainWindowTest, KeyEntryOpensTheEvidenceKeyDialog) {
  auto w = start(1);
  int dialogs = 0;
  QTimer timer;
  timer.setInterval(20);
  // The timer fills in the send id and key and confirms. After OK the pair is stored in
  // EvidentialAuthKey and conf/org.conf exists under home().
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<TfmEvidentialAuthkey*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dlg->sendIdEdit()->setText(QStringLiteral("SEND01"));
      dlg->authKeyEdit()->setText(QStringLiteral("KEY1"));
      dlg->okButton()->click();
    }
  });
  timer.start();
  w->action(QStringLiteral("itmAuthKey"))->trigger();
  timer.stop();
  EXPECT_EQ(dialogs, 1);
  QSqlQuery q(dm_->db());
  // SQL's || joins both columns into one value, so a single comparison checks both.
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT SendId || '=' || AuthKey FROM EvidentialAuthKey")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("SEND01=KEY1"));
  EXPECT_TRUE(QFile::exists(home() + QStringLiteral("conf/org.conf")));
}

TEST_F(MainWindowTest, ConsentEntryOpensTheRegister) {
  auto w = start(1);
  QString opened;
  // The hook is given the window that would be shown modally; the test records its title, then
  // resets the hook to nullptr so later cases are unaffected.
  SetModalRunner([&](QWidget& window) {
    if (auto* r = qobject_cast<TfmTongRegister*>(&window)) opened = r->windowTitle();
  });
  w->action(QStringLiteral("itmTongRegister"))->trigger();
  SetModalRunner(nullptr);
  EXPECT_EQ(opened, QStringLiteral("출금동의 등록/해지"));
}

// Pictures of the frame for a person to look at: runs only with SCREENSHOT_DIR set.
TEST_F(MainWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty() || stage.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  // The font is set before any frame is built, so every picture uses it.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  for (qint32 mask : {129, 255}) {
    auto w = start(mask);
    w->show();
    QApplication::processEvents();
    w->grab().save(dir + QStringLiteral("/main_%1.png").arg(mask));
  }
  const BusinessWindowFactory real = BusinessWindowFactoryOf(QStringLiteral("Trans"));
  // A labelled window is opened as the child in place of the real business window and is removed
  // again afterwards.
  RegisterBusinessWindow(QStringLiteral("Trans"), [](TFbDM*, QWidget*) -> QWidget* {
    auto* l = new QLabel(QStringLiteral("자금이체 - 의뢰인정보"));
    l->setAlignment(Qt::AlignCenter);
    l->setWindowTitle(QStringLiteral("자금이체 - 의뢰인정보"));
    return l;
  });
  auto w = start(129);
  w->show();
  w->SelectBusiness(1);
  QApplication::processEvents();
  w->grab().save(dir + QStringLiteral("/main_child.png"));
  w->CloseActiveChild();
  RegisterBusinessWindow(QStringLiteral("Trans"), real);
  // The shipped user guide in its window.
  QFile::copy(stage + QStringLiteral("/Orvan.hlp"), home() + QStringLiteral("Orvan.hlp"));
  QDir(home()).mkpath(QStringLiteral("Help"));
  for (const QFileInfo& f : QDir(stage + QStringLiteral("/Help")).entryInfoList(QDir::Files))
    QFile::copy(f.absoluteFilePath(), home() + QStringLiteral("Help/") + f.fileName());
  w->ShowHelp();
  ASSERT_NE(w->helpWindow(), nullptr);
  QApplication::processEvents();
  w->helpWindow()->grab().save(dir + QStringLiteral("/help_window.png"));
  auto* help = static_cast<HelpWindow*>(w->helpWindow());
  // Searching shows the help window with a match found for the second picture.
  help->searchBox()->setText(QStringLiteral("거래인"));
  help->findNext();
  QApplication::processEvents();
  help->grab().save(dir + QStringLiteral("/help_window_lines.png"));
}

TEST_F(MainWindowTest, FirstStartAfterAnUpgradeBacksUpTwice) {
  QDir().mkpath(home() + QStringLiteral("AUTODB_BACKUP/20200101000000"));  // an earlier one stays
  QDir().mkpath(home() + QStringLiteral("UserBackup"));
  // The fixed clock names the automatic backup folder in yyyyMMddhhmmss form and the archive as FB
  // plus the two-digit year, month and day.
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
  prompter_.chooseFile(home() + QStringLiteral("UserBackup"));
  // "upgrade" makes the first show back up twice: once into AUTODB_BACKUP beside the older dated
  // folder, and once into the folder the prompter chooses.
  auto w = start(1, {QStringLiteral("upgrade")});
  w->show();
  w->FormShow();
  EXPECT_TRUE(QFile::exists(home() + QStringLiteral("AUTODB_BACKUP/20261211093005/FB261211.zip")));
  EXPECT_TRUE(QFile::exists(home() + QStringLiteral("AUTODB_BACKUP/20200101000000")));
  int err = 0;
  // libzip opens the user copy read-only to check that the database file is inside; zip_discard
  // closes it without writing.
  zip_t* za = zip_open(QFile::encodeName(home() + QStringLiteral("UserBackup/FB261211.zip")).constData(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  EXPECT_GE(zip_name_locate(za, "Orvan.db", 0), 0);
  zip_discard(za);
  // The frame is enabled again once both backups are done.
  EXPECT_TRUE(w->isEnabled());
  // At least two prompts: the first has the backup caption and the last reports completion.
  ASSERT_GE(prompter_.shown().size(), 2u);
  EXPECT_EQ(prompter_.shown().front().caption, QStringLiteral("자료 백업"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("자료 받기가 완료되었습니다."));
  // The database is open again and holds what it held.
  QSqlQuery q(dm_->db());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM BankCode")) && q.next());
  EXPECT_GT(q.value(0).toInt(), 0);
}

TEST_F(MainWindowTest, CloseEntryIsGreyedWhileABusinessWindowIsOpen) {
  const BusinessWindowFactory real = BusinessWindowFactoryOf(QStringLiteral("Trans"));
  // Placeholder(nullptr) accepts every close, so only the close entry's state is under test here.
  RegisterBusinessWindow(QStringLiteral("Trans"), [](TFbDM*, QWidget*) { return new Placeholder(nullptr); });
  auto w = start(1);
  w->show();
  // The close entry is enabled with no business window open, disabled while one is open and
  // enabled again once it closes. The frame stays visible throughout.
  EXPECT_TRUE(w->closeEntryEnabled());
  w->SelectBusiness(1);
  ASSERT_NE(w->activeChild(), nullptr);
  EXPECT_FALSE(w->closeEntryEnabled());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->CloseActiveChild());
  QApplication::processEvents();
  EXPECT_TRUE(w->closeEntryEnabled());
  EXPECT_TRUE(w->isVisible());
  RegisterBusinessWindow(QStringLiteral("Trans"), real);
}

// A missing picture stops the panel there: the buttons placed before it
// stay, with their pictures, and the fixed buttons follow them.
TEST_F(MainWindowTest, AMissingStartPictureKeepsTheButtonsPlacedBeforeIt) {
  if (stage.isEmpty()) GTEST_SKIP() << "no staged folder";
  // The partial bundle is rebuilt with the rcc from the Qt installation; without that tool the
  // case skips.
  const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
  if (!QFile::exists(rcc)) GTEST_SKIP() << "no resource compiler";
  // The staged bundle again, without the CMS button's hot picture.
  ASSERT_TRUE(QResource::registerResource(stage + QStringLiteral("/ZuDezuzu.rcc"), QStringLiteral("/probe")));
  const QString src = home() + QStringLiteral("pictures/");
  QDir().mkpath(src);
  QString qrc = QStringLiteral("<RCC><qresource prefix=\"/\">");
  for (QDirIterator it(QStringLiteral(":/probe")); it.hasNext();) {
    const QString name = QFileInfo(it.next()).fileName();
    if (name == QLatin1String("MainCMS1")) continue;
    ASSERT_TRUE(QFile::copy(it.filePath(), src + name));
    qrc += QStringLiteral("<file alias=\"%1\">pictures/%1</file>").arg(name);
  }
  // The mount is removed again so only the bundle the frame loads provides these pictures.
  QResource::unregisterResource(stage + QStringLiteral("/ZuDezuzu.rcc"), QStringLiteral("/probe"));
  qrc += QStringLiteral("</qresource></RCC>");
  QFile q(home() + QStringLiteral("partial.qrc"));
  ASSERT_TRUE(q.open(QIODevice::WriteOnly));
  q.write(qrc.toUtf8());
  q.close();
  // -binary writes a loadable .rcc straight into home(). Because QFile::copy does not overwrite,
  // start() keeps this partial bundle instead of the staged one.
  ASSERT_EQ(QProcess::execute(rcc, {QStringLiteral("-binary"), QStringLiteral("--no-compress"), q.fileName(),
                                    QStringLiteral("-o"), home() + QStringLiteral("ZuDezuzu.rcc")}),
            0);

  auto w = start(1 + 2 + 4);  // fund transfers, CMS, trade
  // Mask 1 + 2 + 4 asks for three buttons, but the missing picture stops placement after the
  // first. The fixed buttons take slots 1 onward, and the missing-bundle message appears once.
  ASSERT_EQ(w->businessButtons().size(), 1);
  EXPECT_EQ(w->businessButtons()[0]->selectionCode, 1);
  EXPECT_EQ(w->businessButtons()[0]->geometry(), PlaceStartButton(0));
  EXPECT_TRUE(w->businessButtons()[0]->hasPictures());
  EXPECT_EQ(w->fixedButton(QStringLiteral("btnCommSend"))->geometry(), PlaceStartButton(1));
  EXPECT_EQ(w->fixedButton(QStringLiteral("btnCommSendRecv"))->geometry(), PlaceStartButton(3));
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("ZuDezuzu.dll 파일이 없거나 사용할 수 없습니다.")});
}

// "온라인 (PC 뱅킹)" runs the terminal program kept in the settings in its own
// folder, the frame disabled until it ends; a program that cannot start is
// reported.
TEST_F(MainWindowTest, TerminalProgramIsStartedAndWaitedFor) {
  QDir(home()).mkpath(QStringLiteral("Term"));
  const QString program = home() + QStringLiteral("Term/stand-in.sh");
  QFile f(program);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The script writes its working directory to ran.txt, then sleeps long enough for the 50 ms
  // probe to see the frame disabled.
  f.write("#!/bin/sh\npwd > ran.txt\nsleep 0.4\n");
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeUser);
  // The ini holds a path relative to home(), and TerminalProgramPath resolves it to the full path.
  ASSERT_TRUE(IniFile(paths().iniPath).writeString(QStringLiteral("General"), QStringLiteral("TerminalProgram"),
                                                   QStringLiteral("Term/stand-in.sh")));
  EXPECT_EQ(TerminalProgramPath(), program);
  auto w = start(1);
  w->show();
  bool disabledMeanwhile = false;
  QTimer probe;
  // The flag latches: once the frame is seen disabled it stays true.
  QObject::connect(&probe, &QTimer::timeout, [&] { disabledMeanwhile = disabledMeanwhile || !w->isEnabled(); });
  probe.start(50);
  // trigger() returns only after the program ends. The probe still fires, so events are processed
  // while the frame waits.
  w->action(QStringLiteral("itmOnline"))->trigger();
  probe.stop();
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(prompter_.shown().empty());
  QFile ran(home() + QStringLiteral("Term/ran.txt"));
  ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
  // Canonical paths compare the directories regardless of links, which shows the program ran
  // inside Term.
  EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(ran.readAll().trimmed())).canonicalFilePath(),
            QFileInfo(home() + QStringLiteral("Term")).canonicalFilePath());

  // A missing program gives the failure message and leaves the frame enabled.
  IniFile(paths().iniPath).writeString(QStringLiteral("General"), QStringLiteral("TerminalProgram"),
                                       QStringLiteral("Term/missing"));
  w->action(QStringLiteral("itmOnline"))->trigger();
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("온라인 통신 모듈 호출에 실패했습니다.")});
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(MainWindowTest, F1OpensTheHelpFileOrSaysThereIsNone) {
  auto w = start(1);
  w->show();
  // The frame must be the active window for the F1 key click to reach it.
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  // With no file at HelpFilePath, F1 shows a message and creates no help window.
  QTest::keyClick(w.get(), Qt::Key_F1);
  EXPECT_EQ(prompter_.texts(), QStringList{QStringLiteral("도움말 파일이 없습니다.")});
  EXPECT_EQ(w->helpWindow(), nullptr);

  QFile hlp(HelpFilePath());
  ASSERT_TRUE(hlp.open(QIODevice::WriteOnly));
  hlp.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>사용 설명서</title></head>"
                           "<body><h1>시작하기</h1><p>자금이체</p></body></html>")
                .toUtf8());
  hlp.close();
  // Cleared so the last check sees only prompts from the second F1.
  prompter_.clear();
  QTest::keyClick(w.get(), Qt::Key_F1);
  ASSERT_NE(w->helpWindow(), nullptr);
  EXPECT_TRUE(w->helpWindow()->isVisible());
  // The title is built from the page's <title>.
  EXPECT_EQ(w->helpWindow()->windowTitle(), QStringLiteral("도움말 - 사용 설명서"));
  auto* help = static_cast<HelpWindow*>(w->helpWindow());
  EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("시작하기")));
  EXPECT_TRUE(prompter_.shown().empty());
}

// The guide shipped beside the program: Korean, the fund-transfer road, and
// every picture it shows is there.
TEST_F(MainWindowTest, ShippedUserGuideShowsWholeInTheHelpWindow) {
  if (stage.isEmpty()) GTEST_SKIP() << "no staged folder";
  HelpWindow help;
  ASSERT_TRUE(help.showFile(stage + QStringLiteral("/Orvan.hlp")));
  const QString text = help.browser()->toPlainText();
  for (const char* heading : {"처음 시작", "자금이체", "거래인", "송신", "수신", "결과"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
  QTextDocument* doc = help.browser()->document();
  int pictures = 0;
  // Every image fragment in the rendered guide must load through the browser's resource lookup as
  // non-empty data, so each picture the guide refers to is present.
  for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat fmt = it.fragment().charFormat();
      if (!fmt.isImageFormat()) continue;
      ++pictures;
      const QString name = fmt.toImageFormat().name();
      const QVariant img = help.browser()->loadResource(QTextDocument::ImageResource, QUrl(name));
      EXPECT_TRUE(img.isValid() && !img.value<QByteArray>().isEmpty()) << name.toStdString();
    }
  }
  EXPECT_GE(pictures, 5);
  help.searchBox()->setText(QStringLiteral("불능 자료"));
  EXPECT_TRUE(help.findNext());
}

// The single-copy lock is taken after the password: a copy past its start-up
// ends a later one silently; one still at its password box does not.
TEST_F(MainWindowTest, StartChecksTakeTheSingleCopyLockAfterThePassword) {
  // The process id in the lock name keeps separate test processes from sharing it.
  const QString name = QStringLiteral("OrvanStartTest%1").arg(QCoreApplication::applicationPid());
  int secondCopies = 0;
  // The first callback always returns false. The second returns true while secondCopies is
  // positive and counts it down, so setting it to 1 makes exactly one call report a second copy.
  const StartChecks checks{[] { return false; }, [&] { return secondCopies-- > 0; }};
  {
    InstanceLock running(name);
    ASSERT_TRUE(running.tryLock());
    InstanceLock me(name);
    // While another holder has the lock, the checks fail at once without any prompt.
    EXPECT_FALSE(PassStartChecks(me, checks));
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_TRUE(prompter_.inputs().empty());
  }
  // Another copy runs but has not taken the lock: asked, then the password.
  secondCopies = 1;
  // The duplicate-copy question is answered Ok and the password prompt gets an empty entry, which
  // passes here.
  prompter_.answer(Ok).type(QString());
  InstanceLock me(name);
  EXPECT_TRUE(PassStartChecks(me, checks));
  EXPECT_EQ(prompter_.texts(),
            QStringList{QStringLiteral("이 프로그램이 중복 실행되었습니다.\r\r하나만 제외하고 모두 종료시켜 주십시오.")});
  EXPECT_EQ(prompter_.inputs().size(), 1u);
  EXPECT_TRUE(me.isLocked());
  // A fresh lock of the same name now sees it held, so this copy kept the lock after passing.
  InstanceLock later(name);
  EXPECT_TRUE(later.heldElsewhere());

  // Giving up at the question or at the password leaves the lock to others.
  InstanceLock other(QStringLiteral("%1b").arg(name));
  secondCopies = 1;
  prompter_.clear();
  prompter_.answer(Cancel);
  // Cancel at the duplicate question ends the checks before the password prompt.
  EXPECT_FALSE(PassStartChecks(other, checks));
  EXPECT_TRUE(prompter_.inputs().empty());
  WriteProgramPassword(QStringLiteral("pw"));
  prompter_.clear();
  // Three wrong entries against the written password make the checks fail. The lock stays free, as
  // the fresh lock on the last line confirms.
  prompter_.type(QStringLiteral("a")).type(QStringLiteral("b")).type(QStringLiteral("c"));
  EXPECT_FALSE(PassStartChecks(other, checks));
  EXPECT_FALSE(other.isLocked());
  EXPECT_FALSE(InstanceLock(QStringLiteral("%1b").arg(name)).heldElsewhere());
}

// "농협이체상황조회" opens a status window only for a company with an
// institution at the NACF (of any business), another one at each use,
// beside the frame rather than inside it.
TEST_F(MainWindowTest, NacfStatusOnlyForNacfCompaniesOneWindowPerUse) {
  auto w = start(1);
  QList<QPointer<QWidget>> made;
  // QPointers record each window the factory makes, so the test can see when one is deleted.
  RegisterBusinessWindow(QStringLiteral("NacfStat"), [&](TFbDM*, QWidget* parent) -> QWidget* {
    auto* l = new QLabel(QStringLiteral("농협이체상황"), parent);
    made << l;
    return l;
  });
  // With no KiGwan row whose bank code IsNacf accepts, the action only shows a message and opens
  // nothing.
  w->action(QStringLiteral("itmNacf"))->trigger();
  EXPECT_TRUE(made.isEmpty());
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("농협과 거래하는 업체만 사용 가능합니다"));

  QSqlQuery q(dm_->db());
  ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode) "
                                    "VALUES ('2', 1, '회원조합 수납', '12', '9876543210')")));
  prompter_.clear();
  w->action(QStringLiteral("itmNacf"))->trigger();
  // The main-menu and sub-menu entries each open a window of their own.
  w->action(QStringLiteral("itmSubNacf"))->trigger();
  EXPECT_TRUE(prompter_.texts().isEmpty()) << prompter_.texts().join('\n').toStdString();
  ASSERT_EQ(made.size(), 2);
  for (const QPointer<QWidget>& s : made) {
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->isWindow());
  }
  // Both are top-level windows; none is placed in the MDI area.
  EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
  // Closed, a window is gone; the other stays.
  made[0]->close();
  // The closed window is deleted later, so flushing deferred deletes turns its QPointer null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(made[0].isNull());
  EXPECT_FALSE(made[1].isNull());
  // An empty factory replaces the one registered above.
  RegisterBusinessWindow(QStringLiteral("NacfStat"), {});
}
