#include "platform/atomicfile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvan {
namespace {

bool fail(QString* error, const QString& what) {
  if (error) *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error, unsigned mode) {
  const QByteArray target = QFile::encodeName(path);
  QByteArray temp;
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    temp = target + ".tmp-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(n);
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode & 0777));
    if (fd < 0 && errno != EEXIST) return fail(error, path);
  }
  if (fd < 0) return fail(error, path);
  // Keep the mode of the file being replaced, never wider than asked for a
  // private file.
  struct stat st {};
  if (::stat(target.constData(), &st) == 0)
    ::fchmod(fd, (st.st_mode & 07777) & ((mode & 077) == 0 ? mode_t(07700) : mode_t(07777)));

  const char* p = data.constData();
  qint64 left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      const int saved = errno;
      ::close(fd);
      ::unlink(temp.constData());
      errno = saved;
      return fail(error, path);
    }
    p += n;
    left -= n;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temp.constData());
    errno = saved;
    return fail(error, path);
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int saved = errno;
    ::unlink(temp.constData());
    errno = saved;
    return fail(error, path);
  }
  // The rename itself reaches the disk with the folder.
  const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
  const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace orvan
