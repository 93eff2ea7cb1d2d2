// Backup, restore and reorganise on a real database in a temporary
// application folder: archives, volumes on played media, refused archives
// that must leave the data untouched, and the blank database the build makes.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <functional>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <zip.h>

#include "app/ctl.h"
#include "common/wait.h"
#include "common/worklock.h"
#include "db/dbtest.h"
#include "maint/backup.h"
#include "maint/dbarchive.h"
#include "maint/maintcommands.h"
#include "platform/clock.h"
#include "widgets/guiprompter.h"

using namespace orvan;
using orvan::test::DbTest;

namespace {

// A prompter whose answers are computed from what it is asked, so that a
// test can change the medium when the program asks for the next one.
class MediaPrompter : public Prompter {
 public:
  // Decides the answer to each message from its text; when unset, every message gets its default
  // button.
  std::function<Button(const QString& text)> onMessage;
  // Every message text shown, in order, for the tests to compare against.
  QStringList texts;
  // What chooseFile returns; input is always declined.
  std::optional<QString> file;

  // Kind, title and buttons are ignored; only the text is recorded and passed on.
  Button message(MsgKind, const QString&, const QString& text, Buttons, Button defaultButton) override {
    texts << text;
    return onMessage ? onMessage(text) : defaultButton;
  }
  std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
  std::optional<QString> chooseFile(const FileRequest&) override { return file; }
};

// Records what the swap asks of the holder; the database itself stays with
// the data module.
struct CountingHolder : DatabaseHolder {
  // Forwards to a DataModuleHolder over the test's data module and counts the calls; a refused
  // restore must leave closes at 0, showing the database was never closed.
  explicit CountingHolder(TFbDM& dm) : inner(dm) {}
  void close() override {
    ++closes;
    inner.close();
  }
  bool openAndUpgrade(const QString& dir) override {
    ++opens;
    return inner.openAndUpgrade(dir);
  }
  DataModuleHolder inner;
  int closes = 0, opens = 0;
};

// Every file of a folder (the engine's shared-memory index aside, which any
// reader may touch) with the digest of its bytes.
std::map<QString, QByteArray> folderDigest(const QString& dir) {
  // Keys are paths relative to dir and values the SHA-256 of the whole file; the map's ordering
  // makes two digests comparable with ==.
  std::map<QString, QByteArray> out;
  for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    // The -shm file is left out because an open connection may rewrite it even when no data
    // changed.
    if (path.endsWith(QLatin1String("-shm"))) continue;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    out[QDir(dir).relativeFilePath(path)] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  return out;
}

// The name is kept as raw bytes so that names such as "../Orvan.db" reach the archive unaltered.
struct Entry {
  QByteArray name;
  QByteArray bytes;
  bool deflated = false;
};

// A zip archive written entry by entry, stored uncompressed (unless asked
// otherwise) so that a test can damage a known byte of an entry's data.
void writeZip(const QString& path, const std::vector<Entry>& entries) {
  // Removed first, with ZIP_TRUNCATE as well, so no entry of an earlier archive of the same name
  // survives.
  QFile::remove(path);
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const Entry& e : entries) {
    // libzip reads the buffer only at zip_close and, with freep 0, never frees it, so each Entry's
    // bytes must stay alive until then; the caller's vector does.
    zip_source_t* s = zip_source_buffer(z, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
    // ZIP_FL_ENC_RAW stores the name's bytes as given, without conversion.
    const zip_int64_t i = zip_file_add(z, e.name.constData(), s, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0);
    // Stored entries keep the data verbatim, so a test can find and change a byte of it; deflated
    // entries use the highest level, 9.
    zip_set_file_compression(z, zip_uint64_t(i), e.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, e.deflated ? 9 : 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

// Returns an empty array when the file cannot be opened, which callers treat like an empty file.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes this process has handed to write() so far.
qint64 bytesWritten() {
  // Linux's /proc/self/io line "wchar: N" counts the bytes this process has passed to write calls,
  // whether or not they reached the disk; -1 when no such line is found.
  for (const QByteArray& line : readAll(QStringLiteral("/proc/self/io")).split('\n'))
    if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

// Makes an archive's only entry declare `size` bytes, in its local header
// and in the central directory alike.
void declareSize(const QString& path, quint32 size) {
  QByteArray z = readAll(path);
  // Writes size little-endian into four bytes: 1u << 20 becomes 00 00 10 00.
  auto put = [&](qsizetype at) {
    for (int b = 0; b < 4; ++b) z[at + b] = char((size >> (8 * b)) & 0xff);
  };
  // The first local header and the first central-directory record; with a single entry these are
  // the entry's only two.
  const qsizetype local = z.indexOf(QByteArray("PK\x03\x04", 4));
  const qsizetype central = z.indexOf(QByteArray("PK\x01\x02", 4));
  ASSERT_GE(local, 0);
  ASSERT_GE(central, 0);
  // In the ZIP format the uncompressed size sits at offset 22 of a local header and at offset 24
  // of a central-directory record; the compressed size and the CRC stay true.
  put(local + 22);
  put(central + 24);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(z);
}

// A database holding the tables of another program, or this program's with
// a column of the wrong kind.
QByteArray foreignDatabase(const QString& path, const QStringList& statements, bool fromBlank) {
  // fromBlank starts from the program's blank schema, otherwise from an empty file.
  QFile::remove(path);
  QString why;
  if (fromBlank) EXPECT_TRUE(WriteBlankDatabase(path, &why)) << why.toStdString();
  {
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
    d.setDatabaseName(path);
    EXPECT_TRUE(d.open());
    QSqlQuery q(d);
    for (const QString& sql : statements) EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    d.close();
  }
  // removeDatabase comes only after the block has destroyed the connection and its query, since Qt
  // warns about a connection still in use otherwise.
  QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
  return readAll(path);
}

class BackupTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The clock is fixed at 9 March 2026 10:00, so a backup made today is named FB followed by
    // 260309, giving FB260309.zip.
    clock_ = std::make_unique<ScopedClock>(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    QString why;
    // Restore and reorganise need the blank database archive and do nothing without it, so each
    // test writes a fresh one.
    ASSERT_TRUE(WriteBlankDatabaseArchive(BlankDatabaseArchivePath(), &why)) << why.toStdString();
    // Every message goes to media_, whose texts the tests read.
    setPrompter(&media_);
    // Known rows that a restore must bring back and a failure must leave: transaction 7 with a
    // Hangul comment and one line with TrsWon 150000.
    sql(QStringLiteral("INSERT INTO Trans (ID, Comment) VALUES (?, ?)"), {7, QStringLiteral("삼월 급여")});
    sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, ExName, TrsWon) VALUES (7, 1, ?, 150000)"),
        {QStringLiteral("홍길동")});
    // The Trans counter is set to 4321; if the schema has no KeyTable row for Trans the UPDATE
    // changes nothing, so the row is inserted instead.
    sql(QStringLiteral("UPDATE KeyTable SET keyval_next = 4321 WHERE tblname = 'Trans'"));
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM KeyTable WHERE tblname = 'Trans'")).toInt() == 0)
      sql(QStringLiteral("INSERT INTO KeyTable (tblname, keyval_next) VALUES ('Trans', 4321)"));
  }
  void TearDown() override {
    // The free-space probe is reset first, so a lambda capturing this test's locals is never
    // called by a later test.
    SetFreeSpaceProbe({});
    CloseWait();
    clock_.reset();
    DbTest::TearDown();
  }
  // Orvan.db lives here, beside the Temp work folder that tests expect gone after every run.
  QString dataDir() const { return home() + QStringLiteral("Data/"); }
  // Creates the folder under home and returns it with a trailing slash, so file names can be
  // appended directly.
  QString folder(const QString& name) const {
    QDir().mkpath(home() + name);
    return home() + name + QLatin1Char('/');
  }
  QString comment() { return scalar(QStringLiteral("SELECT Comment FROM Trans WHERE ID = 7")).toString(); }
  int transKey() { return scalar(QStringLiteral("SELECT keyval_next FROM KeyTable WHERE tblname = 'Trans'")).toInt(); }

  std::unique_ptr<ScopedClock> clock_;
  MediaPrompter media_;
};

TEST(BackupName, AcceptsOnlyTwelveCharacterNamesOfDigitsAndTheFirstVolume) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"FB260309.zip", true}, {"fb260309.ZIP", true}, {"FB260309.001", true}, {"FB260309.002", false},
      {"FB260309.end", false}, {"FB2603a9.zip", false}, {"FB26030.zip", false}, {"XB260309.zip", false},
      {"FB260309.zipx", false},
  };
  // Only a single archive (.zip) or the first volume (.001), in either case of letters, after FB
  // and six digits, twelve characters in all; .002 and .end are later volumes and are refused.
  for (const auto& c : cases) EXPECT_EQ(IsBackupFileName(QString::fromLatin1(c.name)), c.ok) << c.name;
}

