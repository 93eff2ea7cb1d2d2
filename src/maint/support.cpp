/*
 * Builds the support packages and hands them to the transport library. SupportHeader formats the
 * header line. WriteSupportPackage writes that line and the source's bytes into a ".part" file,
 * then renames it into place. WriteDatabaseSupportPackage feeds WriteSupportPackage an archive of
 * snapshot copies with the EvidentialAuthKey rows removed. SendDatabaseToSupport and
 * SendFileToSupport apply the EDI configuration, clear the send directory, put the "FBZIP" or
 * "FBTXT" package there and call EdiSend. The database package is written into the send directory
 * after it is emptied, while the file package is staged beside it first.
 */
#include "maint/support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/wait.h"
#include "maint/backup.h"
#include "maint/dbarchive.h"
#include "platform/appdir.h"
#include "send/nehead.h"

namespace orvan {
namespace {

// The send files' header line, marked "B" and addressed to the desk.
const RecordLayout& supportHeadLayout() {
  // Built once on first use, from the NeHead layout with one field replaced by the literal "B".
  static const RecordLayout layout = NeHeadLayout().derive("SUPPORTHEAD", {{12, 1, Notation::Literal, "B"}});
  return layout;
}

bool emptySendDirectory() {
  const QString dir = paths().sendDir;
  // An already empty folder is left alone; otherwise the result is ClearFolder's.
  return CountFiles(dir) == 0 || ClearFolder(dir);
}

bool copyInto(QFile& out, const QString& source, QString* error) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = source + QStringLiteral(": ") + in.errorString();
    return false;
  }
  // Copies in 64 KiB chunks; a write shorter than the chunk stops the copy with the output's
  // error.
  char buf[1 << 16];
  qint64 got;
  while ((got = in.read(buf, sizeof buf)) > 0)
    if (out.write(buf, got) != got) {
      if (error) *error = out.fileName() + QStringLiteral(": ") + out.errorString();
      return false;
    }
  // The loop ends when read returns 0 (end of file) or a negative value (read error); only 0
  // counts as success.
  if (got < 0 && error) *error = source + QStringLiteral(": ") + in.errorString();
  return got == 0;
}

// The desk gets the data, not the secrets: the evidence key's rows go, and
// with secure deletion and a rebuilt file their bytes go too.
bool withoutSecrets(const QString& path, QString* error) {
  // sqlite3_open_v2 can hand back a handle even when it fails, so db is closed on every path and
  // its message is available below.
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  bool holdsKey = false;
  // The callback runs only when the query returns a row, so holdsKey stays false for a database
  // without the table, and that database passes unchanged.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(
        db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'EvidentialAuthKey'",
        [](void* found, int, char**, char**) {
          *static_cast<bool*>(found) = true;
          return 0;
        },
        &holdsKey, nullptr);
  // The three statements run in one exec; the first one to fail stops the rest and its code lands
  // in rc.
  if (rc == SQLITE_OK && holdsKey)
    rc = sqlite3_exec(db, "PRAGMA secure_delete = ON; DELETE FROM EvidentialAuthKey; VACUUM;", nullptr, nullptr,
                      nullptr);
  // rc holds the code of whichever step stopped, whether open, lookup or delete.
  if (rc != SQLITE_OK && error) *error = path + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_close(db);
  return rc == SQLITE_OK;
}

}  // namespace

QByteArray SupportHeader(qint64 byteCount, const QString& loginId, bool database) {
  const QVariantHash values{{QStringLiteral("BlockLength"), byteCount},
                            {QStringLiteral("LoginID"), loginId},
                            {QStringLiteral("SendName"), database ? QStringLiteral("FBZIP") : QStringLiteral("FBTXT")},
                            {QStringLiteral("BCode"), QStringLiteral("HELP005")}};
  QByteArray out;
  // A failed format gives an empty array, which WriteSupportPackage reports as a file too large
  // for the header.
  if (!FormatRecord(supportHeadLayout(), values, out)) return {};
  return out + "\r\n";
}

