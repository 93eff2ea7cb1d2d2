/*
 * Runs SQL on a Qt SQL connection in two ways. ExecSql goes through Qt SQL for one-off statements,
 * and SqlStatement prepares and steps statements directly on the SQLite handle taken from the Qt
 * driver. On a PostgreSQL connection both hand their work to the server counterparts
 * (ExecServerSql, ServerStatement), and every SqlStatement member forwards to server_ before
 * touching the SQLite handle. Engine failures become DbError, with a key violation or missing
 * required value told apart by SQLite's extended error code. DurableCommits raises the
 * connection's synchronous setting for as long as it lives.
 */
#include "db/sqlstatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include "db/engine.h"
#include "db/schema.h"

namespace orvan {

// Forward-only because the result is read once, in order. Values bind by position from 0, and a
// prepare or exec failure throws with the statement text in front of the driver's message.
QSqlQuery ExecSql(QSqlDatabase db, const QString& sql, const QVariantList& values) {
  if (IsPostgres(db)) return ExecServerSql(std::move(db), sql, values);
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw DbError(DbError::Engine, sql + QStringLiteral(": ") + q.lastError().text());
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) throw DbError(DbError::Engine, sql + QStringLiteral(": ") + q.lastError().text());
  return q;
}

namespace {

// Maps SQLite's extended code to a DbError kind: UNIQUE and PRIMARYKEY constraint failures become
// KeyViolation, NOTNULL becomes RequiredMissing, anything else Engine. A null handle counts as
// SQLITE_MISUSE and reports "no database".
[[noreturn]] void fail(sqlite3* db, const QString& what) {
  int code = db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE;
  DbError::Kind kind = DbError::Engine;
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
    kind = DbError::KeyViolation;
  else if (code == SQLITE_CONSTRAINT_NOTNULL)
    kind = DbError::RequiredMissing;
  QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database");
  throw DbError(kind, what + QStringLiteral(": ") + text);
}

}  // namespace

// The driver hands its native handle as a QVariant. Only the SQLite driver's carries the type name
// "sqlite3*", so any other driver, a closed connection or a missing driver yields nullptr.
sqlite3* SqlStatement::handleOf(const QSqlDatabase& db) {
  if (!db.isOpen() || !db.driver()) return nullptr;
  QVariant h = db.driver()->handle();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(h.constData());
}

// db_ is taken even on a PostgreSQL connection, where it comes out null. The byte length is given
// so the engine need not scan for a terminator. On a failed prepare stmt_ is nulled so the
// destructor finalizes nothing.
SqlStatement::SqlStatement(const QSqlDatabase& db, const QString& sql) : db_(handleOf(db)) {
  if (IsPostgres(db)) {
    server_ = std::make_unique<ServerStatement>(db, sql);
    return;
  }
  if (!db_) throw DbError(DbError::Engine, db.connectionName() + QStringLiteral(": not open"));
  QByteArray utf8 = sql.toUtf8();
  if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) != SQLITE_OK) {
    stmt_ = nullptr;
    fail(db_, sql);
  }
}

SqlStatement::~SqlStatement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

// A reopened connection has a new native handle. A statement prepared on the old one no longer
// matches, so callers such as the table objects prepare again.
bool SqlStatement::validFor(const QSqlDatabase& db) const {
  if (server_) return server_->validFor(db);
  return stmt_ && handleOf(db) == db_;
}

void SqlStatement::bindText(int index, const QString& text) {
  if (server_) return server_->bind(index, text.isNull() ? QString(QLatin1String("")) : text);
  // UTF-8, the database's own encoding: handing the engine UTF-16 makes it
  // convert every value byte by byte. The text is copied before the call
  // returns; a null QString binds as an empty text, not as NULL.
  const QByteArray utf8 = text.toUtf8();
  sqlite3_bind_text(stmt_, index + 1, utf8.isNull() ? "" : utf8.constData(), static_cast<int>(utf8.size()),
                    SQLITE_TRANSIENT);
}

void SqlStatement::bindInt(int index, qint64 value) {
  if (server_) return server_->bind(index, QVariant(static_cast<qlonglong>(value)));
  sqlite3_bind_int64(stmt_, index + 1, value);
}
void SqlStatement::bindNull(int index) {
  if (server_) return server_->bind(index, QVariant());
  sqlite3_bind_null(stmt_, index + 1);
}

