/*
 * Moves whole SQLite database files between the data folder, snapshots and zip archives, through
 * the SQLite C API. SnapshotDatabase copies a file with the backup API. WriteDatabaseArchive
 * deflates files into temporary streams and hands them to libzip unchanged. ExtractDatabaseArchive
 * unpacks only plainly named .db entries, after checking declared sizes and free space, then
 * checks each file's integrity. CheckOrvanDatabase compares a file's tables and column affinities
 * with the schema catalogue, and PourDatabase copies rows from an older file into the current
 * schema by column name. SwapInDatabase closes the holder, can confirm through a CommitWatch that
 * nobody committed meanwhile, settles the log, keeps the old file aside, renames the staged file
 * in and reopens, restoring the old file if the new one fails.
 */
#include "maint/dbarchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "db/schema.h"
#include "db/fbdm.h"

namespace orvan {
namespace {

// Every error report passes through here, so callers may pass a null error pointer.
void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// One engine connection, closed with its owner.
class Engine {
 public:
  Engine(const QString& path, int flags) {
    // rc_ keeps the open result; SQLite usually returns a handle even when opening fails, which
    // lastError reads and the destructor closes. The 5 second busy timeout lets calls wait out
    // another connection's lock.
    rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (db_) sqlite3_busy_timeout(db_, 5000);
  }
  ~Engine() { sqlite3_close_v2(db_); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3* get() const { return db_; }
  // A null handle means SQLite could not allocate a connection, hence the fixed text.
  QString lastError() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory"); }
  bool exec(const QString& sql, QString* error) {
    char* msg = nullptr;
    // Runs the SQL with no result callback. On failure the error names the SQL and the engine's
    // message, and the message buffer is freed.
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    setError(error, sql + QStringLiteral(": ") + QString::fromUtf8(msg ? msg : sqlite3_errmsg(db_)));
    sqlite3_free(msg);
    return false;
  }

 private:
  sqlite3* db_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

class Statement {
 public:
  Statement(sqlite3* db, const QString& sql) {
    // ok() must be checked before stepping; the destructor finalizes even a failed prepare, whose
    // statement is null.
    rc_ = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st_, nullptr);
  }
  ~Statement() { sqlite3_finalize(st_); }
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return st_; }
  QString text(int col) const {
    // A NULL column arrives as a null pointer and becomes a null QString.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, col)));
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// Double-quotes an identifier and doubles any inner quote, so a"b becomes "a""b".
QString quotedName(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

void bindValue(sqlite3_stmt* st, int index, const QVariant& v) {
  // Integer and boolean variants bind as 64-bit integers and doubles as reals. Invalid or null
  // variants bind as NULL, and anything else as UTF-8 text; SQLITE_TRANSIENT makes SQLite copy the
  // temporary byte array before it goes away.
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: sqlite3_bind_int64(st, index, v.toLongLong()); break;
    case QMetaType::Double: sqlite3_bind_double(st, index, v.toDouble()); break;
    default:
      if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
      } else {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      }
  }
}

// Column names of a table of the schema `schema` ("main", "old").
QStringList columnsOf(sqlite3* db, const QString& schema, const QString& table) {
  QStringList out;
  // Row column 1 of table_info is the column name; a failed prepare gives an empty list.
  Statement st(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quotedName(table)));
  if (!st.ok()) return out;
  while (sqlite3_step(st.get()) == SQLITE_ROW) out << st.text(1);
  return out;
}

QStringList tablesOf(sqlite3* db, const QString& schema) {
  QStringList out;
  // Gives user tables in creation order, leaving out the engine's own sqlite_ tables. The schema
  // name is pasted in unquoted.
  Statement st(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                  "ORDER BY rowid")
                       .arg(schema));
  while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) out << st.text(0);
  return out;
}

// Matching ignores case, as SQLite identifiers do.
bool containsName(const QStringList& list, const QString& name) { return list.contains(name, Qt::CaseInsensitive); }

// An entry name is taken only as a plain database file name: nothing that
// could reach outside the folder it is extracted into.
bool isPlainDatabaseName(const QByteArray& raw) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}\\.[dD][bB]$"));
  // Separators and ".." are refused first. The pattern then needs 1 to 64 characters, the first a
  // letter, digit or underscore, before a .db suffix in any case. "orvan.db" passes; ".db" and
  // "../x.db" fail.
  if (raw.contains('/') || raw.contains('\\') || raw.contains("..")) return false;
  return plain.match(QString::fromLatin1(raw)).hasMatch();
}

}  // namespace

