/*
 * Chooses between the embedded SQLite engine and a PostgreSQL server, opens server connections,
 * and rewrites SQL written for the embedded engine so the server accepts it and behaves alike. A
 * process-wide Choice record, guarded by one mutex, holds the address override, the password
 * prompt, passwords cached by address and a per-alias open counter. OpenServerConnection raises
 * that counter, and ServerStatement::validFor compares it to notice a reopened session. translate
 * rewrites a statement in a fixed series of passes, and ToServerSql caches the result per text.
 * ExecServerSql, InsertReturningKey and ServerStatement then bind the caller's values in the
 * translated placeholder order.
 */
#include "db/engine.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QSysInfo>
#include <QUrlQuery>

#include <pwd.h>
#include <unistd.h>

#include "common/paths.h"
#include "db/schema.h"
#include "platform/inifile.h"

namespace orvan {

namespace {
// Session-wide advisory lock numbers of the program on its database.
constexpr qint64 kKeyTableLock = 0x4f72766e0001;
}  // namespace

// ---------------------------------------------------------------- address

std::optional<DatabaseUrl> DatabaseUrl::parse(const QString& text, QString* error) {
  // Stores the reason only when the caller passed an error string, so each rejection below is a
  // single return of an empty optional.
  auto fail = [error](const QString& why) -> std::optional<DatabaseUrl> {
    if (error) *error = why;
    return std::nullopt;
  };
  // StrictMode makes QUrl reject malformed input instead of repairing it. Surrounding whitespace
  // is dropped first.
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return fail(QStringLiteral("데이터베이스 주소를 읽을 수 없습니다: ") + text);
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))
    return fail(QStringLiteral("데이터베이스 주소는 postgresql:// 로 시작해야 합니다: ") + text);
  DatabaseUrl u;
  u.host = url.host();
  // When the address names no port, 5432 is used.
  u.port = url.port(5432);
  u.user = url.userName();
  // The result records only whether a password was present, never its text.
  u.hadPassword = !url.password().isEmpty();
  u.database = url.path();
  while (u.database.startsWith(QLatin1Char('/'))) u.database.remove(0, 1);
  const QUrlQuery query(url);
  if (query.hasQueryItem(QStringLiteral("host")))
    u.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
  if (query.hasQueryItem(QStringLiteral("port"))) {
    bool ok = false;
    int p = query.queryItemValue(QStringLiteral("port")).toInt(&ok);
    // A port given as a query item must be an integer in 1..65535. "port=0" or "port=abc" fails
    // the whole parse.
    if (!ok || p <= 0 || p > 65535) return fail(QStringLiteral("포트 번호가 올바르지 않습니다: ") + text);
    u.port = p;
  }
  if (query.hasQueryItem(QStringLiteral("user"))) u.user = query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
  if (query.hasQueryItem(QStringLiteral("dbname")))
    u.database = query.queryItemValue(QStringLiteral("dbname"), QUrl::FullyDecoded);
  if (u.database.isEmpty()) return fail(QStringLiteral("데이터베이스 이름이 없습니다: ") + text);
  // Defaulting happens after the query items are applied, so a host item still wins over this
  // fallback.
  if (u.host.isEmpty()) u.host = QStringLiteral("localhost");
  return u;
}

// Builds the canonical address without any password. It serves as the key of the password cache
// and as the form stored in the ini file.
QString DatabaseUrl::text() const {
  QString s = QStringLiteral("postgresql://");
  // The user name is percent-encoded so an '@' or ':' in it cannot break a later parse.
  if (!user.isEmpty()) s += QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
  const bool socket = host.startsWith(QLatin1Char('/'));
  if (!socket) s += host + QStringLiteral(":%1").arg(port);
  s += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(database));
  if (socket) s += QStringLiteral("?host=%1&port=%2").arg(QString::fromLatin1(QUrl::toPercentEncoding(host, "/")), QString::number(port));
  return s;
}

// ---------------------------------------------------------------- choice

namespace {

// Process-wide settings for this file. Every field is read or written only while mutex is held.
struct Choice {
  QMutex mutex;
  // Set only for a non-empty override, so the empty string means "no override".
  bool overridden = false;
  QString override;
  PasswordPrompt prompt;
  // Keyed by DatabaseUrl::text(), so one server, database and user share one remembered password.
  QHash<QString, QString> passwords;  // by address, for this process only
  // Grows by one after each successful open of an alias. Statements prepared before then can see
  // that they belong to an older session.
  QHash<QString, int> openSerial;     // by alias: moves at every (re)open
};

// The function-local static is built on first use, and C++ makes that construction thread-safe.
Choice& choice() {
  static Choice c;
  return c;
}

// Empty, "sqlite" and "embedded", in any case and with surrounding spaces, all select the embedded
// engine.
bool meansEmbedded(const QString& s) {
  const QString t = s.trimmed().toLower();
  return t.isEmpty() || t == QLatin1String("sqlite") || t == QLatin1String("embedded");
}

}  // namespace

// Precedence is the override, then the ORVAN_DATABASE variable, then the General key of the ini
// file. An empty result means the embedded engine, so a variable set to "sqlite" wins over a
// server address in the ini file.
QString ChosenDatabase() {
  Choice& c = choice();
  {
    QMutexLocker lock(&c.mutex);
    // The lock is released before the environment and ini file are read, so file access never
    // holds the mutex.
    if (c.overridden) return meansEmbedded(c.override) ? QString() : c.override.trimmed();
  }
  const QString env = qEnvironmentVariable("ORVAN_DATABASE");
  if (!env.isEmpty()) return meansEmbedded(env) ? QString() : env.trimmed();
  // Without an ini path there is nothing to read, so the embedded engine is chosen.
  if (paths().iniPath.isEmpty()) return {};
  const QString ini = IniFile(paths().iniPath).readString(QStringLiteral("General"), QString::fromLatin1(kDatabaseIniKey));
  return meansEmbedded(ini) ? QString() : ini.trimmed();
}

void SetDatabaseOverride(const QString& url) {
  Choice& c = choice();
  QMutexLocker lock(&c.mutex);
  // An empty url clears the override, and ChosenDatabase falls back to the environment and the ini
  // file.
  c.overridden = !url.isEmpty();
  c.override = url;
}

