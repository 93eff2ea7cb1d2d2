/*
 * Keeps a database journal of sends handed to the transport library and of received files already
 * applied. Begin stores the staged folder's file names, sizes and the rows each carries as compact
 * JSON in SendJournal. Complete marks rows sent and deletes the record through MarkSent's
 * callback, and Abandon only deletes it. Pending reads the records back, FromTransportLog matches
 * one against the JSON-lines transport log, and settle turns that outcome into Complete, Abandon
 * or a record left for the user. RecvJournal keys applied received files by a SHA-256 and size
 * fingerprint.
 */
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
#include "db/engine.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/appdir.h"

namespace orvan {
namespace {

// Each table name becomes a key holding its ids, e.g. table T with ids 3 and 5 gives {"T":[3,5]},
// so the set can be stored as one text column.
QByteArray rowsToJson(const SentRows& rows) {
  QJsonObject o;
  for (auto it = rows.rows.constBegin(); it != rows.rows.constEnd(); ++it) {
    QJsonArray ids;
    for (qint64 id : it.value()) ids.append(id);
    o.insert(it.key(), ids);
  }
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Malformed JSON parses to an empty object and so yields an empty SentRows rather than an error.
SentRows rowsFromJson(const QByteArray& json) {
  SentRows rows;
  const QJsonObject o = QJsonDocument::fromJson(json).object();
  for (auto it = o.constBegin(); it != o.constEnd(); ++it)
    for (const QJsonValue& v : it.value().toArray()) rows.add(it.key(), v.toInteger());
  return rows;
}

// The "rows" key is written only when a file's rows are known, so filesFromJson can tell unknown
// rows from an empty set.
QByteArray filesToJson(const QList<JournalFile>& files) {
  QJsonArray a;
  for (const JournalFile& f : files) {
    QJsonObject o{{QStringLiteral("name"), f.name}, {QStringLiteral("size"), f.size}};
    // Reuses rowsToJson so the nested rows use the same encoding as the record's Rows column.
    if (f.rows) o.insert(QStringLiteral("rows"), QJsonDocument::fromJson(rowsToJson(*f.rows)).object());
    a.append(o);
  }
  return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QList<JournalFile> filesFromJson(const QByteArray& json) {
  QList<JournalFile> files;
  for (const QJsonValue& v : QJsonDocument::fromJson(json).array()) {
    const QJsonObject o = v.toObject();
    // A missing name or size reads as an empty string or 0, and rows stay unknown unless the key
    // is present.
    JournalFile f{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("size")).toInteger(), {}};
    if (o.contains(QStringLiteral("rows")))
      f.rows = rowsFromJson(QJsonDocument(o.value(QStringLiteral("rows")).toObject()).toJson(QJsonDocument::Compact));
    files.append(f);
  }
  return files;
}

// The rows of the files that arrived; none when a file's rows are unknown
// or some rows belong to no file.
std::optional<SentRows> rowsOfFiles(const InFlightSend& send, const QStringList& arrived) {
  // covered counts, per table, the ids listed across all files. Only when these counts match the
  // send's totals are the files taken to account for every row. For example, the send has
  // T:[1,2,3], file a carries T:[1,2] and file b carries T:[3]. Then covered is T=3, and with only
  // a arrived the result is T:[1,2].
  SentRows out;
  QHash<QString, int> covered;
  for (const JournalFile& f : send.files) {
    if (!f.rows) return std::nullopt;
    for (auto it = f.rows->rows.constBegin(); it != f.rows->rows.constEnd(); ++it) {
      covered[it.key()] += int(it.value().size());
      if (arrived.contains(f.name))
        for (qint64 id : it.value()) out.add(it.key(), id);
    }
  }
  for (auto it = send.rows.rows.constBegin(); it != send.rows.rows.constEnd(); ++it)
    if (covered.value(it.key()) != int(it.value().size())) return std::nullopt;
  return out;
}

}  // namespace

// Counts ids only in tables that are their business's master table (compared case-insensitively).
// The result is the file names, the start time as yyyy-MM-dd HH:mm:ss, and that count.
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

// Complete does not call this, so a record must have been created by Begin first.
void SendJournal::ensureTables() {
  ExecSql(dm_.db(), QStringLiteral("CREATE TABLE IF NOT EXISTS SendJournal (ID INTEGER PRIMARY KEY, Started TEXT NOT "
                                   "NULL, Files TEXT NOT NULL, Rows TEXT NOT NULL)"));
  ExecSql(dm_.db(), QStringLiteral("CREATE TABLE IF NOT EXISTS RecvJournal (Fingerprint TEXT PRIMARY KEY, Name TEXT, "
                                   "Applied TEXT)"));
}

// Sizes are read now so the log can later be matched by name and size. With an empty byFile every
// file's rows stay unknown. With a non-empty byFile, a file it lacks gets an empty but known row
// set from QHash::value.
qint64 SendJournal::Begin(const QString& stagedDir, const SentRows& rows, const QHash<QString, SentRows>& byFile) {
  ensureTables();
  QList<JournalFile> files;
  QStringList names;
  ListFiles(stagedDir, QStringLiteral("*.*"), names);
  for (const QString& n : names) {
    files.append({n, QFileInfo(WithSeparator(stagedDir) + n).size(), {}});
    if (!byFile.isEmpty()) files.last().rows = byFile.value(n);
  }
  // On disk before the transport is called: a power cut must not make the
  // send look as if it never began.
  DurableCommits durable(dm_.db());
  return InsertReturningKey(dm_.db(), QStringLiteral("INSERT INTO SendJournal (Started, Files, Rows) VALUES (?, ?, ?)"),
                            {QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                             QString::fromUtf8(filesToJson(files)), QString::fromUtf8(rowsToJson(rows))},
                            QStringLiteral("ID"));
}

// If MarkSent reports failure, the record is kept and the method returns false, so a later Settle
// can retry.
bool SendJournal::Complete(qint64 id, const SentRows& rows) {
  return dm_.MarkSent(rows, [id](QSqlDatabase& d) {
    ExecSql(d, QStringLiteral("DELETE FROM SendJournal WHERE ID = ?"), {id});
  });
}

// Deletes the record only; its rows are left unmarked, so they remain to be sent again.
void SendJournal::Abandon(qint64 id) {
  ensureTables();
  ExecSql(dm_.db(), QStringLiteral("DELETE FROM SendJournal WHERE ID = ?"), {id});
}

// Ordered by ID, so the oldest records are settled first.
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

// Scans the log line by line and stops at the first valid entry timed at or after the record's
// start that shows sending. Sending means either outgoing files (direction 0) or an operation
// named as a send.
SendJournal::Outcome SendJournal::FromTransportLog(const InFlightSend& send, const QString& logPath,
                                                   QStringList* arrived, bool* logged) {
  if (logged) *logged = false;
  QFile f(logPath);
  // An unreadable or missing log cannot tell anything, so the send stays Unknown.
  if (!f.open(QIODevice::ReadOnly)) return Outcome::Unknown;
  // The first send the library logged after the record was made is this one.
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    // Lines that are blank or not JSON objects are skipped.
    if (o.isEmpty()) continue;
    const QDateTime time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (!time.isValid() || time < send.started) continue;
    QList<JournalFile> sent;
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray())
      if (v.toObject().value(QStringLiteral("direction")).toInt() == 0)
        sent.append({v.toObject().value(QStringLiteral("name")).toString(),
                     v.toObject().value(QStringLiteral("size")).toInteger(), {}});
    const QString operation = o.value(QStringLiteral("operation")).toString();
    const bool sending = !sent.isEmpty() || operation.startsWith(QStringLiteral("송신")) ||
                         operation == QStringLiteral("송수신");
    if (!sending) continue;
    if (logged) *logged = true;
    QStringList got;
    for (const JournalFile& want : send.files) {
      bool found = false;
      // A compressed send logs the packed file under its name with ".gz".
      for (const JournalFile& s : sent)
        found = found || (s.name == want.name && s.size == want.size) || s.name == want.name + QStringLiteral(".gz");
      if (found) got << want.name;
    }
    if (arrived) *arrived = got;
    // A record with no files is never Delivered.
    if (!send.files.isEmpty() && got.size() == send.files.size()) return Outcome::Delivered;
    if (o.value(QStringLiteral("result")).toInt() >= 0) return Outcome::Unknown;  // a success that lists other files
    // The library stops at the first file that fails: what it logged arrived.
    return got.isEmpty() ? Outcome::NotDelivered : Outcome::Partly;
  }
  // No sending entry after the start means the log is silent about this send.
  return Outcome::Unknown;
}

