// The registry file as every program reads it: a broken one is moved aside
// and mended from the last good copy, whatever it holds.
#include "fuzzsupport.h"
#include "platform/registry.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::environment();
  QTemporaryDir dir;  // the mend leaves files beside the registry
  const QString path = dir.path() + QStringLiteral("/registry.json");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  Registry r(path);
  const QString key = QStringLiteral("Software\\Orvan\\Option");
  for (const QString& k : r.subKeys(QStringLiteral("Software\\Orvan"))) (void)r.valueNames(QStringLiteral("Software\\Orvan\\") + k);
  (void)r.readInteger(key, QStringLiteral("VALUE"));
  (void)r.readString(key, QStringLiteral("Name"));
  if (r.writeInteger(key, QStringLiteral("VALUE"), 7) && r.readInteger(key, QStringLiteral("VALUE")) != 7) __builtin_trap();
  return 0;
}