TEST_F(BackupTest, RestoreBringsBackTheBackedUpDataAndKeyCountersAndDropsUnknownTables) {
  // A table the backup holds but the program does not know; after the restore it must be gone.
  sql(QStringLiteral("CREATE TABLE Obsolete (x INTEGER)"));
  const QString target = folder(QStringLiteral("usb"));
  // RunMaintCommand ends with a completion message through the prompter; BackupDatabase on its own
  // shows none, as the medium test's single prompt shows.
  ASSERT_TRUE(RunMaintCommand(MaintCommand::Backup, *dm_, target));
  EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("FB260309.zip")));
  EXPECT_EQ(media_.texts.last(), QStringLiteral("자료 받기가 완료되었습니다."));

  // Both a row and a key counter are changed, so the restore must bring back each.
  sql(QStringLiteral("UPDATE Trans SET Comment = '바뀐 자료'"));
  sql(QStringLiteral("UPDATE KeyTable SET keyval_next = 1 WHERE tblname = 'Trans'"));
  ASSERT_TRUE(RunMaintCommand(MaintCommand::Restore, *dm_, target + QStringLiteral("FB260309.zip")));
  EXPECT_EQ(media_.texts.last(), QStringLiteral("자료 복구가 완료되었습니다."));
  EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
  EXPECT_EQ(transKey(), 4321);
  EXPECT_EQ(scalar(QStringLiteral("SELECT ExName FROM TranSub WHERE TransID = 7")).toString(), QStringLiteral("홍길동"));
  EXPECT_FALSE(TableExists(dm_->db(), QStringLiteral("Obsolete")));
  // The restore's work folder is removed once it succeeds.
  EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("Temp")));
  // The table objects read the restored rows.
  EXPECT_TRUE(dm_->tblTrans().isOpen());
}

TEST_F(BackupTest, ASecondBackupOfTheDayReplacesTheFirstAndLeavesNothingBeside) {
  const QString target = folder(QStringLiteral("disk"));
  ASSERT_TRUE(BackupDatabase(dataDir(), target));
  const QByteArray first = readAll(target + QStringLiteral("FB260309.zip"));
  sql(QStringLiteral("UPDATE Trans SET Comment = '두 번째'"));
  // Same day, same name: the second archive replaces the first.
  ASSERT_TRUE(BackupDatabase(dataDir(), target));
  EXPECT_NE(readAll(target + QStringLiteral("FB260309.zip")), first);
  // Only the one file remains in the target, so neither a temporary nor an earlier copy is left
  // beside it.
  EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("FB260309.zip")});

  // The archive holds the database under its plain name, compressed.
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(target + QStringLiteral("FB260309.zip")).constData(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(zip_get_num_entries(z, 0), 1);
  EXPECT_STREQ(zip_get_name(z, 0, 0), "Orvan.db");
  zip_stat_t st;
  // comp_method shows the stored database was deflated.
  zip_stat_index(z, 0, 0, &st);
  EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
  zip_discard(z);
}

