#include "db/dbcopy.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "common/paths.h"
#include "db/fbdm.h"
#include "db/schema.h"

namespace orvan {

namespace {

const QString kFrom = QStringLiteral("OrvanCopyFrom");
const QString kTo = QStringLiteral("OrvanCopyTo");

// Runs a statement forward-only and turns a failure into a DbError carrying the statement and the
// driver's message.
QSqlQuery must(QSqlDatabase db, const QString& sql) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(sql)) throw DbError(DbError::Engine, sql + QStringLiteral(": ") + q.lastError().text());
  return q;
}

struct SourceTable {
  QString name;
  QString create;
  QStringList indexes;
  QStringList columns;
  QStringList declared;
};

std::vector<SourceTable> sourceTables(QSqlDatabase from) {
  std::vector<SourceTable> out;
  // ORDER BY rowid keeps tables in the order the file created them; internal sqlite_ tables are
  // left out.
  QSqlQuery q = must(from, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite_%' ORDER BY rowid"));
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString(), {}, {}, {}});
  for (SourceTable& t : out) {
    QSqlQuery ix(from);
    // Automatic indexes have a NULL sql and are skipped; the rest are replayed right after their
    // table.
    ix.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"));
    ix.addBindValue(t.name);
    if (!ix.exec()) throw DbError(DbError::Engine, ix.lastError().text());
    while (ix.next()) t.indexes << ix.value(0).toString();
    QSqlQuery c(from);
    c.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    c.addBindValue(t.name);
    if (!c.exec()) throw DbError(DbError::Engine, c.lastError().text());
    while (c.next()) {
      t.columns << c.value(0).toString();
      // The declared type is upper-cased once here so forColumn can match it by substring.
      t.declared << c.value(1).toString().toUpper();
    }
  }
  return out;
}

