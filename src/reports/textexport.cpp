#include "reports/textexport.h"

#include <optional>
#include <stdexcept>

#include "common/fixedwidth.h"
#include "common/wait.h"
#include "db/table.h"
#include "platform/atomicfile.h"
#include "platform/cp949.h"

namespace orvan {
namespace {

int defaultWidth(const Column& c) {
  switch (c.type) {
    case ColType::Text: return c.size;
    case ColType::Money: return 13;
    case ColType::Int64: return 19;
    case ColType::Date: return 10;
    case ColType::DateTime: return 19;
    default: return 10;
  }
}

// The display fields the data module computes for the lines of every
// batch business, with the width and title the export gives them.
struct DisplayField {
  const char* name;
  int width;
  const char* label;
};
const DisplayField kDisplayFields[] = {{"BankName", 20, "은행명"}, {"DName", 20, "거래구분명"}, {"FName", 10, "신청구분명"},
                                       {"Stat", 10, "상태"},      {"GName", 10, "처리여부"},   {"HName", 20, "불능사유"}};

const DisplayField* displayField(const QString& name) {
  for (const DisplayField& d : kDisplayFields)
    if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

// The grid's won sign has no place in code page 949; the byte that Korean
// systems show as the won sign stands for it.
QByteArray encodeShown(QString text) {
  text.replace(QChar(0x20A9), QLatin1Char('\\'));
  return cp949::encode(text);
}

// An amount wider than its field loses its won sign, then its separators;
// one that still does not fit is no export at all: written past its width
// it would shift every field after it, and cut it would state another sum.
std::optional<QByteArray> fitAmount(QByteArray text, int width) {
  if (text.size() > width && text.startsWith('\\')) text.remove(0, 1);
  if (text.size() > width) text.replace(",", "");
  if (text.size() > width) return std::nullopt;
  return FitText(text, width, false);
}

}  // namespace

QList<ExportField> ResolveExportFields(const DbTable& table, const QList<ExportField>& fields) {
  QList<ExportField> out;
  for (ExportField f : fields) {
    const int index = table.col(f.name);
    if (index < 0) throw std::logic_error("the text export names an unknown field " + f.name.toStdString());
    const Column* column = index < table.columnCount() ? &table.columns()[index] : nullptr;
    const DisplayField* display = column ? nullptr : displayField(f.name);
    if (f.width <= 0) f.width = column ? defaultWidth(*column) : display ? display->width : 20;
    if (f.label.isEmpty())
      f.label = column && !column->heading.isEmpty() ? column->heading
                : display                            ? QString::fromUtf8(display->label)
                                                     : f.name;
    out << f;
  }
  return out;
}

void ExportTextTo(const DbTable& table, const QList<ExportField>& given, const std::function<void(const QByteArray&)>& sink,
                  const std::function<void()>& step) {
  const QList<ExportField> fields = ResolveExportFields(table, given);
  QList<int> index;
  QList<bool> right;
  for (const ExportField& f : fields) {
    const int i = table.col(f.name);
    index << i;
    const Column* c = i < table.columnCount() ? &table.columns()[i] : nullptr;
    right << (c && (c->type == ColType::Money || c->format == DisplayFormat::Money || c->format == DisplayFormat::Count));
  }
  // Handed on in pieces of about this size, so that the export of any
  // number of lines holds one piece.
  constexpr qsizetype kPiece = 1 << 16;
  QByteArray out;
  out.reserve(kPiece + 1024);
  for (int k = 0; k < fields.size(); ++k) {
    if (k) out += ';';
    QString title = fields[k].label;
    title.remove(QLatin1Char(' '));
    out += FitText(encodeShown(title), fields[k].width, true);
  }
  out += "\r\n";
  for (int row = 0; row < table.rowCount(); ++row) {
    for (int k = 0; k < fields.size(); ++k) {
      if (k) out += ';';
      const QByteArray text = encodeShown(table.displayText(row, index[k]));
      if (!right[k]) {
        out += FitText(text, fields[k].width, true);
        continue;
      }
      const std::optional<QByteArray> amount = fitAmount(text, fields[k].width);
      if (!amount)
        throw std::runtime_error(QStringLiteral("%1번째 자료의 %2 %3이(가) %4자리를 넘습니다.")
                                     .arg(row + 1)
                                     .arg(fields[k].label, table.displayText(row, index[k]))
                                     .arg(fields[k].width)
                                     .toStdString());
      out += *amount;
    }
    out += "\r\n";
    if (out.size() >= kPiece) {
      sink(out);
      out.clear();
    }
    if (step) step();
  }
  if (!out.isEmpty()) sink(out);
}

QByteArray ExportText(const DbTable& table, const QList<ExportField>& fields, const std::function<void()>& step) {
  QByteArray all;
  ExportTextTo(table, fields, [&all](const QByteArray& piece) { all += piece; }, step);
  return all;
}

bool ExportLinesToText(const QString& fileName, const DbTable& table, const QList<ExportField>& fields,
                       QString* error) {
  ShowProgress(QStringLiteral("파일에 저장중..."), 0, table.rowCount(), true);
  try {
    AtomicFileWriter file(fileName);
    ExportTextTo(
        table, fields, [&file](const QByteArray& piece) { file.write(piece); }, [] { StepProgress(); });
    const bool ok = file.commit();
    if (!ok && error) *error = file.error();
    CloseWait();
    return ok;
  } catch (const std::exception& e) {
    CloseWait();
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
}

}  // namespace orvan