bool WriteSupportPackage(const QString& source, const QString& package, const QString& loginId, bool database,
                         QString* error) {
  // A missing source has size 0 here and fails later, when copyInto opens it.
  const QByteArray head = SupportHeader(QFileInfo(source).size(), loginId, database);
  if (head.isEmpty()) {
    if (error) *error = source + QStringLiteral(": 파일이 너무 큽니다.");
    return false;
  }
  // Completed beside its name: the send directory never holds half a package.
  const QString part = package + QStringLiteral(".part");
  // NewOnly refuses an existing file, so a ".part" left by an earlier run is removed first.
  QFile::remove(part);
  QFile out(part);
  bool ok = out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
            out.write(head) == head.size();
  if (!ok && error) *error = part + QStringLiteral(": ") + out.errorString();
  // Each step runs only when the earlier ones succeeded, so *error keeps the first reason.
  ok = ok && copyInto(out, source, error) && out.flush();
  out.close();
  if (ok) {
    // QFile::rename does not overwrite, so the old package goes first.
    QFile::remove(package);
    ok = QFile::rename(part, package);
    if (!ok && error) *error = package + QStringLiteral(": ") + QStringLiteral("이름을 바꿀 수 없습니다.");
  }
  // Any failure, including a failed rename, removes the unfinished file.
  if (!ok) QFile::remove(part);
  return ok;
}

bool WriteDatabaseSupportPackage(const QString& dataDir, const QString& package, const QString& loginId,
                                 QString* error) {
  // The copies are made beside the program's data, in a folder only its
  // owner can enter, and go with it.
  const QString work = paths().applicationDir.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : paths().applicationDir;
  // QTemporaryDir fills in XXXXXX and removes the folder with its contents when it goes out of
  // scope, on every return.
  QTemporaryDir tmp(work + QStringLiteral("support-XXXXXX"));
  if (!tmp.isValid()) {
    if (error) *error = work + QStringLiteral(": ") + tmp.errorString();
    return false;
  }
  QStringList copies;
  for (const QString& name :
       QDir(dataDir).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    const QString copy = tmp.filePath(name);
    // The first database that fails to copy or clean stops the whole package.
    if (!SnapshotDatabase(WithSeparator(dataDir) + name, copy, error) || !withoutSecrets(copy, error)) return false;
    copies << copy;
  }
  const QString archive = tmp.filePath(BackupFileName());
  return WriteDatabaseArchive(copies, archive, error) &&
         WriteSupportPackage(archive, package, loginId, true, error);
}

bool SendDatabaseToSupport(const QString& dataDir) {
  // Either failure returns false without a ReportError call here.
  if (!ApplyEdiConfig() || !emptySendDirectory()) return false;
  QString why;
  if (!WriteDatabaseSupportPackage(dataDir, paths().sendDir + QStringLiteral("FBZIP"), PublishedLoginID(), &why)) {
    ReportError(why);
    return false;
  }
  CloseWait();
  return EdiSend();
}

bool SendFileToSupport(const QString& file) {
  const QString chosen =
      !file.isEmpty() ? file : AskFileToOpen(QStringLiteral("보낼 파일 선택"), QStringLiteral("모든 파일 (*)"));
  if (chosen.isEmpty()) return false;
  ShowWait(QStringLiteral("파일보내기 준비입니다."));
  if (!ApplyEdiConfig()) return false;
  // The package is made beside the send directory before that is emptied:
  // the chosen file may lie in it.
  const QString sendDir = paths().sendDir;
  // "../FBTXT.staged" resolves to the send directory's parent, outside the folder that
  // emptySendDirectory clears.
  const QString staged = QDir(sendDir).absoluteFilePath(QStringLiteral("../FBTXT.staged"));
  QString why;
  if (!WriteSupportPackage(chosen, staged, PublishedLoginID(), false, &why)) {
    ReportError(why);
    return false;
  }
  const QString package = sendDir + QStringLiteral("FBTXT");
  if (!emptySendDirectory()) {
    // The staged package is removed so a failed clear leaves nothing behind beside the send
    // directory.
    QFile::remove(staged);
    return false;
  }
  if (!QFile::rename(staged, package)) {
    QFile::remove(staged);
    ReportError(package + QStringLiteral(": 이름을 바꿀 수 없습니다."));
    return false;
  }
  CloseWait();
  return EdiSend();
}

}  // namespace orvan