QString LiveDatabaseName() { return TFbDM::kDatabaseFile; }

bool SnapshotDatabase(const QString& source, const QString& target, QString* error) {
  if (!QFileInfo::exists(source)) {
    setError(error, source + QStringLiteral(": 파일이 없습니다."));
    return false;
  }
  // The old target is removed so the backup writes into a fresh file.
  QFile::remove(target);
  {
    // This block closes both connections before true is returned, so the copy is complete on disk
    // when the caller sees success.
    Engine from(source, SQLITE_OPEN_READONLY);
    Engine to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!from.ok() || !to.ok()) {
      setError(error, (from.ok() ? target + QStringLiteral(": ") + to.lastError()
                                 : source + QStringLiteral(": ") + from.lastError()));
      return false;
    }
    // One step copies every page under one read transaction of the source:
    // the copy is the committed state of one moment.
    sqlite3_backup* b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!b) {
      setError(error, to.lastError());
      return false;
    }
    int rc;
    do {
      // Step -1 asks for all pages at once. A busy or locked source waits 50 ms and retries; any
      // other code ends the loop, and only SQLITE_DONE counts as success.
      rc = sqlite3_backup_step(b, -1);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
      setError(error, source + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(rc)));
      // A partial copy is deleted.
      QFile::remove(target);
      return false;
    }
    // The copy stands alone: no log file beside it.
    if (!to.exec(QStringLiteral("PRAGMA journal_mode=DELETE"), error)) return false;
  }
  return true;
}

namespace {

// One entry's data deflated beforehand, handed to the archive as it is.
struct Deflated {
  QString path;  // the raw deflate stream
  // Uncompressed and compressed byte counts and the CRC-32 of the uncompressed data, all reported
  // to libzip so it can store the stream without compressing again.
  zip_uint64_t size = 0, compressed = 0;
  uLong crc = 0;
  // deflateFile writes the temporary stream through this file, and deflatedSource later reads it
  // back through it.
  QFile file;
  // deflatedSource records read or open errors here for libzip to fetch.
  zip_error_t zerror;
  Deflated() { zip_error_init(&zerror); }
  ~Deflated() { zip_error_fini(&zerror); }
};

// Level 9 with the match search bounded: on database pages, full of like
// records, the unbounded search costs eight times the time for a few bytes.
bool deflateFile(const QString& source, Deflated& out, QString* error) {
  QFile in(source);
  out.file.setFileName(out.path);
  if (!in.open(QIODevice::ReadOnly) || !out.file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    setError(error, (in.isOpen() ? out.path + QStringLiteral(": ") + out.file.errorString()
                                 : source + QStringLiteral(": ") + in.errorString()));
    return false;
  }
  z_stream z{};
  // Negative window bits give a raw deflate stream without zlib header or trailer, the form a zip
  // entry holds.
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    setError(error, QStringLiteral("deflateInit2"));
    return false;
  }
  // The arguments are good length 32, lazy and nice lengths 258, and a chain of 128, which bounds
  // the match search.
  deflateTune(&z, 32, 258, 258, 128);
  out.crc = crc32(0, nullptr, 0);
  // Two 256 KiB buffers per thread, reused on every call.
  static thread_local QByteArray inBuf(1 << 18, Qt::Uninitialized), outBuf(1 << 18, Qt::Uninitialized);
  bool ok = true;
  int flush = Z_NO_FLUSH;
  while (ok && flush != Z_FINISH) {
    const qint64 got = in.read(inBuf.data(), inBuf.size());
    if (got < 0) {
      setError(error, source + QStringLiteral(": ") + in.errorString());
      ok = false;
      break;
    }
    out.size += zip_uint64_t(got);
    out.crc = crc32(out.crc, reinterpret_cast<const Bytef*>(inBuf.constData()), uInt(got));
    // Z_FINISH goes with the last chunk, at end of file or on a zero-byte read; an empty file
    // reads 0 bytes once and finishes at once.
    flush = in.atEnd() || got == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(inBuf.data());
    z.avail_in = uInt(got);
    // deflate is called until it leaves room in the output buffer, which means it has taken all of
    // this chunk.
    do {
      z.next_out = reinterpret_cast<Bytef*>(outBuf.data());
      z.avail_out = uInt(outBuf.size());
      deflate(&z, flush);
      const qint64 have = outBuf.size() - qint64(z.avail_out);
      if (out.file.write(outBuf.constData(), have) != have) {
        setError(error, out.path + QStringLiteral(": ") + out.file.errorString());
        ok = false;
        break;
      }
    } while (z.avail_out == 0);
  }
  // total_out is the length of the whole compressed stream.
  out.compressed = z.total_out;
  deflateEnd(&z);
  out.file.close();
  return ok && out.file.error() == QFile::NoError;
}

zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  // This is the libzip callback for one prepared stream. OPEN, READ and CLOSE use the file; STAT
  // gives sizes, CRC and the deflate method, so the bytes are copied as they are. FREE does
  // nothing, since the entries vector owns each Deflated.
  auto* d = static_cast<Deflated*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      if (d->file.open(QIODevice::ReadOnly)) return 0;
      zip_error_set(&d->zerror, ZIP_ER_OPEN, 0);
      return -1;
    case ZIP_SOURCE_READ: {
      const qint64 got = d->file.read(static_cast<char*>(data), qint64(len));
      if (got < 0) zip_error_set(&d->zerror, ZIP_ER_READ, 0);
      return got;
    }
    case ZIP_SOURCE_CLOSE: d->file.close(); return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      st->size = d->size;
      st->comp_size = d->compressed;
      st->comp_method = ZIP_CM_DEFLATE;  // the archive takes the stream as it is
      st->crc = zip_uint32_t(d->crc);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&d->zerror, data, len);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

}  // namespace

bool WriteDatabaseArchive(const QStringList& files, const QString& archive, QString* error) {
  // Every file is deflated first into archive.N.deflate beside the archive, and only then is the
  // archive created, with ZIP_EXCL after any old one is removed. Entry names are the files' base
  // names. The temporary streams are removed on every return.
  QFile::remove(archive);
  std::vector<std::unique_ptr<Deflated>> entries;
  auto cleanUp = [&] {
    for (const auto& e : entries) QFile::remove(e->path);
  };
  for (int i = 0; i < files.size(); ++i) {
    entries.push_back(std::make_unique<Deflated>());
    // The index keeps the stream names apart, e.g. x.zip.0.deflate and x.zip.1.deflate.
    entries.back()->path = archive + QStringLiteral(".%1.deflate").arg(i);
    if (!deflateFile(files[i], *entries.back(), error)) {
      cleanUp();
      return false;
    }
  }
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &err);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    setError(error, archive + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&ze)));
    zip_error_fini(&ze);
    cleanUp();
    return false;
  }
  for (int i = 0; i < files.size(); ++i) {
    const QByteArray name = QFileInfo(files[i]).fileName().toUtf8();
    // The Deflated objects must outlive zip_close, which is when libzip reads them through the
    // callback.
    zip_source_t* src = zip_source_function(za, deflatedSource, entries[size_t(i)].get());
    const zip_int64_t idx = src ? zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0 || zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9) != 0) {
      // A source the archive did not take (idx < 0) is still owned here and is freed; once added,
      // the archive owns it.
      if (src && idx < 0) zip_source_free(src);
      setError(error, files[i] + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(za)));
      zip_discard(za);
      QFile::remove(archive);
      cleanUp();
      return false;
    }
  }
  // zip_close writes the archive; when it fails the handle stays open, hence zip_discard.
  const bool ok = zip_close(za) == 0;
  if (!ok) {
    setError(error, archive + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(za)));
    zip_discard(za);
    QFile::remove(archive);
  }
  cleanUp();
  return ok;
}