QString DatabaseOverride() {
  Choice& c = choice();
  QMutexLocker lock(&c.mutex);
  return c.overridden ? c.override : QString();
}

// Values that mean the embedded engine are stored as an empty string. Any other value must parse,
// and only its canonical form is written. error receives either the parse message or the write
// failure.
bool WriteDatabaseSetting(const QString& url, QString* error) {
  QString stored;
  if (!meansEmbedded(url)) {
    auto u = DatabaseUrl::parse(url, error);
    if (!u) return false;
    stored = u->text();  // never with the password
  }
  if (!IniFile(paths().iniPath).writeString(QStringLiteral("General"), QString::fromLatin1(kDatabaseIniKey), stored)) {
    if (error) *error = paths().iniPath + QStringLiteral(": 설정을 저장할 수 없습니다.");
    return false;
  }
  return true;
}

// A default-constructed prompt is falsy, and OpenServerConnection then gives up after the first
// password failure.
void SetPasswordPrompt(PasswordPrompt prompt) {
  Choice& c = choice();
  QMutexLocker lock(&c.mutex);
  c.prompt = std::move(prompt);
}

// Uses USER first, then the password entry of the real user id. The result is "user@host", or
// "@host" when neither gives a name.
QString ClerkName() {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) {
    if (const passwd* p = getpwuid(getuid())) user = QString::fromLocal8Bit(p->pw_name);
  }
  return user + QLatin1Char('@') + QSysInfo::machineHostName();
}

// Every driver other than QPSQL is treated as SQLite.
Engine EngineOf(const QSqlDatabase& db) {
  return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

// ---------------------------------------------------------------- opening

void ReleaseAliasOfOtherDriver(const QString& alias, const QString& driver) {
  // If the alias already uses the wanted driver it is kept. Otherwise it is closed and removed, so
  // addDatabase can register it again under the other driver.
  if (!QSqlDatabase::contains(alias)) return;
  {
    // The inner block lets this QSqlDatabase copy go out of scope before removeDatabase. Qt warns
    // about connections still referenced when they are removed.
    QSqlDatabase db = QSqlDatabase::database(alias, false);
    if (db.driverName() == driver) return;
    db.close();
  }
  QSqlDatabase::removeDatabase(alias);
}

namespace {

// Recognises a password problem only by these two substrings of the driver's error text.
bool wantsPassword(const QString& error) {
  return error.contains(QLatin1String("no password supplied")) || error.contains(QLatin1String("password authentication failed"));
}

}  // namespace

// Reuses or registers the alias with QPSQL and applies the address and any remembered password,
// then opens it. On a password failure it asks the prompt once and remembers an accepted answer.
// Next it sets the session options, and it raises the open counter last. Any failure to open
// throws DbError.
void OpenServerConnection(const QString& alias, const DatabaseUrl& url) {
  ReleaseAliasOfOtherDriver(alias, QStringLiteral("QPSQL"));
  QSqlDatabase db = QSqlDatabase::contains(alias) ? QSqlDatabase::database(alias, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), alias);
  // The handle is invalid when the QPSQL plugin cannot be loaded.
  if (!db.isValid())
    throw DbError(DbError::Engine, QStringLiteral("PostgreSQL 드라이버(QPSQL)가 설치되어 있지 않습니다 (libqt6sql6-psql)."));
  // Closing first lets the new settings take effect on a fresh session.
  if (db.isOpen()) db.close();
  const QString where = url.text();
  Choice& c = choice();
  db.setHostName(url.host);
  db.setPort(url.port);
  db.setDatabaseName(url.database);
  db.setUserName(url.user);
  {
    QMutexLocker lock(&c.mutex);
    // An unknown address yields an empty password, so the first attempt goes without one.
    db.setPassword(c.passwords.value(where));
  }
  // connect_timeout bounds the wait for an unreachable server in seconds. application_name labels
  // the session on the server.
  db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Orvan"));
  bool open = db.open();
  if (!open && wantsPassword(db.lastError().text())) {
    // The prompt is copied under the lock and called outside it. A dialog then never holds the
    // non-recursive mutex, and a prompt that calls SetPasswordPrompt cannot deadlock.
    PasswordPrompt prompt;
    {
      QMutexLocker lock(&c.mutex);
      prompt = c.prompt;
    }
    const QString password = prompt ? prompt(where) : QString();
    // An empty answer counts as a cancel, and no second attempt is made.
    if (!password.isEmpty()) {
      db.setPassword(password);
      open = db.open();
      if (open) {
        QMutexLocker lock(&c.mutex);
        // Only a password that actually opened the connection is cached, so a wrong one is never
        // reused.
        c.passwords.insert(where, password);
      }
    }
  }
  // The message carries the canonical address, which never contains the password.
  if (!open) throw DbError(DbError::Engine, where + QStringLiteral(": ") + db.lastError().text());
  QSqlQuery q(db);
  // The server's notices (an index that already exists...) are no news to
  // the clerk; a row another clerk holds is waited for, but not for ever.
  q.exec(QStringLiteral("SET client_min_messages TO warning"));
  q.exec(QStringLiteral("SET lock_timeout TO '30s'"));
  // Every row this connection changes carries the clerk's name.
  q.prepare(QStringLiteral("SELECT set_config('orvan.clerk', ?, false)"));
  q.addBindValue(ClerkName());
  q.exec();
  // The counter moves only after a complete open, so ServerStatements from the previous session
  // become stale.
  QMutexLocker lock(&c.mutex);
  ++c.openSerial[alias];
}

// ---------------------------------------------------------------- dialect

