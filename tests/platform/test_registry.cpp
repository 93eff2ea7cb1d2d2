/*
 * Tests a settings store kept as one JSON file, and the atomic file writer beneath it. Each test
 * gets its own temporary folder. A second Registry opened on the same path stands in for another
 * program and sees only what the first has already put on disk, so every write call must save
 * before it returns. The cases cover typed values, key paths that ignore case and slash kind,
 * sub-key order and deletion, recovery from a damaged file, and a save that runs out of room.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/atomicfile.h"
#include "platform/registry.h"
#include "testsupport.h"

using namespace orvan;

class RegistryTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The reg folder does not exist at first, and the first test writes without creating it, so a
  // successful write also creates the missing folder.
  QString file() const { return dir.path() + QStringLiteral("/reg/registry.json"); }
};

TEST_F(RegistryTest, TypedValuesSurviveAndKeepTheirType) {
  Registry r(file());
  EXPECT_FALSE(r.keyExists(QStringLiteral("Software\\Orvan\\Option")));
  ASSERT_TRUE(r.writeInteger(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("VALUE"), 129));
  ASSERT_TRUE(r.writeString(QStringLiteral("Software\\Orvan\\FIRST"), QStringLiteral("STARTING"), QStringLiteral("NO")));
  ASSERT_TRUE(r.writeInteger(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("NEG"), -5));

  Registry again(file());  // a second program reading the same file
  EXPECT_EQ(again.readInteger(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("VALUE")), 129);
  EXPECT_EQ(again.readInteger(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("NEG")), -5);
  EXPECT_EQ(again.readString(QStringLiteral("Software\\Orvan\\FIRST"), QStringLiteral("STARTING")), QStringLiteral("NO"));
  // A string is not read as an integer nor the other way round.
  EXPECT_FALSE(again.readString(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("VALUE")).has_value());
  EXPECT_FALSE(again.readInteger(QStringLiteral("Software\\Orvan\\FIRST"), QStringLiteral("STARTING")).has_value());
  // valueType reports the stored kind; an absent value gives Type::None, not a failure.
  EXPECT_EQ(again.valueType(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("VALUE")), Registry::Type::Integer);
  EXPECT_EQ(again.valueType(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("MISSING")), Registry::Type::None);
}

TEST_F(RegistryTest, PathsAndNamesIgnoreCaseAndSlashKind) {
  Registry r(file());
  r.writeString(QStringLiteral("Software\\Orvan.exe\\Tarsel32\\UserInfo"), QStringLiteral("LoginID"), QStringLiteral("abc"));
  EXPECT_EQ(r.readString(QStringLiteral("SOFTWARE\\orvan.EXE\\tarsel32\\userinfo"), QStringLiteral("loginid")),
            QStringLiteral("abc"));
  EXPECT_EQ(r.readString(QStringLiteral("Software/Orvan.exe/Tarsel32/UserInfo"), QStringLiteral("LOGINID")),
            QStringLiteral("abc"));
  // Writing under another spelling replaces the value instead of adding a twin.
  r.writeString(QStringLiteral("software\\orvan.exe\\tarsel32\\userinfo"), QStringLiteral("LOGINID"), QStringLiteral("xyz"));
  // The stored name keeps the spelling of its first write, LoginID, even after the rewrite spelled
  // it LOGINID.
  EXPECT_EQ(r.valueNames(QStringLiteral("Software\\Orvan.exe\\Tarsel32\\UserInfo")), QStringList{QStringLiteral("LoginID")});
  EXPECT_EQ(r.readString(QStringLiteral("Software\\Orvan.exe\\Tarsel32\\UserInfo"), QStringLiteral("LoginID")),
            QStringLiteral("xyz"));
}

TEST_F(RegistryTest, SubKeysComeInCreationOrderAndDeleteCleanly) {
  Registry r(file());
  // Created as Zeta, Alpha, Mid so that creation order differs from alphabetical order.
  for (const char* k : {"Zeta", "Alpha", "Mid"}) r.createKey(QStringLiteral("Software\\REPOLTGRADE\\") + QLatin1String(k));
  EXPECT_EQ(r.subKeys(QStringLiteral("Software\\REPOLTGRADE")),
            (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mid")}));
  r.writeString(QStringLiteral("Software\\REPOLTGRADE\\Alpha"), QStringLiteral("V"), QStringLiteral("1"));
  // Alpha still holds value V when deleted, so deleteKey removes a key together with its values,
  // and it matches under an all-different spelling.
  EXPECT_TRUE(r.deleteKey(QStringLiteral("software\\repoltgrade\\ALPHA")));
  // The key is already gone, so a second delete reports false.
  EXPECT_FALSE(r.deleteKey(QStringLiteral("Software\\REPOLTGRADE\\Alpha")));
  EXPECT_EQ(r.subKeys(QStringLiteral("Software\\REPOLTGRADE")), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Mid")}));
  EXPECT_TRUE(r.deleteValue(QStringLiteral("Software\\REPOLTGRADE\\Zeta"), QStringLiteral("nothing")) == false);
}

TEST_F(RegistryTest, UnreadableFileReadsAsEmptyAndIsRewritten) {
  // QFile does not create folders, so the reg folder must exist before the broken text is written.
  QDir().mkpath(dir.path() + QStringLiteral("/reg"));
  QFile f(file());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{ not json");
  f.close();
  // No Registry has saved in this folder yet, so there is no good copy to fall back on and the
  // store reads as empty; the write below then replaces the broken text.
  Registry r(file());
  EXPECT_FALSE(r.keyExists(QStringLiteral("Software")));
  EXPECT_TRUE(r.writeInteger(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("VALUE"), 1));
  EXPECT_EQ(r.readInteger(QStringLiteral("Software\\Orvan\\Option"), QStringLiteral("VALUE")), 1);
}

// A registry file cut or overwritten is moved aside, never taken as empty:
// the last good copy written with every save takes its place.
TEST_F(RegistryTest, BrokenFileGivesWayToTheLastGoodCopyAndTheUserIsTold) {
  const QString key = QStringLiteral("Software\\Orvan\\Option");
  ScriptedPrompter prompter;
  // Installs the scripted prompter for this scope so the message shown on recovery can be read
  // back through lastText.
  ScopedPrompter scoped(prompter);
  {
    Registry r(file());
    ASSERT_TRUE(r.writeInteger(key, QStringLiteral("VALUE"), 129));
    ASSERT_TRUE(r.writeString(key, QStringLiteral("Name"), QStringLiteral("본사")));
  }
  // Three kinds of damage: JSON cut off mid-way, an empty file, and valid JSON of the wrong shape,
  // an array.
  for (const QByteArray& broken : {QByteArray("{ \"keys\": [ {\"name\": \"Soft"), QByteArray(), QByteArray("[1,2]")}) {
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(broken);
    f.close();
    Registry r(file());
    EXPECT_EQ(r.readInteger(key, QStringLiteral("VALUE")), 129) << broken.constData();
    EXPECT_EQ(r.readString(key, QStringLiteral("Name")), QStringLiteral("본사"));
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("마지막으로 정상 저장된 설정으로 복구했습니다."))) << prompter.lastText().toStdString();
    // A write after the mend keeps every other setting.
    ASSERT_TRUE(r.writeInteger(key, QStringLiteral("Other"), 1));
    EXPECT_EQ(Registry(file()).readInteger(key, QStringLiteral("VALUE")), 129);
  }
  // Each broken file is kept beside the registry for support.
  const QStringList aside =
      QDir(dir.path() + QStringLiteral("/reg")).entryList({QStringLiteral("registry.json.broken-*")}, QDir::Files);
  // One broken copy per round, each under its own name: three rounds leave three files.
  EXPECT_EQ(aside.size(), 3);
}

// A disk that fills up (here: a file-size limit) must fail the save, not
// leave a cut file that the next start reads as broken or empty.
TEST_F(RegistryTest, ASaveThatCannotBeCompletedLeavesTheFileAsItWas) {
  const QString path = dir.path() + QStringLiteral("/settings.ini");
  ASSERT_TRUE(WriteFileAtomically(path, QByteArray(100, 'a')));
  // The soft file-size limit drops to 600 bytes while the hard limit stays; the 100-byte file
  // above fits, the 1000-byte write below does not.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, writing past the limit fails with an error instead of the signal's
  // default action ending the test process.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  const struct rlimit small {600, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  const bool written = WriteFileAtomically(path, QByteArray(1000, 'b'), &error);
  // Limit and handler are restored right after the call and before any check, so later writes in
  // the process are not capped.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(100, 'a'));
  // The failed save leaves no staging file named settings.ini.tmp-* beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("settings.ini.tmp-*")}, QDir::Files).size(), 0);
}