// On the server a non-null double passes through unchanged. A null QString binds as an empty text
// rather than NULL, matching columns that store ''. Types not listed below, including unsigned
// 64-bit integers and dates, bind as their toString() text.
void SqlStatement::bind(int index, const QVariant& value) {
  if (server_ && value.typeId() == QMetaType::Double && !value.isNull()) return server_->bind(index, value);
  if (!value.isValid() || value.isNull()) {
    if (value.typeId() == QMetaType::QString)
      bindText(index, QString());
    else
      bindNull(index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Bool: bindInt(index, value.toLongLong()); return;
    case QMetaType::Double: sqlite3_bind_double(stmt_, index + 1, value.toDouble()); return;
    default: bindText(index, value.toString());
  }
}

// The SQL text is read before the reset, and the reset leaves the statement ready to run again
// once fail throws.
bool SqlStatement::step() {
  if (server_) return server_->step();
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  QString sql = QString::fromUtf8(sqlite3_sql(stmt_));
  sqlite3_reset(stmt_);
  fail(db_, sql);
}

// Bindings survive a reset unless cleared, so a caller that rebinds every parameter passes false
// and saves the clearing.
void SqlStatement::reset(bool clearBindings) {
  if (server_) return server_->reset(clearBindings);
  sqlite3_reset(stmt_);
  if (clearBindings) sqlite3_clear_bindings(stmt_);
}

// SQLITE_STATIC makes the engine read the caller's bytes when it steps, not when it binds. The
// server path copies them at once.
void SqlStatement::bindUtf8NoCopy(int index, const char* data, int size) {
  if (server_) return server_->bind(index, QString::fromUtf8(data, size));
  sqlite3_bind_text(stmt_, index + 1, data, size, SQLITE_STATIC);
}

qint64 SqlStatement::lastInsertRowId() const { return server_ ? server_->lastInsertRowId() : sqlite3_last_insert_rowid(db_); }
int SqlStatement::changes() const { return server_ ? server_->changes() : sqlite3_changes(db_); }
int SqlStatement::columnCount() const { return server_ ? server_->columnCount() : sqlite3_column_count(stmt_); }
bool SqlStatement::isNull(int column) const {
  if (server_) return server_->isNull(column);
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
qint64 SqlStatement::intValue(int column) const {
  if (server_) return server_->value(column).toLongLong();
  return sqlite3_column_int64(stmt_, column);
}

// A NULL and an empty text both come back as a null QString.
QString SqlStatement::textValue(int column) const {
  if (server_) return server_->value(column).toString();
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  int n = sqlite3_column_bytes(stmt_, column);
  if (!t || n == 0) return QString();
  return QString::fromUtf8(reinterpret_cast<const char*>(t), n);
}

QByteArray SqlStatement::utf8Value(int column) const {
  if (server_) return server_->value(column).toString().toUtf8();
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  if (!t || n == 0) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(t), n);
}

// On the server the bytes are kept per column in serverText_. Asking again for the same column
// overwrites the copy the previous view pointed to.
std::string_view SqlStatement::utf8View(int column) const {
  if (server_) {
    if (serverText_.size() <= size_t(column)) serverText_.resize(size_t(column) + 1);
    QByteArray& kept = serverText_[size_t(column)];
    kept = server_->value(column).toString().toUtf8();
    return {kept.constData(), size_t(kept.size())};
  }
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  if (!t || n == 0) return {};
  return {reinterpret_cast<const char*>(t), size_t(n)};
}

QVariant SqlStatement::value(int column) const {
  if (server_) return server_->value(column);
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(textValue(column));
  }
}

// Commits are made fully durable only on SQLite, by setting synchronous=FULL.
DurableCommits::DurableCommits(QSqlDatabase db) : db_(std::move(db)) {
  // The server makes every commit durable before it answers.
  if (IsPostgres(db_)) return;
  ExecSql(db_, QStringLiteral("PRAGMA synchronous=FULL"));
}

// Returns the connection to NORMAL. Any failure is swallowed because a destructor must not throw.
DurableCommits::~DurableCommits() {
  if (IsPostgres(db_)) return;
  try {
    ExecSql(db_, QStringLiteral("PRAGMA synchronous=NORMAL"));
  } catch (...) {
    // A connection left at FULL is only slower.
  }
}

}  // namespace orvan
