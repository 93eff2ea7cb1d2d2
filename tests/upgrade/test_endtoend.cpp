// The whole upgrade: a start of the program finds a newer version on the
// local upgrade source, the client library fetches it, the program hands
// over to the staged installer, which replaces the program and starts it
// again, now with the new version in its caption.
//
// The program is played by a copy of this test program whose build version
// mark is changed: run under the name "Orvan" it runs only the start-up
// part below, through the real upgrade commands.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "business/business.h"
#include "common/messages.h"
#include "common/paths.h"
#include "comm/ediconfig.h"
#include "platform/appdir.h"
#include "platform/inifile.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "upgrade/upgrade.h"

namespace orvan {

// Every wait ends as soon as the program got there; the limit only says when
// to give up, generous enough for a loaded machine or a sanitizer build.
constexpr int kPatience = 5 * 60 * 1000;
namespace {

// Decided before main: under the name "Orvan" only the program's part runs.
const bool kPlaysTheProgram = [] {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return false;
  buf[n] = 0;
  const char* slash = std::strrchr(buf, '/');
  if (std::strcmp(slash ? slash + 1 : buf, "Orvan") != 0) return false;
  ::setenv("GTEST_FILTER", "DISABLED_PlayedProgram.Start", 1);
  ::setenv("GTEST_ALSO_RUN_DISABLED_TESTS", "1", 1);
  return true;
}();

void appendLog(const QString& line) {
  QFile f(qEnvironmentVariable("ORVAN_HOME") + QStringLiteral("/run.log"));
  if (f.open(QIODevice::Append)) f.write((line + QLatin1Char('\n')).toUtf8());
}

TEST(DISABLED_PlayedProgram, Start) {
  if (!kPlaysTheProgram) GTEST_SKIP();
  InitPaths(ResolveApplicationDir(), QStringLiteral("Orvan"));
  const QString version = FileVersionText(ExecutablePath());
  appendLog(QStringLiteral("start %1 [%2]").arg(version, QCoreApplication::arguments().mid(1).join(QLatin1Char(' '))));
  if (UpgradeOnStartup()) {
    appendLog(QStringLiteral("handover ") + version);
    EndProcessForUpgrade();
  }
  QWidget main;
  main.setWindowTitle(ApplicationTitle() + QStringLiteral(" ") + version);
  main.show();
  QCoreApplication::processEvents();
  appendLog(QStringLiteral("caption ") + main.windowTitle());
  ::_exit(0);
}

// The build's version mark in a program file, as FileVersionText finds it.
qsizetype versionMarkAt(const QByteArray& data, QByteArray* version) {
  QByteArray marker("\x01ORVAN-FILE");
  marker += "-VERSION=";
  for (qsizetype at = data.indexOf(marker); at >= 0; at = data.indexOf(marker, at + 1)) {
    const qsizetype start = at + marker.size();
    const qsizetype end = data.indexOf('\0', start);
    if (end > start && end - start <= 32) {
      *version = data.mid(start, end - start);
      return start;
    }
  }
  return -1;
}

bool writeFile(const QString& path, const QByteArray& data, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return false;
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
  return true;
}

class EnvGuard {
 public:
  void set(const char* name, const QByteArray& value) {
    saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
  }
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      if (it->wasSet)
        qputenv(it->name, it->value);
      else
        qunsetenv(it->name);
  }

 private:
  struct Saved {
    const char* name;
    QByteArray value;
    bool wasSet;
  };
  std::vector<Saved> saved_;
};

// A copy of the staged application folder whose program is build 1 of a
// program file, and an upgrade source offering build 2 of it; the two builds
// differ in their version mark alone.
struct UpgradeRoad {
  QTemporaryDir tmp;
  QString app, server, registryFile;
  QByteArray oldVersion, newVersion, newProgram;

