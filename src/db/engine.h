#pragma once
// The database engine under the data module. A single clerk keeps the
// embedded file (Orvan.db in the data directory); an office whose clerks
// share their batches points every Orvan at one PostgreSQL server instead.
// Everything the two engines spell differently lives here: choosing and
// opening the connection, the statements rewritten for the server, and the
// few questions (does a table exist, which columns has it) asked of each
// engine's own catalogue.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvan {

enum class Engine { SQLite, PostgreSQL };

// postgresql://[user@][host][:port]/database[?host=/socket/dir&port=N]
// A password in the address is never kept: it comes from the user's
// ~/.pgpass (read by the client library itself) or is asked for.
struct DatabaseUrl {
  QString host;  // a name, an address, or a directory holding the socket
  int port = 5432;
  QString database;
  QString user;
  bool hadPassword = false;  // the address carried one; it was dropped

  // Empty, with the reason in *error, when the text is no server address.
  static std::optional<DatabaseUrl> parse(const QString& text, QString* error = nullptr);
  // The address as shown and stored: never with a password.
  QString text() const;
};

// The ini key (section General) that keeps the chosen server address.
inline constexpr const char* kDatabaseIniKey = "Database";

// The database the program works on, first found: the address given to
// SetDatabaseOverride (orvanctl --database, tests), ORVAN_DATABASE, the
// ini setting. Empty: the embedded file of the data directory.
QString ChosenDatabase();
void SetDatabaseOverride(const QString& url);  // empty clears it
QString DatabaseOverride();  // empty when none is set
// Stores the address in the ini file (empty: back to the embedded file).
// False with the reason when it is no server address.
bool WriteDatabaseSetting(const QString& url, QString* error = nullptr);

// Asked for the password when the server wants one that ~/.pgpass does not
// give; it returns empty when the user cancels. The password lives only in
// this process, for its further connections.
using PasswordPrompt = std::function<QString(const QString& where)>;
void SetPasswordPrompt(PasswordPrompt prompt);

// Who this process works as: user@machine. The server keeps it on every row
// a clerk changes, to tell the others who did.
QString ClerkName();

Engine EngineOf(const QSqlDatabase& db);
inline bool IsPostgres(const QSqlDatabase& db) { return EngineOf(db) == Engine::PostgreSQL; }

// Opens (or reopens) the connection of the alias on the server. Throws
// DbError with the server's reason.
void OpenServerConnection(const QString& alias, const DatabaseUrl& url);
// Drops an alias that was opened for the other engine, so that it can be
// added again with the right driver.
void ReleaseAliasOfOtherDriver(const QString& alias, const QString& driver);

// A statement written for the embedded engine, as the server runs it.
struct ServerSql {
  QString text;
  // The caller's parameter behind each placeholder, in order; empty when
  // they run in the caller's order.
  std::vector<int> order;
  int parameters = 0;     // placeholders the caller binds
  QStringList after;      // statements that complete it (triggers of a new table)
  bool insertValues = false;  // INSERT ... VALUES: can hand back the rowid
};
const ServerSql& ToServerSql(const QString& sql);

// The text to prepare on a plain QSqlQuery of the connection (positional
// '?' only): unchanged on the embedded engine, rewritten for the server.
QString EngineSql(const QSqlDatabase& db, const QString& sql);

// ExecSql on the server: the statement rewritten, its values bound in the
// caller's order. Throws DbError.
QSqlQuery ExecServerSql(QSqlDatabase db, const QString& sql, const QVariantList& values);
// An INSERT whose new row's key column (filled by the engine when not
// given) is returned, on either engine.
qint64 InsertReturningKey(QSqlDatabase db, const QString& sql, const QVariantList& values, const QString& keyColumn);

// "SELECT name, type, pk" of a table's columns, as pragma_table_info gives
// them on the embedded engine; on the server the names come in lower case
// and the row number column is left out.
QString ColumnInfoSql(const QSqlDatabase& db);
// A table's columns by name, as the catalogue spells them (the server folds
// names to lower case), without the server's own row number and change
// stamp columns.
QStringList TableColumnNames(const QSqlDatabase& db, const QString& table);
bool ServerTableExists(const QSqlDatabase& db, const QString& table);
bool ServerColumnExists(const QSqlDatabase& db, const QString& table, const QString& column);
// The tables of the database, lower-cased on the server.
QStringList DatabaseTables(const QSqlDatabase& db);
// " FOR UPDATE" on the server (the row stays locked until the transaction
// ends), nothing on the embedded engine, which locks the whole file.
QString ForUpdate(const QSqlDatabase& db);
// On the server, holds the key table for the rest of the transaction, so
// that two clerks seeding or creating it at once do it one after the other;
// the embedded engine's writer already has the whole file.
void LockKeyTable(QSqlDatabase& db);
// A mark that moves when another connection commits: the embedded engine's
// data version, the server's next transaction number. -1 when unreadable.
qint64 ServerDataVersion(const QSqlDatabase& db);

// What a clerk is told whose save found the row changed (or deleted) by
// another since it was read: who did it and when.
QString ChangedByOtherClerk(const QSqlDatabase& db, const QString& table, qint64 rowid);

// The prepared statement of the table objects on the server.
class ServerStatement {
 public:
  ServerStatement(const QSqlDatabase& db, const QString& sql);
  ~ServerStatement();
  bool validFor(const QSqlDatabase& db) const;
  void bind(int index, const QVariant& value);
  bool step();
  void reset(bool clearBindings);
  qint64 lastInsertRowId() const { return lastRowId_; }
  int changes() const { return changes_; }
  int columnCount() const;
  bool isNull(int column) const;
  QVariant value(int column) const;

 private:
  QSqlDatabase db_;
  QString connection_;
  const ServerSql* sql_ = nullptr;
  std::unique_ptr<QSqlQuery> query_;
  std::vector<QVariant> values_;
  bool ran_ = false;
  int serial_ = 0;
  bool returning_ = false;
  qint64 lastRowId_ = 0;
  int changes_ = 0;
};

}  // namespace orvan
