// Files that hold secrets are their user's alone: the staged orvanctl makes
// them so from the start and narrows what an older release left open; the
// key registration does so whatever the caller's file creation mask.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/paths.h"
#include "consent/evidence.h"
#include "platform/cp949.h"
#include "testsupport.h"

using namespace orvan;

namespace {

// Returns the permission bits of the path itself, including the setuid, setgid and sticky bits,
// and not of a symlink's target. When lstat fails it returns 07777, so a missing entry fails every
// owner-only expectation instead of passing it.
mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}

class PrivateFilesTest : public test::AppFolderTest {
 protected:
  // Waits up to two minutes and returns -1 if the program did not finish or start, leaving *output
  // untouched. Otherwise *output gets stdout followed by stderr and the exit code is returned.
  int orvanctl(const QStringList& args, QString* output) {
    QProcess p;
    p.start(qEnvironmentVariable("ORVAN_STAGE_DIR") + QStringLiteral("/orvanctl"), args);  // ORVAN_HOME is inherited
    if (!p.waitForFinished(120000)) return -1;
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
  }
  // Everything under the folder that others could read or enter.
  QStringList openToOthers() const {
    QStringList out;
    // Hidden and system entries are walked too, at every depth, but home() itself is not an entry
    // here, so its own mode is never reported.
    QDirIterator it(home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // An entry counts when any group or other bit is set. It is listed as its path relative to
      // home() and its octal mode, e.g. "conf/org.conf 644".
      if (modeOf(path) & 077) out << path.mid(home().size()) + QStringLiteral(" ") + QString::number(modeOf(path), 8);
    }
    return out;
  }
};

TEST_F(PrivateFilesTest, TheProgramsFilesAreOwnerOnlyAndOldOnesAreNarrowedWithANote) {
  // Left by an older release with the usual modes.
  writeFile(QStringLiteral("conf/org.conf"), "SEND01=KEY1\r\n");
  writeFile(QStringLiteral("Orvan.ini"), "[General]\r\n");
  writeFile(QStringLiteral("FB260101.zip"), "old backup");
  // The empty path stands for home() itself. These are the modes a default mask of 022 would have
  // produced for an older release.
  for (const auto& [path, mode] : {std::pair{"conf", 0755}, {"conf/org.conf", 0644}, {"Orvan.ini", 0644},
                                   {"FB260101.zip", 0644}, {"", 0755}})
    ASSERT_EQ(::chmod(QFile::encodeName(home() + QLatin1String(path)).constData(), mode_t(mode)), 0);

  QString output;
  ASSERT_EQ(orvanctl({QStringLiteral("init")}, &output), 0) << output.toStdString();
  ASSERT_TRUE(QFileInfo::exists(home() + QStringLiteral("Data/Orvan.db")));
  // The backup folder is made owner-only so that the walk below judges only what the backup writes
  // inside it.
  ASSERT_TRUE(QDir().mkdir(home() + QStringLiteral("backups"),
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  ASSERT_EQ(orvanctl({QStringLiteral("backup"), home() + QStringLiteral("backups")}, &output), 0) << output.toStdString();
  // Exactly one archive is expected, and it is checked with the rest of the tree.
  ASSERT_EQ(QDir(home() + QStringLiteral("backups")).entryList(QDir::Files).size(), 1);

  EXPECT_EQ(openToOthers(), QStringList{}) << "the application folder itself is the user's choice";
  EXPECT_EQ(modeOf(home() + QStringLiteral("Data/Orvan.db")), mode_t(0600));
  EXPECT_EQ(modeOf(home() + QStringLiteral("conf")), mode_t(0700));
  // Each narrowing is in the log.
  QStringList logs = QDir(home()).entryList({QStringLiteral("*.log")}, QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  // The log is stored in CP949, so it is decoded before the note is searched for.
  const QString log = cp949::decode(readFile(logs.first()));
  // Each of the four entries left open must have its own note, written with its full path.
  for (const char* name : {"conf/org.conf", "Orvan.ini", "FB260101.zip", "conf"})
    EXPECT_TRUE(log.contains(home() + QLatin1String(name) + QStringLiteral(": 다른 사용자가 읽을 수 있어"))) << name;
}

TEST_F(PrivateFilesTest, TheKeyRegistrationWritesItsFilesOwnerOnlyUnderAnyMask) {
  // A mask of 022 would leave new files at 0644 and new folders at 0755, so owner-only modes can
  // only come from the registration itself.
  const mode_t saved = ::umask(022);
  InitPaths(home());
  ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("conf")));  // there before, open to all
  ASSERT_EQ(::chmod(QFile::encodeName(home() + QStringLiteral("conf")).constData(), 0755), 0);
  // The result is kept and asserted only after the mask is restored, so a failing assertion cannot
  // leave 022 set for later tests.
  const bool written = WriteEvidenceConf(QStringLiteral("SEND01"), QStringLiteral("KEY1"));
  ::umask(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(modeOf(home() + QStringLiteral("conf")), mode_t(0700));
  EXPECT_EQ(modeOf(home() + QStringLiteral("conf/org.conf")), mode_t(0600));
  // Both files written by the registration must be owner-only, not just the one holding the key.
  EXPECT_EQ(modeOf(home() + QStringLiteral("conf/wyznet.conf")), mode_t(0600));
}

}  // namespace