TEST_F(BackupTest, ABackupThatFitsTheMediumIsOneZipEvenAfterAskingForTheMedium) {
  const QString drive = folder(QStringLiteral("a"));
  bool inserted = false;
  // -1 until the prompt has been answered stands for no medium in the drive; after that 10 MB are
  // free, far more than the archive needs.
  SetFreeSpaceProbe([&](const QString&) -> qint64 { return inserted ? 10'000'000 : -1; });
  media_.onMessage = [&](const QString& text) {
    // The insert-disk prompt flips the state; any other message is answered Ok.
    if (text == QStringLiteral("디스켓을 넣어 주십시오.")) inserted = true;
    return Ok;
  };
  ASSERT_TRUE(BackupDatabase(dataDir(), drive));
  EXPECT_EQ(QDir(drive).entryList(QDir::Files), QStringList{QStringLiteral("FB260309.zip")});
  // Exactly one prompt: no volume messages and no completion message.
  EXPECT_EQ(media_.texts, QStringList{QStringLiteral("디스켓을 넣어 주십시오.")});
}

TEST_F(BackupTest, ThreeVolumesAreWrittenAcrossMediaAndJoinedBackAskingForEachNext) {
  // Each medium holds a third of the archive and a byte.
  const QString drive = folder(QStringLiteral("a"));
  QString why;
  const QString probeArchive = home() + QStringLiteral("probe.zip");
  // Under the database's own name: the archive names its entry, and a probe
  // whose name is a byte shorter can leave the backup's last bytes to a
  // fourth medium.
  QDir().mkpath(home() + QStringLiteral("probe"));
  const QString snap = home() + QStringLiteral("probe/Orvan.db");
  ASSERT_TRUE(SnapshotDatabase(dataDir() + QStringLiteral("Orvan.db"), snap, &why));
  ASSERT_TRUE(WriteDatabaseArchive({snap}, probeArchive, &why));
  const qint64 size = QFileInfo(probeArchive).size();
  // For a 30000-byte probe archive each medium gets 10001 bytes, so two full media take 20002
  // bytes and the third gets the rest.
  const qint64 capacity = size / 3 + 1;
  auto used = [&] {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(drive).entryInfoList(QDir::Files)) n += f.size();
    return n;
  };
  // A medium reports its capacity less the bytes already on it, so writing a volume uses its room
  // up.
  SetFreeSpaceProbe([&](const QString&) { return capacity - used(); });
  std::vector<QString> shelf;  // the media taken out, in order
  media_.onMessage = [&](const QString& text) {
    // On the message that the medium is full, the drive's files move to a new mediumN folder, as
    // if the disk were taken out and a blank one put in; Ok lets the backup go on.
    if (text.startsWith(QStringLiteral("디스켓의 여유 공간이 부족합니다."))) {
      const QString taken = folder(QStringLiteral("medium%1").arg(shelf.size() + 1));
      for (const QString& f : QDir(drive).entryList(QDir::Files)) QFile::rename(drive + f, taken + f);
      shelf.push_back(taken);
    }
    return Ok;
  };
  // Two media were swapped out, holding .001 and .002; the last part, still in the drive, is named
  // .end.
  ASSERT_TRUE(BackupDatabase(dataDir(), drive));
  ASSERT_EQ(shelf.size(), 2u);
  EXPECT_EQ(QDir(shelf[0]).entryList(QDir::Files), QStringList{QStringLiteral("FB260309.001")});
  EXPECT_EQ(QDir(shelf[1]).entryList(QDir::Files), QStringList{QStringLiteral("FB260309.002")});
  EXPECT_EQ(QDir(drive).entryList(QDir::Files), QStringList{QStringLiteral("FB260309.end")});

  // Restore: the first medium in the drive, the others put in when asked.
  const QString last = folder(QStringLiteral("medium3"));
  // The .end part is taken out as well, making three media in order on the shelf.
  QFile::rename(drive + QStringLiteral("FB260309.end"), last + QStringLiteral("FB260309.end"));
  shelf.push_back(last);
  // Putting a medium in empties the drive and copies that medium's files into it.
  auto insert = [&](const QString& medium) {
    for (const QString& f : QDir(drive).entryList(QDir::Files)) QFile::remove(drive + f);
    for (const QString& f : QDir(medium).entryList(QDir::Files)) QFile::copy(medium + f, drive + f);
  };
  // The restore starts with the first medium in the drive, the one holding the .001 the clerk
  // chooses.
  insert(shelf[0]);
  size_t next = 1;
  media_.texts.clear();
  // Each next-disk prompt puts the following medium in; next stops at the end of the shelf.
  media_.onMessage = [&](const QString& text) {
    if (text == QStringLiteral("다음 디스켓을 넣으십시오.") && next < shelf.size()) insert(shelf[next++]);
    return Ok;
  };
  sql(QStringLiteral("UPDATE Trans SET Comment = '바뀐 자료'"));
  ASSERT_TRUE(RunMaintCommand(MaintCommand::Restore, *dm_, drive + QStringLiteral("FB260309.001")));
  // Two prompts, for the second and third media, then the completion message.
  EXPECT_EQ(media_.texts, (QStringList{QStringLiteral("다음 디스켓을 넣으십시오."),
                                       QStringLiteral("다음 디스켓을 넣으십시오."),
                                       QStringLiteral("자료 복구가 완료되었습니다.")}));
  EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
}

