/*
 * Tests the application folder layout, the stored program password, the ini startup switches and
 * the file and log helpers, each in the fixture's home() folder. A password is written with
 * WriteProgramPassword and checked with CheckProgramPassword. A good value is stored as "utf8:"
 * followed by an argon2id hash. Older stored forms pass one successful check and are then
 * rewritten in that form. Damaged or unreadable values never count as "no password". InitPaths
 * re-reads the ini, so tests that edit the file call it before reading flags().
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/files.h"
#include "common/paths.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::AppFolderTest;
using orvan::test::cp;

// Adds nothing to AppFolderTest; the tests reach the folder through home() and the settings
// through paths().
class PathsTest : public AppFolderTest {};

TEST_F(PathsTest, PathsHangOffTheApplicationDirectory) {
  const Paths& p = paths();
  EXPECT_EQ(p.applicationDir, home());
  EXPECT_EQ(p.dataDir, home() + QStringLiteral("Data/"));
  EXPECT_EQ(p.iniPath, home() + QStringLiteral("Orvan.ini"));
  EXPECT_EQ(p.sendDir, home() + QStringLiteral("Send/"));
  EXPECT_EQ(p.sendTempDir, home() + QStringLiteral("SendTemp/"));
  // The notice file comes from a function, not a Paths field, and sits under Result/.
  EXPECT_EQ(NoticeFilePath(), home() + QStringLiteral("Result/Notice.inf"));
  EXPECT_EQ(p.terminalProgram, home() + QStringLiteral("Lunaris/Lunaris"));
  // Surrounding spaces are trimmed and a missing trailing slash is added, so " /x/send " becomes
  // "/x/send/", while "/x/recv/" keeps its single slash; the last two arguments are not checked
  // here.
  PublishDirectories(QStringLiteral(" /x/send "), QStringLiteral("/x/recv/"), QStringLiteral("/r"), QStringLiteral("/s"));
  EXPECT_EQ(paths().sendDir, QStringLiteral("/x/send/"));
  EXPECT_EQ(paths().recvDir, QStringLiteral("/x/recv/"));
}

TEST_F(PathsTest, PasswordIsStoredAsASaltedHashAndChecked) {
  // Reads the raw bytes through a fresh IniFile on each call, so every call sees the latest write
  // exactly as stored.
  auto raw = [this] { return IniFile(paths().iniPath).readRaw(QStringLiteral("General"), QStringLiteral("Password")); };
  // One ASCII and one Korean password, so non-ASCII text goes through the same hashing.
  for (const QString& password : {QStringLiteral("abc123"), QStringLiteral("비밀1")}) {
    WriteProgramPassword(password);
    EXPECT_TRUE(raw().startsWith("utf8:$argon2id$"));
    // The stored value must not contain the password in the byte form cp gives.
    EXPECT_FALSE(raw().contains(cp(password)));
    EXPECT_TRUE(CheckProgramPassword(password));
    EXPECT_FALSE(CheckProgramPassword(password + QLatin1Char('x')));
    EXPECT_FALSE(CheckProgramPassword(QString()));
  }
  // Salted: the same password stored twice gives two different values.
  WriteProgramPassword(QStringLiteral("same"));
  const QByteArray first = raw();
  WriteProgramPassword(QStringLiteral("same"));
  EXPECT_NE(raw(), first);
  // No password: only the empty entry passes.
  WriteProgramPassword(QString());
  // Writing an empty string clears the password instead of hashing the empty text.
  EXPECT_FALSE(HasProgramPassword());
  EXPECT_TRUE(CheckProgramPassword(QString()));
  EXPECT_FALSE(CheckProgramPassword(QStringLiteral("a")));
}

TEST_F(PathsTest, AnOldComplementedPasswordIsAcceptedOnceAndReplacedByItsHash) {
  // An old-form value written directly, bypassing WriteProgramPassword.
  IniFile(paths().iniPath).writeRaw(QStringLiteral("General"), QStringLiteral("Password"), QByteArray("\x9e\x9d"));  // "ab"
  // The same characters in another order fail, and a failed check leaves the old value as it was.
  EXPECT_FALSE(CheckProgramPassword(QStringLiteral("ba")));
  EXPECT_EQ(IniFile(paths().iniPath).readRaw(QStringLiteral("General"), QStringLiteral("Password")), QByteArray("\x9e\x9d"));
  // A successful check against the old form rewrites it as a utf8 hash; the second check then
  // passes against the new value.
  EXPECT_TRUE(CheckProgramPassword(QStringLiteral("ab")));
  EXPECT_TRUE(IniFile(paths().iniPath).readRaw(QStringLiteral("General"), QStringLiteral("Password")).startsWith("utf8:$argon2id$"));
  EXPECT_TRUE(CheckProgramPassword(QStringLiteral("ab")));
}

// Each case gives a password and three near misses: one emoji swapped for another, an emoji
// replaced by "?", or an emoji dropped. All of them must fail, so no character is collapsed to
// "?".
TEST_F(PathsTest, EveryCharacterOfThePasswordCounts) {
  const struct {
    const char* password;
    const char* others[3];
  } cases[] = {
      {"비밀😀번호", {"비밀😁번호", "비밀?번호", "비밀번호"}},
      {"😀😀😀😀😀😀😀😀", {"????????", "😀😀😀😀😀😀😀😁", "😀😀😀😀😀😀😀"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    WriteProgramPassword(QString::fromUtf8(c.password));
    EXPECT_TRUE(CheckProgramPassword(QString::fromUtf8(c.password)));
    for (const char* other : c.others) EXPECT_FALSE(CheckProgramPassword(QString::fromUtf8(other))) << other;
  }
}

// A bare argon2id hash with no "utf8:" prefix is checked against the CP949 bytes of the entry.
TEST_F(PathsTest, AHashOverCp949BytesIsAcceptedOnceAndRewritten) {
  // Stored by the previous release for "비밀😀번호": the hash of its CP949
  // bytes, in which the emoji had become "?".
  const QByteArray old = "$argon2id$v=19$m=65536,t=2,p=1$DOq9UJEUeGHdWAqRMm5n+w$07zEwSfKk+k0Bh6S2WUjyNmRV1mJGi6O8yiRxL6h1b4";
  IniFile ini(paths().iniPath);
  ini.writeRaw(QStringLiteral("General"), QStringLiteral("Password"), old);
  // The emoji-less entry fails and the stored value stays unchanged.
  EXPECT_FALSE(CheckProgramPassword(QStringLiteral("비밀번호")));
  EXPECT_EQ(ini.readRaw(QStringLiteral("General"), QStringLiteral("Password")), old);
  // In the old form "?" stood for the emoji. After the rewrite the emoji is hashed itself, so
  // "비밀?번호" and a different emoji both fail.
  EXPECT_TRUE(CheckProgramPassword(QStringLiteral("비밀😀번호")));
  EXPECT_TRUE(ini.readRaw(QStringLiteral("General"), QStringLiteral("Password")).startsWith("utf8:$argon2id$"));
  // From now on the emoji counts.
  EXPECT_TRUE(CheckProgramPassword(QStringLiteral("비밀😀번호")));
  EXPECT_FALSE(CheckProgramPassword(QStringLiteral("비밀?번호")));
  EXPECT_FALSE(CheckProgramPassword(QStringLiteral("비밀😁번호")));
}

TEST_F(PathsTest, ADamagedOrUnreadablePasswordIsNoPassword) {
  WriteProgramPassword(QStringLiteral("secret"));
  const QByteArray good = IniFile(paths().iniPath).readRaw(QStringLiteral("General"), QStringLiteral("Password"));
  // These are the good value cut by five bytes, its first 20 bytes, the prefix alone, the prefix
  // with junk, and the bare hash without "utf8:" with its "p=1" cut to "p=".
  const QByteArray damaged[] = {good.left(good.size() - 5), good.left(20), QByteArray("utf8:"), QByteArray("utf8:x"),
                                good.mid(5).replace("p=1", "p=")};
  for (const QByteArray& value : damaged) {
    SCOPED_TRACE(value.toStdString());
    IniFile(paths().iniPath).writeRaw(QStringLiteral("General"), QStringLiteral("Password"), value);
    EXPECT_EQ(ReadStoredPassword().state, StoredPassword::Damaged);
    // A damaged value still counts as a password, so neither the right password nor an empty entry
    // passes.
    EXPECT_TRUE(HasProgramPassword());
    EXPECT_FALSE(CheckProgramPassword(QStringLiteral("secret")));
    EXPECT_FALSE(CheckProgramPassword(QString()));
  }
  // A file that is there but cannot be read is not an empty one.
  QFile::remove(paths().iniPath);
  // A folder now stands at the ini path, so the path exists but cannot be read as a file.
  QDir().mkpath(paths().iniPath);
  const StoredPassword unreadable = ReadStoredPassword();
  EXPECT_EQ(unreadable.state, StoredPassword::Unreadable);
  // Unreadable carries a non-empty reason, and the empty entry is refused instead of being taken
  // as "no password".
  EXPECT_FALSE(unreadable.reason.isEmpty());
  EXPECT_FALSE(CheckProgramPassword(QString()));
}

TEST_F(PathsTest, StartupSwitchesAreReadFromTheIni) {
  // A switch missing from the file, here RadezuName, reads as false.
  writeFile(QStringLiteral("Orvan.ini"), "[General]\r\nJoheungNumber=1\r\nUseNewCmsLayout=0\r\nPeopleLocalOnly=1\r\n");
  InitPaths(home());
  EXPECT_TRUE(flags().joheungNumber);
  EXPECT_TRUE(flags().peopleLocalOnly);
  EXPECT_FALSE(flags().useNewCmsLayout);
  EXPECT_FALSE(flags().radezuName);
  WriteIniSwitch(QStringLiteral("RadezuName"), true);
  EXPECT_TRUE(ReadIniSwitch(QStringLiteral("RadezuName")));
}

TEST_F(PathsTest, OldIniMovesOverTheNewOneKeepingThePassword) {
  WriteProgramPassword(QStringLiteral("keep"));
  writeFile(QStringLiteral("Data/Orvan.ini"), "[General]\r\nPassword=zzz\r\nJoheungNumber=1\r\n");
  const QString cwd = QDir::currentPath();
  // InitPaths runs with home() as the current directory, and the old directory is restored right
  // after so later tests do not inherit it.
  QDir::setCurrent(home());
  InitPaths(home());
  QDir::setCurrent(cwd);
  // The old Data/Orvan.ini replaces the new one and is removed, but the hash of "keep" survives
  // over its "zzz".
  EXPECT_FALSE(QFile::exists(home() + QStringLiteral("Data/Orvan.ini")));
  EXPECT_TRUE(CheckProgramPassword(QStringLiteral("keep")));
  EXPECT_TRUE(flags().joheungNumber);  // every other value comes from the old file
}

class FilesTest : public AppFolderTest {};

TEST_F(FilesTest, ListCountAndClearSeeOnlyPlainFiles) {
  writeFile(QStringLiteral("In/b.txt"), "b");
  writeFile(QStringLiteral("In/a.TXT"), "a");
  writeFile(QStringLiteral("In/c.dat"), "c");
  writeFile(QStringLiteral("In/.hidden"), "h");
  QDir().mkpath(home() + QStringLiteral("In/sub"));
  QStringList list{QStringLiteral("stale")};
  // The pattern matches regardless of case. The list is cleared of "stale" and sorted. The hidden
  // file and the subfolder are left out.
  EXPECT_EQ(ListFiles(home() + QStringLiteral("In"), QStringLiteral("*.txt"), list), 2);
  EXPECT_EQ(list, (QStringList{QStringLiteral("a.TXT"), QStringLiteral("b.txt")}));
  // Counts b.txt, a.TXT and c.dat; the hidden file and the subfolder are not counted.
  EXPECT_EQ(CountFiles(home() + QStringLiteral("In")), 3);
  EXPECT_TRUE(ClearFolder(home() + QStringLiteral("In")));
  EXPECT_EQ(CountFiles(home() + QStringLiteral("In")), 0);
  // ClearFolder deletes the files but leaves subfolders in place.
  EXPECT_TRUE(QDir(home() + QStringLiteral("In/sub")).exists());
}

TEST_F(FilesTest, CopyAndMoveWithAndWithoutStamp) {
  // Fixes the clock that supplies the time stamp.
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(13, 5, 9)));
  writeFile(QStringLiteral("Send/FILE1"), "one");
  writeFile(QStringLiteral("Send/FILE2"), "two");
  writeFile(QStringLiteral("Old/FILE1"), "previous");
  // With both switches off, the copy overwrites Old/FILE1 and the sources stay.
  EXPECT_TRUE(CopyFiles(home() + QStringLiteral("Send"), home() + QStringLiteral("Old"), QStringLiteral("*.*"), false, false));
  EXPECT_EQ(readFile(QStringLiteral("Old/FILE1")), QByteArray("one"));  // overwritten
  EXPECT_EQ(CountFiles(home() + QStringLiteral("Send")), 2);
  EXPECT_TRUE(CopyFiles(home() + QStringLiteral("Send"), home() + QStringLiteral("Old"), QStringLiteral("*.*"), true, true));
  // With both switches on, the copies get "_" and the fixed time as yyyyMMddhhmmss, here
  // 2026-12-11 13:05:09 giving "_20261211130509", and the sources are removed.
  EXPECT_EQ(readFile(QStringLiteral("Old/FILE2_20261211130509")), QByteArray("two"));
  EXPECT_EQ(CountFiles(home() + QStringLiteral("Send")), 0);
}

TEST_F(FilesTest, FailedCopyKeepsTheSourceAndReports) {
  writeFile(QStringLiteral("Recv/R1"), "data");
  // The target folder is missing: nothing can be written there.
  EXPECT_FALSE(CopyFiles(home() + QStringLiteral("Recv"), home() + QStringLiteral("NoSuch/Old"), QStringLiteral("*.*"), true, false));
  EXPECT_EQ(readFile(QStringLiteral("Recv/R1")), QByteArray("data"));
  EXPECT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].kind, MsgKind::Error);
}

TEST_F(FilesTest, WriteLogAppendsToTheMonthlyFile) {
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 7, 6)));
  WriteLog(QStringLiteral("자료삭제 3 건"));
  WriteLog(QStringLiteral("실패"), true);
  // The file is named yyyyMM.log. Each line is "yyyyMMdd hh:mm", then "Err" only for errors
  // (spaces otherwise), then " --> ", the text and CRLF. Seconds are dropped.
  EXPECT_EQ(readFile(QStringLiteral("202612.log")),
            cp("20261211 08:07     --> 자료삭제 3 건\r\n20261211 08:07 Err --> 실패\r\n"));
}
