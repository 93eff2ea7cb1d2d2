/*
 * File-system helpers for the program's folders: listing, clearing, copying and archiving plain
 * files, checking send names, appending to the log and restricting permissions. Copies go through
 * a ".part" file beside the target, which is then renamed into place, so a failed copy leaves the
 * target and the source as they were. CopyFiles and ClearFolder show their errors through
 * ReportError. ArchiveFile hands its reason back to the caller, and the permission pass only
 * writes to the log.
 */
#include "common/files.h"

#include "common/messages.h"
#include "common/paths.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace orvan {
namespace {
// QDir::Files without QDir::Hidden leaves hidden files out. The mask "*.*" becomes "*" so that
// names without a dot match too.
QStringList plainFiles(const QString& folder, const QString& mask) {
  QDir dir(folder);
  QString m = mask;
  if (m == QLatin1String("*.*")) m = QStringLiteral("*");
  dir.setNameFilters({m});
  dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  return dir.entryList();
}
}  // namespace

int ListFiles(const QString& folder, const QString& mask, QStringList& list) {
  list = plainFiles(folder, mask);
  return static_cast<int>(list.size());
}

int CountFiles(const QString& folder) { return static_cast<int>(plainFiles(folder, QStringLiteral("*.*")).size()); }

bool ClearFolder(const QString& folder) {
  const QString dir = WithSeparator(folder);
  QStringList names = plainFiles(dir, QStringLiteral("*.*"));
  // Removes files in reverse name order and stops at the first failure; files already removed stay
  // removed.
  for (auto it = names.crbegin(); it != names.crend(); ++it) {
    QFile f(dir + *it);
    if (!f.remove()) {
      ReportError(QStringLiteral("%1 파일을 삭제할 수 없습니다. (%2)").arg(f.fileName(), f.errorString()));
      return false;
    }
  }
  return true;
}

bool CopyFiles(const QString& source, const QString& target, const QString& mask, bool move, bool stamp) {
  const QString src = WithSeparator(source);
  const QString dst = WithSeparator(target);
  QStringList names = plainFiles(src, mask);
  // The stamp is taken once, so every file in one call gets the same suffix.
  const QString suffix = stamp ? QStringLiteral("_") + Now().toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
  for (auto it = names.crbegin(); it != names.crend(); ++it) {
    const QString from = src + *it;
    const QString to = dst + *it + suffix;
    // Copy beside the target first and rename over it: an interrupted copy
    // leaves the old target and the source as they were.
    const QString partial = to + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a part file left over from an earlier run is removed
    // first.
    QFile::remove(partial);
    QFile in(from);
    if (!in.copy(partial)) {
      ReportError(QStringLiteral("%1 파일을 %2(으)로 복사할 수 없습니다. (%3)").arg(from, to, in.errorString()));
      QFile::remove(partial);
      return false;
    }
    // QFile::rename does not replace an existing file either, so the old target is removed just
    // before the rename.
    QFile::remove(to);
    if (!QFile::rename(partial, to)) {
      ReportError(QStringLiteral("%1 파일을 만들 수 없습니다.").arg(to));
      QFile::remove(partial);
      return false;
    }
    if (move && !QFile::remove(from)) {
      ReportError(QStringLiteral("%1 파일을 삭제할 수 없습니다.").arg(from));
      return false;
    }
  }
  return true;
}

QString SendFileNameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("송신명(SendName)이 비어 있습니다.");
  static const QStringList folders = {QStringLiteral("Old"), QStringLiteral("Send"), QStringLiteral("Recv"),
                                      QStringLiteral("Result"), QStringLiteral("SendTemp")};
  bool control = false;
  for (QChar c : name) control = control || c.unicode() < 0x20 || c.unicode() == 0x7f;
  // Names are stored with ".part" while they are written.
  const bool tooLong = name.toUtf8().size() + 5 > 255;
  // The folder names are refused in any letter case. A name that is too long is shown cut to 20
  // characters.
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
      name == QLatin1String("..") || control || tooLong || folders.contains(name, Qt::CaseInsensitive))
    return QStringLiteral("송신명 \"%1\"은(는) 파일 이름으로 쓸 수 없습니다.").arg(tooLong ? name.left(20) + QStringLiteral("...") : name);
  return {};
}

