#include "maint/support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/wait.h"
#include "maint/backup.h"
#include "send/nehead.h"

namespace orvan {
namespace {

// The send files' header line, marked "B" and addressed to the desk.
const RecordLayout& supportHeadLayout() {
  static const RecordLayout layout = NeHeadLayout().derive("SUPPORTHEAD", {{12, 1, Notation::Literal, "B"}});
  return layout;
}

bool emptySendDirectory() {
  const QString dir = paths().sendDir;
  return CountFiles(dir) == 0 || ClearFolder(dir);
}

bool copyInto(QFile& out, const QString& source, QString* error) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = source + QStringLiteral(": ") + in.errorString();
    return false;
  }
  char buf[1 << 16];
  qint64 got;
  while ((got = in.read(buf, sizeof buf)) > 0)
    if (out.write(buf, got) != got) {
      if (error) *error = out.fileName() + QStringLiteral(": ") + out.errorString();
      return false;
    }
  if (got < 0 && error) *error = source + QStringLiteral(": ") + in.errorString();
  return got == 0;
}

}  // namespace

QByteArray SupportHeader(qint64 byteCount, const QString& loginId, bool database) {
  const QVariantHash values{{QStringLiteral("BlockLength"), byteCount},
                            {QStringLiteral("LoginID"), loginId},
                            {QStringLiteral("SendName"), database ? QStringLiteral("FBZIP") : QStringLiteral("FBTXT")},
                            {QStringLiteral("BCode"), QStringLiteral("HELP005")}};
  QByteArray out;
  if (!FormatRecord(supportHeadLayout(), values, out)) return {};
  return out + "\r\n";
}

bool WriteSupportPackage(const QString& source, const QString& package, const QString& loginId, bool database,
                         QString* error) {
  const QByteArray head = SupportHeader(QFileInfo(source).size(), loginId, database);
  if (head.isEmpty()) {
    if (error) *error = source + QStringLiteral(": 파일이 너무 큽니다.");
    return false;
  }
  // Completed beside its name: the send directory never holds half a package.
  const QString part = package + QStringLiteral(".part");
  QFile out(part);
  bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(head) == head.size();
  if (!ok && error) *error = part + QStringLiteral(": ") + out.errorString();
  ok = ok && copyInto(out, source, error) && out.flush();
  out.close();
  if (ok) {
    QFile::remove(package);
    ok = QFile::rename(part, package);
    if (!ok && error) *error = package + QStringLiteral(": ") + QStringLiteral("이름을 바꿀 수 없습니다.");
  }
  if (!ok) QFile::remove(part);
  return ok;
}

bool SendDatabaseToSupport(const QString& dataDir) {
  if (!ApplyEdiConfig() || !emptySendDirectory()) return false;
  const QString sendDir = paths().sendDir;
  if (!BackupDatabase(dataDir, sendDir)) return false;
  const QString archive = sendDir + BackupFileName();
  QString why;
  const bool ok = WriteSupportPackage(archive, sendDir + QStringLiteral("FBZIP"), PublishedLoginID(), true, &why);
  QFile::remove(archive);
  if (!ok) {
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
  const QString staged = QDir(sendDir).absoluteFilePath(QStringLiteral("../FBTXT.staged"));
  QString why;
  if (!WriteSupportPackage(chosen, staged, PublishedLoginID(), false, &why)) {
    ReportError(why);
    return false;
  }
  const QString package = sendDir + QStringLiteral("FBTXT");
  if (!emptySendDirectory()) {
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