namespace {

// Unicode letters and digits count as well as ASCII ones.
bool isIdentChar(QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_'); }

// Skips a quoted part starting at i (on its opening quote); returns the
// index after its closing quote.
qsizetype skipQuoted(const QString& s, qsizetype i) {
  // A doubled quote inside the part is an escaped quote and is stepped over, as in 'it''s'. An
  // unterminated part returns s.size().
  const QChar q = s.at(i);
  ++i;
  while (i < s.size()) {
    if (s.at(i) == q) {
      if (i + 1 < s.size() && s.at(i + 1) == q) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return i;
}

// The arguments of a call whose '(' is at open; end receives the index of
// the matching ')'. Empty when the parentheses do not close.
QStringList callArguments(const QString& s, qsizetype open, qsizetype* end) {
  QStringList args;
  // Starting at the '(' makes the first step set depth to 1. Commas split arguments only at that
  // depth, so "f(a, g(b, c))" gives "a" and " g(b, c)", with the spaces kept. "f()" gives one
  // empty argument.
  int depth = 0;
  qsizetype start = open + 1;
  for (qsizetype i = open; i < s.size();) {
    QChar ch = s.at(i);
    // Quoted parts are skipped, so parentheses and commas inside strings or quoted names are not
    // counted.
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      i = skipQuoted(s, i);
      continue;
    }
    if (ch == QLatin1Char('(')) {
      ++depth;
    } else if (ch == QLatin1Char(')')) {
      if (--depth == 0) {
        args << s.mid(start, i - start);
        *end = i;
        return args;
      }
    } else if (ch == QLatin1Char(',') && depth == 1) {
      args << s.mid(start, i - start);
      start = i + 1;
    }
    ++i;
  }
  // end is left untouched here, which is why callers initialise it to -1 and test it.
  return {};
}

// Functions the engines name or count differently.
QString rewriteCalls(const QString& s) {
  // Matches an argument that is only a minus sign and digits, such as " -4", and captures the
  // digits.
  static const QRegularExpression negative(QStringLiteral("^\\s*-\\s*(\\d+)\\s*$"));
  QString out;
  qsizetype i = 0;
  while (i < s.size()) {
    QChar ch = s.at(i);
    // Literals and quoted names are copied unchanged, so a function name inside a string is never
    // rewritten.
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      qsizetype j = skipQuoted(s, i);
      out += s.mid(i, j - i);
      i = j;
      continue;
    }
    // Only word starts are examined. A word after '.' is copied as it stands, so a qualified name
    // like "t.max(" keeps its name.
    if (!isIdentChar(ch) || (i > 0 && (isIdentChar(s.at(i - 1)) || s.at(i - 1) == QLatin1Char('.')))) {
      out += ch;
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < s.size() && isIdentChar(s.at(j))) ++j;
    const QString word = s.mid(i, j - i);
    qsizetype k = j;
    while (k < s.size() && s.at(k).isSpace()) ++k;
    const QString lower = word.toLower();
    static const QStringList known = {QStringLiteral("substr"), QStringLiteral("max"), QStringLiteral("min"),
                                      QStringLiteral("ifnull"), QStringLiteral("instr"), QStringLiteral("group_concat")};
    qsizetype end = -1;
    QStringList args;
    // Unknown names, names not followed by '(', and calls whose parentheses never close keep their
    // text unchanged.
    if (k < s.size() && s.at(k) == QLatin1Char('(') && known.contains(lower)) args = callArguments(s, k, &end);
    if (end < 0) {
      out += word;
      i = j;
      continue;
    }
    // Arguments are rewritten first, so ifnull(instr(a, b), 0) becomes coalesce(strpos(a, b), 0).
    for (QString& a : args) a = rewriteCalls(a);
    QString call;
    // Arguments keep their own spacing when joined, so ifnull(a, 0) becomes "coalesce(a, 0)".
    if (lower == QLatin1String("ifnull")) {
      call = QStringLiteral("coalesce(") + args.join(QLatin1Char(',')) + QLatin1Char(')');
    } else if (lower == QLatin1String("group_concat")) {
      // The texts of the group joined, by a comma unless told.
      QString value = args.value(0).trimmed(), distinct;
      // group_concat(DISTINCT name) gives string_agg(DISTINCT (name)::text, ','), and
      // group_concat(x, '; ') gives string_agg((x)::text, '; ').
      static const QRegularExpression distinctWord(QStringLiteral("^DISTINCT\\s+"), QRegularExpression::CaseInsensitiveOption);
      if (auto d = distinctWord.match(value); d.hasMatch()) {
        distinct = QStringLiteral("DISTINCT ");
        value = value.mid(d.capturedLength());
      }
      call = QStringLiteral("string_agg(%1(%2)::text, %3)")
                 .arg(distinct, value, args.size() > 1 ? args[1].trimmed() : QStringLiteral("','"));
    } else if (lower == QLatin1String("instr")) {
      // strpos takes the same argument order as instr and is also 1-based, returning 0 when the
      // text is absent.
      call = QStringLiteral("strpos(") + args.join(QLatin1Char(',')) + QLatin1Char(')');
    } else if ((lower == QLatin1String("max") || lower == QLatin1String("min")) && args.size() >= 2) {
      // With two or more arguments these are the row's own largest and
      // smallest, not aggregates.
      call = (lower == QLatin1String("max") ? QStringLiteral("greatest(") : QStringLiteral("least(")) +
             args.join(QLatin1Char(',')) + QLatin1Char(')');
    } else if (lower == QLatin1String("substr") && args.size() == 2 && negative.match(args[1]).hasMatch()) {
      // A negative start counts from the end of the text.
      call = QStringLiteral("right(") + args[0] + QStringLiteral(", ") + negative.match(args[1]).captured(1) +
             QLatin1Char(')');
    } else {
      // Known names in other shapes are rebuilt with only their arguments rewritten, for example
      // one-argument max, or substr with three arguments or a non-literal start.
      call = word + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The rewritten call replaces the whole source span through its ')'. For example, substr(code,
    // -4) has become right(code, 4).
    out += call;
    i = end + 1;
  }
  return out;
}

// A query in FROM needs a name on the server.
QString nameSubqueries(const QString& s) {
  // Finds a "FROM (SELECT" or "JOIN (SELECT" opening, in any case.
  static const QRegularExpression from(QStringLiteral("\\b(FROM|JOIN)\\s*\\(\\s*SELECT\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  // Lists what may follow a subquery's ')' when it has no alias yet. Anything else, such as an
  // existing name or AS, leaves it alone.
  static const QRegularExpression follows(
      QStringLiteral("^\\s*($|\\)|,|;|WHERE\\b|ORDER\\b|GROUP\\b|LIMIT\\b|JOIN\\b|LEFT\\b|INNER\\b|CROSS\\b|ON\\b|"
                     "UNION\\b|HAVING\\b)"),
      QRegularExpression::CaseInsensitiveOption);
  QString out = s;
  int serial = 0;
  qsizetype at = 0;
  for (;;) {
    const auto m = from.match(out, at);
    if (!m.hasMatch()) break;
    const qsizetype open = out.indexOf(QLatin1Char('('), m.capturedStart());
    qsizetype end = -1;
    callArguments(out, open, &end);
    // If the parentheses never close, no further subqueries are named.
    if (end < 0) break;
    // "FROM (SELECT a FROM t) WHERE a > 1" becomes "FROM (SELECT a FROM t) AS orvan_q1 WHERE a >
    // 1". The serial keeps names distinct within one statement.
    if (follows.match(out.mid(end + 1)).hasMatch()) out.insert(end + 1, QStringLiteral(" AS orvan_q%1").arg(++serial));
    // The search resumes just inside the '(', so a subquery nested in this one is found too. The
    // insertion lies after that point, so earlier indices stay valid.
    at = open + 1;
  }
  return out;
}

// A column's declared type as the server keeps it. Texts compare and sort
// byte by byte on both engines.
QString serverColumnDefinition(const QString& def, QString* keyColumn) {
  // Splits the definition into its leading name, quoted or plain, and the rest, which keeps any
  // line breaks.
  static const QRegularExpression named(QStringLiteral("^\\s*(\"[^\"]+\"|[\\w]+)\\s*(.*)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
  const auto m = named.match(def);
  if (!m.hasMatch()) return def;
  const QString name = m.captured(1);
  const QString upperName = name.toUpper();
  // Table constraints begin with these keywords and pass through untranslated.
  if (upperName == QLatin1String("PRIMARY") || upperName == QLatin1String("UNIQUE") ||
      upperName == QLatin1String("CONSTRAINT") || upperName == QLatin1String("CHECK") ||
      upperName == QLatin1String("FOREIGN"))
    return def;
  QString rest = m.captured(2);
  struct Map {
    const char* pattern;
    const char* to;
  };
  // Patterns are tried in order, so both PRIMARY KEY forms come before plain INTEGER.
  static const Map maps[] = {
      {"INTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT", "BIGINT PRIMARY KEY"},
      {"INTEGER\\s+PRIMARY\\s+KEY", "BIGINT PRIMARY KEY"},
      {"VARCHAR\\s*\\(\\s*\\d+\\s*\\)", "TEXT COLLATE \"C\""},
      {"MONEY\\s+INTEGER", "BIGINT"},
      {"DATETIME\\s+TEXT", "TEXT COLLATE \"C\""},
      {"DATE\\s+TEXT", "TEXT COLLATE \"C\""},
      {"TEXT", "TEXT COLLATE \"C\""},
      {"BIGINT", "BIGINT"},
      {"INTEGER", "BIGINT"},
      {"INT", "BIGINT"},
      {"SMALLINT", "INTEGER"},
      {"BOOLEAN", "SMALLINT"},
      {"REAL", "DOUBLE PRECISION"},
      {"DOUBLE", "DOUBLE PRECISION"},
      {"FLOAT", "DOUBLE PRECISION"},
      {"NUMERIC", "NUMERIC"},
      {"BLOB", "BYTEA"},
  };
  for (const Map& map : maps) {
    // Each pattern is anchored at the start of the type and must end at a word edge, so "INT"
    // matches neither "INTEGER" nor "INTERVAL".
    QRegularExpression re(QStringLiteral("^%1(?!\\w)").arg(QString::fromLatin1(map.pattern)),
                          QRegularExpression::CaseInsensitiveOption);
    auto t = re.match(rest);
    if (!t.hasMatch()) continue;
    // Only the two PRIMARY KEY patterns report the column as the key. Other types leave keyColumn
    // untouched.
    if (QString::fromLatin1(map.pattern).contains(QLatin1String("PRIMARY")) && keyColumn) *keyColumn = name;
    // "id INTEGER PRIMARY KEY AUTOINCREMENT" gives "id BIGINT PRIMARY KEY" with key "id". "name
    // VARCHAR(40) NOT NULL" gives "name TEXT COLLATE "C" NOT NULL".
    rest = QString::fromLatin1(map.to) + rest.mid(t.capturedLength());
    return name + QLatin1Char(' ') + rest;
  }
  // No declared type: the embedded engine keeps anything; text is closest.
  return name + QStringLiteral(" TEXT COLLATE \"C\" ") + rest;
}

// Removes one surrounding pair of double quotes and lower-cases the name, the way translate folds
// every identifier for the server.
QString unquoted(QString name) {
  if (name.startsWith(QLatin1Char('"'))) name = name.mid(1, name.size() - 2);
  return name.toLower();
}

// Tables that are no part of the catalogue and the key a replacing insert
// finds the old row by.
QStringList replaceKeyOf(const QString& table) {
  // Used for tables that have no TableDef. Any table outside the catalogue and this list gets an
  // empty key.
  static const QHash<QString, QStringList> journals = {
      {QStringLiteral("recvjournal"), {QStringLiteral("fingerprint")}},
      {QStringLiteral("sendjournal"), {QStringLiteral("id")}},
  };
  // Catalogue tables take their primary key columns, lower-cased to match the server's names.
  if (const TableDef* t = FindTableDef(table)) {
    QStringList cols;
    for (const QString& c : t->primary.columns) cols << c.toLower();
    return cols;
  }
  return journals.value(table.toLower());
}

// Passes run in order: trailing semicolons, BEGIN modes, LIMIT -1, replacing inserts, table
// definitions, NOCASE, calls, subquery names and WHEN placeholders. One scan then folds names and
// renumbers placeholders, and the conflict clause comes last.
ServerSql translate(const QString& original) {
  ServerSql r;
  QString s = original.trimmed();
  while (s.endsWith(QLatin1Char(';'))) s.chop(1);

  static const QRegularExpression beginMode(QStringLiteral("^BEGIN\\s+(IMMEDIATE|EXCLUSIVE|DEFERRED)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
  // BEGIN IMMEDIATE, EXCLUSIVE and DEFERRED all become a plain BEGIN.
  s.replace(beginMode, QStringLiteral("BEGIN"));
  static const QRegularExpression limitAll(QStringLiteral("\\bLIMIT\\s+-1\\b"), QRegularExpression::CaseInsensitiveOption);
  // On the embedded engine LIMIT -1 means no limit, which the server spells LIMIT ALL.
  s.replace(limitAll, QStringLiteral("LIMIT ALL"));

  enum { None, Replace, Ignore } conflict = None;
  static const QRegularExpression insertOr(QStringLiteral("^(?:INSERT\\s+OR\\s+(REPLACE|IGNORE)|REPLACE)\\s+INTO\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  if (auto m = insertOr.match(s); m.hasMatch()) {
    // "REPLACE INTO" alone has an empty capture and counts as Replace. The statement becomes a
    // plain INSERT, and the ON CONFLICT clause is added after the scan below.
    conflict = m.captured(1).compare(QLatin1String("IGNORE"), Qt::CaseInsensitive) == 0 ? Ignore : Replace;
    s = QStringLiteral("INSERT INTO") + s.mid(m.capturedLength());
  }

  // Tables: the server's types, a row number column like the embedded
  // engine's, and the key the engine fills from it.
  static const QRegularExpression createTable(
      QStringLiteral("^CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\"[^\"]+\"|[\\w]+)\\s*\\("),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression alterAdd(
      QStringLiteral("^ALTER\\s+TABLE\\s+(\"[^\"]+\"|[\\w]+)\\s+ADD\\s+(COLUMN\\s+)?"),
      QRegularExpression::CaseInsensitiveOption);
  if (auto m = createTable.match(s); m.hasMatch()) {
    qsizetype end = -1;
    // capturedEnd() - 1 is the '(' that the createTable pattern ends on.
    QStringList defs = callArguments(s, m.capturedEnd() - 1, &end);
    // A definition list that never closes leaves the statement untranslated.
    if (end > 0) {
      QString key;
      bool hasRowid = false;
      for (QString& d : defs) {
        // Each primary-key column found overwrites key, so the last one wins.
        d = serverColumnDefinition(d, &key);
        if (d.trimmed().startsWith(QLatin1String("rowid "), Qt::CaseInsensitive)) hasRowid = true;
      }
      // This adds what the embedded engine provides implicitly, a rowid. UNIQUE lets rows be found
      // by it, as RETURNING rowid and ChangedByOtherClerk do.
      if (!hasRowid) defs << QStringLiteral("rowid BIGINT GENERATED BY DEFAULT AS IDENTITY UNIQUE");
      // Who changed a row last and how often: two clerks never save over
      // each other unknowingly.
      defs << QStringLiteral("orvan_version BIGINT NOT NULL DEFAULT 0") << QStringLiteral("orvan_changed_by TEXT")
           << QStringLiteral("orvan_changed_at TEXT");
      // Reassembles the statement: text through the '(', the new definitions, then everything from
      // the ')' on, so table options after it are kept.
      s = s.left(m.capturedEnd()) + defs.join(QStringLiteral(", ")) + s.mid(end);
      const QString table = unquoted(m.captured(2));
      // These statements run after the CREATE itself. The function raises the version on each
      // update and records the session's clerk setting, or NULL when unset, plus the current time
      // as text.
      r.after << QStringLiteral(
          "CREATE OR REPLACE FUNCTION orvan_stamp() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
          "NEW.orvan_version := OLD.orvan_version + 1; "
          "NEW.orvan_changed_by := current_setting('orvan.clerk', true); "
          "NEW.orvan_changed_at := to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS'); "
          "RETURN NEW; END $f$");
      // CREATE OR REPLACE lets a repeated CREATE TABLE IF NOT EXISTS run these statements again
      // without error.
      r.after << QStringLiteral("CREATE OR REPLACE TRIGGER \"%1_stamp\" BEFORE UPDATE ON \"%1\" FOR EACH ROW "
                                "EXECUTE FUNCTION orvan_stamp()").arg(table);
      if (!key.isEmpty()) {
        // When the key column named in TG_ARGV[0] is NULL in a new row, it is filled from rowid.
        // An insert that omits id therefore gets id equal to rowid, as an INTEGER PRIMARY KEY does
        // on the embedded engine.
        r.after << QStringLiteral(
            "CREATE OR REPLACE FUNCTION orvan_rowid_key() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
            "IF to_jsonb(NEW) -> TG_ARGV[0] = 'null'::jsonb THEN "
            "NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], NEW.rowid)); END IF; "
            "RETURN NEW; END $f$");
        r.after << QStringLiteral("CREATE OR REPLACE TRIGGER \"%1_rowid_key\" BEFORE INSERT ON \"%1\" FOR EACH ROW "
                                  "EXECUTE FUNCTION orvan_rowid_key('%2')")
                       .arg(table, unquoted(key));
      }
    }
  } else if (auto a = alterAdd.match(s); a.hasMatch()) {
    // Everything after ADD [COLUMN] is treated as one column definition, and COLUMN is always
    // written out.
    s = QStringLiteral("ALTER TABLE %1 ADD COLUMN ").arg(a.captured(1)) +
        serverColumnDefinition(s.mid(a.capturedEnd()), nullptr);
  }
  static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
  // Only in CREATE INDEX does "col COLLATE NOCASE" become an expression. Elsewhere the clause is
  // simply dropped, and those comparisons use the column's own collation.
  if (createIndex.match(s).hasMatch()) {
    static const QRegularExpression nocase(QStringLiteral("(\"[^\"]+\"|\\w+)\\s+COLLATE\\s+NOCASE"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "CREATE INDEX ix ON t(name COLLATE NOCASE)" becomes "CREATE INDEX ix ON
    // t(lower((name)::text))".
    s.replace(nocase, QStringLiteral("lower((\\1)::text)"));
  } else {
    static const QRegularExpression nocase(QStringLiteral("\\s+COLLATE\\s+NOCASE\\b"), QRegularExpression::CaseInsensitiveOption);
    s.replace(nocase, QString());
  }

  s = rewriteCalls(s);
  s = nameSubqueries(s);
  // A bound number as a condition: the embedded engine takes any non-zero
  // number as true, the server wants a truth value.
  static const QRegularExpression numberAsCondition(QStringLiteral("\\bWHEN\\s+(\\?\\d*)\\s+THEN\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
  // "WHEN ?2 THEN" becomes "WHEN (?2)::integer <> 0 THEN". The scan below renumbers the
  // placeholder afterwards.
  s.replace(numberAsCondition, QStringLiteral("WHEN (\\1)::integer <> 0 THEN"));

  // Identifiers fold to lower case on the server, quoted or not; the
  // placeholders in the caller's numbering; LIKE ignores case as it does
  // on the embedded engine (for ASCII letters).
  QString out;
  out.reserve(s.size() + 16);
  int nextUnnumbered = 0;  // the embedded engine: '?' is the largest so far + 1
  bool numbered = false;
  std::vector<int> order;
  for (qsizetype i = 0; i < s.size();) {
    const QChar ch = s.at(i);
    // String literals are copied verbatim, so any '?', '"' or LIKE inside them is untouched.
    if (ch == QLatin1Char('\'')) {
      qsizetype j = skipQuoted(s, i);
      out += s.mid(i, j - i);
      i = j;
    } else if (ch == QLatin1Char('"')) {
      qsizetype j = skipQuoted(s, i);
      QString ident = s.mid(i, j - i);
      // "C" is spared so the collation name added by serverColumnDefinition stays upper case.
      out += ident == QLatin1String("\"C\"") ? ident : ident.toLower();
      i = j;
    } else if (ch == QLatin1Char('$') && i + 1 < s.size() && (s.at(i + 1) == QLatin1Char('f') || s.at(i + 1) == QLatin1Char('$'))) {
      // A function body: copied as it stands.
      qsizetype close = s.indexOf(QStringLiteral("$f$"), i + 3);
      // A body with no closing "$f$" copies the rest of the statement.
      qsizetype j = close < 0 ? s.size() : close + 3;
      out += s.mid(i, j - i);
      i = j;
    } else if (ch == QLatin1Char('?')) {
      qsizetype j = i + 1;
      while (j < s.size() && s.at(j).isDigit()) ++j;
      int index;
      if (j > i + 1) {
        index = s.mid(i + 1, j - i - 1).toInt() - 1;
        numbered = true;
      } else {
        index = nextUnnumbered;
      }
      nextUnnumbered = std::max(nextUnnumbered, index + 1);
      order.push_back(index);
      out += QLatin1Char('?');
      i = j;
    } else if (isIdentChar(ch) && (i == 0 || !isIdentChar(s.at(i - 1)))) {
      qsizetype j = i;
      while (j < s.size() && isIdentChar(s.at(j))) ++j;
      const QString word = s.mid(i, j - i);
      if (word.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0)
        out += QStringLiteral("ILIKE");
      else
        out += word;
      i = j;
    } else {
      out += ch;
      ++i;
    }
  }
  // This is the number of caller values the statement reads: the largest index plus one.
  r.parameters = nextUnnumbered;
  // An empty order means positional binding. It is kept only for bare placeholders in plain order.
  // Any numbered placeholder keeps order, even "?1, ?2".
  bool identity = !numbered;
  for (size_t k = 0; k < order.size() && identity; ++k) identity = order[k] == static_cast<int>(k);
  if (!identity) r.order = order;

  static const QRegularExpression insertHead(
      QStringLiteral("^INSERT\\s+INTO\\s+(\"[^\"]+\"|[\\w]+)\\s*(\\(([^)]*)\\))?\\s*(VALUES)?"),
      QRegularExpression::CaseInsensitiveOption);
  // Matched against the folded text. The captures are the table, the optional column list and the
  // VALUES keyword.
  const auto ins = insertHead.match(out);
  if (conflict != None && ins.hasMatch()) {
    const QStringList key = replaceKeyOf(unquoted(ins.captured(1)));
    QStringList sets;
    for (const QString& c : ins.captured(3).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString col = unquoted(c.trimmed());
      if (!key.contains(col)) sets << QStringLiteral("%1 = EXCLUDED.%1").arg(col);
    }
    // "REPLACE INTO items(id, name) VALUES(?, ?)" with key id gets "ON CONFLICT (id) DO UPDATE SET
    // name = EXCLUDED.name". IGNORE, or a table with no known key, gets a bare DO NOTHING. A
    // column list holding only key columns gets DO NOTHING on that key.
    if (conflict == Ignore || key.isEmpty())
      out += QStringLiteral(" ON CONFLICT DO NOTHING");
    else if (sets.isEmpty())
      out += QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(key.join(QLatin1Char(',')));
    else
      out += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(key.join(QLatin1Char(',')), sets.join(QStringLiteral(", ")));
  } else if (ins.hasMatch() && !ins.captured(4).isEmpty() &&
             !out.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
    // Marks a plain INSERT ... VALUES, so ServerStatement appends RETURNING rowid. INSERT ...
    // SELECT and conflict inserts are never marked.
    r.insertValues = true;
  }
  r.text = out;
  return r;
}

}  // namespace

// The cache is keyed by the exact original text and never shrinks. The shared_ptr kept in it keeps
// every returned reference valid for the process. The lock is held during translate, so each text
// is translated once.
const ServerSql& ToServerSql(const QString& sql) {
  // Statements are few and repeat: each is rewritten once per process.
  static QMutex mutex;
  static QHash<QString, std::shared_ptr<const ServerSql>> cache;
  QMutexLocker lock(&mutex);
  auto it = cache.constFind(sql);
  // Dereferences the iterator to the shared_ptr, then to the ServerSql itself.
  if (it != cache.cend()) return **it;
  auto made = std::make_shared<const ServerSql>(translate(sql));
  cache.insert(sql, made);
  return *made;
}

// ---------------------------------------------------------------- running

namespace {

// SQLSTATE 23505 is a unique violation and 23502 a not-null violation. Every other code maps to
// Engine.
DbError serverError(const QSqlError& e, const QString& what) {
  const QString code = e.nativeErrorCode();
  DbError::Kind kind = DbError::Engine;
  if (code == QLatin1String("23505"))
    kind = DbError::KeyViolation;
  else if (code == QLatin1String("23502"))
    kind = DbError::RequiredMissing;
  return DbError(kind, what + QStringLiteral(": ") + e.text());
}

// The value as the embedded engine's Qt driver would have stored it:
// booleans as 0/1, dates and times as ISO texts.
QVariant serverValue(const QVariant& v) {
  // An invalid QVariant passes through and binds NULL, and a typed null becomes an invalid
  // QVariant too. Booleans become 1 or 0, and dates and times become ISO text, with milliseconds
  // for times.
  if (!v.isValid()) return v;
  switch (v.typeId()) {
    case QMetaType::Bool: return QVariant(v.isNull() ? QVariant() : QVariant(v.toBool() ? 1 : 0));
    case QMetaType::QDate: return v.isNull() ? QVariant() : QVariant(v.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime: return v.isNull() ? QVariant() : QVariant(v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return v.isNull() ? QVariant() : QVariant(v.toTime().toString(Qt::ISODateWithMs));
    default: return v;
  }
}

void bindServerValues(QSqlQuery& q, const ServerSql& t, const std::vector<QVariant>& values) {
  // One binding per '?' in the translated text: parameters when order is empty, otherwise one per
  // entry of order.
  const int n = t.order.empty() ? t.parameters : static_cast<int>(t.order.size());
  for (int i = 0; i < n; ++i) {
    const int from = t.order.empty() ? i : t.order[i];
    // A caller index outside the given values binds NULL, so passing too few values does not fail
    // here.
    q.bindValue(i, from >= 0 && from < static_cast<int>(values.size()) ? serverValue(values[from]) : QVariant());
  }
}

// Each follow-up statement runs in its own query, and the first failure throws with that
// statement's text.
void runAfter(QSqlDatabase& db, const ServerSql& t) {
  for (const QString& a : t.after) {
    QSqlQuery q(db);
    if (!q.exec(a)) throw serverError(q.lastError(), a);
  }
}

}  // namespace

// The embedded engine gets the text unchanged, and the server gets the cached translation.
QString EngineSql(const QSqlDatabase& db, const QString& sql) {
  return IsPostgres(db) ? ToServerSql(sql).text : sql;
}

// Without placeholders or values the text is executed directly. Otherwise it is prepared and bound
// in translated order. Follow-up statements, such as the triggers of a CREATE TABLE, run only
// after the main statement succeeds.
QSqlQuery ExecServerSql(QSqlDatabase db, const QString& sql, const QVariantList& values) {
  const ServerSql& t = ToServerSql(sql);
  QSqlQuery q(db);
  if (t.parameters == 0 && values.isEmpty()) {
    if (!q.exec(t.text)) throw serverError(q.lastError(), t.text);
  } else {
    if (!q.prepare(t.text)) throw serverError(q.lastError(), t.text);
    bindServerValues(q, t, std::vector<QVariant>(values.begin(), values.end()));
    if (!q.exec()) throw serverError(q.lastError(), t.text);
  }
  runAfter(db, t);
  return q;
}

// On SQLite the values are bound positionally and lastInsertId is returned. On the server,
// RETURNING with the lower-cased key is appended and 0 comes back when no row is returned.
// Follow-up statements are not run here.
qint64 InsertReturningKey(QSqlDatabase db, const QString& sql, const QVariantList& values, const QString& keyColumn) {
  if (!IsPostgres(db)) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(DbError::Engine, sql + QStringLiteral(": ") + q.lastError().text());
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw DbError(DbError::Engine, sql + QStringLiteral(": ") + q.lastError().text());
    return q.lastInsertId().toLongLong();
  }
  const ServerSql& t = ToServerSql(sql);
  const QString text = t.text + QStringLiteral(" RETURNING ") + keyColumn.toLower();
  QSqlQuery q(db);
  if (!q.prepare(text)) throw serverError(q.lastError(), text);
  bindServerValues(q, t, std::vector<QVariant>(values.begin(), values.end()));
  if (!q.exec()) throw serverError(q.lastError(), text);
  return q.next() ? q.value(0).toLongLong() : 0;
}

// Both forms yield name, type and pk for one bound table name. The server form maps types back to
// the embedded engine's names and always reports pk as 0. It hides rowid and every column whose
// name begins with "orvan_", the escaped underscore matching literally.
QString ColumnInfoSql(const QSqlDatabase& db) {
  if (!IsPostgres(db)) return QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)");
  return QStringLiteral(
      "SELECT column_name::text, CASE WHEN data_type IN ('bigint', 'integer') THEN 'INTEGER' "
      "WHEN data_type = 'smallint' THEN 'SMALLINT' WHEN data_type = 'double precision' THEN 'REAL' "
      "WHEN data_type = 'bytea' THEN 'BLOB' ELSE 'TEXT' END, 0 FROM information_schema.columns "
      "WHERE table_schema = current_schema() AND table_name = lower(?) AND column_name <> 'rowid' "
      "AND column_name NOT LIKE 'orvan\\_%' "
      "ORDER BY ordinal_position");
}

// Server names come back lower-case. Columns the catalogue knows get its spelling, and tables
// without a TableDef keep the server's names.
QStringList TableColumnNames(const QSqlDatabase& db, const QString& table) {
  QStringList names;
  if (!IsPostgres(db)) {
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
    return names;
  }
  QSqlQuery q(db);
  q.prepare(ColumnInfoSql(db));
  q.addBindValue(table);
  if (!q.exec()) throw serverError(q.lastError(), table);
  const TableDef* def = FindTableDef(table);
  while (q.next()) {
    const QString name = q.value(0).toString();
    const Column* known = def ? def->column(name) : nullptr;
    names << (known ? known->name : name);
  }
  return names;
}

// relkind 'r' and 'p' are ordinary and partitioned tables. Only the current schema is searched,
// with the name lower-cased.
bool ServerTableExists(const QSqlDatabase& db, const QString& table) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_class WHERE relkind IN ('r', 'p') AND "
                           "relnamespace = current_schema()::regnamespace AND relname = lower(?)"));
  q.addBindValue(table);
  if (!q.exec()) throw serverError(q.lastError(), table);
  return q.next();
}

// attnum > 0 skips system columns, and dropped columns are excluded.
bool ServerColumnExists(const QSqlDatabase& db, const QString& table, const QString& column) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                           "WHERE c.relkind IN ('r', 'p') AND c.relnamespace = current_schema()::regnamespace AND "
                           "c.relname = lower(?) AND a.attname = lower(?) AND a.attnum > 0 AND NOT a.attisdropped"));
  q.addBindValue(table);
  q.addBindValue(column);
  if (!q.exec()) throw serverError(q.lastError(), table);
  return q.next();
}

// Both forms list base tables sorted by name. The SQLite form leaves out its internal "sqlite_"
// tables.
QStringList DatabaseTables(const QSqlDatabase& db) {
  QSqlQuery q(db);
  const QString sql = IsPostgres(db)
                          ? QStringLiteral("SELECT table_name::text FROM information_schema.tables WHERE table_schema = "
                                           "current_schema() AND table_type = 'BASE TABLE' ORDER BY 1")
                          : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                           "'sqlite_%' ORDER BY 1");
  if (!q.exec(sql)) throw DbError(DbError::Engine, sql + QStringLiteral(": ") + q.lastError().text());
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

// A suffix for a SELECT that locks the selected rows on the server. On SQLite it is empty.
QString ForUpdate(const QSqlDatabase& db) { return IsPostgres(db) ? QStringLiteral(" FOR UPDATE") : QString(); }

// pg_advisory_xact_lock waits until no other transaction holds this key and releases it when the
// current transaction ends. Outside an explicit transaction it would last only for this one
// statement.
void LockKeyTable(QSqlDatabase& db) {
  if (!IsPostgres(db)) return;
  ExecServerSql(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kKeyTableLock), {});
}

// Callers compare successive values to notice that the database moved on, and -1 means the query
// failed. The server form reads the current snapshot's xmax, and SQLite's data_version changes
// when another connection commits.
qint64 ServerDataVersion(const QSqlDatabase& db) {
  QSqlQuery q(db);
  const QString sql = IsPostgres(db) ? QStringLiteral("SELECT pg_snapshot_xmax(pg_current_snapshot())::text::bigint")
                                     : QStringLiteral("PRAGMA data_version");
  if (!q.exec(sql) || !q.next()) return -1;
  return q.value(0).toLongLong();
}

// When the row still exists, the message names the clerk and time from its stamp columns. A
// missing row or a failed query yields the "deleted" message instead.
QString ChangedByOtherClerk(const QSqlDatabase& db, const QString& table, qint64 rowid) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT orvan_changed_by, orvan_changed_at FROM \"%1\" WHERE rowid = ?").arg(table.toLower()));
  q.addBindValue(rowid);
  if (q.exec() && q.next())
    return QStringLiteral("다른 사용자(%1)가 %2에 이 자료를 먼저 변경했습니다.\r\r화면을 다시 불러온 후 수정하십시오.")
        .arg(q.value(0).toString(), q.value(1).toString());
  return QStringLiteral("다른 사용자가 이 자료를 먼저 삭제했습니다.\r\r화면을 다시 불러오십시오.");
}

// ---------------------------------------------------------------- statements

namespace {
// An alias that was never opened reads as 0.
int openSerialOf(const QString& alias) {
  Choice& c = choice();
  QMutexLocker lock(&c.mutex);
  return c.openSerial.value(alias);
}
}  // namespace

// Keeps a pointer into the ToServerSql cache, valid for the process, and records the open counter
// of its connection. The statement is prepared once, and values_ holds at least one slot even when
// there are no placeholders.
ServerStatement::ServerStatement(const QSqlDatabase& db, const QString& sql)
    : db_(db), connection_(db.connectionName()), sql_(&ToServerSql(sql)) {
  if (!db.isOpen()) throw DbError(DbError::Engine, connection_ + QStringLiteral(": not open"));
  serial_ = openSerialOf(connection_);
  returning_ = sql_->insertValues;
  QString text = sql_->text;
  if (returning_) text += QStringLiteral(" RETURNING rowid");
  query_ = std::make_unique<QSqlQuery>(db_);
  if (!query_->prepare(text)) throw serverError(query_->lastError(), text);
  values_.resize(std::max<size_t>(sql_->parameters, 1));
}

ServerStatement::~ServerStatement() = default;

// A statement is valid only while its connection stays open under the same name and has not been
// reopened since it was prepared.
bool ServerStatement::validFor(const QSqlDatabase& db) const {
  return db.isOpen() && db.connectionName() == connection_ && openSerialOf(connection_) == serial_;
}

void ServerStatement::bind(int index, const QVariant& value) {
  // Indexes are 0-based caller indexes. Slots beyond those bindServerValues reads are kept but
  // never bound.
  if (index >= static_cast<int>(values_.size())) values_.resize(index + 1);
  values_[index] = value;
}

// The first call binds and executes. An insert with RETURNING reads all returned rowids, keeping
// the last, and reports no rows. Any other statement returns whether a first row exists, and later
// calls advance through the rows.
bool ServerStatement::step() {
  if (!ran_) {
    bindServerValues(*query_, *sql_, values_);
    if (!query_->exec()) throw serverError(query_->lastError(), sql_->text);
    ran_ = true;
    // Read right after executing, before any rows are stepped through.
    changes_ = query_->numRowsAffected();
    if (returning_) {
      while (query_->next()) lastRowId_ = query_->value(0).toLongLong();
      return false;
    }
  }
  if (returning_) return false;
  return query_->next();
}

// The next step executes again. Bound values survive unless clearBindings is set.
void ServerStatement::reset(bool clearBindings) {
  ran_ = false;
  if (clearBindings)
    for (QVariant& v : values_) v = QVariant();
}

int ServerStatement::columnCount() const { return query_->record().count(); }

bool ServerStatement::isNull(int column) const { return query_->isNull(column); }

// NULL becomes an invalid QVariant. Integer and boolean types become qlonglong, doubles and byte
// arrays pass as they are, and everything else becomes text. Callers therefore see only these
// kinds.
QVariant ServerStatement::value(int column) const {
  if (query_->isNull(column)) return {};
  const QVariant v = query_->value(column);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return QVariant(static_cast<qlonglong>(v.toLongLong()));
    case QMetaType::Double: return v;
    case QMetaType::QByteArray: return v;
    default: return QVariant(v.toString());
  }
}

}  // namespace orvan