TEST_F(BackupTest, CancellingTheNextMediumEndsTheBackupWithItsMessage) {
  const QString drive = folder(QStringLiteral("a"));
  // The first part is given 100 bytes, after which the medium reports no room, so the program asks
  // for another medium.
  SetFreeSpaceProbe([&](const QString&) -> qint64 { return QDir(drive).isEmpty() ? 100 : 0; });
  media_.onMessage = [](const QString& text) {
    return text.startsWith(QStringLiteral("디스켓의 여유 공간이 부족합니다.")) ? Cancel : Ok;
  };
  EXPECT_FALSE(BackupDatabase(dataDir(), drive));
  EXPECT_EQ(media_.texts.last(), QStringLiteral("자료 백업 처리가 취소되었습니다."));
}

// A backup that needs volumes keeps the day's earlier archive until it is
// whole: cancelled at the second medium, the earlier one is still there.
TEST_F(BackupTest, ACancelledVolumeBackupKeepsTheDaysEarlierArchive) {
  const QString drive = folder(QStringLiteral("a"));
  const QString single = drive + QStringLiteral("FB260309.zip");
  QFile earlier(single);
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("the day's earlier backup");
  earlier.close();
  // Room for a few hundred bytes beside it: more than one medium is needed.
  auto used = [&] {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(drive).entryInfoList(QDir::Files)) n += f.size();
    return n;
  };
  // The earlier archive's own size counts as free, since the new archive would replace it; with
  // its 24 bytes the drive first reports 300, and each part written beside it lowers that.
  SetFreeSpaceProbe([&](const QString&) { return std::max<qint64>(0, 300 + QFileInfo(single).size() - used()); });
  media_.onMessage = [](const QString& text) {
    return text.startsWith(QStringLiteral("디스켓의 여유 공간이 부족합니다.")) ? Cancel : Ok;
  };
  EXPECT_FALSE(BackupDatabase(dataDir(), drive));
  EXPECT_EQ(media_.texts.last(), QStringLiteral("자료 백업 처리가 취소되었습니다."));
  // The earlier archive is still byte for byte what it was.
  EXPECT_EQ(readAll(single), QByteArray("the day's earlier backup"));
}

TEST_F(BackupTest, ABadlyNamedChoiceIsRefused) {
  for (const char* name : {"FB260309.end", "FB26a309.zip"}) {
    writeFile(QStringLiteral("b/") + QLatin1String(name), "x");
    CountingHolder holder(*dm_);
    // Refused for its name alone: the format message is shown and the holder never closed the
    // database.
    EXPECT_FALSE(RestoreDatabase(dataDir(), holder, home() + QStringLiteral("b/") + QLatin1String(name)));
    EXPECT_EQ(media_.texts.last(), QStringLiteral("백업 파일의 형식이 올바르지 않습니다."));
    EXPECT_EQ(holder.closes, 0);
  }
}

// Every archive here is refused before the data folder is touched: the
// files are byte for byte what they were.
TEST_F(BackupTest, ADamagedOrForeignArchiveIsRefusedAndTheDataStayExactlyAsTheyWere) {
  // Flushing first makes the file on disk hold every row, so the snapshot below matches what the
  // database holds.
  dm_->FlushAllTables();
  QString why;
  const QString snap = home() + QStringLiteral("snap.db");
  ASSERT_TRUE(SnapshotDatabase(dataDir() + QStringLiteral("Orvan.db"), snap, &why));
  // The good database's bytes, reused by most of the archives below.
  const QByteArray good = readAll(snap);
  QByteArray broken = good;
  // Pages 2 and 3 overwritten: the file still opens, its tables do not check.
  for (int i = 4096; i < 3 * 4096 && i < broken.size(); ++i) broken[i] = char(i * 7);

  // All cases reuse the name FB260301.zip, which passes the name check, so each one is refused for
  // its content.
  const QString dir = folder(QStringLiteral("bad"));
  struct Case {
    const char* what;
    std::function<void(const QString&)> make;
  };
  const std::vector<Case> cases = {
      {"bad checksum",
       [&](const QString& p) {
         writeZip(p, {{"Orvan.db", good}});
         QByteArray z = readAll(p);
         // The entry is stored uncompressed, so the database's first 64 bytes appear verbatim;
         // 5000 bytes past their start lies inside the entry's data, and flipping a byte there
         // breaks its CRC.
         const int at = int(z.indexOf(good.left(64))) + 5000;  // inside the stored data
         z[at] = char(z[at] ^ 0x55);
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(z);
       }},
      {"truncated",
       [&](const QString& p) {
         writeZip(p, {{"Orvan.db", good}});
         QFile f(p);
         // Half the archive is cut off, central directory included.
         ASSERT_TRUE(f.resize(f.size() / 2));
       }},
      {"entry outside the folder", [&](const QString& p) { writeZip(p, {{"../Orvan.db", good}}); }},
      {"entry in a folder", [&](const QString& p) { writeZip(p, {{"Orvan.db", good}, {"a/b.db", good}}); }},
      {"not a database file", [&](const QString& p) { writeZip(p, {{"Orvan.db", good}, {"notes.txt", "hello"}}); }},
      {"fails its integrity check", [&](const QString& p) { writeZip(p, {{"Orvan.db", broken}}); }},
      {"not a database at all", [&](const QString& p) { writeZip(p, {{"Orvan.db", QByteArray(8192, 'x')}}); }},
      {"without the database", [&](const QString& p) { writeZip(p, {{"Other.db", good}}); }},
      {"a database of another program",
       [&](const QString& p) {
         // The notes table belongs to no catalogue of this program, and the file is built from an
         // empty database rather than the blank schema.
         writeZip(p, {{"Orvan.db", foreignDatabase(home() + QStringLiteral("other.db"),
                                                   {QStringLiteral("CREATE TABLE notes (id INTEGER, body TEXT)"),
                                                    QStringLiteral("INSERT INTO notes VALUES (1, 'x')")},
                                                   false)}});
       }},
      {"a line table without its amount column",
       [&](const QString& p) {
         // The blank schema with TranSub's TrsWon column dropped.
         writeZip(p, {{"Orvan.db", foreignDatabase(home() + QStringLiteral("other.db"),
                                                   {QStringLiteral("ALTER TABLE TranSub DROP COLUMN TrsWon")}, true)}});
       }},
      {"amounts kept as text",
       [&](const QString& p) {
         // TrsWon exists, but with TEXT affinity, the original column renamed away.
         writeZip(p, {{"Orvan.db", foreignDatabase(home() + QStringLiteral("other.db"),
                                                   {QStringLiteral("ALTER TABLE TranSub RENAME COLUMN TrsWon TO Won"),
                                                    QStringLiteral("ALTER TABLE TranSub ADD COLUMN TrsWon TEXT")},
                                                   true)}});
       }},
  };
  // Taken once before all cases; each case must leave exactly these files and bytes.
  const auto before = folderDigest(dataDir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString archive = dir + QStringLiteral("FB260301.zip");
    c.make(archive);
    // A fresh holder per case, so closes counts only that case's restore.
    CountingHolder holder(*dm_);
    media_.texts.clear();
    EXPECT_FALSE(RestoreDatabase(dataDir(), holder, archive));
    // No close: the refusal came before the open database was touched.
    EXPECT_EQ(holder.closes, 0);
    EXPECT_EQ(folderDigest(dataDir()), before);
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("Temp")));
    // The clerk is told in Korean what to do; the archive library's and the
    // engine's own English goes to the log only.
    ASSERT_EQ(media_.texts.size(), 1);
    // Exactly one message, and it must contain both of these sentences.
    EXPECT_TRUE(media_.texts[0].contains(QStringLiteral("다른 백업 파일을 선택하여 주십시오."))) << media_.texts[0].toStdString();
    EXPECT_TRUE(media_.texts[0].contains(QStringLiteral("기존 자료는 그대로 보존되어 있습니다.")));
    // Three Latin letters in a row would mean English text from the archive library or the engine
    // had reached the clerk.
    EXPECT_FALSE(media_.texts[0].contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}")))) << media_.texts[0].toStdString();
  }
  EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
}

