#pragma once
// The database files as a whole: consistent copies of a live database,
// archives of them, archives proven sound before anything is taken from
// them, the blank database, pouring one database into another and putting
// a rebuilt database in place of the live one without ever leaving the data
// folder without a complete database.
#include <QString>
#include <QStringList>
#include <functional>

namespace orvan {

// The one database file of the data folder.
QString LiveDatabaseName();  // "Orvan.db"

// A consistent copy of the database at `source` (its committed state at one
// moment, also while other connections write) into the new file `target`,
// without write-ahead log. False with the reason.
bool SnapshotDatabase(const QString& source, const QString& target, QString* error);

// A zip archive of the files (deflate level 9, each entry under its plain
// file name), written at `archive`. False with the reason.
bool WriteDatabaseArchive(const QStringList& files, const QString& archive, QString* error);

// Extracts a database archive into the empty folder `target`, refusing the
// archive as a whole unless every entry is a plain database file name
// ("name.db", no folders), no name repeats, every entry reads back with its
// checksum and every extracted file is a database that passes the engine's
// integrity check. The archive must also fit: its declared sizes within the
// target's free room, and no more than kMaxInflation times what it holds
// packed beyond the first kInflationAllowance bytes (a database never packs
// like a run of zeros does); an entry that writes more than it declared is
// stopped there. Returns the extracted names; empty with the reason when
// refused, and then the extracted files are removed again.
QStringList ExtractDatabaseArchive(const QString& archive, const QString& target, QString* error);
inline constexpr qint64 kMaxInflation = 100;
inline constexpr qint64 kInflationAllowance = qint64(64) << 20;

// True when the file is a database of this program: every table the schema
// catalogue names (those the schema steps add may be missing: a backup of
// an older version), each with every column the catalogue names for it, of
// the kind of value the catalogue gives it. False with the reason.
bool CheckOrvanDatabase(const QString& path, QString* error);

// The number of tables of a database (0 when it cannot be read).
int TableCount(const QString& path);

// True when the file opens as a database and its integrity check says "ok".
bool CheckDatabaseIntegrity(const QString& path, QString* error);

// A database holding every table of the schema catalogue, empty, with its
// indexes; and the same as a zip archive (what the build stages as
// "BlankDb.bin").
bool WriteBlankDatabase(const QString& path, QString* error);
bool WriteBlankDatabaseArchive(const QString& archive, QString* error);

// Copies every row of every table of `from` that `into` also has into it;
// columns the old table lacks take the value the schema steps give them.
// Rows whose key exists replace it. A table `into` lacks is left behind.
// `step` runs once per table of `from`. All in one transaction: false with
// the reason and `into` unchanged on any failure.
bool PourDatabase(const QString& from, const QString& into, const std::function<void()>& step, QString* error);

// Moves the committed content of a database's write-ahead log into the file
// so that the file alone is the database. False when a log remains (another
// program holds the database).
bool SettleWriteAheadLog(const QString& path, QString* error);

// Whoever holds the live database: closes it before it is replaced, opens
// (and upgrades) it afterwards.
class DatabaseHolder {
 public:
  virtual ~DatabaseHolder() = default;
  virtual void close() = 0;
  virtual bool openAndUpgrade(const QString& dataDir) = 0;
};

// Tells whether anything was committed to a database since the watch began
// (another connection's commit, in this process or any other). Begun
// before a copy of the database is taken, asked once more just before the
// copy replaces it: a swap must never throw away work committed meanwhile.
class CommitWatch {
 public:
  explicit CommitWatch(const QString& path);
  ~CommitWatch();
  CommitWatch(const CommitWatch&) = delete;
  CommitWatch& operator=(const CommitWatch&) = delete;
  // False with the reason when something was committed (or the database
  // cannot be asked); ends the watch either way.
  bool unchanged(QString* error);
  bool changed() const { return changed_; }

 private:
  struct Impl;
  Impl* d_;
  bool changed_ = false;
};

// Puts the rebuilt database `staged` in place of the data folder's
// database with one rename, keeping the old file (hard link in `keepDir`)
// until the holder has opened and upgraded the new one; when that fails the
// old file is renamed back and opened again. At every moment the data folder
// holds either the old database or the complete new one.
// `watch`, when given, is asked once the holder has closed the database:
// a database changed since the copy began is left in place.
bool SwapInDatabase(const QString& staged, const QString& dataDir, const QString& keepDir, DatabaseHolder& holder,
                    QString* error, CommitWatch* watch = nullptr);

}  // namespace orvan
