#include "common/worklock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/paths.h"

namespace orvan {

WorkLock::WorkLock(QString what) : what_(std::move(what)) {}

WorkLock::~WorkLock() { unlock(); }

void WorkLock::unlock() {
  if (fd_ < 0) return;
  // Emptied first: a reader never takes a finished holder for a running one.
  if (::ftruncate(fd_, 0) != 0) {
  }
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

bool WorkLock::tryLock(QString* holder, int waitMs) {
  if (fd_ >= 0) return true;
  const QByteArray path = QFile::encodeName(WorkLockPath());
  QDir().mkpath(paths().applicationDir);
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // A descriptor of its own per attempt: the lock belongs to it, so a
    // second WorkLock of the same process is refused like another process.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      const QByteArray text = QStringLiteral("%1\n%2\n%3\n%4\n")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QCoreApplication::applicationName(), what_,
                                       QDateTime::currentDateTime().toString(Qt::ISODate))
                                  .toUtf8();
      if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, text.constData(), size_t(text.size()), 0) != text.size()) {
        // The lock holds all the same; others are told less about it.
      }
      return true;
    }
    if (fd >= 0) ::close(fd);
    if (fd < 0 || waited.elapsed() >= waitMs) break;
    QThread::msleep(100);
  }
  if (holder) *holder = WorkLockHolder();
  return false;
}

QString WorkLockHolder() {
  QFile f(WorkLockPath());
  QStringList lines;
  if (f.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(f.read(4096)).split(QLatin1Char('\n'));
  if (lines.size() < 4 || lines[2].isEmpty()) return QStringLiteral("다른 프로그램");
  const QDateTime since = QDateTime::fromString(lines[3], Qt::ISODate);
  return QStringLiteral("%1 (%2, pid %3), %4 부터")
      .arg(lines[2], lines[1].isEmpty() ? QStringLiteral("Orvan") : lines[1], lines[0],
           since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString WorkLockBusyText(const QString& holder) {
  return QStringLiteral("송수신 또는 자료 정리 작업이 진행중입니다: %1").arg(holder);
}

QString WorkLockPath() { return paths().applicationDir + QStringLiteral("exchange.lock"); }

int UnattendedLockWaitMs() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("ORVAN_LOCK_WAIT", &ok);
  return (ok && seconds >= 0 ? seconds : 60) * 1000;
}

}  // namespace orvan
