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

}  // namespace orvan