QStringList ExtractDatabaseArchive(const QString& archive, const QString& target, QString* error) {
  // The trailing slash lets entry names be joined directly.
  const QString dir = QDir(target).absolutePath() + QLatin1Char('/');
  int err = 0;
  // ZIP_CHECKCONS asks libzip to check the archive's consistency as it opens.
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    setError(error, archive + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&ze)));
    zip_error_fini(&ze);
    return {};
  }
  QStringList names;
  QSet<QString> seen;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
    const QByteArray name = raw ? QByteArray(raw) : QByteArray();
    // One entry that fails the name check, or repeats a name ignoring case, refuses the whole
    // archive before anything is written.
    if (!isPlainDatabaseName(name) || seen.contains(QString::fromLatin1(name).toLower())) {
      setError(error, archive + QStringLiteral(": 자료 파일이 아닌 항목이 있습니다 (") + QString::fromLatin1(name) +
                          QLatin1Char(')'));
      zip_discard(za);
      return {};
    }
    seen.insert(QString::fromLatin1(name).toLower());
    names << QString::fromLatin1(name);
  }
  // An archive without entries is refused.
  if (names.isEmpty()) {
    setError(error, archive + QStringLiteral(": 자료 파일이 없습니다."));
    zip_discard(za);
    return {};
  }
  // The sizes the archive declares, before anything is written.
  std::vector<zip_uint64_t> declared(size_t(n), 0);
  qint64 total = 0, packed = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE)) {
      setError(error, archive + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(za)));
      zip_discard(za);
      return {};
    }
    declared[size_t(i)] = st.size;
    // Each size is capped at 2^60 before it is added to the 64-bit sums.
    total += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 60));
    packed += qint64(qMin<zip_uint64_t>(st.comp_size, zip_uint64_t(1) << 60));
  }
  // Unpacked bytes may reach the allowance plus kMaxInflation times the packed bytes; with
  // allowance A and factor F, 1,000 packed bytes allow A + 1000F.
  if (total > kInflationAllowance + kMaxInflation * packed) {
    setError(error, archive + QStringLiteral(": 압축을 풀면 %1 바이트가 되는 비정상적인 파일입니다.").arg(total));
    zip_discard(za);
    return {};
  }
  const QStorageInfo disk(dir);
  // If free space cannot be read, room is -1 and this check is skipped.
  if (const qint64 room = disk.isValid() ? disk.bytesAvailable() : -1; room >= 0 && total > room) {
    setError(error, archive + QStringLiteral(": 압축을 풀 공간이 부족합니다 (%1 바이트 필요, %2 바이트 남음).")
                                  .arg(total)
                                  .arg(room));
    zip_discard(za);
    return {};
  }
  bool ok = true;
  // Entries are written in archive order and writing stops at the first failure.
  for (zip_int64_t i = 0; i < n && ok; ++i) {
    QFile out(dir + names[int(i)]);
    zip_uint64_t written = 0;
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!f || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      setError(error, names[int(i)] + QStringLiteral(": ") +
                          (f ? out.errorString() : QString::fromLocal8Bit(zip_strerror(za))));
      ok = false;
    }
    // The checksum is compared when the entry has been read to its end.
    char buf[1 << 16];
    // When opening failed, ok is already false, so the loop is skipped and only the close below
    // runs.
    while (ok) {
      const zip_int64_t got = zip_fread(f, buf, sizeof buf);
      if (got < 0) {
        setError(error, names[int(i)] + QStringLiteral(": ") + QString::fromLocal8Bit(zip_file_strerror(f)));
        ok = false;
      } else if (got == 0) {
        break;
      } else if ((written += zip_uint64_t(got)) > declared[size_t(i)]) {
        setError(error, names[int(i)] + QStringLiteral(": 선언된 크기보다 큽니다."));
        ok = false;
      } else if (out.write(buf, got) != got) {
        setError(error, names[int(i)] + QStringLiteral(": ") + out.errorString());
        ok = false;
      }
    }
    if (f) zip_fclose(f);
    if (ok && !out.flush()) {
      setError(error, names[int(i)] + QStringLiteral(": ") + out.errorString());
      ok = false;
    }
  }
  // The archive is closed before the integrity checks open each written file with SQLite.
  zip_discard(za);
  for (int i = 0; ok && i < names.size(); ++i) {
    QString why;
    if (!CheckDatabaseIntegrity(dir + names[i], &why)) {
      setError(error, names[i] + QStringLiteral(": ") + why);
      ok = false;
    }
  }
  if (ok) return names;
  // On any failure every entry name is removed from the target folder, written or not, and an
  // empty list is returned.
  for (const QString& name : names) QFile::remove(dir + name);
  return {};
}

namespace {

// The engine's type affinity of a declared column type.
char affinityOf(const QString& declared) {
  // The order follows SQLite's affinity rules: INT first, then text, then empty or BLOB, then
  // real, else numeric. "VARCHAR(10)" gives 'T', "BIGINT" gives 'I', and "FLOATING POINT" gives
  // 'I' because it contains INT.
  const QString t = declared.toUpper();
  if (t.contains(QLatin1String("INT"))) return 'I';
  if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
    return 'T';
  if (t.isEmpty() || t.contains(QLatin1String("BLOB"))) return 'B';
  if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
    return 'R';
  return 'N';
}

}  // namespace

