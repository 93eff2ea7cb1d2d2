#pragma once
// Replacing a file so that readers see either the old content or the whole
// new one, never a cut: a full disk or a file-size limit fails the write
// instead of leaving a short file behind.
#include <QByteArray>
#include <QString>

namespace orvan {

// Writes `data` to a fresh file beside `path`, checks every write, flushes it
// to the disk and renames it over `path`. False with the reason in *error;
// `path` is then as it was. A new file is created with `mode` (less the
// process's mask); a replaced one keeps its mode, narrowed to the owner's
// part when `mode` is owner-only.
inline constexpr unsigned kOwnerOnly = 0600;
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr, unsigned mode = 0644);

// The same for content made piece by piece, so that a big file never has to
// be held whole: written to the fresh file as it comes, renamed over `path`
// by commit(). Dropped without commit, the fresh file goes and `path` stays.
class AtomicFileWriter {
 public:
  AtomicFileWriter(const QString& path, unsigned mode = 0644);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False (with the reason in error()) once anything failed.
  bool ok() const { return fd_ >= 0 && error_.isEmpty(); }
  bool write(const char* data, qint64 size);
  bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
  // The open descriptor of the fresh file, for a writer of its own; -1
  // when it could not be made.
  int fd() const { return fd_; }
  bool commit();
  const QString& error() const { return error_; }

 private:
  bool fail();
  QString path_;
  QByteArray target_, temp_;
  int fd_ = -1;
  QString error_;
};

}  // namespace orvan
