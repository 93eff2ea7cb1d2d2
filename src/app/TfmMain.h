#pragma once
// The main window: an MDI frame with at most one business window inside,
// the start panel of the enabled businesses while none is open, and the
// menus that dispatch every command of the program.
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "business/business.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QScrollArea;
class QStackedWidget;
class QTextBrowser;
class QWidget;

namespace orvan {

class TFbDM;
class TStartButton;

// A menu bar's worth of menus; the frame shows one set at a time.
struct TMenuSet {
  QString name;
  QList<QMenu*> menus;
  QMenu* menu(const QString& title) const;
};

class TfmMain : public QMainWindow {
  Q_OBJECT

 public:
  // The data module lives as long as the window; null runs without a database.
  TfmMain(TFbDM* dm, const QStringList& arguments, QWidget* parent = nullptr);
  ~TfmMain() override;

  void FormCreate();
  void FormShow();

  void SelectBusiness(int selectionCode);
  // By the window key of a business entry; a business whose folder
  // registered no window does nothing when selected.
  bool OpenBusinessWindow(const QString& kind);
  // Reads the table objects of the business that opens that window again.
  void RefreshTablesOf(const QString& kind);
  bool CloseActiveChild();
  void SyncMenuToChildren();
  void LoadCodeLists();
  bool OpenAndUpgradeDatabase(const QString& dataDirectory);
  void EnsureBank45();
  bool SameDayCutoffOk(int kind);
  void ShowBusinessSelection();
  // The first start after an upgrade: an automatic and a user backup.
  void BackupAfterUpgrade();
  // "온라인 (PC 뱅킹)": the terminal program, the frame disabled until it ends.
  void StartTerminalProgram();
  // "농협이체상황조회": only for a company banking with the NACF; opens
  // another status window beside the frame each time.
  void OpenNacfStatus();
  // "도움말" (F1): the user guide in the help window.
  void ShowHelp();
  // Where the window opens: as the user left it when that still lies on a
  // screen, otherwise at the size that shows the business windows' columns
  // (within the screen), centred. Its size and place are kept at close.
  void PlaceOnScreen();
  void SavePlacement() const;
  static QSize DefaultSize(const QRect& available);
  static constexpr int kMinimumWidth = 785;

  // State for the commands and their tests.
  qint32 businessMask() const { return businessMask_; }
  int upgradeSwitch() const { return upgradeSwitch_; }
  bool testMode() const { return testMode_; }
  const TMenuSet& mainMenu() const { return MainMenu; }
  const TMenuSet& subMainMenu() const { return SubMainMenu; }
  bool showingSubMenu() const { return showingSub_; }
  QList<TStartButton*> businessButtons() const { return businessButtons_; }
  TStartButton* fixedButton(const QString& objectName) const;
  QWidget* activeChild() const;
  QString activeChildKind() const;  // empty without a child
  QMdiArea* mdiArea() const { return mdi_; }
  QScrollArea* clientScrollBox() const { return ClientScrollBox; }
  QWidget* noticePanel() const { return pan_noti; }
  const QStringList& corCodeList() const { return CorCodeList; }
  const QStringList& bankIdList() const { return BankIdList; }
  QAction* action(const QString& objectName) const;
  QWidget* helpWindow() const { return help_; }
  // The frame's own close entry; greyed while a business window is open.
  bool closeEntryEnabled() const { return windowFlags().testFlag(Qt::WindowCloseButtonHint); }

 Q_SIGNALS:
  void databaseClosed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildBusinessMenus();
  void BuildStartButtons();
  void buildStartPanel();
  void switchMenuBar(bool sub);
  void requestNotice();
  void commSend(int mode);
  bool FormCloseQuery();
  void FormClose();
  QAction* addItem(QMenu* menu, const QString& objectName, const QString& caption,
                   std::function<void()> handler = {});

  TFbDM* dm_ = nullptr;
  QStringList arguments_;
  bool testMode_ = false;
  bool formCreated_ = false;
  bool formShown_ = false;
  bool destroying_ = false;
  qint32 businessMask_ = 0;
  int upgradeSwitch_ = -1;
  bool showingSub_ = false;

  TMenuSet MainMenu;
  TMenuSet SubMainMenu;
  QMap<QString, QAction*> actions_;

  QStackedWidget* stack_ = nullptr;
  QWidget* startPage_ = nullptr;
  QScrollArea* ClientScrollBox = nullptr;
  QWidget* canvas_ = nullptr;
  QLabel* MainBackground = nullptr;
  QWidget* pan_noti = nullptr;
  QTextBrowser* web = nullptr;
  QLabel* StatusPanel = nullptr;
  QMdiArea* mdi_ = nullptr;
  QList<TStartButton*> businessButtons_;
  QMap<QString, TStartButton*> fixedButtons_;
  QString openKind_;
  QPointer<QWidget> help_;

  QNetworkAccessManager* net_ = nullptr;
  QPointer<QNetworkReply> noticeReply_;

  QStringList CorCodeList;
  QStringList BankIdList;
};

}  // namespace orvan