// Delivered marks all the record's rows. Partly marks only the rows of the arrived files, and only
// when rowsOfFiles can attribute them. NotDelivered deletes the record. Any failure to mark leaves
// the record listed as unknown.
void SendJournal::settle(const InFlightSend& s, Outcome outcome, const QStringList& arrived, Settled& out) {
  switch (outcome) {
    case Outcome::Delivered:
      if (Complete(s.id, s.rows))
        out.delivered << s;
      else
        out.unknown << s;
      return;
    case Outcome::Partly: {
      const std::optional<SentRows> rows = rowsOfFiles(s, arrived);
      if (rows && Complete(s.id, *rows)) {
        // The reported part lists just the arrived files and their rows; Complete has already
        // deleted the whole record.
        InFlightSend part = s;
        part.rows = *rows;
        part.files.clear();
        for (const JournalFile& f : s.files)
          if (arrived.contains(f.name)) part.files << f;
        out.delivered << part;
      } else {
        out.unknown << s;
      }
      return;
    }
    case Outcome::NotDelivered:
      Abandon(s.id);
      return;
    case Outcome::Unknown:
      out.unknown << s;
      return;
  }
}

// Each pending record is judged independently against the same log.
SendJournal::Settled SendJournal::Settle(const QString& logPath) {
  Settled out;
  for (const InFlightSend& s : Pending()) {
    QStringList arrived;
    const Outcome o = FromTransportLog(s, logPath, &arrived);
    settle(s, o, arrived, out);
  }
  return out;
}

