#include "app/program.h"

#include <QApplication>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "app/TfmMain.h"
#include "widgets/guardedapplication.h"
#include "widgets/guiservices.h"
#include "common/messages.h"
#include "common/files.h"
#include "common/paths.h"
#include "widgets/pictures.h"
#include "widgets/windowplacement.h"
#include "common/userinput.h"
#include "comm/ediconfig.h"
#include "db/engine.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "platform/appdir.h"
#include "platform/process.h"
#include "recv/recvdispatch.h"

namespace orvan {
namespace {

// The splash: no border, on top, centred, the bundle's "Splash" picture.
class Splash : public QLabel {
 public:
  Splash() : QLabel(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("Splash"));
    PictureBundle bundle;
    QImage img;
    if (bundle.load(paths().resourceDir)) img = bundle.picture(QStringLiteral("Splash"));
    if (img.isNull()) {
      InfoBox(kPictureBundleMissing);
      resize(480, 300);
    } else {
      setPixmap(QPixmap::fromImage(img));
      resize(img.size());
    }
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  }
};

// The program's own mark in title bars and the task bar, drawn like the
// mark of the splash: a blue tile with a white ring and an orange stroke.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(ProgramMark(size)));
  return icon;
}

// A later start of the program on the same folder asks the running copy,
// through a local socket of the folder's name, to show itself.
class ComeToFrontOnRequest {
 public:
  ComeToFrontOnRequest(const QString& name, QWidget* window) {
    QLocalServer::removeServer(name);  // left by a copy that crashed
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name)) return;
    QObject::connect(&server_, &QLocalServer::newConnection, window, [this, window] {
      while (QLocalSocket* s = server_.nextPendingConnection()) s->deleteLater();
      if (window->isMinimized()) window->showNormal();
      window->raise();
      window->activateWindow();
    });
  }

 private:
  QLocalServer server_;
};

void AskRunningCopyToFront(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (socket.waitForConnected(1000)) socket.disconnectFromServer();
}

bool keepAsking(const QString& text) { return AskButtons(text, Ok | Cancel, Cancel) == Ok; }

}  // namespace

StartChecks MachineStartChecks() {
  const QString dataManager = paths().applicationDir + QStringLiteral("Velmarc");
  return {[dataManager] { return IsProcessRunning(dataManager); }, [] { return IsSecondInstance(); }};
}

bool PassStartChecks(InstanceLock& lock, const StartChecks& checks) {
  if (lock.heldElsewhere()) return false;
  while (checks.dataManagerRunning && checks.dataManagerRunning()) {
    if (!keepAsking(QStringLiteral("이 프로그램은 자료관리 프로그램과 같이 사용할 수 없습니다.\r\r자료관리 "
                                   "프로그램을 종료시켜 주십시오.")))
      return false;
  }
  while (checks.secondCopyRunning && checks.secondCopyRunning()) {
    if (!keepAsking(QStringLiteral("이 프로그램이 중복 실행되었습니다.\r\r하나만 제외하고 모두 종료시켜 주십시오.")))
      return false;
  }
  if (!ConfirmProgramPassword()) return false;
  // Another copy may have got past its password meanwhile; it goes on alone.
  return lock.tryLock();
}

int RunOrvan(int argc, char** argv) {
  KeepNewFilesPrivate();
  GuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvan"));
  QApplication::setApplicationVersion(QStringLiteral(ORVAN_VERSION));
  QApplication::setWindowIcon(ProgramIcon());
  InitPaths(ResolveInstallation(), QStringLiteral("Orvan"));
  TightenPrivateFiles();
  InstallGuiServices();
  InstallWindowPlacement();
  InitProgramSettings();
  SetPasswordPrompt(AskDatabasePassword);

  // One copy per data folder: a copy on another folder is another office's.
  const QString instanceName = FolderLockName(QStringLiteral("Orvan"), paths().dataDir);
  InstanceLock instance(instanceName);
  if (!PassStartChecks(instance, MachineStartChecks())) {
    // The running copy comes to the front, so the second start is not lost
    // on a user who did not see the first window.
    if (instance.heldElsewhere()) AskRunningCopyToFront(instanceName);
    return 0;
  }

  auto* splash = new Splash;
  splash->show();
  splash->repaint();
  QCoreApplication::processEvents();

  QStringList args = app.arguments().mid(1);
  InstallReceiveProcessing();
  std::unique_ptr<TFbDM> database;
  try {
    database = std::make_unique<TFbDM>(paths().dataDir);
  } catch (const DbError& e) {
    // A server that cannot be reached (or a database file that cannot be
    // opened) is told, not a crash.
    splash->hide();
    delete splash;
    ErrorBox(QStringLiteral("데이터베이스를 열 수 없습니다.\r\r") + e.text());
    return 1;
  }
  TFbDM& dm = *database;
  TfmMain main(&dm, args);
  main.FormCreate();
  splash->hide();
  delete splash;
  main.PlaceOnScreen();
  main.show();
  ComeToFrontOnRequest front(instanceName, &main);
  return app.exec();
}

}  // namespace orvan