// A value the embedded engine let a numeric column hold as text: an empty
// text is no number, and the server keeps it as NULL.
QVariant forColumn(const QVariant& v, const QString& declared) {
  // Matching is by substring: "INTEGER" and "BIGINT" hit INT and "BOOLEAN" hits BOOL, so a text of
  // spaces in such a column becomes NULL.
  const bool numeric = declared.contains(QLatin1String("INT")) || declared.contains(QLatin1String("BOOL")) ||
                       declared.contains(QLatin1String("REAL")) || declared.contains(QLatin1String("MONEY"));
  if (numeric && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
  // A boolean is sent as 1 or 0.
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
  return v;
}

qint64 count(QSqlDatabase db, const QString& table) {
  // On PostgreSQL the name is lower-cased to match the quoted lower-case name the inserts use.
  QSqlQuery q = must(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(IsPostgres(db) ? table.toLower() : table));
  // -1 when no row came back, which never equals a real count and so fails the comparison.
  return q.next() ? q.value(0).toLongLong() : -1;
}

void copyInto(QSqlDatabase from, QSqlDatabase to, CopyReport& r) {
  // Only an empty target is accepted, so copied rows never mix with existing tables or rows.
  if (!DatabaseTables(to).isEmpty())
    throw DbError(DbError::Engine, QStringLiteral("대상 데이터베이스가 비어 있지 않습니다: 빈 데이터베이스에만 복사합니다."));
  const std::vector<SourceTable> tables = sourceTables(from);
  if (!to.transaction()) throw DbError(DbError::Engine, to.lastError().text());
  try {
    for (const SourceTable& t : tables) {
      ExecServerSql(to, t.create, {});
      for (const QString& ix : t.indexes) ExecServerSql(to, ix, {});
      QStringList names, marks;
      for (const QString& c : t.columns) {
        names << QLatin1Char('"') + c.toLower() + QLatin1Char('"');
        marks << QStringLiteral("?");
      }
      // rowid travels as an extra last column so server rows keep their numbers; its value sits at
      // index n of the source query.
      names << QStringLiteral("rowid");
      marks << QStringLiteral("?");
      QSqlQuery ins(to);
      const QString insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                 .arg(t.name.toLower(), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
      if (!ins.prepare(insert)) throw DbError(DbError::Engine, insert + QStringLiteral(": ") + ins.lastError().text());
      QStringList quoted;
      for (const QString& c : t.columns) quoted << QLatin1Char('"') + c + QLatin1Char('"');
      QSqlQuery rows = must(from, QStringLiteral("SELECT %1, rowid FROM \"%2\" ORDER BY rowid")
                                      .arg(quoted.join(QLatin1Char(',')), t.name));
      const int n = static_cast<int>(t.columns.size());
      while (rows.next()) {
        for (int i = 0; i < n; ++i) ins.bindValue(i, forColumn(rows.value(i), t.declared[i]));
        ins.bindValue(n, rows.value(n));
        if (!ins.exec())
          throw DbError(DbError::Engine, QStringLiteral("%1 rowid %2: %3")
                                             .arg(t.name, rows.value(n).toString(), ins.lastError().text()));
      }
      // New rows are numbered after the copied ones.
      must(to, QStringLiteral("SELECT setval(pg_get_serial_sequence('\"%1\"', 'rowid'), "
                              "greatest((SELECT max(rowid) FROM \"%1\"), 1), (SELECT count(*) > 0 FROM \"%1\"))")
                   .arg(t.name.toLower()));
    }
    // Counts are compared only after every table is filled, still inside the transaction; each
    // table's line is recorded even when a mismatch then rolls everything back.
    bool all = true;
    for (const SourceTable& t : tables) {
      const qint64 a = count(from, t.name), b = count(to, t.name);
      r.tables << QStringLiteral("%1: %2 = %3").arg(t.name).arg(a).arg(b);
      all = all && a == b;
    }
    if (!all) throw DbError(DbError::Engine, QStringLiteral("행 수가 맞지 않아 복사하지 않았습니다."));
    if (!to.commit()) throw DbError(DbError::Engine, to.lastError().text());
  } catch (...) {
    to.rollback();
    throw;
  }
}

}  // namespace

CopyReport CopyDatabaseToServer(const QString& sqliteFile, const DatabaseUrl& to) {
  CopyReport r;
  if (!QFileInfo::exists(sqliteFile)) {
    r.error = sqliteFile + QStringLiteral(": 데이터베이스 파일이 없습니다.");
    return r;
  }
  try {
    {
      // The handles live in this inner block so they are gone before removeDatabase below, which
      // expects no connection still in use.
      QSqlDatabase from = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kFrom);
      from.setDatabaseName(sqliteFile);
      from.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
      if (!from.open()) throw DbError(DbError::Engine, sqliteFile + QStringLiteral(": ") + from.lastError().text());
      OpenServerConnection(kTo, to);
      copyInto(from, QSqlDatabase::database(kTo, false), r);
      // ok is set only once copyInto returned without throwing.
      r.ok = true;
    }
  } catch (const DbError& e) {
    r.error = e.text();
  }
  // Both aliases are closed and removed on success and on failure, so a later copy can register
  // them again.
  for (const QString& alias : {kFrom, kTo}) {
    if (!QSqlDatabase::contains(alias)) continue;
    QSqlDatabase::database(alias, false).close();
    QSqlDatabase::removeDatabase(alias);
  }
  return r;
}

int CtlDatabase(CtlContext& ctx) {
  const QStringList& a = ctx.args;
  // Exactly three arguments, "copy", "--to" and the URL; a wrong shape exits with 2, a failed copy
  // with 1.
  if (a.size() != 3 || a[0] != QLatin1String("copy") || a[1] != QLatin1String("--to")) {
    ctx.err << "usage: orvanctl database copy --to URL\n";
    return 2;
  }
  QString why;
  const auto to = DatabaseUrl::parse(a[2], &why);
  if (!to) {
    ctx.err << "orvanctl: " << why << '\n';
    return 2;
  }
  const QString file = paths().dataDir + TFbDM::kDatabaseFile;
  const CopyReport r = CopyDatabaseToServer(file, *to);
  // The per-table counts are printed even when the copy failed, showing which table fell short.
  for (const QString& line : r.tables) ctx.out << "  " << line << '\n';
  if (!r.ok) {
    ctx.err << "orvanctl database copy: " << r.error << '\n';
    return 1;
  }
  ctx.out << "copied " << file << " to " << to->text() << '\n';
  return 0;
}

}  // namespace orvan