  void lay(const QString& stage, const QString& programFile) {
    ASSERT_TRUE(tmp.isValid());
    app = tmp.path() + QStringLiteral("/app/");
    server = tmp.path() + QStringLiteral("/server/");
    registryFile = tmp.path() + QStringLiteral("/registry.json");
    ASSERT_TRUE(QDir().mkpath(app));
    for (const QFileInfo& fi : QDir(stage).entryInfoList(QDir::Files)) {
      ASSERT_TRUE(QFile::copy(fi.absoluteFilePath(), app + fi.fileName())) << fi.fileName().toStdString();
      QFile::setPermissions(app + fi.fileName(), fi.permissions());
    }
    QFile program(programFile);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray image = program.readAll();
    QByteArray built;
    const qsizetype at = versionMarkAt(image, &built);
    ASSERT_GE(at, 0) << "the program carries no version mark";
    ASSERT_GE(built.size(), 7);
    auto withVersion = [&](int n, QByteArray* v) {
      *v = QByteArray("0.0.0.") + QByteArray::number(n).rightJustified(built.size() - 6, '0');
      QByteArray copy = image;
      copy.replace(at, v->size(), *v);
      return copy;
    };
    ASSERT_TRUE(writeFile(app + QStringLiteral("Orvan"), withVersion(1, &oldVersion), true));
    newProgram = withVersion(2, &newVersion);
    ASSERT_TRUE(writeFile(server + QStringLiteral("FB/Orvan"), newProgram));
    IniFile manifest(server + QStringLiteral("FB/MANIFEST.INI"));
    manifest.writeString(QStringLiteral("Setup.exe"), QStringLiteral("Ver"), QString::fromLatin1(newVersion));
    manifest.writeString(QStringLiteral("Setup.exe"), QStringLiteral("Files"), QStringLiteral("Orvan"));
    manifest.writeString(QStringLiteral("Files"), QStringLiteral("Orvan"),
                         QStringLiteral("%1,%2").arg(newProgram.size()).arg(QString::fromLatin1(
                             QCryptographicHash::hash(newProgram, QCryptographicHash::Sha256).toHex())));
    Registry reg(registryFile);
    reg.writeString(kUpgradeKey, QStringLiteral("Interval1"), QStringLiteral("EXE"));
    reg.writeString(kUpgradeKey, QStringLiteral("Source"), server);
    // Signed by the release tooling with a key of this test's own, which the
    // staged library is told to trust.
    auto tool = [](const QStringList& args) {
      QProcess p;
      p.start(QStringLiteral(ORVAN_UPGRADESIGN), args);
      return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    const QString secret = tmp.path() + QStringLiteral("/release.key");
    const QString pub = tmp.path() + QStringLiteral("/release.pub");
    ASSERT_TRUE(tool({QStringLiteral("keygen"), secret, pub}));
    ASSERT_TRUE(tool({QStringLiteral("sign"), secret, server + QStringLiteral("FB/MANIFEST.INI")}));
    QFile p(pub);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    publicKey = p.readAll().trimmed();
  }
  QByteArray publicKey;
};

TEST(UpgradeEndToEnd, TheProgramIsReplacedAndStartsWithItsNewVersion) {
  // The staged folder sits beside the tests' folder in the build tree.
  QString stage = qEnvironmentVariable("ORVAN_STAGE_DIR");
  if (stage.isEmpty()) stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../Orvan");
  ASSERT_TRUE(QFile::exists(stage + QStringLiteral("/Repolt"))) << "build Repolt";
  ASSERT_TRUE(QFile::exists(stage + QStringLiteral("/Zandor.so"))) << "build Zandor";

  UpgradeRoad road;
  road.lay(stage, QCoreApplication::applicationFilePath());
  if (::testing::Test::HasFatalFailure()) return;
  const QString& app = road.app;
  Registry reg(road.registryFile);
  const QString registryFile = road.registryFile;

  EnvGuard env;
  env.set("ORVAN_HOME", app.toUtf8());
  env.set("ORVAN_REGISTRY", registryFile.toUtf8());
  env.set("ORVAN_UNATTENDED", "1");
  env.set("ORVAN_UPGRADE_PUBLIC_KEY", road.publicKey);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) env.set("QT_QPA_PLATFORM", "offscreen");

  QProcess first;
  first.setWorkingDirectory(road.tmp.path());
  first.setProcessChannelMode(QProcess::ForwardedChannels);
  first.start(app + QStringLiteral("Orvan"), {});
  ASSERT_TRUE(first.waitForFinished(kPatience));
  EXPECT_EQ(first.exitCode(), 0);

  QStringList log;
  for (QDeadlineTimer limit(kPatience); !limit.hasExpired();) {
    QFile f(app + QStringLiteral("run.log"));
    if (f.open(QIODevice::ReadOnly)) log = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!log.isEmpty() && log.last().startsWith(QLatin1String("caption"))) break;
    QThread::msleep(100);
  }
  const QString o = QString::fromLatin1(road.oldVersion), n = QString::fromLatin1(road.newVersion);
  EXPECT_EQ(log, (QStringList{QStringLiteral("start %1 []").arg(o), QStringLiteral("handover ") + o,
                              QStringLiteral("start %1 [UPGRADE]").arg(n),
                              QStringLiteral("caption ") + ApplicationTitle() + QStringLiteral(" ") + n}));

