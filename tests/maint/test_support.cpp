// Packages for the support desk, sent through the staged transport library
// into the embedded mailbox of login "ORV01".
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

#include "comm/exchangetest.h"
#include "common/paths.h"
#include "maint/backup.h"
#include "maint/dbarchive.h"
#include "maint/maintcommands.h"
#include "maint/support.h"
#include "platform/clock.h"

using namespace orvan;

namespace {

TEST(SupportHeader, CarriesTheByteCountAsTenDigitsAndTheDeskAsReceiver) {
  // 12 + 10 + 10 + 10 + 6 + 3 + 10 = 61 bytes, then CR LF.
  const QByteArray db = SupportHeader(2048, QStringLiteral("ORV01"), true);
  EXPECT_EQ(db, QByteArray("<<NEHEAD>>1B"
                           "0000002048"
                           "          "
                           "ORV01     "
                           "FBZIP "
                           "001"
                           "HELP005   "
                           "\r\n"));
  EXPECT_EQ(db.size(), kSupportHeadLength + 2);
  EXPECT_EQ(SupportHeader(0, QStringLiteral("ORV01"), false).mid(42, 6), QByteArray("FBTXT "));
  // A count that does not fit its ten digits gives no header at all.
  EXPECT_TRUE(SupportHeader(10'000'000'000LL, QStringLiteral("ORV01"), true).isEmpty());
}

class SupportTest : public test::ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    clock_ = std::make_unique<ScopedClock>(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
  }
  void TearDown() override {
    clock_.reset();
    ExchangeTest::TearDown();
  }
  std::unique_ptr<ScopedClock> clock_;
};

TEST_F(SupportTest, TheDatabasePackageReachesTheMailboxAsHeaderAndArchive) {
  writeFile("Send/leftover.txt", "old");
  // Secrets the desk must not get: the evidence key, the program password.
  sql(QStringLiteral("INSERT INTO EvidentialAuthKey (SendId, AuthKey) VALUES ('SEND01', 'SECRETKEY0123456789')"));
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID) VALUES ('1', 7, 'KEEPME', '04')"));
  WriteProgramPassword(QStringLiteral("pw"));
  const QByteArray hash = ReadStoredPassword().value;
  prompter_.answer(Yes).type(QStringLiteral("pw"));  // the question, then the program password
  ASSERT_TRUE(RunMaintCommand(MaintCommand::SendDatabase, *dm_));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("DB 자료 보내기가 완료되었습니다.\r\r고객센터로 연락하여 주십시오."));
  EXPECT_FALSE(delivered().contains(QStringLiteral("leftover.txt")));

  const QByteArray package = deliveredBytes(QStringLiteral("FBZIP"));
  ASSERT_GT(package.size(), 63);
  const QByteArray archive = package.mid(63);
  EXPECT_EQ(package.left(63), SupportHeader(archive.size(), QStringLiteral("ORV01"), true));
  // The archive behind the header is the backup: the database, whole.
  const QString copy = home() + QStringLiteral("FBZIP.zip");
  QFile f(copy);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(archive);
  f.close();
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(copy).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(zip_get_name(z, 0, 0), "Orvan.db");
  zip_discard(z);
  QString why;
  const QString unpacked = home() + QStringLiteral("unpacked/");
  QDir().mkpath(unpacked);
  ASSERT_EQ(ExtractDatabaseArchive(copy, unpacked, &why), QStringList{QStringLiteral("Orvan.db")}) << why.toStdString();
  QFile db(unpacked + QStringLiteral("Orvan.db"));
  ASSERT_TRUE(db.open(QIODevice::ReadOnly));
  const QByteArray bytes = db.readAll();
  EXPECT_FALSE(bytes.contains("SECRETKEY0123456789"));
  EXPECT_FALSE(bytes.contains(hash.mid(5, 40)));
  EXPECT_TRUE(bytes.contains("KEEPME"));  // the data itself is all there
  EXPECT_EQ(TableCount(unpacked + QStringLiteral("Orvan.db")), TableCount(home() + QStringLiteral("Data/Orvan.db")));
  // Only the copy lost the key.
  EXPECT_EQ(scalar(QStringLiteral("SELECT AuthKey FROM EvidentialAuthKey")).toString(),
            QStringLiteral("SECRETKEY0123456789"));
  // Neither the archive nor the package stays behind in the send directory.
  EXPECT_FALSE(QFile::exists(home() + QStringLiteral("Send/") + BackupFileName()));
  // The database is open again.
  EXPECT_TRUE(dm_->db().isOpen());
}

TEST_F(SupportTest, AChosenFileIsSentUnchangedBehindItsHeader) {
  const QByteArray body("line one\r\n\x00\xff binary\r\n", 22);
  // A file from anywhere, and one from the send directory itself, which is
  // emptied only once the package is made.
  for (const char* chosen : {"notes/today.log", "Send/today.log"}) {
    SCOPED_TRACE(chosen);
    QDir(mailbox() + "sent").removeRecursively();
    writeFile(chosen, body);
    writeFile("Send/leftover.txt", "old");
    prompter_.answer(Yes).type(QString());
    ASSERT_TRUE(RunMaintCommand(MaintCommand::SendFile, *dm_, home() + QString::fromLatin1(chosen)));
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("파일 보내기가 완료되었습니다.\r\r고객센터로 연락하여 주십시오."));
    EXPECT_EQ(deliveredBytes(QStringLiteral("FBTXT")), SupportHeader(body.size(), QStringLiteral("ORV01"), false) + body);
    EXPECT_FALSE(delivered().contains(QStringLiteral("leftover.txt")));
  }
  EXPECT_EQ(readFile("notes/today.log"), body);
}

TEST_F(SupportTest, NoSendWithoutTheAnswerYesAndTheRightPassword) {
  WriteProgramPassword(QStringLiteral("1234"));
  writeFile("notes/today.log", "x");
  prompter_.answer(No);
  EXPECT_FALSE(RunMaintCommand(MaintCommand::SendFile, *dm_, home() + QStringLiteral("notes/today.log")));
  prompter_.answer(Yes).type(QStringLiteral("1")).type(QStringLiteral("2")).type(QStringLiteral("3"));
  EXPECT_FALSE(RunMaintCommand(MaintCommand::SendDatabase, *dm_));
  EXPECT_TRUE(delivered().isEmpty());
  EXPECT_TRUE(dm_->db().isOpen());
}

}  // namespace
