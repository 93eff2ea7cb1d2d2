/*
 * Runs the program's main frame: a stacked widget shows either the start panel (a scrolling canvas
 * with background, business and fixed buttons, and a notice browser) or an MDI area holding one
 * business window at a time. The constructor builds the start panel and two menu sets, MainMenu
 * for no open window and SubMainMenu for an open one; FormCreate then adds the business menus and
 * buttons and may end the process for an upgrade, and the first show queues FormShow to open the
 * database and load the code lists. SyncMenuToChildren keeps the menu set, page, openKind_ and
 * close button in line with whether a business window exists. closeEvent refuses while one is
 * open, asks, then saves placement and lets the notice request finish.
 */
#include "app/TfmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>

#include "common/calendar.h"
#include "comm/TfmEdi.h"
#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "comm/nacfstatus.h"
#include "convert/layoutdialog.h"
#include "convert/sheetshow.h"
#include "convert/spreadsheet.h"
#include "consent/TfmEvidentialAuthkey.h"
#include "consent/TfmSahooMain.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "upgrade/upgrade.h"
#include "common/messages.h"
#include "common/paths.h"
#include "widgets/pictures.h"
#include "app/startbutton.h"
#include "business/business.h"
#include "business/startup.h"
#include "db/table.h"
#include "transfer/cutoffs.h"
#include "maint/TfmBankCode.h"
#include "maint/TfmCodes.h"
#include "maint/TfmKiGwan.h"
#include "maint/TfmPrgConfig.h"
#include "maint/backup.h"
#include "maint/TfmAbout.h"
#include "maint/TfmConfig.h"
#include "maint/TfmFileView.h"
#include "maint/TfmInfoDlg.h"
#include "maint/TfrmNotice.h"
#include "maint/maintcommands.h"
#include "common/wait.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "batches/batchwidgets.h"
#include "widgets/businesswindows.h"
#include "widgets/helpwindow.h"