// Another program reading the database keeps the restore from replacing it:
// the clerk is told which programs to close, in Korean, and nothing changes.
TEST_F(BackupTest, ARestoreBlockedByAnotherReaderSaysWhatToCloseAndKeepsTheData) {
  const QString target = folder(QStringLiteral("usb"));
  ASSERT_TRUE(RunMaintCommand(MaintCommand::Backup, *dm_, target));
  sql(QStringLiteral("UPDATE Trans SET Comment = '바뀐 자료'"));
  {
    // A second connection to the live database file.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    other.setDatabaseName(dataDir() + QStringLiteral("Orvan.db"));
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    // BEGIN followed by a read that returns a row keeps a read transaction open on the file, which
    // the restore then finds in use.
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Trans")) && q.next());
    media_.texts.clear();
    CountingHolder holder(*dm_);
    EXPECT_FALSE(RestoreDatabase(dataDir(), holder, target + QStringLiteral("FB260309.zip")));
    // Query, transaction and connection are all ended inside the block, so removeDatabase below
    // finds no connection still in use.
    q.finish();
    other.rollback();
    other.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("reader"));
  ASSERT_FALSE(media_.texts.isEmpty());
  // The message names the programs that may be holding the data.
  EXPECT_TRUE(media_.texts.last().contains(QStringLiteral("orvanctl 또는 예약된 송수신이 자료를 쓰고 있지 않은지")))
      << media_.texts.last().toStdString();
  // The engine's English wording for the lock must not reach the clerk.
  EXPECT_FALSE(media_.texts.last().contains(QStringLiteral("locked")));
  // The comment changed after the backup is still there, so the restore replaced nothing.
  EXPECT_EQ(comment(), QStringLiteral("바뀐 자료"));
}

// The box a clerk sees for a damaged backup: run only with SCREENSHOT_DIR set.
TEST_F(BackupTest, RestoreFailurePicture) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  const QString archive = folder(QStringLiteral("bad")) + QStringLiteral("FB260301.zip");
  QFile f(archive);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 4096 bytes of 'x' are no zip archive, so the restore fails at the archive.
  f.write(QByteArray(4096, 'x'));
  f.close();
  GuiPrompter gui;
  setPrompter(&gui);
  QTimer poll;
  bool shot = false;
  // Every 50 ms the timer looks for a modal message box; once one is up it is drawn, saved as a
  // picture and closed with its default button (or accepted when it has none), letting
  // RestoreDatabase return.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    QApplication::processEvents();
    shot = box->grab().save(dir + QStringLiteral("/restore_failed.png"));
    box->defaultButton() ? box->defaultButton()->click() : box->accept();
  });
  poll.start(50);
  CountingHolder holder(*dm_);
  EXPECT_FALSE(RestoreDatabase(dataDir(), holder, archive));
  poll.stop();
  // media_ is put back before gui goes out of scope.
  setPrompter(&media_);
  EXPECT_TRUE(shot);
}