// An id not among the pending records yields an empty Settled and changes nothing.
SendJournal::Settled SendJournal::SettleFailed(qint64 id, const QString& logPath) {
  Settled out;
  for (const InFlightSend& s : Pending()) {
    if (s.id != id) continue;
    QStringList arrived;
    bool logged = false;
    Outcome o = FromTransportLog(s, logPath, &arrived, &logged);
    // A failure the library never logged happened before it sent anything.
    if (!logged) o = Outcome::NotDelivered;
    settle(s, o, arrived, out);
  }
  return out;
}

// Hex SHA-256, a colon, then the decimal byte count. For example, 3-byte content gives 64 hex
// digits followed by ":3".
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
  // INSERT OR REPLACE keeps one row per fingerprint, so noting the same file again only refreshes
  // its name and time.
  ExecSql(dm_.db(), QStringLiteral("INSERT OR REPLACE INTO RecvJournal (Fingerprint, Name, Applied) VALUES (?, ?, ?)"),
          {QString::fromLatin1(fingerprint), name, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)});
}

void SendJournal::Forget(const QByteArray& fingerprint) {
  ensureTables();
  ExecSql(dm_.db(), QStringLiteral("DELETE FROM RecvJournal WHERE Fingerprint = ?"), {QString::fromLatin1(fingerprint)});
}

// applicationDir is joined without adding a separator.
QString TransportLogPath() { return paths().applicationDir + QStringLiteral("Tarsel32.log"); }

}  // namespace orvan
