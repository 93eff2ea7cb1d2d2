/*
 * Serialises office-wide work between processes that share a server database by holding a
 * PostgreSQL session advisory lock on a connection that each OfficeLock opens under its own name.
 * When ChosenDatabase is empty, the lock is granted at once and no connection is opened. tryLock
 * polls pg_try_advisory_lock until the deadline, then records the holder in the one-row
 * orvan_office_lock table; if it fails, it reads that row instead and drops the connection. unlock
 * deletes the row, releases the lock and removes the connection, and the destructor calls it.
 */
#include "db/officelock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

#include "db/engine.h"
#include "db/schema.h"

namespace orvan {

namespace {

// The server's advisory lock number of the office's work.
constexpr qint64 kOfficeLock = 0x4f72766e0002;

bool run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}, QSqlQuery* result = nullptr) {
  QSqlQuery q(db);
  if (!q.prepare(sql)) return false;
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) return false;
  if (result) *result = q;
  return true;
}

QString holderOf(QSqlDatabase& db) {
  QSqlQuery q(db);
  if (q.exec(QStringLiteral("SELECT holder, since FROM orvan_office_lock WHERE id = 1")) && q.next())
    return QStringLiteral("%1, %2 부터").arg(q.value(0).toString(), q.value(1).toString());
  return QStringLiteral("다른 사용자");
}

}  // namespace

OfficeLock::OfficeLock(QString what) : what_(std::move(what)) {
  // The process-wide counter gives every instance a distinct connection name, so two locks in one
  // process never share a session or its advisory lock.
  static std::atomic<int> serial{0};
  alias_ = QStringLiteral("OrvanOfficeLock-%1").arg(++serial);
}

OfficeLock::~OfficeLock() { unlock(); }

bool OfficeLock::tryLock(QString* holder, int waitMs) {
  if (locked_) return true;
  const QString url = ChosenDatabase();
  if (url.isEmpty()) {
    locked_ = true;
    return true;
  }
  QString why;
  const auto server = DatabaseUrl::parse(url, &why);
  try {
    if (!server) throw DbError(DbError::Engine, why);
    OpenServerConnection(alias_, *server);
  } catch (const DbError& e) {
    if (holder) *holder = e.text();
    return false;
  }
  QSqlDatabase db = QSqlDatabase::database(alias_, false);
  // Two clerks creating it at once: one of them loses and finds it there.
  QSqlQuery(db).exec(
      QStringLiteral("CREATE TABLE IF NOT EXISTS orvan_office_lock (id INTEGER PRIMARY KEY, holder TEXT, since TEXT)"));
  // A negative wait counts as zero, so exactly one attempt is made before giving up.
  QDeadlineTimer deadline(std::max(0, waitMs));
  for (;;) {
    QSqlQuery q;
    if (run(db, QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kOfficeLock), {}, &q) && q.next() &&
        q.value(0).toBool()) {
      run(db,
          QStringLiteral("INSERT INTO orvan_office_lock (id, holder, since) VALUES (1, ?, ?) "
                         "ON CONFLICT (id) DO UPDATE SET holder = EXCLUDED.holder, since = EXCLUDED.since"),
          {QStringLiteral("%1 (%2)").arg(what_, ClerkName()),
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
      locked_ = true;
      return true;
    }
    if (deadline.hasExpired()) break;
    // Each nap lasts between 1 and 200 ms and never runs past the deadline, so one final attempt
    // follows the last nap.
    QThread::msleep(std::min<qint64>(200, std::max<qint64>(1, deadline.remainingTime())));
  }
  if (holder) *holder = holderOf(db);
  // The local handle is released first, because Qt keeps a connection in use while any
  // QSqlDatabase copy of it exists.
  db = QSqlDatabase();
  QSqlDatabase::database(alias_, false).close();
  QSqlDatabase::removeDatabase(alias_);
  return false;
}

void OfficeLock::unlock() {
  if (!locked_) return;
  locked_ = false;
  if (!QSqlDatabase::contains(alias_)) return;
  {
    QSqlDatabase db = QSqlDatabase::database(alias_, false);
    if (db.isOpen()) {
      run(db, QStringLiteral("DELETE FROM orvan_office_lock WHERE id = 1"));
      run(db, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kOfficeLock));
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(alias_);
}

QString OfficeLockBusyText(const QString& holder) {
  return QStringLiteral("다른 사용자가 송수신 중입니다.\r\r%1").arg(holder);
}

}  // namespace orvan
