#pragma once
// One exchange (or backup, restore, reorganise, import) at a time per
// office. On the embedded file the application folder's work lock already
// is the office's; on a shared server every clerk's Orvan takes this lock
// as well, held by a connection of its own for as long as the work runs
// and released by the server when that process ends, however it ends. The
// holder (user, machine, work, time) is kept beside it for the others.
#include <QString>

namespace orvan {

class OfficeLock {
 public:
  // `what`: the work as the user knows it ("송수신", ...).
  explicit OfficeLock(QString what);
  ~OfficeLock();
  OfficeLock(const OfficeLock&) = delete;
  OfficeLock& operator=(const OfficeLock&) = delete;

  // True at once on the embedded file. On the server: takes the lock,
  // waiting up to waitMs for another clerk's work to end; false when it
  // stays taken, with the holder ("송수신 (kim@PC-2), 2026-12-13 16:01:02
  // 부터") in *holder, or when the server cannot be reached (the reason in
  // *holder).
  bool tryLock(QString* holder = nullptr, int waitMs = 0);
  bool isLocked() const { return locked_; }
  void unlock();

 private:
  QString what_;
  QString alias_;
  bool locked_ = false;
};

// "다른 사용자가 송수신 중입니다" with the holder.
QString OfficeLockBusyText(const QString& holder);

}  // namespace orvan
