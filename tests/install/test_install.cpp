// The build installed as a user or a package would install it: into a
// temporary prefix with `cmake --install`, and as a .deb built by CPack.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvan::test {
namespace {

struct Ran {
  int rc = -1;
  QString out, err;
};

Ran run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        const QString& workingDir = {}) {
  QProcess p;
  p.setProcessEnvironment(env);
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.start(program, args);
  Ran r;
  if (!p.waitForStarted(30000) || !p.waitForFinished(600000)) {
    r.err = program + QStringLiteral(" did not run: ") + p.errorString();
    return r;
  }
  r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Everything under the folder, relative to it.
QStringList tree(const QString& dir) {
  QStringList out;
  for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
    out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

// The installed programs' own files, where the programs look for them.
const char* const kInstalledFiles[] = {
    "bin/Orvan",
    "bin/orvanctl",
    "bin/vanoperator",
    "bin/evidenceserver",
    "bin/Repolt",
    "lib/orvan/libTarsel32.so",
    "lib/orvan/libVeritab.so",
    "lib/orvan/Zandor.so",
    "lib/orvan/libKelvox.so",
    "share/orvan/ZuDezuzu.rcc",
    "share/orvan/BlankDb.bin",
    "share/applications/orvan.desktop",
    "share/icons/hicolor/48x48/apps/orvan.png",
    "share/icons/hicolor/256x256/apps/orvan.png",
    "share/icons/hicolor/scalable/apps/orvan.svg",
    "lib/systemd/user/orvan-exchange.service",
    "lib/systemd/user/orvan-exchange.timer",
};

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    prefix_ = tmp_.path() + QStringLiteral("/prefix");
    const Ran r = run(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(ORVAN_BUILD_DIR),
                                                QStringLiteral("--prefix"), prefix_});
    ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  }
  // A user's environment: nothing of the build or the tests' folders.
  QProcessEnvironment user() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"ORVAN_HOME", "ORVAN_REGISTRY", "ORVAN_STAGE_DIR"}) env.remove(QLatin1String(v));
    env.insert(QStringLiteral("HOME"), tmp_.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp_.path() + QStringLiteral("/home/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp_.path() + QStringLiteral("/home/config"));
    return env;
  }
  QString orvanctl() const { return prefix_ + QStringLiteral("/bin/orvanctl"); }

  QTemporaryDir tmp_;
  QString prefix_;
};

TEST_F(InstallTest, TheInstalledProgramsKeepDataAndSettingsInTheUsersFolders) {
  for (const char* f : kInstalledFiles) EXPECT_TRUE(QFile::exists(prefix_ + QLatin1Char('/') + QLatin1String(f))) << f;
  EXPECT_TRUE(readText(prefix_ + QStringLiteral("/lib/systemd/user/orvan-exchange.service"))
                  .contains(QStringLiteral("ExecStart=") + prefix_ + QStringLiteral("/bin/orvanctl exchange")));
  const QStringList installed = tree(prefix_);

  // Started from anywhere, as from the desktop's menu.
  Ran r = run(orvanctl(), {QStringLiteral("init")}, user(), tmp_.path());
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  const QString data = tmp_.path() + QStringLiteral("/home/data/Orvan/");
  const QString config = tmp_.path() + QStringLiteral("/home/config/Orvan/");
  EXPECT_TRUE(r.out.contains(data + QStringLiteral("Data/Orvan.db"))) << r.out.toStdString();
  EXPECT_TRUE(QFile::exists(data + QStringLiteral("Data/Orvan.db")));
  for (const char* dir : {"Send", "Send/Old", "Recv", "Recv/Old", "Result"})
    EXPECT_TRUE(QDir(data + QLatin1String(dir)).exists()) << dir;
  EXPECT_TRUE(QFile::exists(config + QStringLiteral("registry.json")));
  EXPECT_FALSE(QFile::exists(data + QStringLiteral("registry.json")));
  // The registry's directories are the data folder's, kept relative to it.
  const QString registry = readText(config + QStringLiteral("registry.json"));
  EXPECT_TRUE(registry.contains(QStringLiteral("\"Send\""))) << registry.toStdString();
  EXPECT_FALSE(registry.contains(prefix_)) << registry.toStdString();
  // Nothing of the user's landed in the prefix, nor in the working folder.
  EXPECT_EQ(tree(prefix_), installed);
  EXPECT_FALSE(QDir(tmp_.path() + QStringLiteral("/Data")).exists());

  // The transport library is found under the prefix: the receive reaches
  // the mailbox, which has nothing for the fresh login.
  r = run(orvanctl(), {QStringLiteral("receive")}, user());
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("수신할 파일이 없습니다\n"))) << r.out.toStdString() << r.err.toStdString();
  // The library kept its log with the user's data.
  EXPECT_TRUE(readText(data + QStringLiteral("Tarsel32.log")).contains(QStringLiteral("MAILBOX")));

  // Portable: ORVAN_HOME holds data and settings; the resources stay in the prefix.
  QProcessEnvironment portable = user();
  const QString home = tmp_.path() + QStringLiteral("/portable/");
  portable.insert(QStringLiteral("ORVAN_HOME"), home);
  QDir().mkpath(home);
  r = run(orvanctl(), {QStringLiteral("init")}, portable);
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(home + QStringLiteral("Data/Orvan.db")));
  EXPECT_TRUE(QFile::exists(home + QStringLiteral("registry.json")));
  r = run(orvanctl(), {QStringLiteral("receive")}, portable);
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("수신할 파일이 없습니다\n"))) << r.out.toStdString() << r.err.toStdString();

  r = run(orvanctl(), {QStringLiteral("--version")}, user());
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("orvanctl 1."))) << r.out.toStdString();

  const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  ASSERT_FALSE(validate.isEmpty()) << "desktop-file-validate is missing (scripts/install-deps installs it)";
  r = run(validate, {prefix_ + QStringLiteral("/share/applications/orvan.desktop")});
  EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.trimmed().isEmpty()) << r.out.toStdString();  // not even a hint
}

