// Workbooks and delimited files users hand to the spreadsheet import: any
// content is read or refused with SheetError, never crashes or hangs.
#include "convert/sheetreader.h"
#include "convert/workbook.h"
#include "fuzzsupport.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::environment();
  QTemporaryDir dir;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  ParseCsv(bytes);
  for (const char* name : {"/in.xlsx", "/in.xls"}) {
    const QString file = dir.path() + QString::fromLatin1(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(bytes);
    f.close();
    try {
      ReadSheetFile(file);
    } catch (const SheetError&) {
    }
  }
  return 0;
}