namespace orvan {
namespace {

// The message shown when the start-button pictures cannot be loaded.
const QString& kBundleMissing = kPictureBundleMissing;

// The fourteen code kinds in menu order: letter A is kind 1.
const QStringList& codeCaptions() {
  // Built once on first use; index k holds kind k + 1, so the tags passed to codesWindow run from
  // 1 to 14.
  static const QStringList c = {
      QStringLiteral("화일 구분 코드"),      QStringLiteral("처리 결과 통보 구분 코드"),
      QStringLiteral("이체 시기 구분 코드"), QStringLiteral("거래 구분 코드"),
      QStringLiteral("VAN-CODE"),            QStringLiteral("신청 구분 코드"),
      QStringLiteral("처리 여부 구분 코드"), QStringLiteral("불능 코드"),
      QStringLiteral("실명번호/납부자번호"), QStringLiteral("거래 코드"),
      QStringLiteral("거래 자금 구분 코드"), QStringLiteral("처리 구분 코드"),
      QStringLiteral("추심 구분 코드"),      QStringLiteral("취소 구분 코드"),
  };
  return c;
}

// The notice viewer comes with the notices; without the file there is nothing to show.
void showNotice(QWidget* parent) {
  // The file is checked first so no empty viewer opens.
  if (!NoticeFileExists()) {
    InfoBox(QStringLiteral("공지사항 파일이 없습니다."));
    return;
  }
  auto* w = new TfrmNotice(NoticeFilePath(), parent);
  w->exec();
}

template <class Dialog, class... Args>
void showModal(Args&&... args) {
  Dialog d(std::forward<Args>(args)...);
  d.exec();
}

}  // namespace

// Exact title match, spaces included: MainMenu's work menu is " 업 무 " and SubMainMenu's is "업무",
// and BuildBusinessMenus asks for each by its own spelling; an unknown title gives null.
QMenu* TMenuSet::menu(const QString& title) const {
  for (QMenu* m : menus)
    if (m->title() == title) return m;
  return nullptr;
}

TfmMain::TfmMain(TFbDM* dm, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), dm_(dm), arguments_(arguments) {
  setObjectName(QStringLiteral("fmMain"));
  setMinimumWidth(kMinimumWidth);
  resize(785, 580);
  setFont(QFont(QStringLiteral("굴림")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  // The stack exists before buildStartPanel, which parents the start page to it; the start page
  // becomes page 0 and the MDI area page 1.
  stack_ = new QStackedWidget(this);
  buildStartPanel();
  mdi_ = new QMdiArea(stack_);
  mdi_->setObjectName(QStringLiteral("mdiArea"));
  stack_->addWidget(startPage_);
  stack_->addWidget(mdi_);
  setCentralWidget(stack_);

  StatusPanel = new QLabel(QStringLiteral("Corvane 주식회사 HELP-DESK (1588-0000)"), this);
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  statusBar()->addWidget(StatusPanel, 1);
  statusBar()->setSizeGripEnabled(false);

  net_ = new QNetworkAccessManager(this);
  // Menus are built before switchMenuBar so the bar starts with MainMenu.
  BuildMenus();
  switchMenuBar(false);
  // Activation changes, including the last window leaving, bring the menus and page in line.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { SyncMenuToChildren(); });
}

TfmMain::~TfmMain() {
  // Set first so the destroyed handlers and SyncMenuToChildren do nothing while the frame comes
  // apart.
  destroying_ = true;
  // The base class would delete the business window after this object's own
  // part is gone, and its destroyed signal would still reach it.
  // Also those closed but not deleted yet, which the list of sub-windows no
  // longer shows.
  for (QMdiSubWindow* sw : mdi_->findChildren<QMdiSubWindow*>()) {
    // Without this the sub-window's destroyed handler would run against a frame partly destroyed.
    disconnect(sw, nullptr, this, nullptr);
    delete sw;
  }
}

void TfmMain::buildStartPanel() {
  startPage_ = new QWidget(stack_);
  auto* row = new QHBoxLayout(startPage_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  ClientScrollBox = new QScrollArea(startPage_);
  ClientScrollBox->setObjectName(QStringLiteral("ClientScrollBox"));
  ClientScrollBox->setFrameShape(QFrame::NoFrame);
  ClientScrollBox->setWidgetResizable(true);
  // The minimum size makes the scroll area scroll when the frame is smaller than the button
  // layout.
  canvas_ = new QWidget;
  canvas_->setMinimumSize(563, 500);
  MainBackground = new QLabel(canvas_);
  MainBackground->setObjectName(QStringLiteral("MainBackground"));
  MainBackground->setScaledContents(true);
  ClientScrollBox->setWidget(canvas_);
  // The filter follows the canvas's resizes so the background always covers it.
  canvas_->installEventFilter(this);
  row->addWidget(ClientScrollBox, 1);

  pan_noti = new QWidget(startPage_);
  pan_noti->setObjectName(QStringLiteral("pan_noti"));
  pan_noti->setFixedWidth(222);
  auto* notiLayout = new QHBoxLayout(pan_noti);
  notiLayout->setContentsMargins(0, 0, 0, 0);
  web = new QTextBrowser(pan_noti);
  web->setObjectName(QStringLiteral("web"));
  web->setOpenExternalLinks(true);
  web->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  web->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  notiLayout->addWidget(web);
  // Stays hidden until requestNotice has a page to show.
  pan_noti->hide();
  row->addWidget(pan_noti);

  // The fixed buttons exist from the start; BuildStartButtons places them
  // after the business buttons and gives them their pictures.
  const QList<QPair<QString, QString>> fixed = {
      {QStringLiteral("btnCommSend"), QStringLiteral("송 신")},
      {QStringLiteral("btnCommRecv"), QStringLiteral("수 신")},
      {QStringLiteral("btnCommSendRecv"), QStringLiteral("송수신")},
      {QStringLiteral("btnOnline"), QStringLiteral("온라인 (PC 뱅킹)")},
      {QStringLiteral("btnExit"), QStringLiteral("종  료")},
  };
  // n counts only the buttons in the row; the exit button has its own place. BuildStartButtons
  // places them again after the business buttons.
  int n = 0;
  for (const auto& [name, caption] : fixed) {
    auto* b = new TStartButton(caption, canvas_);
    b->setObjectName(name);
    b->setGeometry(name == QLatin1String("btnExit") ? ExitButtonPlace() : PlaceStartButton(n++));
    fixedButtons_[name] = b;
  }
  // The online button stays hidden; the communications menu starts the same program.
  fixedButtons_[QStringLiteral("btnOnline")]->hide();
  connect(fixedButtons_[QStringLiteral("btnOnline")], &QAbstractButton::clicked, this, [this] { StartTerminalProgram(); });
  // Modes 1 and 3 send, so commSend checks the same-day cutoffs for them; 2 only receives.
  connect(fixedButtons_[QStringLiteral("btnCommSend")], &QAbstractButton::clicked, this, [this] { commSend(1); });
  connect(fixedButtons_[QStringLiteral("btnCommRecv")], &QAbstractButton::clicked, this, [this] { commSend(2); });
  connect(fixedButtons_[QStringLiteral("btnCommSendRecv")], &QAbstractButton::clicked, this, [this] { commSend(3); });
  connect(fixedButtons_[QStringLiteral("btnExit")], &QAbstractButton::clicked, this, [this] { close(); });
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  // The filter only follows the canvas's resizes and never consumes an event.
  if (watched == canvas_ && event->type() == QEvent::Resize) MainBackground->setGeometry(canvas_->rect());
  return QMainWindow::eventFilter(watched, event);
}

// The action is registered under its object name so action() can find it later; a repeated name
// replaces the earlier entry. Without a handler the action does nothing when triggered. It is
// returned so callers can add a shortcut or hide or disable it.
QAction* TfmMain::addItem(QMenu* menu, const QString& objectName, const QString& caption, std::function<void()> handler) {
  auto* a = menu->addAction(caption);
  a->setObjectName(objectName);
  if (handler) connect(a, &QAction::triggered, this, std::move(handler));
  actions_[objectName] = a;
  return a;
}

// Null for a name never registered.
QAction* TfmMain::action(const QString& objectName) const { return actions_.value(objectName, nullptr); }

TStartButton* TfmMain::fixedButton(const QString& objectName) const { return fixedButtons_.value(objectName, nullptr); }

void TfmMain::BuildMenus() {
  // Menus are parented to the frame, so clearing the menu bar in switchMenuBar removes them from
  // the bar without deleting them.
  auto newMenu = [this](TMenuSet& set, const QString& title, const QString& name) {
    auto* m = new QMenu(title, this);
    m->setObjectName(name);
    set.menus << m;
    return m;
  };
  MainMenu.name = QStringLiteral("MainMenu");
  SubMainMenu.name = QStringLiteral("SubMainMenu");

  // MainMenu: no business window open.
  QMenu* work = newMenu(MainMenu, QStringLiteral(" 업 무 "), QStringLiteral("mnuWork"));
  // The named separator is the first action of the work menu; BuildBusinessMenus inserts the
  // business entries before it, leaving exit below.
  work->addSeparator()->setObjectName(QStringLiteral("sepWorkEnd"));
  addItem(work, QStringLiteral("itmExit"), QStringLiteral("종  료"), [this] { close(); })
      ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  QMenu* comm = newMenu(MainMenu, QStringLiteral(" 통 신 "), QStringLiteral("mnuComm"));
  addItem(comm, QStringLiteral("itmSendRecv"), QStringLiteral("송수신"), [this] { commSend(3); });
  addItem(comm, QStringLiteral("itmSend"), QStringLiteral("송 신"), [this] { commSend(1); });
  addItem(comm, QStringLiteral("itmRecv"), QStringLiteral("수 신"), [this] { commSend(2); });
  addItem(comm, QStringLiteral("itmReRecv"), QStringLiteral("선택 수신 (재수신)"), [this] { commSend(4); });
  addItem(comm, QStringLiteral("itmRecvList"), QStringLiteral("수신리스트  보기"), [] { EdiGetResultReceive(); });
  // Shown and working: the only way to the terminal program.
  addItem(comm, QStringLiteral("itmOnline"), QStringLiteral("온라인 (PC 뱅킹)"), [this] { StartTerminalProgram(); });
  addItem(comm, QStringLiteral("itmResultView"), QStringLiteral("송수신 결과 보기"), [] { EdiResultReceive(); });
  // Hidden and without a handler.
  addItem(comm, QStringLiteral("itmHistory"), QStringLiteral("송수신 내역 조회"))->setVisible(false);
  addItem(comm, QStringLiteral("itmNacf"), QStringLiteral("농협이체상황조회"), [this] { OpenNacfStatus(); });

  // The code-table windows; after a change to banks or institutions the
  // code lists (and the data module's institution list) are read again.
  auto codesWindow = [this](int tag, bool readOnly) {
    if (dm_) ShowCodesWindow(*dm_, tag, codeCaptions()[tag - 1], readOnly, this);
  };
  auto bankWindow = [this](bool readOnly) {
    if (!dm_) return;
    ShowBankCodeWindow(*dm_, readOnly, this);
    // Lists are reread only after an editable session could have changed them.
    if (!readOnly) LoadCodeLists();
  };
  auto kiGwanWindow = [this](bool readOnly, const QString& caption) {
    if (!dm_) return;
    ShowKiGwanWindow(*dm_, readOnly, caption, this);
    if (readOnly) return;
    LoadCodeLists();
    dm_->ReloadInstitutionBankList();
  };

  QMenu* codes = newMenu(MainMenu, QStringLiteral("코드설정"), QStringLiteral("mnuCodes"));
  addItem(codes, QStringLiteral("itmTongRegister"), QStringLiteral("출금동의 등록/해지"), [this] {
    const BusinessWindowFactory factory = BusinessWindowFactoryOf(QStringLiteral("TongRegister"));
    if (!dm_ || !factory) return;
    // The window lives only for the modal run; unique_ptr deletes it afterwards.
    std::unique_ptr<QWidget> w(factory(dm_, this));
    if (w) RunModal(*w);
  });
  addItem(codes, QStringLiteral("itmSahoo"), QStringLiteral("사후증빙 자료 관리"), [this] {
    if (dm_) ShowSahooMain(*dm_, this);
  });
  codes->addSeparator();
  // Names run "itmCode1" to "itmCode14"; k is captured by value, so each entry opens its own kind.
  for (int k = 0; k < codeCaptions().size(); ++k)
    addItem(codes, QStringLiteral("itmCode%1").arg(k + 1), codeCaptions()[k], [=] { codesWindow(k + 1, false); });
  codes->addSeparator();
  addItem(codes, QStringLiteral("itmBankCode"), QStringLiteral("은행 코드"), [=] { bankWindow(false); });

  // The maintenance commands run with the frame disabled: the database is
  // closed and replaced under it.
  auto maint = [this](MaintCommand c) {
    if (!dm_) return;
    // Disabled so no menu or button reaches the database while the command closes and replaces it.
    setEnabled(false);
    RunMaintCommand(c, *dm_);
    setEnabled(true);
    // A restored or reorganised database may hold other institutions and banks.
    dm_->ReloadInstitutionBankList();
    LoadCodeLists();
  };
  QMenu* data = newMenu(MainMenu, QStringLiteral("자료관리"), QStringLiteral("mnuData"));
  addItem(data, QStringLiteral("itmBackup"), QStringLiteral("자료 받기 (PC로 저장.백업)"), [=] { maint(MaintCommand::Backup); });
  addItem(data, QStringLiteral("itmRestore"), QStringLiteral("자료 복구 (불러오기)"), [=] { maint(MaintCommand::Restore); });
  addItem(data, QStringLiteral("itmReorganise"), QStringLiteral("자료 재정리"), [=] { maint(MaintCommand::Reorganise); });
  QMenu* support = data->addMenu(QStringLiteral("Corvane로 자료송신"));
  support->setObjectName(QStringLiteral("mnuSupport"));
  addItem(support, QStringLiteral("itmSendDb"), QStringLiteral("DB 자료 보내기"), [=] { maint(MaintCommand::SendDatabase); });
  addItem(support, QStringLiteral("itmSendFile"), QStringLiteral("파일 보내기"), [=] { maint(MaintCommand::SendFile); });
  // Layouts can be kept before any batch exists; converting needs the
  // batch's lines window.
  data->addSeparator();
  // Each entry's object name is "itm" plus the kind's dialog name, the form BuildBusinessMenus
  // uses when it disables "itmTfmCatchCMS".
  for (const LayoutKind* kind : LayoutKinds()) {
    if (!kind->managedFromMenu) continue;
    addItem(data, QStringLiteral("itm") + kind->dialog, kind->caption, [this, kind] {
      if (!dm_) return;
      LayoutDialog d(*dm_, *kind, this);
      // Opened from the menu the dialog only manages layouts; nothing is converted.
      d.setManagementOnly(true);
      RunModal(d);
    });
  }

  QMenu* env = newMenu(MainMenu, QStringLiteral("환경설정"), QStringLiteral("mnuEnv"));
  addItem(env, QStringLiteral("itmKiGwan"), QStringLiteral("기관 코드 설정"), [=] { kiGwanWindow(false, {}); });
  addItem(env, QStringLiteral("itmCoInfo"), QStringLiteral("기업 구매/역구매카드 업체정보"),
          [this] { OpenBusinessWindow(QStringLiteral("CoInfo")); });
  addItem(env, QStringLiteral("itmAuthKey"), QStringLiteral("증빙자료 암호화키 등록"), [this] {
    if (!dm_) return;
    ShowEvidentialAuthkey(*dm_, this);
    try {
      // The open transaction table rereads its rows after the key changes; a database error is
      // reported, not passed on.
      if (dm_->tblTrans().isOpen()) dm_->tblTrans().refresh();
    } catch (const DbError& e) {
      ReportError(e);
    }
  });
  addItem(env, QStringLiteral("itmCommSetup"), QStringLiteral("통신 환경 설정"), [] { RunEdiSettingsCommand(); });
  addItem(env, QStringLiteral("itmConfig"), QStringLiteral("사용 환경 설정"), [this] {
    // The dialog gets dm_ even when it is null; the refresh afterwards is guarded.
    showModal<TfmConfig>(dm_, this);
    if (dm_ && dm_->tblTrans().isOpen()) dm_->tblTrans().refresh();
  });
  addItem(env, QStringLiteral("itmPrinter"), QStringLiteral("프린터 설정"))->setVisible(false);

  QMenu* etc = newMenu(MainMenu, QStringLiteral(" 기 타 "), QStringLiteral("mnuEtc"));
  addItem(etc, QStringLiteral("itmAbout"), QStringLiteral("이 프로그램은..."), [this] { showModal<TfmAbout>(this); });
  // Shown: a hidden action is disabled, and its F1 would never fire.
  addItem(etc, QStringLiteral("itmHelp"), QStringLiteral("도움말"), [this] { ShowHelp(); })
      ->setShortcut(QKeySequence(Qt::Key_F1));
  addItem(etc, QStringLiteral("itmConsentTemplate"), QStringLiteral("자동이체신청(예:엑셀파일)"), [this] {
    if (dm_)
      WriteAndShowWorkbook(QStringLiteral("ConsentTemplate"),
                           [this](const QString& path) { ExportConsentTemplate(dm_->db(), path); });
  });
  // The viewer is created on the heap with the frame as parent and run modally.
  addItem(etc, QStringLiteral("itmMemo"), QStringLiteral("메모 파일 보기"), [this] { (new TfmFileView(this))->exec(); });
  addItem(etc, QStringLiteral("itmNotice"), QStringLiteral("공지 사항 보기"), [this] { showNotice(this); });
  addItem(etc, QStringLiteral("itmInfo"), QStringLiteral("사용 환경 정보"), [this] { showModal<TfmInfoDlg>(dm_, this); });

  // SubMainMenu: a business window is open.
  QMenu* swork = newMenu(SubMainMenu, QStringLiteral("업무"), QStringLiteral("mnuSubWork"));
  // Insertion point for the disabled copies of the business entries.
  swork->addSeparator()->setObjectName(QStringLiteral("sepSubWorkEnd"));
  addItem(swork, QStringLiteral("itmCloseChild"), QStringLiteral("작업화면 닫기"), [this] { CloseActiveChild(); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));

  QMenu* scomm = newMenu(SubMainMenu, QStringLiteral(" 통 신 "), QStringLiteral("mnuSubComm"));
  // The sub-set keeps the same entries as MainMenu, disabled where the work would disturb the open
  // window.
  addItem(scomm, QStringLiteral("itmSubSendRecv"), QStringLiteral("송수신"))->setEnabled(false);
  addItem(scomm, QStringLiteral("itmSubSend"), QStringLiteral("송신"))->setEnabled(false);
  addItem(scomm, QStringLiteral("itmSubRecv"), QStringLiteral("수신"))->setEnabled(false);
  addItem(scomm, QStringLiteral("itmSubReRecv"), QStringLiteral("선택 수신 (재수신)"))->setEnabled(false);
  addItem(scomm, QStringLiteral("itmSubRecvList"), QStringLiteral("수신리스트  보기"))->setEnabled(false);
  addItem(scomm, QStringLiteral("itmSubOnline"), QStringLiteral("온라인 (PC 뱅킹)"), [this] { StartTerminalProgram(); });
  addItem(scomm, QStringLiteral("itmSubResultView"), QStringLiteral("송수신 결과 보기"), [] { EdiResultReceive(); });
  addItem(scomm, QStringLiteral("itmSubHistory"), QStringLiteral("송수신 내역 조회"))->setVisible(false);
  addItem(scomm, QStringLiteral("itmSubNacf"), QStringLiteral("농협이체상황조회"), [this] { OpenNacfStatus(); });

  QMenu* scodes = newMenu(SubMainMenu, QStringLiteral("코드보기"), QStringLiteral("mnuSubCodes"));
  addItem(scodes, QStringLiteral("itmSubTongRegister"), QStringLiteral("출금동의 등록/해지"))->setEnabled(false);
  scodes->addSeparator();
  // Same names as MainMenu with "Sub" added; these open the code tables read-only.
  for (int k = 0; k < codeCaptions().size(); ++k)
    addItem(scodes, QStringLiteral("itmSubCode%1").arg(k + 1), codeCaptions()[k], [=] { codesWindow(k + 1, true); });
  scodes->addSeparator();
  addItem(scodes, QStringLiteral("itmSubBankCode"), QStringLiteral("은행 코드"), [=] { bankWindow(true); });

  QMenu* sdata = newMenu(SubMainMenu, QStringLiteral("자료관리"), QStringLiteral("mnuSubData"));
  addItem(sdata, QStringLiteral("itmSubBackup"), QStringLiteral("자료 받기"))->setEnabled(false);
  addItem(sdata, QStringLiteral("itmSubRestore"), QStringLiteral("자료 복구"))->setEnabled(false);
  addItem(sdata, QStringLiteral("itmSubReorganise"), QStringLiteral("자료 재정리"))->setEnabled(false);
  QMenu* ssupport = sdata->addMenu(QStringLiteral("Velta으로 자료송신"));
  ssupport->setObjectName(QStringLiteral("mnuSubSupport"));
  // Disabling the sub-menu's own action keeps it from opening at all.
  ssupport->menuAction()->setEnabled(false);
  addItem(ssupport, QStringLiteral("itmSubSendDb"), QStringLiteral("DB 자료 보내기"))->setEnabled(false);
  addItem(ssupport, QStringLiteral("itmSubSendFile"), QStringLiteral("파일 보내기"))->setEnabled(false);

  QMenu* senv = newMenu(SubMainMenu, QStringLiteral("환경설정"), QStringLiteral("mnuSubEnv"));
  addItem(senv, QStringLiteral("itmSubKiGwan"), QStringLiteral("기관 코드 보기"),
          [=] { kiGwanWindow(true, QStringLiteral("기관 코드 보기")); });
  addItem(senv, QStringLiteral("itmSubCoInfo"), QStringLiteral("기업 구매/역구매카드 업체정보"))->setEnabled(false);
  addItem(senv, QStringLiteral("itmSubCommSetup"), QStringLiteral("통신 환경 설정"), [] { RunEdiSettingsCommand(); });
  addItem(senv, QStringLiteral("itmSubConfig"), QStringLiteral("사용 환경 설정"))->setEnabled(false);
  addItem(senv, QStringLiteral("itmSubPrinter"), QStringLiteral("프린터 설정"))->setVisible(false);

  QMenu* setc = newMenu(SubMainMenu, QStringLiteral(" 기 타 "), QStringLiteral("mnuSubEtc"));
  addItem(setc, QStringLiteral("itmSubAbout"), QStringLiteral("이 프로그램은..."), [this] { showModal<TfmAbout>(this); });
  addItem(setc, QStringLiteral("itmSubHelp"), QStringLiteral("도움말"), [this] { ShowHelp(); })
      ->setShortcut(QKeySequence(Qt::Key_F1));
  // No handler: this entry does nothing.
  addItem(setc, QStringLiteral("itmSubMemo"), QStringLiteral("메모 파일 보기"));
  addItem(setc, QStringLiteral("itmSubNotice"), QStringLiteral("공지 사항 보기"), [this] { showNotice(this); });
  addItem(setc, QStringLiteral("itmSubInfo"), QStringLiteral("사용 환경 정보"), [this] { showModal<TfmInfoDlg>(dm_, this); });
}

void TfmMain::switchMenuBar(bool sub) {
  // showingSub_ records which set is on the bar, so SyncMenuToChildren switches only on a real
  // change.
  showingSub_ = sub;
  QMenuBar* bar = menuBar();
  bar->clear();
  for (QMenu* m : (sub ? SubMainMenu : MainMenu).menus) bar->addMenu(m);
}

void TfmMain::BuildBusinessMenus() {
  // Zero enables automatic upgrades in this program; FormCreate and the settings entry below both
  // test for exactly 0.
  upgradeSwitch_ = static_cast<int>(ReadComType());
  // An installed program is upgraded by the package manager: its folder is
  // not the user's to write, and the installer would replace files a
  // package owns.
  if (ResolveInstallation().installed) upgradeSwitch_ = -1;
  if (upgradeSwitch_ == 0) {
    QMenu* env = MainMenu.menu(QStringLiteral("환경설정"));
    // The open business window must close first; if the settings ask for it the process ends so
    // the installer can replace its files.
    addItem(env, QStringLiteral("itmUpgradeSet"), QStringLiteral("자동업그레이드설정"), [this] {
      if (!CloseActiveChild()) return;
      if (ShowUpgradeSettings(this)) EndProcessForUpgrade();
    })->setData(100);
  }
  if (businessMask_ != 0) {
    QMenu* work = MainMenu.menu(QStringLiteral(" 업 무 "));
    QMenu* swork = SubMainMenu.menu(QStringLiteral("업무"));
    // The first actions are the separators named in BuildMenus; each entry inserted before them
    // lands after the ones already inserted, so menu order follows BusinessMenuEntries.
    QAction* before = work->actions().first();
    QAction* sbefore = swork->actions().first();
    // n counts separators too, so copies are numbered by position: entries A, separator, B give
    // "itmSubBusiness1" and "itmSubBusiness3".
    int n = 0;
    for (const BusinessMenuEntry& e : BusinessMenuEntries(businessMask_)) {
      ++n;
      if (e.kind == BusinessMenuEntry::Separator) {
        work->insertSeparator(before);
        swork->insertSeparator(sbefore);
        continue;
      }
      QAction* a = nullptr;
      if (e.kind == BusinessMenuEntry::SubMenu) {
        // A sub-menu's children carry the business codes; the sub-menu entry itself selects
        // nothing.
        auto* sub = new QMenu(e.caption, work);
        sub->setObjectName(QStringLiteral("mnuPurchase"));
        for (const BusinessMenuEntry& c : e.children) {
          QAction* ca = sub->addAction(c.caption);
          ca->setObjectName(QStringLiteral("itmBusiness%1").arg(c.code));
          ca->setData(c.code);
          const int code = c.code;
          // The code is copied into the lambda, so each action keeps its own value.
          connect(ca, &QAction::triggered, this, [this, code] { SelectBusiness(code); });
          actions_[ca->objectName()] = ca;
        }
        a = work->insertMenu(before, sub);
      } else {
        a = new QAction(e.caption, work);
        a->setObjectName(QStringLiteral("itmBusiness%1").arg(e.code));
        a->setData(e.code);
        const int code = e.code;
        connect(a, &QAction::triggered, this, [this, code] { SelectBusiness(code); });
        work->insertAction(before, a);
        actions_[a->objectName()] = a;
      }
      // The copies in SubMainMenu are disabled and have no sub-items.
      auto* copy = new QAction(e.caption, swork);
      copy->setEnabled(false);
      copy->setObjectName(QStringLiteral("itmSubBusiness%1").arg(n));
      swork->insertAction(sbefore, copy);
      Q_UNUSED(a);
    }
  }
  // Mask bit 32 gates the company-information entry; SubMainMenu's copy is disabled in BuildMenus
  // already.
  if (!(businessMask_ & 32)) action(QStringLiteral("itmCoInfo"))->setEnabled(false);
  // CMS layouts serve only a customer who sends CMS requests.
  if (!(businessMask_ & 2)) action(QStringLiteral("itmTfmCatchCMS"))->setEnabled(false);
}

void TfmMain::BuildStartButtons() {
  const QList<Business> list = StartButtonBusinesses(businessMask_);
  const QList<QPair<QString, QString>> fixed = {{QStringLiteral("btnCommSend"), QStringLiteral("MainCommSend")},
                                                {QStringLiteral("btnCommRecv"), QStringLiteral("MainCommRecv")},
                                                {QStringLiteral("btnCommSendRecv"), QStringLiteral("MainCommSendRecv")},
                                                {QStringLiteral("btnOnline"), QStringLiteral("MainOnline")},
                                                {QStringLiteral("btnExit"), QStringLiteral("MainExit")}};
  // Buttons are placed one by one as their pictures come; a picture that
  // cannot be had stops there, keeping the buttons placed before it.
  PictureBundle bundle;
  // ok turns false when the bundle does not load, and stays false from the first missing picture
  // on.
  bool ok = bundle.load(paths().resourceDir);
  // Once ok is false every later call returns a null image without asking the bundle.
  auto take = [&](const QString& name) {
    QImage img = ok ? bundle.picture(name) : QImage();
    if (img.isNull()) ok = false;
    return img;
  };
  const QImage background = take(QStringLiteral("MainBackground"));
  // Without a background picture the label stays empty.
  if (ok) MainBackground->setPixmap(QPixmap::fromImage(background));
  int n = 0;
  for (const Business& b : list) {
    const QImage hot = take(b.hotPicture), normal = take(b.normalPicture);
    // A business whose picture is missing, and every one after it, gets no button: if the third
    // lacks one, the first two stay.
    if (!ok) break;
    auto* btn = new TStartButton(b.caption, canvas_);
    btn->setObjectName(QStringLiteral("btnBusiness%1").arg(b.code));
    btn->selectionCode = b.code;
    // n carries on from the business buttons, so the fixed buttons start right after the last one
    // placed.
    btn->setGeometry(PlaceStartButton(n++));
    btn->setPictures(hot, normal);
    btn->setToolTip(b.caption);
    const int code = b.code;
    connect(btn, &QAbstractButton::clicked, this, [this, code] { SelectBusiness(code); });
    btn->show();
    businessButtons_ << btn;
  }
  // The fixed buttons follow the business buttons there are, so none lies
  // on another; they take their pictures only while the bundle serves.
  for (const auto& [name, picture] : fixed) {
    TStartButton* btn = fixedButtons_.value(name);
    // Fixed buttons are always placed, even without pictures; exit keeps its own place.
    btn->setGeometry(name == QLatin1String("btnExit") ? ExitButtonPlace() : PlaceStartButton(n++));
    // Suffix "1" is the hot picture and "2" the normal one.
    const QImage hot = take(picture + QLatin1Char('1')), normal = take(picture + QLatin1Char('2'));
    if (ok) btn->setPictures(hot, normal);
    // Raised so no business button or the background covers a fixed button.
    btn->raise();
  }
  bundle.unload();
  // One message at the end, however many pictures were missing.
  if (!ok) InfoBox(kBundleMissing);
}

void TfmMain::ShowBusinessSelection() {
  TfmPrgConfig dlg(Registry::user(), this);
  dlg.exec();
}

void TfmMain::FormCreate() {
  // Guarded so a second call adds no menus or buttons twice.
  if (formCreated_) return;
  formCreated_ = true;
  // Arguments are compared upper-cased, so "test" and "Test" work alike; only the first argument
  // counts.
  testMode_ = !arguments_.isEmpty() && arguments_.first().toUpper() == QLatin1String("TEST");
  flags().testMode = testMode_;
  SetApplicationTitle(QStringLiteral("일반은행용 펌뱅킹 서비스"));
  setWindowTitle(ApplicationTitle() + QStringLiteral(" [버전: ") + FileVersionText(ExecutablePath()) +
                 QStringLiteral("]"));
  LoadHolidayLists();

  Registry reg = Registry::user();
  const bool menuSet = !arguments_.isEmpty() && arguments_.first().toUpper() == QLatin1String("MENUSET");
  StartupSelection s = RunBusinessSelection(reg, menuSet, [this] { ShowBusinessSelection(); });
  // Without the first key no business menus or buttons are built; with it but without the option
  // key the mask is kept and the rest skipped.
  if (!s.firstKeyOpened) return;
  businessMask_ = s.mask;
  if (!s.optionKeyOpened) return;

  BuildBusinessMenus();
  ApplyEdiConfig();
  BuildStartButtons();
  // Never in test mode, and never for an installed program, whose upgradeSwitch_ is -1.
  if (!testMode_ && upgradeSwitch_ == 0 && UpgradeOnStartup()) EndProcessForUpgrade();
}

void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!formShown_) {
    formShown_ = true;
    // Queued once, so FormShow runs after the window is on screen and the event loop has control.
    QTimer::singleShot(0, this, [this] { FormShow(); });
  }
}

void TfmMain::FormShow() {
  // A database that does not open only gives this message; the steps below still run, guarded by
  // dm_ where they need it.
  if (!OpenAndUpgradeDatabase(paths().dataDir))
    PlainBox(QStringLiteral("PC를 재시작 후 프로그램을 재시작하십시요.계속 문제가 있을시 고객센터로 문의해 주시기 바랍니다."));
  if (dm_) {
    dm_->ReopenAllTables();
    dm_->ReloadInstitutionBankList();
  }
  LoadCodeLists();
  EnsureBank45();
  EnsureAppTypeCode();
  requestNotice();
  // The "UPGRADE" argument marks the first start after the installer ran.
  if (!arguments_.isEmpty() && arguments_.first().toUpper() == QLatin1String("UPGRADE")) BackupAfterUpgrade();
  if (dm_) StartupPostAuditCheck(*dm_, this);
}

void TfmMain::BackupAfterUpgrade() {
  prompter().message(MsgKind::Information, QStringLiteral("자료 백업"),
                     QStringLiteral(" 자동 업그레이드 후 첫 실행입니다.\r\n\r\n 데이타 손실 방지를 위해 자동보관/사용자 "
                                    "보관을 합니다."),
                     Ok, Ok);
  // The frame is disabled while the database is closed for copying.
  setEnabled(false);
  bool userBackup = false;
  try {
    if (dm_) dm_->CloseDatabase();
    const QString autoDir = paths().applicationDir + QStringLiteral("AUTODB_BACKUP");
    QDir().mkpath(autoDir);
    // The folder name is a 14-digit "yyyyMMddHHmmss" stamp; if a folder of that second exists,
    // mkdir fails and the automatic copy is skipped.
    const QString stamped = autoDir + QLatin1Char('/') + Now().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (QDir().mkdir(stamped)) BackupDatabase(paths().dataDir, stamped);
    // Only this backup's result decides the closing message.
    userBackup = BackupDatabase(paths().dataDir);
  } catch (const std::exception& e) {
    ReportError(e);
  }
  // Reached after an exception too, so the tables are always reopened and the frame enabled again.
  ShowWait(QStringLiteral("자료를 열고 있습니다."));
  if (dm_) dm_->ReopenAllTables();
  CloseWait();
  setEnabled(true);
  if (userBackup) InfoBox(QStringLiteral("자료 받기가 완료되었습니다."));
}

bool TfmMain::OpenAndUpgradeDatabase(const QString& dataDirectory) {
  // False without a data module.
  return dm_ && orvan::OpenAndUpgradeDatabase(*dm_, dataDirectory);
}

void TfmMain::EnsureBank45() {
  if (dm_) dm_->EnsureBank45();
}

bool TfmMain::SameDayCutoffOk(int kind) {
  // Without a data module there is nothing to check, so sending proceeds; a database error reports
  // and refuses.
  if (!dm_) return true;
  try {
    return orvan::SameDayCutoffOk(kind, dm_->db());
  } catch (const DbError& e) {
    ReportError(e);
    return false;
  }
}

void TfmMain::requestNotice() {
  // Hidden first so a failed or empty fetch leaves no old page showing.
  pan_noti->hide();
  const QString host = IniFile(paths().iniPath).readString(QStringLiteral("General"), QStringLiteral("NoticeHost")).trimmed();
  // Without a configured host no request is made.
  if (host.isEmpty()) return;
  const QString n = paths().executableName.section(QLatin1Char('.'), 0, 0);
  QString address = host;
  if (!address.contains(QLatin1String("://"))) address.prepend(QStringLiteral("http://"));
  if (address.endsWith(QLatin1Char('/'))) address.chop(1);
  // The executable's name up to its first dot is used twice, e.g. "App.exe" gives
  // ".../popup/package/app/app.htm"; the whole address, host included, is lower-cased.
  address = (address + QStringLiteral("/popup/package/") + n + QLatin1Char('/') + n + QStringLiteral(".htm")).toLower();
  QNetworkRequest req{QUrl(address)};
  // The request gives up after 5000 ms.
  req.setTransferTimeout(5000);
  // The reply is kept so FormClose can wait for it or abort it.
  noticeReply_ = net_->get(req);
  connect(noticeReply_, &QNetworkReply::finished, this, [this, reply = noticeReply_.data()] {
    // Deleted later on every path out of this handler, including the early returns.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status == 404) return;
    const QByteArray body = reply->readAll();
    // A blank page keeps the panel hidden.
    if (body.trimmed().isEmpty()) return;
    web->setHtml(QString::fromUtf8(body));
    pan_noti->show();
  });
}

void TfmMain::LoadCodeLists() {
  // Cleared first, so a closed database or a failed query leaves the lists empty rather than
  // stale.
  CorCodeList.clear();
  BankIdList.clear();
  if (!dm_ || !dm_->db().isOpen()) return;
  QSqlQuery q(dm_->db());
  if (q.exec(QStringLiteral("SELECT CorCode FROM KiGwan")))
    while (q.next()) CorCodeList << q.value(0).toString();
  if (q.exec(QStringLiteral("SELECT ID FROM BankCode")))
    while (q.next()) BankIdList << q.value(0).toString();
  // Sorted after reading, whatever order the queries returned.
  CorCodeList.sort();
  BankIdList.sort();
}

void TfmMain::commSend(int mode) {
  // For the sending modes both cutoff kinds must pass; this check comes before the data-module
  // test, and passes without a data module.
  if ((mode == 1 || mode == 3) && (!SameDayCutoffOk(3) || !SameDayCutoffOk(12))) return;
  if (!dm_) return;
  TfmEdi edi(*dm_, mode, testMode_, this);
  edi.exec();
}

void TfmMain::SelectBusiness(int selectionCode) {
  const Business* b = BusinessByCode(selectionCode);
  // An unknown code is ignored.
  if (!b) return;
  OpenBusinessWindow(b->window);
}

QWidget* TfmMain::activeChild() const {
  QMdiSubWindow* sw = mdi_->currentSubWindow();
  // When no sub-window is current, e.g. while the frame is inactive, the first one is used.
  if (!sw && !mdi_->subWindowList().isEmpty()) sw = mdi_->subWindowList().first();
  return sw ? sw->widget() : nullptr;
}

// openKind_ counts only while a business window exists.
QString TfmMain::activeChildKind() const { return activeChild() ? openKind_ : QString(); }

// orvanctl (a scheduled exchange, for one) may have changed the rows since
// the table objects read them: a business window opens on what is stored now.
void TfmMain::RefreshTablesOf(const QString& kind) {
  if (!dm_) return;
  // Every business with an entry opening this kind refreshes its master, line and after-receive
  // tables, each table once; empty names are skipped and a failure is reported and the next table
  // tried.
  for (const BusinessDescriptor& b : Businesses()) {
    bool opens = false;
    for (const BusinessEntry& e : b.entries) opens = opens || e.window == kind;
    if (!opens) continue;
    // Display fields and lookups computed from the old rows compute again.
    DbTable::noteExternalWrite();
    QStringList names{b.masterTable, b.lineTable};
    names += b.refreshAfterReceive;
    names.removeDuplicates();
    for (const QString& name : names) {
      if (name.isEmpty()) continue;
      try {
        DbTable& t = dm_->table(name);
        if (t.isOpen()) t.refresh();
      } catch (const DbError& e) {
        ReportError(e);
      }
    }
  }
}

bool TfmMain::OpenBusinessWindow(const QString& kind) {
  // The same kind already open is a success without reopening.
  if (activeChild() && openKind_ == kind) return true;
  const BusinessWindowFactory factory = BusinessWindowFactoryOf(kind);
  if (!factory) return false;  // not built into this program
  // Only one business window is kept: the existing one must close before the new one opens.
  QMdiSubWindow* old = mdi_->subWindowList().isEmpty() ? nullptr : mdi_->subWindowList().first();
  if (old) {
    // The old window's close query decides; it refuses by ignoring the close.
    if (!old->close()) return false;
    // Lets the events the close produced run before the new window is added.
    QCoreApplication::processEvents();
  }
  RefreshTablesOf(kind);
  // Created without a parent; addSubWindow gives it one.
  QWidget* w = factory(dm_, nullptr);
  if (!w) return false;
  // Both the widget and its sub-window delete themselves when closed.
  w->setAttribute(Qt::WA_DeleteOnClose);
  // Without border icons: the child fills the frame and is closed through
  // its own "닫 기", never minimised or restored beside the start panel.
  QMdiSubWindow* sw = mdi_->addSubWindow(w, Qt::SubWindow | Qt::FramelessWindowHint);
  sw->setWindowIcon(windowIcon());
  sw->setAttribute(Qt::WA_DeleteOnClose);
  openKind_ = kind;
  connect(sw, &QObject::destroyed, this, [this] {
    // Deferred to the event loop so the sync sees the list after the deletion has finished;
    // skipped while the frame is being destroyed.
    if (!destroying_) QTimer::singleShot(0, this, [this] { SyncMenuToChildren(); });
  });
  sw->showMaximized();
  // Switches to SubMainMenu and the MDI page right away.
  SyncMenuToChildren();
  return true;
}

bool TfmMain::CloseActiveChild() {
  QMdiSubWindow* sw = mdi_->subWindowList().isEmpty() ? nullptr : mdi_->subWindowList().first();
  // No window open counts as closed.
  if (!sw) return true;
  const bool closed = sw->close();
  QCoreApplication::processEvents();
  SyncMenuToChildren();
  // False when the window's close query refused; the menus are synced either way.
  return closed;
}

void TfmMain::SyncMenuToChildren() {
  if (destroying_) return;
  bool child = false;
  for (QMdiSubWindow* sw : mdi_->subWindowList())
    if (sw->isVisible() || !sw->isHidden()) child = true;
  // Cleared with no window, so the next OpenBusinessWindow of the old kind opens it again.
  if (!child) openKind_.clear();
  if (child != showingSub_) switchMenuBar(child);
  stack_->setCurrentWidget(child ? static_cast<QWidget*>(mdi_) : startPage_);
  // The frame's close entry is greyed while a business window is open: the
  // frame closes only after it. Changing the flags hides a shown window.
  if (closeEntryEnabled() == child) {
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowCloseButtonHint, !child);
    if (shown) show();
  }
}

void TfmMain::OpenNacfStatus() {
  if (!dm_) return;
  bool nacf = false;
  // A failed check stops here.
  if (!RunStep(QStringLiteral("농협 기관 확인"), [&] { nacf = HasNacfInstitution(dm_->db()); })) return;
  if (!nacf) {
    InfoBox(QStringLiteral("농협과 거래하는 업체만 사용 가능합니다"));
    return;
  }
  const BusinessWindowFactory factory = BusinessWindowFactoryOf(QStringLiteral("NacfStat"));
  if (!factory) {
    InfoBox(QStringLiteral("이 프로그램에는 농협이체상황조회 화면이 들어 있지 않습니다."));
    return;
  }
  // Beside the frame, not inside it; each use makes another. The window
  // deletes itself when closed; the frame takes the ones still open along.
  QWidget* w = factory(dm_, this);
  if (!w) return;
  // Made a top-level window, not an MDI child.
  w->setWindowFlag(Qt::Window);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
}

void TfmMain::StartTerminalProgram() {
  // The frame is disabled while the external program runs.
  setEnabled(false);
  const bool started = RunAndWait(TerminalProgramPath(), {}, [this] {
    // Called while waiting so the frame keeps painting; user input is held back.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  setEnabled(true);
  // The message is shown only when the program could not be started.
  if (!started) InfoBox(QStringLiteral("온라인 통신 모듈 호출에 실패했습니다."));
}

void TfmMain::ShowHelp() {
  const QString file = HelpFilePath();
  // The file is checked before any window is made.
  if (!QFile::exists(file)) {
    InfoBox(QStringLiteral("도움말 파일이 없습니다."));
    return;
  }
  // Null when no window exists yet or the last one closed and deleted itself; one window is reused
  // otherwise.
  auto* help = qobject_cast<HelpWindow*>(help_.data());
  if (!help) {
    help = new HelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help_ = help;
  }
  if (!help->showFile(file)) {
    InfoBox(QStringLiteral("도움말 파일이 없습니다."));
    return;
  }
  help->show();
  help->raise();
  help->activateWindow();
}

bool TfmMain::FormCloseQuery() {
  // Answering no closes nothing and keeps the frame open.
  if (!AskYesNo(QStringLiteral("펌뱅킹 프로그램을 종료하시겠습니까 ?"))) return false;
  FreeHolidayLists();
  if (dm_) dm_->CloseDatabase();
  // Emitted only after the database is closed.
  Q_EMIT databaseClosed();
  return true;
}

void TfmMain::FormClose() {
  CorCodeList.clear();
  BankIdList.clear();
  // The notice page gets a moment to complete; an offline machine must not hang here.
  QElapsedTimer t;
  t.start();
  // Waits at most 2000 ms, in 50 ms slices of event processing, for the notice request.
  while (noticeReply_ && noticeReply_->isRunning() && t.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Aborts a request that is still running.
  if (noticeReply_) noticeReply_->abort();
}

namespace {
// Registry key and value holding the frame's saved geometry.
const QString kLayoutKey = QStringLiteral("Software\\Orvan\\Layout");
const QString kMainWindowValue = QStringLiteral("MainWindow");
}  // namespace

QSize TfmMain::DefaultSize(const QRect& available) {
  // The widest business window (the fund-transfer batches with all their
  // columns) needs about 1230 pixels; the frame leaves what it must to the
  // screen's edges.
  const QSize wanted(1240, 760);
  // E.g. an available 1920 x 1040 leaves room for 1904 x 1000, so the full 1240 x 760 is used; a
  // 1024 x 728 screen gives 1008 x 688. The width never falls below kMinimumWidth.
  return wanted.boundedTo(available.size() - QSize(16, 40)).expandedTo(QSize(kMinimumWidth, 0));
}

void TfmMain::PlaceOnScreen() {
  const auto saved = Registry::user().readString(kLayoutKey, kMainWindowValue);
  // The saved geometry counts only if it decodes, restores, and the frame then meets at least one
  // screen.
  if (saved && restoreGeometry(QByteArray::fromBase64(saved->toLatin1()))) {
    // A screen that is gone since must not hold the window out of reach.
    for (const QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().intersects(frameGeometry())) return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the window keeps its current size and place.
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  resize(DefaultSize(available));
  // Centres the window's own rectangle on the available area.
  move(available.center() - rect().center());
}

void TfmMain::SavePlacement() const {
  Registry reg = Registry::user();
  // Stored as base64 text, the form PlaceOnScreen decodes.
  reg.writeString(kLayoutKey, kMainWindowValue, QString::fromLatin1(saveGeometry().toBase64()));
}

void TfmMain::closeEvent(QCloseEvent* event) {
  // While a business window is open the frame closes only after it.
  if (!mdi_->subWindowList().isEmpty() || !FormCloseQuery()) {
    event->ignore();
    return;
  }
  // Placement is saved before FormClose and only once the close is accepted.
  SavePlacement();
  FormClose();
  event->accept();
}

}  // namespace orvan
