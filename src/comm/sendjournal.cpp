#include "comm/sendjournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include "business/business.h"
#include "common/files.h"
#include "common/paths.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/appdir.h"

namespace orvan {
namespace {

QByteArray rowsToJson(const SentRows& rows) {
  QJsonObject o;
  for (auto it = rows.rows.constBegin(); it != rows.rows.constEnd(); ++it) {
    QJsonArray ids;
    for (qint64 id : it.value()) ids.append(id);
    o.insert(it.key(), ids);
  }
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

SentRows rowsFromJson(const QByteArray& json) {
  SentRows rows;
  const QJsonObject o = QJsonDocument::fromJson(json).object();
  for (auto it = o.constBegin(); it != o.constEnd(); ++it)
    for (const QJsonValue& v : it.value().toArray()) rows.add(it.key(), v.toInteger());
  return rows;
}

QByteArray filesToJson(const QList<JournalFile>& files) {
  QJsonArray a;
  for (const JournalFile& f : files) a.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("size"), f.size}});
  return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QList<JournalFile> filesFromJson(const QByteArray& json) {
  QList<JournalFile> files;
  for (const QJsonValue& v : QJsonDocument::fromJson(json).array())
    files.append({v.toObject().value(QStringLiteral("name")).toString(), v.toObject().value(QStringLiteral("size")).toInteger()});
  return files;
}

}  // namespace

QString InFlightSend::describe() const {
  QStringList names;
  for (const JournalFile& f : files) names << f.name;
  int batches = 0;
  for (auto it = rows.rows.constBegin(); it != rows.rows.constEnd(); ++it)
    if (BusinessOfTable(it.key()) && BusinessOfTable(it.key())->masterTable.compare(it.key(), Qt::CaseInsensitive) == 0)
      batches += static_cast<int>(it.value().size());
  return QStringLiteral("%1 (%2, 의뢰 %3건)")
      .arg(names.join(QStringLiteral(", ")), started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
      .arg(batches);
}

void SendJournal::ensureTables() {
  ExecSql(dm_.db(), QStringLiteral("CREATE TABLE IF NOT EXISTS SendJournal (ID INTEGER PRIMARY KEY, Started TEXT NOT "
                                   "NULL, Files TEXT NOT NULL, Rows TEXT NOT NULL)"));
  ExecSql(dm_.db(), QStringLiteral("CREATE TABLE IF NOT EXISTS RecvJournal (Fingerprint TEXT PRIMARY KEY, Name TEXT, "
                                   "Applied TEXT)"));
}

qint64 SendJournal::Begin(const QString& stagedDir, const SentRows& rows) {
  ensureTables();
  QList<JournalFile> files;
  QStringList names;
  ListFiles(stagedDir, QStringLiteral("*.*"), names);
  for (const QString& n : names) files.append({n, QFileInfo(WithSeparator(stagedDir) + n).size()});
  QSqlQuery q = ExecSql(dm_.db(), QStringLiteral("INSERT INTO SendJournal (Started, Files, Rows) VALUES (?, ?, ?)"),
                        {QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QString::fromUtf8(filesToJson(files)),
                         QString::fromUtf8(rowsToJson(rows))});
  return q.lastInsertId().toLongLong();
}

bool SendJournal::Complete(qint64 id, const SentRows& rows) {
  return dm_.MarkSent(rows, [id](QSqlDatabase& d) {
    ExecSql(d, QStringLiteral("DELETE FROM SendJournal WHERE ID = ?"), {id});
  });
}

void SendJournal::Abandon(qint64 id) {
  ensureTables();
  ExecSql(dm_.db(), QStringLiteral("DELETE FROM SendJournal WHERE ID = ?"), {id});
}

QList<InFlightSend> SendJournal::Pending() {
  ensureTables();
  QList<InFlightSend> out;
  QSqlQuery q = ExecSql(dm_.db(), QStringLiteral("SELECT ID, Started, Files, Rows FROM SendJournal ORDER BY ID"));
  while (q.next()) {
    InFlightSend s;
    s.id = q.value(0).toLongLong();
    s.started = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
    s.files = filesFromJson(q.value(2).toString().toUtf8());
    s.rows = rowsFromJson(q.value(3).toString().toUtf8());
    out << s;
  }
  return out;
}

SendJournal::Outcome SendJournal::FromTransportLog(const InFlightSend& send, const QString& logPath) {
  QFile f(logPath);
  if (!f.open(QIODevice::ReadOnly)) return Outcome::Unknown;
  // The first send the library logged after the record was made is this one.
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.isEmpty()) continue;
    const QDateTime time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (!time.isValid() || time < send.started) continue;
    QList<JournalFile> sent;
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray())
      if (v.toObject().value(QStringLiteral("direction")).toInt() == 0)
        sent.append({v.toObject().value(QStringLiteral("name")).toString(), v.toObject().value(QStringLiteral("size")).toInteger()});
    const QString operation = o.value(QStringLiteral("operation")).toString();
    const bool sending = !sent.isEmpty() || operation.startsWith(QStringLiteral("송신")) ||
                         operation == QStringLiteral("송수신");
    if (!sending) continue;
    bool all = true;
    for (const JournalFile& want : send.files) {
      bool found = false;
      for (const JournalFile& got : sent) found = found || (got.name == want.name && got.size == want.size);
      all = all && found;
    }
    if (all && !send.files.isEmpty()) return Outcome::Delivered;
    // A send that failed before any file went out.
    if (sent.isEmpty() && o.value(QStringLiteral("result")).toInt() < 0) return Outcome::NotDelivered;
    return Outcome::Unknown;
  }
  return Outcome::Unknown;
}

SendJournal::Settled SendJournal::Settle(const QString& logPath) {
  Settled out;
  for (const InFlightSend& s : Pending()) {
    switch (FromTransportLog(s, logPath)) {
      case Outcome::Delivered:
        if (Complete(s.id, s.rows))
          out.delivered << s;
        else
          out.unknown << s;
        break;
      case Outcome::NotDelivered:
        Abandon(s.id);
        break;
      case Outcome::Unknown:
        out.unknown << s;
        break;
    }
  }
  return out;
}

QByteArray SendJournal::Fingerprint(const QByteArray& content) {
  return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ':' + QByteArray::number(content.size());
}

bool SendJournal::WasApplied(const QByteArray& fingerprint) {
  ensureTables();
  return ExecSql(dm_.db(), QStringLiteral("SELECT 1 FROM RecvJournal WHERE Fingerprint = ?"),
                 {QString::fromLatin1(fingerprint)})
      .next();
}

void SendJournal::NoteApplied(const QByteArray& fingerprint, const QString& name) {
  ensureTables();
  ExecSql(dm_.db(), QStringLiteral("INSERT OR REPLACE INTO RecvJournal (Fingerprint, Name, Applied) VALUES (?, ?, ?)"),
          {QString::fromLatin1(fingerprint), name, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)});
}

void SendJournal::Forget(const QByteArray& fingerprint) {
  ensureTables();
  ExecSql(dm_.db(), QStringLiteral("DELETE FROM RecvJournal WHERE Fingerprint = ?"), {QString::fromLatin1(fingerprint)});
}

QString TransportLogPath() { return paths().applicationDir + QStringLiteral("Tarsel32.log"); }

}  // namespace orvan