// The file needs every catalogue table and column except those an upgrade step creates, and each
// present column's declared type must share the catalogue type's affinity; extra tables and
// columns are allowed.
bool CheckOrvanDatabase(const QString& path, QString* error) {
  Engine e(path, SQLITE_OPEN_READONLY);
  if (!e.ok()) {
    setError(error, e.lastError());
    return false;
  }
  const QStringList tables = tablesOf(e.get(), QStringLiteral("main"));
  for (const TableDef& t : Catalogue()) {
    if (!containsName(tables, t.name)) {
      if (t.createdByStep) continue;
      setError(error, QStringLiteral("Orvan 자료가 아닙니다: %1 테이블이 없습니다.").arg(t.name));
      return false;
    }
    QHash<QString, QString> declared;  // upper-cased column name -> declared type
    Statement st(e.get(), QStringLiteral("PRAGMA main.table_info(%1)").arg(quotedName(t.name)));
    while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) declared.insert(st.text(1).toUpper(), st.text(2));
    for (const Column& c : t.columns) {
      const auto it = declared.constFind(c.name.toUpper());
      if (it == declared.constEnd()) {
        if (c.addedByStep) continue;
        setError(error, QStringLiteral("Orvan 자료가 아닙니다: %1 테이블에 %2 열이 없습니다.").arg(t.name, c.name));
        return false;
      }
      if (affinityOf(it.value()) != affinityOf(SqlType(c))) {
        setError(error, QStringLiteral("Orvan 자료가 아닙니다: %1.%2 열의 형식(%3)이 다릅니다.")
                            .arg(t.name, c.name, it.value()));
        return false;
      }
    }
  }
  return true;
}

int TableCount(const QString& path) {
  Engine e(path, SQLITE_OPEN_READONLY);
  // A file that cannot be opened counts as zero tables.
  return e.ok() ? int(tablesOf(e.get(), QStringLiteral("main")).size()) : 0;
}

// integrity_check returns a single row "ok" when sound; otherwise the first three problem rows go
// into the error.
bool CheckDatabaseIntegrity(const QString& path, QString* error) {
  Engine e(path, SQLITE_OPEN_READONLY);
  if (!e.ok()) {
    setError(error, e.lastError());
    return false;
  }
  Statement st(e.get(), QStringLiteral("PRAGMA integrity_check"));
  if (!st.ok()) {
    setError(error, e.lastError());
    return false;
  }
  QStringList problems;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) problems << st.text(0);
  if (rc != SQLITE_DONE) {
    setError(error, e.lastError());
    return false;
  }
  if (problems != QStringList{QStringLiteral("ok")}) {
    setError(error, QStringLiteral("무결성 검사 실패: ") + problems.mid(0, 3).join(QStringLiteral("; ")));
    return false;
  }
  return true;
}

bool WriteBlankDatabase(const QString& path, QString* error) {
  QFile::remove(path);
  Engine e(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!e.ok()) {
    setError(error, path + QStringLiteral(": ") + e.lastError());
    return false;
  }
  // All CREATE statements run in one transaction; on a failure nothing is committed, and closing
  // the connection discards the rest.
  if (!e.exec(QStringLiteral("BEGIN"), error)) return false;
  for (const TableDef& t : Catalogue())
    for (const QString& sql : CreateStatements(t))
      if (!e.exec(sql, error)) return false;
  return e.exec(QStringLiteral("COMMIT"), error);
}

bool WriteBlankDatabaseArchive(const QString& archive, QString* error) {
  // The blank file is built in a .build folder beside the archive, so its entry carries the live
  // file name; the folder is removed whatever the result.
  const QString tmp = archive + QStringLiteral(".build");
  QDir().mkpath(tmp);
  const QString file = tmp + QLatin1Char('/') + LiveDatabaseName();
  const bool ok = WriteBlankDatabase(file, error) && WriteDatabaseArchive({file}, archive, error);
  QDir(tmp).removeRecursively();
  return ok;
}

