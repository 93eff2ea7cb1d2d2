// Workbooks and delimited files users hand to the spreadsheet import: any
// content is read or refused with SheetError, never crashes or hangs. The
// .xlsx and .csv readers run in this process; the legacy .xls reader runs
// in its confined child, where a crash is a refused file (the child may
// not even write its report), so only a sample of the compound documents
// goes there: a child per input would leave little time for the rest.
#include <QHash>

#include "convert/sheetreader.h"
#include "convert/workbook.h"
#include "fuzzsupport.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::environment();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    ParseCsv(bytes);
  } catch (const SheetError&) {
  }
  const bool legacy = bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"));
  for (const char* name : {"in.xlsx", "in.xls"}) {
    if (name[3] == 's' && legacy && qHash(bytes) % 8 != 0) continue;
    const QString file = fuzz::writeInput(QString::fromLatin1(name), data, size);
    try {
      ReadSheetFile(file);
    } catch (const SheetError&) {
    }
  }
  return 0;
}
