/*
 * Binds the upgrade library at run time, asks it for an upgrade, and on success starts the
 * installer detached. BindUpgradeLibrary fills a function-local static with the entry points once,
 * and callBound uses them. UpgradeLauncher can replace the upgrade call, the program start and the
 * paths. EndProcessForUpgrade exits at once with status 0 through _exit, which skips destructors
 * and atexit handlers.
 */
#include "upgrade/launch.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>

#include <unistd.h>

#include "common/messages.h"
#include "common/paths.h"
#include "platform/appdir.h"
#include "platform/cp949.h"
#include "platform/process.h"

namespace orvan {
namespace {

using StartUpgradeFn = int32_t (*)(const char*, const char*);

struct Bound {
  StartUpgradeFn scheduled = nullptr;
  StartUpgradeFn now = nullptr;
};

Bound& bound() {
  static Bound b;
  return b;
}

QString programDir() { return QFileInfo(ExecutablePath()).absolutePath(); }

QString applicationDir() {
  const QString dir = paths().applicationDir;
  return dir.isEmpty() ? ResolveApplicationDir() : dir;
}

// Returns 0 when no library binds, and UpgradeResultMessage turns 0 into the unknown-error text.
// When StartUpgradeNow is missing, the now case falls back to the scheduled entry.
int callBound(const QByteArray& product, const QByteArray& login, bool now) {
  if (!bound().scheduled && !BindUpgradeLibrary()) return 0;
  StartUpgradeFn fn = now && bound().now ? bound().now : bound().scheduled;
  return fn(product.constData(), login.constData());
}

bool startDetached(const QString& program, const QStringList& args, const QString& workingDir) {
  const QFileInfo fi(program);
  // A missing or non-executable program returns false without an attempt to start it.
  if (!fi.exists() || !fi.isExecutable()) return false;
  return QProcess::startDetached(fi.absoluteFilePath(), args, workingDir);
}

}  // namespace

QString UpgradeResultMessage(int result) {
  switch (result) {
    case 1:
    // Both give no text, but only 1 lets LaunchUpgrade go on, so 2 ends it silently with false.
    case 2: return {};
    case 10: return QStringLiteral("사용자 정보가 맞지 않습니다.");
    case 11: return QStringLiteral("네트웍 장애에 의한 패킷 에러 발생.");
    case 12: return QStringLiteral("서버에 접속할수 없습니다.");
    case 13: return QStringLiteral("서버와의 통신이 중단되었습니다.");
    case 14: return QStringLiteral("소켓 버퍼 OverFlow.");
    case 15: return QStringLiteral("사용자가 업그레이드을 종료 하였습니다.");
    case 16: return QStringLiteral("업데이트 정보 파일을 생성하지 못하였습니다.");
    case 17: return QStringLiteral("업데이트 파일의 수가 맞지 않습니다.");
    case 18: return QStringLiteral("업그레이드 목록에 서명이 없어 받지 않았습니다.");
    case 19: return QStringLiteral("업그레이드 목록의 서명이 맞지 않아 받지 않았습니다.");
    case 20: return QStringLiteral("받은 업그레이드 파일이 서명된 목록과 달라 설치하지 않습니다.");
    case 21: return QStringLiteral("업그레이드 서버의 인증서를 확인할 수 없습니다.");
    case 22: return QStringLiteral("업그레이드 서버 주소는 https:// 또는 폴더여야 합니다.");
    default: return QStringLiteral("업그레이드 도중 알수 없는 오류가 발생하였습니다.");
  }
}

bool BindUpgradeLibrary() {
  if (bound().scheduled) return true;
  // The search order is the program's directory, then the configured library directory, then the
  // application directory; the first directory whose library loads and exports StartUpgrade wins.
  QStringList dirs{programDir() + QLatin1Char('/')};
  if (!paths().libraryDir.isEmpty()) dirs << paths().libraryDir;
  dirs << applicationDir();
  for (const QString& dir : dirs) {
    // Stays loaded for the life of the program, as a load-time binding would.
    QLibrary lib(dir + QStringLiteral("Zandor.so"));
    if (!lib.load()) continue;
    auto fn = reinterpret_cast<StartUpgradeFn>(lib.resolve("StartUpgrade"));
    // A library without StartUpgrade is unloaded and the search goes on, while StartUpgradeNow is
    // optional.
    if (!fn) {
      lib.unload();
      continue;
    }
    bound().scheduled = fn;
    bound().now = reinterpret_cast<StartUpgradeFn>(lib.resolve("StartUpgradeNow"));
    return true;
  }
  return false;
}

bool LaunchUpgrade(const QString& loginId, bool now, const UpgradeLauncher& with) {
  const auto ask = with.startUpgrade ? with.startUpgrade : callBound;
  // The login ID is passed in the CP949 encoding.
  const int result = ask(QByteArray(kUpgradeProduct), cp949::encode(loginId), now);
  if (result != 1) {
    const QString text = UpgradeResultMessage(result);
    if (!text.isEmpty()) PlainBox(text);
    return false;
  }
  const QString appDir = WithSeparator(with.applicationDir.isEmpty() ? applicationDir() : with.applicationDir);
  const QString installer = with.installer.isEmpty() ? programDir() + QStringLiteral("/Repolt") : with.installer;
  // The installer restarts the program by this name in the application
  // directory; a program living elsewhere is named by its full path.
  QString program = with.programFile;
  if (program.isEmpty()) {
    const QFileInfo exe(ExecutablePath());
    // An executable at /opt/app/prog with /opt/app/ as the application directory is passed as
    // "prog"; any other location is passed as the full path.
    program = QDir(exe.absolutePath()) == QDir(appDir) ? exe.fileName() : exe.absoluteFilePath();
  }
  const auto start = with.startProgram ? with.startProgram : startDetached;
  // The installer gets the product name and the program as arguments and runs in the application
  // directory.
  return start(installer, {QString::fromLatin1(kUpgradeProduct), program}, appDir);
}

void EndProcessForUpgrade() { ::_exit(0); }

}  // namespace orvan
