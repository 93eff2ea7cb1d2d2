/*
 * Writes files through a temporary sibling. The constructor creates a uniquely named file next to
 * the target, and write pushes all bytes into it. commit syncs and closes it, renames it over the
 * target, then syncs the folder. A failure in write or commit closes and unlinks the temporary,
 * and fd_ at -1 makes every later call return false. WriteFileAtomically is one write followed by
 * commit.
 */
#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvan {
namespace {

bool fail(QString* error, const QString& what) {
  // Reads errno, so callers must leave it as the failing call set it.
  if (error) *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error, unsigned mode) {
  AtomicFileWriter file(path, mode);
  if (file.write(data) && file.commit()) return true;
  if (error) *error = file.error();
  return false;
}

AtomicFileWriter::AtomicFileWriter(const QString& path, unsigned mode) : path_(path), target_(QFile::encodeName(path)) {
  // Names are "<target>.tmp-<pid>-<n>". O_EXCL makes an existing name fail with EEXIST, which
  // moves on to the next n, up to 100 tries; any other error stops at once.
  for (int n = 0; fd_ < 0 && n < 100; ++n) {
    temp_ = target_ + ".tmp-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(n);
    fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode & 0777));
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    orvan::fail(&error_, path_);
    return;
  }
  // Keep the mode of the file being replaced, never wider than asked for a
  // private file.
  struct stat st {};
  if (::stat(target_.constData(), &st) == 0)
    ::fchmod(fd_, (st.st_mode & 07777) & ((mode & 077) == 0 ? mode_t(07700) : mode_t(07777)));
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.constData());
}

bool AtomicFileWriter::fail() {
  // close and unlink may overwrite errno before the message is built, so it is saved first.
  const int saved = errno;
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.constData());
    fd_ = -1;
  }
  errno = saved;
  return orvan::fail(&error_, path_);
}

bool AtomicFileWriter::write(const char* p, qint64 left) {
  if (!ok()) return false;
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
    // An interrupted write is retried; a write of zero bytes is reported as a full disk.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return fail();
    }
    p += n;
    left -= n;
  }
  return true;
}

bool AtomicFileWriter::commit() {
  if (!ok()) return false;
  if (::fsync(fd_) != 0) return fail();
  const int fd = fd_;
  // fd_ is cleared before close, so the destructor and later calls leave the descriptor alone
  // whether close succeeds or not.
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temp_.constData(), target_.constData()) != 0) {
    const int saved = errno;
    ::unlink(temp_.constData());
    errno = saved;
    return orvan::fail(&error_, path_);
  }
  // The rename itself reaches the disk with the folder.
  const QByteArray dir = QFile::encodeName(QFileInfo(path_).absolutePath());
  // A folder that cannot be opened or synced does not fail the commit, since the rename has
  // already happened.
  const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace orvan
