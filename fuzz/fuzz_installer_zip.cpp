// Archives the installer unpacks: nothing may be written outside its folder,
// whatever the names and contents of the entries.
#include "fuzzsupport.h"
#include "installer/installer.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::environment();
  QTemporaryDir dir;
  const QString archive = dir.path() + QStringLiteral("/upgrade.zip");
  {
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const QString into = dir.path() + QStringLiteral("/into/");
  QDir().mkpath(into);
  QString error;
  UnpackArchive(archive, into, &error);
  // Only plain files inside the target folder.
  for (const QFileInfo& fi : QDir(dir.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    if (fi.fileName() != QLatin1String("upgrade.zip") && fi.fileName() != QLatin1String("into")) __builtin_trap();
  for (const QFileInfo& fi : QDir(into).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    if (!fi.isFile() || fi.isSymLink()) __builtin_trap();
  return 0;
}
