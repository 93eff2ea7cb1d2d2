// Records of the banks' result files as the readers take them apart: every
// field of every result layout read as text, number and date, and the
// amount conversion, on whatever bytes arrive.
#include "common/conversions.h"
#include "common/fixedwidth.h"
#include "fuzzsupport.h"
#include "send/recordlayout.h"
#include "forms/forms.h"

using namespace orvan;

namespace {

void readAll(const RecordLayout* layout, const QByteArray& record) {
  if (!layout) return;
  ParsedRecord r(*layout, record);
  for (const LayoutField& f : layout->fields) {
    if (!*f.key) continue;
    (void)r.bytes(f.key);
    (void)r.trimmed(f.key);
    (void)r.number(f.key);
    (void)r.date(f.key);
  }
  (void)r.literalsMatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::environment();
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)TextToAmount(cp949::decode(input));
  (void)CutSplitDoubleByte(input);
  (void)ToShiftedDoubleByte(input.left(200));
  for (const QByteArray& line : input.split('\n')) {
    const QByteArray record = line.endsWith('\r') ? line.chopped(1) : line;
    for (const ReceivedForm& form : ReceivedForms()) {
      if (record.size() != form.records.length) continue;
      for (const RecordLayout* layout : form.records.all()) readAll(layout, record);
    }
  }
  return 0;
}