QString ArchiveFile(const QString& from, const QString& dir, const QString& base, const QString& ending, bool move,
                    QString* error) {
  const QString folder = WithSeparator(dir);
  QDir().mkpath(folder);
  const qint64 size = QFileInfo(from).size();
  // n = 1 gives base + ending, n = 2 gives base + "_2" + ending, and so on up to "_9999". Names
  // that already exist are skipped without copying.
  for (int n = 1; n < 10000; ++n) {
    const QString name = base + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + ending;
    const QString target = folder + name;
    if (QFileInfo::exists(target)) continue;
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QFile in(from);
    if (!in.copy(partial)) {
      if (error) *error = in.errorString();
      QFile::remove(partial);
      return {};
    }
    // Comparing with the source size taken before the loop catches a short copy before it gets an
    // archive name.
    if (QFileInfo(partial).size() != size) {
      if (error) *error = QStringLiteral("복사본의 크기가 원본과 다릅니다");
      QFile::remove(partial);
      return {};
    }
    // Renaming never replaces: a name taken meanwhile tries the next one.
    if (!QFile::rename(partial, target)) {
      QFile::remove(partial);
      if (QFileInfo::exists(target)) continue;
      if (error) *error = QStringLiteral("%1 파일을 만들 수 없습니다").arg(target);
      return {};
    }
    if (move && !QFile::remove(from)) {
      if (error) *error = QStringLiteral("%1 파일을 보관한 뒤 지울 수 없습니다").arg(from);
      return {};
    }
    return name;
  }
  if (error) *error = QStringLiteral("%1 의 보관 이름이 모두 쓰였습니다").arg(base);
  return {};
}

void WriteLog(const QString& text, bool isError) {
  QFile f(paths().logFile());
  // The file is opened for each line and closed when f goes out of scope. If the log cannot be
  // opened, the line is dropped without a report.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  QString line = Now().toString(QStringLiteral("yyyyMMdd HH:mm")) +
                 (isError ? QStringLiteral(" Err --> ") : QStringLiteral("     --> ")) + text;
  f.write(cp949::encode(line));
  f.write("\r\n");
}

// Clears the group and other bits from every file and folder created afterwards; for example, 0666
// becomes 0600.
void KeepNewFilesPrivate() { ::umask(077); }

QStringList TightenPrivateFiles() {
  QStringList tightened;
  auto tighten = [&tightened](const QString& path, bool folder) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Not through links: only what the program itself keeps there.
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    // A path of the wrong kind, or one that already has no group or other bits, is left alone.
    if (folder != S_ISDIR(st.st_mode) || (st.st_mode & 077) == 0) return;
    // Keeps the owner bits and the set-id and sticky bits: 0644 becomes 0600, and a 0755 folder
    // becomes 0700.
    const mode_t mode = st.st_mode & 07700;
    if (::chmod(name.constData(), mode) != 0) {
      WriteLog(QStringLiteral("%1: 다른 사용자가 읽을 수 있으나 권한을 바꿀 수 없습니다").arg(path), true);
      return;
    }
    WriteLog(QStringLiteral("%1: 다른 사용자가 읽을 수 있어 소유자 전용으로 바꾸었습니다 (%2 -> %3)")
                 .arg(path)
                 .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                 .arg(mode, 4, 8, QLatin1Char('0')));
    tightened << path;
  };
  auto tightenFiles = [&tighten](const QString& folder, const QStringList& masks) {
    for (const QString& f : QDir(folder).entryList(masks, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
      tighten(WithSeparator(folder) + f, false);
  };
  const Paths& p = paths();
  // If the application folder is empty, nothing is checked.
  if (p.applicationDir.isEmpty()) return tightened;
  tighten(p.dataDir, true);
  tightenFiles(p.dataDir, {QStringLiteral("*.db"), QStringLiteral("*.db-*")});
  tightenFiles(p.applicationDir, {QStringLiteral("FB??????.zip"), QStringLiteral("FB??????.[0-9][0-9][0-9]"),
                                  QStringLiteral("FB??????.end"), QStringLiteral("FB*.part")});
  tighten(p.iniPath, false);
  const QString conf = p.applicationDir + QStringLiteral("conf");
  tighten(conf, true);
  tightenFiles(conf, {QStringLiteral("*")});
  return tightened;
}

}  // namespace orvan