bool PourDatabase(const QString& from, const QString& into, const std::function<void()>& step, QString* error) {
  // Copies rows from the older file, attached as schema old, into the current one. For each old
  // table the current schema still has, shared columns are copied by name. New columns take the
  // catalogue default when one exists, and INSERT OR REPLACE lets copied rows overwrite rows with
  // the same key. All tables go in one transaction, and step is called once per old table.
  Engine e(into, SQLITE_OPEN_READWRITE);
  if (!e.ok()) {
    setError(error, into + QStringLiteral(": ") + e.lastError());
    return false;
  }
  {
    // The path is bound as a parameter, so quotes in it need no escaping.
    Statement attach(e.get(), QStringLiteral("ATTACH DATABASE ? AS old"));
    const QByteArray f = from.toUtf8();
    if (!attach.ok()) {
      setError(error, e.lastError());
      return false;
    }
    sqlite3_bind_text(attach.get(), 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(attach.get()) != SQLITE_DONE) {
      setError(error, from + QStringLiteral(": ") + e.lastError());
      return false;
    }
  }
  const QStringList oldTables = tablesOf(e.get(), QStringLiteral("old"));
  // No tables in old stops the pour, with the engine's message when there is one.
  if (oldTables.isEmpty()) {
    setError(error, from + QStringLiteral(": ") + (e.lastError().isEmpty() ? QStringLiteral("no tables") : e.lastError()));
    return false;
  }
  const QStringList newTables = tablesOf(e.get(), QStringLiteral("main"));
  if (!e.exec(QStringLiteral("BEGIN"), error)) return false;
  for (const QString& table : oldTables) {
    if (step) step();
    if (!containsName(newTables, table)) continue;  // the current schema no longer has it
    const QStringList oldCols = columnsOf(e.get(), QStringLiteral("old"), table);
    const TableDef* def = FindTableDef(table);
    QStringList targets, sources;
    QVariantList defaults;
    for (const QString& c : columnsOf(e.get(), QStringLiteral("main"), table)) {
      if (containsName(oldCols, c)) {
        targets << quotedName(c);
        sources << quotedName(c);
        continue;
      }
      // A column the old table lacks gets what the schema step that adds it
      // gives existing rows.
      const Column* col = def ? def->column(c) : nullptr;
      if (col && col->defaultValue.isValid()) {
        targets << quotedName(c);
        sources << QStringLiteral("?");
        defaults << col->defaultValue;
      }
    }
    // A table sharing no column and having no default for its new ones is skipped.
    if (targets.isEmpty()) continue;
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO main.%1 (%2) SELECT %3 FROM old.%1")
                            .arg(quotedName(table), targets.join(QLatin1Char(',')), sources.join(QLatin1Char(',')));
    Statement st(e.get(), sql);
    bool ok = st.ok();
    // Defaults bind to the ? placeholders in the order they were added to sources.
    for (int i = 0; ok && i < defaults.size(); ++i) bindValue(st.get(), i + 1, defaults[i]);
    if (!ok || sqlite3_step(st.get()) != SQLITE_DONE) {
      setError(error, table + QStringLiteral(": ") + e.lastError());
      // The rollback also undoes the tables already poured in this call.
      e.exec(QStringLiteral("ROLLBACK"), nullptr);
      return false;
    }
  }
  if (!e.exec(QStringLiteral("COMMIT"), error)) {
    e.exec(QStringLiteral("ROLLBACK"), nullptr);
    return false;
  }
  e.exec(QStringLiteral("DETACH DATABASE old"), nullptr);
  return true;
}

bool SettleWriteAheadLog(const QString& path, QString* error) {
  // A leftover -wal file is checkpointed into the main file and the journal switched to DELETE. A
  // non-empty log still present afterwards means another connection holds the database.
  const QString wal = path + QStringLiteral("-wal");
  if (!QFileInfo::exists(wal)) return true;
  {
    Engine e(path, SQLITE_OPEN_READWRITE);
    if (!e.ok()) {
      setError(error, path + QStringLiteral(": ") + e.lastError());
      return false;
    }
    if (!e.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), error)) return false;
    if (!e.exec(QStringLiteral("PRAGMA journal_mode=DELETE"), error)) return false;
  }
  if (QFileInfo(wal).exists() && QFileInfo(wal).size() > 0) {
    setError(error, path + QStringLiteral(": 다른 프로그램이 자료를 사용하고 있습니다."));
    return false;
  }
  QFile::remove(wal);
  QFile::remove(path + QStringLiteral("-shm"));
  return true;
}