// An archive that unpacks into far more than it holds is refused before it
// fills the disk, also when it lies about its sizes; nothing of it stays.
TEST_F(BackupTest, AnArchiveThatInflatesBeyondItsBoundIsRefusedWithoutWritingIt) {
  dm_->FlushAllTables();
  QString why;
  const QString snap = home() + QStringLiteral("snap.db");
  ASSERT_TRUE(SnapshotDatabase(dataDir() + QStringLiteral("Orvan.db"), snap, &why));
  // A sound database with 160 MB of zeros behind it: the engine reads it.
  const QByteArray bomb = readAll(snap) + QByteArray(160 << 20, '\0');
  // Both cases write the same name into this folder, each overwriting the last.
  const QString dir = folder(QStringLiteral("bomb"));
  const struct {
    const char* what;
    quint32 declared;  // 0: the true size
  } cases[] = {{"declaring its size", 0}, {"declaring one megabyte", 1u << 20}};
  const auto before = folderDigest(dataDir());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString archive = dir + QStringLiteral("FB260301.zip");
    // Deflated at level 9, the 160 MiB of zeros shrink below the 2 MiB that the assert below
    // checks.
    writeZip(archive, {{"Orvan.db", bomb, true}});
    // The second case lowers the declared size to 1 MiB in both headers, so the bound must hold
    // while unpacking, not only when the header is read.
    if (c.declared) declareSize(archive, c.declared);
    ASSERT_LT(QFileInfo(archive).size(), 2 << 20);
    // Measured before and after: unpacking the whole entry would add at least 160 MiB to wchar.
    const qint64 start = bytesWritten();
    ASSERT_GE(start, 0);
    CountingHolder holder(*dm_);
    EXPECT_FALSE(RestoreDatabase(dataDir(), holder, archive));
    // Under 16 MiB written in all, a tenth of the zeros alone.
    EXPECT_LT(bytesWritten() - start, qint64(16) << 20) << "unpacked before it was refused";
    EXPECT_EQ(holder.closes, 0);
    EXPECT_EQ(folderDigest(dataDir()), before);
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("Temp")));
  }
  EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
}

// A commit that lands between the copy and the swap (here: while the holder
// closes the database) would be thrown away; the reorganise starts again
// from a copy that has it.
TEST_F(BackupTest, AReorganiseStartsAgainWhenSomethingWasCommittedSinceItsCopy) {
  // A holder that commits a change through its own connection the first time it is asked to close,
  // after the reorganise has made its copy.
  struct IntrudingHolder : CountingHolder {
    using CountingHolder::CountingHolder;
    QString path;
    void close() override {
      // Only the first close intrudes; the later one just closes.
      if (closes == 0) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("intruder"));
        d.setDatabaseName(path);
        EXPECT_TRUE(d.open());
        QSqlQuery q(d);
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE Trans SET Comment = '도중에 받은 결과'")));
        d.close();
      }
      // removeDatabase runs after d has gone out of scope at the end of the if block.
      QSqlDatabase::removeDatabase(QStringLiteral("intruder"));
      CountingHolder::close();
    }
  };
  dm_->FlushAllTables();
  IntrudingHolder holder(*dm_);
  holder.path = dataDir() + QStringLiteral("Orvan.db");
  // Two closes, one per pass, and the comment committed during the first survives.
  ASSERT_TRUE(ReorganiseDatabase(dataDir(), holder));
  EXPECT_EQ(holder.closes, 2);
  EXPECT_EQ(comment(), QStringLiteral("도중에 받은 결과"));
  // The single TranSub line is there once after both passes.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub")).toInt(), 1);
}

// Killed backups, restores and reorganisations leave their work folders;
// the next one clears them.
TEST_F(BackupTest, WorkFoldersOfKilledRunsAreClearedByTheNext) {
  const QString target = folder(QStringLiteral("usb"));
  const struct {
    const char* what;
    std::function<bool()> run;
  } cases[] = {
      {"backup", [&] { return BackupDatabase(dataDir(), target); }},
      {"restore",
       [&] {
         CountingHolder holder(*dm_);
         return RestoreDatabase(dataDir(), holder, target + QStringLiteral("FB260309.zip"));
       }},
      {"reorganise",
       [&] {
         CountingHolder holder(*dm_);
         return ReorganiseDatabase(dataDir(), holder);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Before each run, junk Orvan.db files are planted in a home folder named like backup-XXXXXX
    // and in Temp/copy under the data folder, as a killed run would leave them.
    for (const QString& left : QStringList{home() + QStringLiteral("backup-Ab12Cd/"), dataDir() + QStringLiteral("Temp/copy/")}) {
      QDir().mkpath(left);
      QFile junk(left + QStringLiteral("Orvan.db"));
      ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
      junk.write(QByteArray(4096, 'x'));
    }
    // The backup runs first, so the restore case finds today's FB260309.zip.
    ASSERT_TRUE(c.run());
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("backup-Ab12Cd")));
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("Temp")));
  }
}

TEST_F(BackupTest, AReorganiseWhoseCopyFailsLeavesTheOldDatabase) {
  // A blank database whose Trans table refuses every row: the pour fails
  // half way through the tables.
  const QString tmp = home() + QStringLiteral("blank.db");
  QString why;
  ASSERT_TRUE(WriteBlankDatabase(tmp, &why));
  {
    QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blankedit"));
    b.setDatabaseName(tmp);
    ASSERT_TRUE(b.open());
    QSqlQuery q(b);
    // RAISE(ABORT) fails every insert into Trans, and with it the reorganise's copy.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Trans BEGIN SELECT RAISE(ABORT, 'no'); END")));
    b.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("blankedit"));
  // Renamed to Orvan.db before archiving, since the archive stores each file under its own name.
  const QString renamed = home() + QStringLiteral("Orvan.db");
  QFile::rename(tmp, renamed);
  // Replaces the blank database archive SetUp wrote.
  ASSERT_TRUE(WriteDatabaseArchive({renamed}, BlankDatabaseArchivePath(), &why));

  media_.onMessage = [](const QString&) { return No; };  // no backup first
  // Refused, with the row and the line count unchanged and no completion message.
  EXPECT_FALSE(RunMaintCommand(MaintCommand::Reorganise, *dm_));
  EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub")).toInt(), 1);
  EXPECT_FALSE(media_.texts.contains(QStringLiteral("자료 재정리가 완료되었습니다.")));
  EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("Temp")));
}