TEST(Package, TheDebCarriesTheProgramsAndDeclaresItsDependencies) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  Ran r = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), tmp.path()},
              QProcessEnvironment::systemEnvironment(), QStringLiteral(ORVAN_BUILD_DIR));
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  const QStringList debs = QDir(tmp.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
  ASSERT_EQ(debs.size(), 1) << debs.join(' ').toStdString();
  const QString deb = tmp.path() + QLatin1Char('/') + debs.first();

  r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Package"),
                                       QStringLiteral("Version"), QStringLiteral("Depends")});
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Package: orvan\n"))) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Version: 1."))) << r.out.toStdString();
  // Found from the programs' libraries, and the plug-in named by hand.
  for (const char* dep : {"libqt6widgets6", "libqt6sql6 ", "libqt6sql6-sqlite", "libcurl4", "libzip4", "libc6"})
    EXPECT_TRUE(r.out.contains(QLatin1String(dep))) << dep << '\n' << r.out.toStdString();
#ifdef ORVAN_WEB_STATUS
  // The status window's browser engine and the helper program it runs pages in.
  for (const char* dep : {"libqt6webenginewidgets6", "libqt6webenginecore6-bin"})
    EXPECT_TRUE(r.out.contains(QLatin1String(dep))) << dep << '\n' << r.out.toStdString();
#endif
  // Our own libraries travel inside the package, never as dependencies.
  EXPECT_FALSE(r.out.contains(QStringLiteral("Veritab"))) << r.out.toStdString();

  r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
  ASSERT_EQ(r.rc, 0);
  for (const char* f : kInstalledFiles)
    EXPECT_TRUE(r.out.contains(QStringLiteral(" ./usr/") + QLatin1String(f) + QLatin1Char('\n'))) << f;
  // Nothing built for the tests, and no user data.
  for (const char* f : {"test_", "drawpictures", "registry.json", "Orvan.db", "Mailbox"})
    EXPECT_FALSE(r.out.contains(QLatin1String(f))) << f;

  const QString root = tmp.path() + QStringLiteral("/root");
  ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).rc, 0);
  EXPECT_TRUE(readText(root + QStringLiteral("/usr/lib/systemd/user/orvan-exchange.service"))
                  .contains(QStringLiteral("ExecStart=/usr/bin/orvanctl exchange\n")));
  // The programs find their libraries in the package's own folder.
  r = run(QStringLiteral("readelf"), {QStringLiteral("-d"), root + QStringLiteral("/usr/bin/orvanctl")});
  EXPECT_TRUE(r.out.contains(QStringLiteral("[$ORIGIN/../lib/orvan]"))) << r.out.toStdString();
}

}  // namespace
}  // namespace orvan::test