  QFile installed(app + QStringLiteral("Orvan"));
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(installed.readAll() == road.newProgram);
  EXPECT_TRUE(QFileInfo(app + QStringLiteral("Orvan")).isExecutable());
  EXPECT_EQ(reg.readString(kUpgradeKey, QStringLiteral("UpdateDt")), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
  EXPECT_EQ(reg.readString(kUpgradeKey + QStringLiteral("\\Setup.exe"), QStringLiteral("Ver")), n);
  EXPECT_TRUE(QDir(app + QStringLiteral("Upgrade")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  QStringList left = QDir(app).entryList({QStringLiteral(".*repolt*")}, QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}


// The same road with the real program under a private X server: the first
// start asks for the (empty) program password, finds the newer program,
// hands over to the installer, and the program it starts again shows the new
// version in its caption. Needs Xvfb, xwininfo and xdotool.
class XServer {
 public:
  bool start(QString* why) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return fail(why, "Xvfb missing");
    for (const char* tool : {"xwininfo", "xdotool"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return fail(why, tool);
    process_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    if (!process_.waitForStarted(5000)) return fail(why, "Xvfb did not start");
    QByteArray said;
    while (!said.contains('\n') && process_.waitForReadyRead(10000)) said += process_.readAllStandardOutput();
    bool ok = false;
    const int n = said.trimmed().toInt(&ok);
    if (!ok) return fail(why, "Xvfb gave no display number");
    display_ = QStringLiteral(":%1").arg(n);
    return true;
  }
  ~XServer() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  const QString& display() const { return display_; }

  // Window ids and names of the top-level windows with a name.
  QList<QPair<QString, QString>> windows() const {
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display_, QStringLiteral("-root"),
                                         QStringLiteral("-children")});
    p.waitForFinished(5000);
    QList<QPair<QString, QString>> out;
    static const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(.*)\":"));
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      const QRegularExpressionMatch m = line.match(l);
      if (m.hasMatch()) out.append({m.captured(1), m.captured(2)});
    }
    return out;
  }
  void pressEnter(const QString& window) const {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                                                  QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                                  QStringLiteral("Return")});
  }
  void shoot(const QString& file) const {
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), display_, QStringLiteral("-window"),
                                                 QStringLiteral("root"), file});
  }

 private:
  static bool fail(QString* why, const char* text) {
    *why = QString::fromLatin1(text);
    return false;
  }
  QProcess process_;
  QString display_;
};

// Every running program whose file is `program`.
QList<qint64> processesOf(const QString& program) {
  QList<qint64> pids;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const qint64 n = pid.toLongLong(&ok);
    if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program) pids.append(n);
  }
  return pids;
}

TEST(UpgradeEndToEnd, TheRealProgramIsReplacedAndStartsWithItsNewVersion) {
  QString stage = qEnvironmentVariable("ORVAN_STAGE_DIR");
  if (stage.isEmpty()) stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../Orvan");
  ASSERT_TRUE(QFile::exists(stage + QStringLiteral("/Orvan"))) << "build Orvan";
  XServer x;
  QString why;
  if (!x.start(&why)) GTEST_SKIP() << why.toStdString();

  UpgradeRoad road;
  road.lay(stage, stage + QStringLiteral("/Orvan"));
  if (::testing::Test::HasFatalFailure()) return;
  const QString& app = road.app;
  const QString registryFile = road.registryFile;
  Registry reg(registryFile);
  // A user past the first start, with the fund-transfer business chosen.
  reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
  reg.writeInteger(kOptionKey, QStringLiteral("VALUE"), 1);
  reg.writeInteger(EdiCommKey(), QStringLiteral("COM-TYPE"), 0);  // the line type that upgrades itself

  EnvGuard env;
  env.set("ORVAN_HOME", app.toUtf8());
  env.set("ORVAN_REGISTRY", registryFile.toUtf8());
  env.set("ORVAN_UNATTENDED", "1");  // the installer answers its boxes itself
  env.set("ORVAN_UPGRADE_PUBLIC_KEY", road.publicKey);
  env.set("DISPLAY", x.display().toUtf8());
  env.set("QT_QPA_PLATFORM", "xcb");

  QProcess first;
  first.setWorkingDirectory(road.tmp.path());
  first.setProcessChannelMode(QProcess::ForwardedChannels);
  first.start(app + QStringLiteral("Orvan"), {});
  ASSERT_TRUE(first.waitForStarted(kPatience));

  const QString shots = qEnvironmentVariable("SCREENSHOT_DIR");
  const QString newCaption = QStringLiteral("[버전: %1]").arg(QString::fromLatin1(road.newVersion));
  QStringList seen;
  bool upgraded = false;
  for (QDeadlineTimer limit(kPatience); !upgraded && !limit.hasExpired();) {
    for (const auto& [id, name] : x.windows()) {
      if (!seen.contains(name)) seen.append(name);
      if (name == QStringLiteral("비밀번호 확인")) x.pressEnter(id);
      if (name.endsWith(newCaption)) upgraded = true;
    }
    if (!upgraded) QThread::msleep(100);
  }
  if (upgraded && !shots.isEmpty()) {
    QThread::msleep(1500);
    x.shoot(shots + QStringLiteral("/orvan-after-upgrade.png"));
  }
  for (qint64 pid : processesOf(app + QStringLiteral("Orvan"))) ::kill(static_cast<pid_t>(pid), SIGTERM);
  first.waitForFinished(kPatience);
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(upgraded) << "windows seen: " << seen.join(QStringLiteral(" | ")).toStdString();

  QFile installed(app + QStringLiteral("Orvan"));
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(installed.readAll() == road.newProgram);
  EXPECT_EQ(reg.readString(kUpgradeKey, QStringLiteral("UpdateDt")), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
  EXPECT_EQ(reg.readString(kUpgradeKey + QStringLiteral("\\Setup.exe"), QStringLiteral("Ver")), QString::fromLatin1(road.newVersion));
}

}  // namespace
}  // namespace orvan