TEST_F(BackupTest, ReorganiseBringsAnOldDatabaseToTheCurrentSchemaKeepingItsRows) {
  // An old database: before the consent functions, so the step-added
  // columns and tables are missing.
  dm_->CloseDatabase();
  // The database and its write-ahead log are both removed, so nothing of the current database is
  // left beside the old one made below.
  QFile::remove(dataDir() + QStringLiteral("Orvan.db"));
  QFile::remove(dataDir() + QStringLiteral("Orvan.db-wal"));
  {
    QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
    o.setDatabaseName(dataDir() + QStringLiteral("Orvan.db"));
    ASSERT_TRUE(o.open());
    // Only the tables of the pre-consent catalogue are created.
    CreateMissingTables(o, PreConsentCatalogue());
    QSqlQuery q(o);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO BankCode (ID, Name) VALUES ('88', '신한')")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO KeyTable (tblname, keyval_next) VALUES ('Cms', 77)")));
    o.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("old"));
  media_.onMessage = [](const QString&) { return No; };
  ASSERT_TRUE(RunMaintCommand(MaintCommand::Reorganise, *dm_));
  EXPECT_EQ(media_.texts.last(), QStringLiteral("자료 재정리가 완료되었습니다."));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM BankCode WHERE ID = '88'")).toString(), QStringLiteral("신한"));
  // SENDVERSION, missing from the old BankCode, holds "0" for the kept row.
  EXPECT_EQ(scalar(QStringLiteral("SELECT SENDVERSION FROM BankCode WHERE ID = '88'")).toString(), QStringLiteral("0"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT keyval_next FROM KeyTable WHERE tblname = 'Cms'")).toInt(), 77);
  // A table missing from the old catalogue now exists.
  EXPECT_TRUE(TableExists(dm_->db(), QStringLiteral("SahooMain")));
}

TEST_F(BackupTest, WithoutTheBlankDatabaseRestoreAndReorganiseDoNothingAndSayNothing) {
  const QString target = folder(QStringLiteral("usb"));
  ASSERT_TRUE(BackupDatabase(dataDir(), target));
  // The blank archive is removed after the backup, so a valid backup exists and only the missing
  // blank database stops them.
  QFile::remove(BlankDatabaseArchivePath());
  media_.texts.clear();
  media_.onMessage = [](const QString&) { return No; };
  CountingHolder holder(*dm_);
  EXPECT_FALSE(RestoreDatabase(dataDir(), holder, target + QStringLiteral("FB260309.zip")));
  EXPECT_FALSE(ReorganiseDatabase(dataDir(), holder));
  // Not even a message is shown, and the database was never closed.
  EXPECT_TRUE(media_.texts.isEmpty());
  EXPECT_EQ(holder.closes, 0);
}

TEST_F(BackupTest, ATargetThatCannotBeCreatedOffersCancelAndKeepsTheDaysEarlierBackup) {
  const QString target = folder(QStringLiteral("usb"));
  ASSERT_TRUE(BackupDatabase(dataDir(), target));
  const QByteArray first = readAll(target + QStringLiteral("FB260309.zip"));
  // A folder where the new archive would be written: the file cannot be made.
  ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("FB260309.zip.part")));
  // Counts the messages about the file that cannot be made.
  int asked = 0;
  media_.onMessage = [&](const QString& text) {
    if (!text.startsWith(QStringLiteral("파일 "))) return Ok;
    // The file the user chose is named, not the one written beside it.
    EXPECT_EQ(text, QStringLiteral("파일 %1를 생성할 수 없습니다.\r\r확인하여 주십시오.").arg(target + QStringLiteral("FB260309.zip")));
    // The first is answered Ok to try again, the second Cancel, so asked ends at 2.
    return ++asked < 2 ? Ok : Cancel;  // once more, then give up
  };
  sql(QStringLiteral("UPDATE Trans SET Comment = '두 번째'"));
  EXPECT_FALSE(BackupDatabase(dataDir(), target));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(media_.texts.last(), QStringLiteral("자료 백업 처리가 취소되었습니다."));
  // The day's earlier archive is kept byte for byte.
  EXPECT_EQ(readAll(target + QStringLiteral("FB260309.zip")), first);
}

// The wait window's texts, in the order a restore shows them.
TEST_F(BackupTest, RestoreShowsItsStepsInTheWaitWindow) {
  // Records each text given to the wait window, from messages and progress alike, and reports
  // itself as shown.
  struct Recorder : WaitIndicator {
    QStringList texts;
    void showMessage(const QString& t) override { texts << t; }
    void showProgress(const QString& t, int, int, bool) override { texts << t; }
    void setPosition(int, const QString&) override {}
    void hide() override {}
    void reshow() override {}
    void close() override {}
    bool exists() const override { return true; }
    bool isVisible() const override { return true; }
  } recorder;
  const QString target = folder(QStringLiteral("usb"));
  ASSERT_TRUE(BackupDatabase(dataDir(), target));
  setWaitIndicator(&recorder);
  const bool ok = RunMaintCommand(MaintCommand::Restore, *dm_, target + QStringLiteral("FB260309.zip"));
  // Reset before the assertion, so a failed ASSERT returning early never leaves the indicator
  // pointing at this local.
  setWaitIndicator(nullptr);
  ASSERT_TRUE(ok);
  // The five steps, in the order the restore shows them.
  EXPECT_EQ(recorder.texts, (QStringList{QStringLiteral("압축을 해제하고 있습니다"), QStringLiteral("초기 자료를 생성중입니다."),
                                         QStringLiteral("자료 복사중..."), QStringLiteral("기존 자료를 삭제하고 있습니다"),
                                         QStringLiteral("자료를 열고 있습니다.")}));
}