struct CommitWatch::Impl {
  explicit Impl(const QString& path) : engine(path, SQLITE_OPEN_READONLY) {}
  Engine engine;
  qint64 version = -1;
  // data_version changes when another connection commits, so two reads on this one connection show
  // whether anyone else wrote in between.
  qint64 read() {
    Statement st(engine.get(), QStringLiteral("PRAGMA data_version"));
    return st.ok() && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : -1;
  }
};

CommitWatch::CommitWatch(const QString& path) : d_(new Impl(path)) {
  // The first version is read here; it stays -1 if the file cannot be opened.
  if (d_->engine.ok()) d_->version = d_->read();
}

CommitWatch::~CommitWatch() { delete d_; }

// Answers once: the connection is closed and d_ cleared, so a second call reports that the watch
// has ended.
bool CommitWatch::unchanged(QString* error) {
  if (!d_) {
    setError(error, QStringLiteral("commit watch ended"));
    return false;
  }
  const qint64 before = d_->version;
  const qint64 now = d_->engine.ok() ? d_->read() : -1;
  // Closed now: a swap needs the database to itself.
  delete d_;
  d_ = nullptr;
  if (before < 0 || now < 0) {
    setError(error, QStringLiteral("자료가 바뀌었는지 확인할 수 없습니다."));
    return false;
  }
  if (now != before) {
    changed_ = true;
    setError(error, QStringLiteral("작업하는 동안 다른 프로그램이 자료를 바꾸었습니다."));
    return false;
  }
  return true;
}

bool SwapInDatabase(const QString& staged, const QString& dataDir, const QString& keepDir, DatabaseHolder& holder,
                    QString* error, CommitWatch* watch) {
  // Order of steps: close the holder, check the watch, settle the log, keep the old file, rename
  // the staged file in, reopen. Each failure before the rename reopens the old database; a new
  // file that fails to open is replaced by the kept one.
  const QString live = QDir(dataDir).absolutePath() + QLatin1Char('/') + LiveDatabaseName();
  const QString kept = QDir(keepDir).absolutePath() + QLatin1Char('/') + LiveDatabaseName();
  holder.close();
  if (watch && !watch->unchanged(error)) {
    holder.openAndUpgrade(dataDir);
    return false;
  }
  // A log left beside the old file would be read into the new one.
  if (!SettleWriteAheadLog(live, error)) {
    holder.openAndUpgrade(dataDir);
    return false;
  }
  QDir().mkpath(keepDir);
  QFile::remove(kept);
  const bool hadLive = QFileInfo::exists(live);
  // A hard link keeps the old file under keepDir without copying its bytes; when linking fails, a
  // copy is made instead.
  if (hadLive && ::link(QFile::encodeName(live).constData(), QFile::encodeName(kept).constData()) != 0 &&
      !QFile::copy(live, kept)) {
    setError(error, kept + QStringLiteral(": 기존 자료를 보관할 수 없습니다."));
    holder.openAndUpgrade(dataDir);
    return false;
  }
  // On one file system, rename replaces the live file in a single step.
  if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(live).constData()) != 0) {
    setError(error, live + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
    // The live file is untouched, so the kept copy is dropped.
    QFile::remove(kept);
    holder.openAndUpgrade(dataDir);
    return false;
  }
  bool opened = false;
  try {
    opened = holder.openAndUpgrade(dataDir);
  } catch (const std::exception& ex) {
    setError(error, QString::fromLocal8Bit(ex.what()));
  }
  if (opened) {
    // Success drops the kept copy.
    QFile::remove(kept);
    return true;
  }
  // A message from an exception is kept; otherwise a general text is set.
  if (error && error->isEmpty()) *error = live + QStringLiteral(": 새 자료를 열 수 없습니다.");
  holder.close();
  if (hadLive) {
    // The new file's log must not be read into the old one.
    QFile::remove(live + QStringLiteral("-wal"));
    QFile::remove(live + QStringLiteral("-shm"));
    ::rename(QFile::encodeName(kept).constData(), QFile::encodeName(live).constData());
  }
  try {
    // Reopening is tried whatever happened; its exceptions are swallowed because the call already
    // reports failure.
    holder.openAndUpgrade(dataDir);
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace orvan
