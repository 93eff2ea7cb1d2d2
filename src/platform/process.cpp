/*
 * Finds running programs through Linux's /proc, starts programs and waits for them with QProcess,
 * and guards single instances with a QLockFile. The scanners read the exe link of each numeric
 * /proc entry. IsProcessRunning compares cleaned, upper-cased paths, and IsSecondInstance also
 * requires the same data-folder variables. RunAndWait uses IsProcessRunning after its child ends.
 * InstanceLock keeps its lock file in the runtime folder or in a per-user temp folder.
 */
#include "platform/process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace orvan {
namespace {
QString readExeLink(const QString& link) {
  QString target = QFile::symLinkTarget(link);
  // Linux appends " (deleted)" to the link of a removed or replaced executable; cutting those ten
  // characters lets the path still compare.
  if (target.endsWith(QLatin1String(" (deleted)"))) target.chop(10);
  return target;
}

QString normalised(const QString& path) {
  QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // Upper-casing makes paths that differ only in case compare equal.
  return p.toUpper();
}
}  // namespace

QString ExecutablePath() {
  QString p = readExeLink(QStringLiteral("/proc/self/exe"));
  // Qt's path is used only when /proc gives nothing and an application object exists; otherwise
  // the result is empty.
  if (p.isEmpty() && QCoreApplication::instance()) p = QCoreApplication::applicationFilePath();
  return p;
}

QStringList RunningExecutables() {
  QStringList out;
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : pids) {
    bool isPid = false;
    // Non-numeric entries such as "self" are skipped; processes whose link cannot be read give an
    // empty path and are left out.
    pid.toInt(&isPid);
    if (!isPid) continue;
    QString exe = readExeLink(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
    if (!exe.isEmpty()) out << exe;
  }
  return out;
}

bool IsProcessRunning(const QString& path) {
  const QString want = normalised(path);
  for (const QString& exe : RunningExecutables())
    if (normalised(exe) == want) return true;
  return false;
}

namespace {
// The variables that choose a program's data folder, as a process was
// started with them (empty where unset).
QStringList folderEnvironment(const QByteArray& environ) {
  static const QByteArrayList names = {"ORVAN_HOME=", "XDG_DATA_HOME=", "HOME="};
  // One slot per name, in the fixed order ORVAN_HOME, XDG_DATA_HOME, HOME; a variable that appears
  // twice keeps its later value.
  QStringList values(names.size());
  for (const QByteArray& entry : environ.split('\0'))
    for (int i = 0; i < names.size(); ++i)
      if (entry.startsWith(names[i])) values[i] = QString::fromLocal8Bit(entry.mid(names[i].size()));
  return values;
}

QByteArray readProcFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

bool IsSecondInstance() {
  const QString self = normalised(ExecutablePath());
  // Copies of the program on other data folders are no duplicates.
  const QStringList ours = folderEnvironment(readProcFile(QStringLiteral("/proc/self/environ")));
  int n = 0;
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : pids) {
    bool isPid = false;
    pid.toInt(&isPid);
    if (!isPid) continue;
    const QString proc = QStringLiteral("/proc/") + pid;
    const QString exe = readExeLink(proc + QStringLiteral("/exe"));
    if (exe.isEmpty() || normalised(exe) != self) continue;
    // An unreadable environ gives all-empty values, which match only when this process has none of
    // the three variables set either.
    if (folderEnvironment(readProcFile(proc + QStringLiteral("/environ"))) != ours) continue;
    // This process is itself among those counted, so a second match means another copy.
    if (++n >= 2) return true;
  }
  return false;
}

QString FolderLockName(const QString& program, const QString& folder) {
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // The canonical path resolves symlinks, so two routes to one folder give one name; a folder that
  // does not exist has no canonical path, and the cleaned path is used instead.
  const QString canonical = QFileInfo(clean).canonicalFilePath();
  const QByteArray digest = QCryptographicHash::hash((canonical.isEmpty() ? clean : canonical).toUtf8(),
                                                     QCryptographicHash::Sha256);
  // The name is the program, "-", and the first 16 hex digits of the SHA-256 digest.
  return program + QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(16));
}

bool StartProgram(const QString& file, const QStringList& arguments) {
  QFileInfo fi(file);
  if (!fi.exists() || !fi.isExecutable()) return false;
  return QProcess::startDetached(fi.absoluteFilePath(), arguments, fi.absolutePath());
}

bool RunAndWait(const QString& file, const QStringList& arguments, const std::function<void()>& whileWaiting) {
  QFileInfo fi(file);
  if (!fi.exists() || !fi.isExecutable()) return false;
  QProcess proc;
  proc.setWorkingDirectory(fi.absolutePath());
  proc.setProcessChannelMode(QProcess::ForwardedChannels);
  proc.start(fi.absoluteFilePath(), arguments);
  // False when the program has not started within ten seconds.
  if (!proc.waitForStarted(10000)) return false;
  // Polls every 50 ms, so whileWaiting runs about twenty times a second.
  while (!proc.waitForFinished(50))
    if (whileWaiting) whileWaiting();
  // A program that hands itself over to a copy of itself is still running.
  while (IsProcessRunning(fi.absoluteFilePath())) {
    if (whileWaiting) whileWaiting();
    QThread::msleep(50);
  }
  return true;
}

InstanceLock::InstanceLock(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // Without a runtime location the folder is named after the user id, under the temp folder.
  if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/orvan-") + QString::number(getuid());
  QDir().mkpath(dir);
  lock_ = std::make_unique<QLockFile>(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);  // only a live holder counts
}

InstanceLock::~InstanceLock() = default;

// A timeout of 0 returns at once instead of waiting for the holder.
bool InstanceLock::tryLock() { return lock_->tryLock(0); }
bool InstanceLock::isLocked() const { return lock_->isLocked(); }

bool InstanceLock::heldElsewhere() {
  if (lock_->isLocked()) return false;
  // Only LockFailedError means another holder; any other error returns false.
  if (!lock_->tryLock(0)) return lock_->error() == QLockFile::LockFailedError;
  // A probe that succeeds releases the lock at once, so this object does not keep it.
  lock_->unlock();
  return false;
}

}  // namespace orvan