TEST_F(BackupTest, OrvanctlBacksUpRestoresAndReorganises) {
  // Runs the command-line entry with its own streams and returns the exit code together with
  // stdout and stderr joined.
  auto ctl = [this](const QStringList& args) {
    dm_.reset();  // one data module per process: the command opens its own
    QString out, err;
    QTextStream o(&out), e(&err);
    const int rc = RunCtl(args, o, e);
    o.flush();
    e.flush();
    // A new data module reopens the data folder, so the test's queries see what the command did.
    dm_ = std::make_unique<TFbDM>(dataDir());
    return std::make_pair(rc, QString(out + err));
  };
  const QString target = folder(QStringLiteral("nightly"));
  auto r = ctl({QStringLiteral("backup"), target});
  ASSERT_EQ(r.first, 0) << r.second.toStdString();
  // backup prints the archive's full path.
  EXPECT_EQ(r.second.trimmed(), target + QStringLiteral("FB260309.zip"));
  sql(QStringLiteral("UPDATE Trans SET Comment = '바뀐 자료'"));
  // restore without a file name: exit code 2.
  EXPECT_EQ(ctl({QStringLiteral("restore")}).first, 2);
  r = ctl({QStringLiteral("restore"), target + QStringLiteral("FB260309.zip")});
  ASSERT_EQ(r.first, 0) << r.second.toStdString();
  EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
  // A later volume's name is refused with exit code 1.
  EXPECT_EQ(ctl({QStringLiteral("restore"), target + QStringLiteral("FB260309.end")}).first, 1);
  EXPECT_EQ(ctl({QStringLiteral("reorganise")}).first, 0);
  EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
  EXPECT_EQ(transKey(), 4321);

  // While an exchange holds the work lock, each of them (and an import) is
  // told and changes nothing; the menu's commands too.
  qputenv("ORVAN_LOCK_WAIT", "0");
  {
    // The work lock is held under the exchange's name, as a running exchange would hold it.
    WorkLock exchange(QStringLiteral("송수신"));
    ASSERT_TRUE(exchange.tryLock());
    sql(QStringLiteral("UPDATE Trans SET Comment = '바뀐 자료'"));
    // The three maintenance commands, an import and a postaudit fetch are all refused while the
    // lock is held.
    const QStringList commands[] = {{QStringLiteral("backup"), folder(QStringLiteral("other"))},
                                    {QStringLiteral("restore"), target + QStringLiteral("FB260309.zip")},
                                    {QStringLiteral("reorganise")},
                                    {QStringLiteral("import"), QStringLiteral("--layout"), QStringLiteral("기본"),
                                     home() + QStringLiteral("lines.csv"), QStringLiteral("--batch"), QStringLiteral("7")},
                                    {QStringLiteral("postaudit"), QStringLiteral("fetch")}};
    for (const QStringList& args : commands) {
      SCOPED_TRACE(args.first().toStdString());
      r = ctl(args);
      EXPECT_EQ(r.first, 1);
      // The message names the lock's holder and an opening parenthesis; what follows is not
      // checked.
      EXPECT_TRUE(r.second.contains(QStringLiteral("송수신 또는 자료 정리 작업이 진행중입니다: 송수신 (")))
          << r.second.toStdString();
      EXPECT_EQ(comment(), QStringLiteral("바뀐 자료"));
    }
    // The refused backup wrote nothing into its target.
    EXPECT_TRUE(QDir(folder(QStringLiteral("other"))).isEmpty());
    // The menu's path through RunMaintCommand is refused the same way, with the lock message shown
    // first.
    for (MaintCommand m : {MaintCommand::Backup, MaintCommand::Restore, MaintCommand::Reorganise}) {
      media_.texts.clear();
      EXPECT_FALSE(RunMaintCommand(m, *dm_, target + QStringLiteral("FB260309.zip")));
      ASSERT_FALSE(media_.texts.isEmpty());
      EXPECT_TRUE(media_.texts.first().startsWith(QStringLiteral("송수신 또는 자료 정리 작업이 진행중입니다: 송수신 (")))
          << media_.texts.first().toStdString();
      EXPECT_EQ(comment(), QStringLiteral("바뀐 자료"));
    }
  }
  // Given time, a command waits for the holder to finish and then runs.
  qputenv("ORVAN_LOCK_WAIT", "30");
  {
    // Held through a pointer so that the finisher thread can unlock it after 400 ms.
    auto exchange = std::make_unique<WorkLock>(QStringLiteral("송수신"));
    ASSERT_TRUE(exchange->tryLock());
    std::thread finisher([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      exchange->unlock();
    });
    QElapsedTimer waited;
    waited.start();
    r = ctl({QStringLiteral("restore"), target + QStringLiteral("FB260309.zip")});
    finisher.join();
    EXPECT_EQ(r.first, 0) << r.second.toStdString();
    // At least 350 ms waited, a margin under the 400 ms hold for timer coarseness.
    EXPECT_GE(waited.elapsed(), 350);
    EXPECT_EQ(comment(), QStringLiteral("삼월 급여"));
  }
  // Removed so that later tests do not inherit the wait.
  qunsetenv("ORVAN_LOCK_WAIT");
}

}  // namespace
