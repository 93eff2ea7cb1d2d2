// Settings files as the program reads them: any bytes, any lines.
#include "fuzzsupport.h"
#include "platform/inifile.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::environment();
  const QString path = fuzz::writeInput(QStringLiteral("Orvan.ini"), data, size);
  IniFile ini(path);
  for (const char* section : {"General", "Option", "EDI"}) {
    const QString s = QString::fromLatin1(section);
    (void)ini.readString(s, QStringLiteral("NoticeHost"));
    (void)ini.readInteger(s, QStringLiteral("ComType"));
    (void)ini.readBool(s, QStringLiteral("UseNewCmsLayout"));
    (void)ini.readRaw(s, QStringLiteral("Password"));
  }
  // A write keeps every line it does not know.
  ini.writeString(QStringLiteral("General"), QStringLiteral("Fuzz"), QStringLiteral("값"));
  return 0;
}
