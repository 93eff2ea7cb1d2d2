#include "maint/memofile.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/cp949.h"

namespace orvan {

std::optional<QString> ReadMemoFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFile::NoError) return std::nullopt;
  if (auto text = cp949::decodeStrict(bytes)) return text;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? cp949::decode(bytes) : text;
}

}  // namespace orvan
