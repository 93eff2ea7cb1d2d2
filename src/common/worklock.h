#pragma once
// One lock for every piece of work that writes the database outside a
// window's own edits: exchanges (the window, orvanctl, the scheduled run),
// backup, restore, reorganise and imports. Two of them never overlap: a
// reorganise or restore that swaps the database file would otherwise throw
// away what an exchange committed meanwhile. The lock is an advisory lock on
// one file of the application folder, so the system drops it with a process
// that dies; the file tells the others what holds it and since when.
#include <QDateTime>
#include <QString>

namespace orvan {

class WorkLock {
 public:
  // `what`: the work as the user knows it ("송수신", "자료 재정리", ...).
  explicit WorkLock(QString what);
  ~WorkLock();
  WorkLock(const WorkLock&) = delete;
  WorkLock& operator=(const WorkLock&) = delete;

  // Takes the lock, waiting up to `waitMs` for another holder to finish.
  // False when it stays taken; who holds it (HolderText), in *holder.
  bool tryLock(QString* holder = nullptr, int waitMs = 0);
  bool isLocked() const { return fd_ >= 0; }
  void unlock();

 private:
  QString what_;
  int fd_ = -1;
};

// The holder as the lock file tells it: "자료 재정리 (orvanctl, pid 42), 2026-12-13 16:01:02 부터".
QString WorkLockHolder();
// "송수신 또는 자료 정리 작업이 진행중입니다" with the holder.
QString WorkLockBusyText(const QString& holder);
QString WorkLockPath();  // the application folder's "exchange.lock"

// How long a command without a user waits for the lock: ORVAN_LOCK_WAIT
// seconds, 60 when unset.
int UnattendedLockWaitMs();

}  // namespace orvan
