#pragma once
// The text export of a batch's lines: one title line, then one line per
// record, every field cut or padded to its display width in CP949 bytes,
// fields joined by ";", lines ended by CR LF, the file in code page 949.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace orvan {

class DbTable;

struct ExportField {
  QString name;
  // 0: the column's size in the catalogue (a display field's usual width);
  // empty label: the column's heading (a display field's usual title).
  int width = 0;  // bytes
  QString label;
};

// The fields with their widths and labels resolved against the table.
QList<ExportField> ResolveExportFields(const DbTable& table, const QList<ExportField>& fields);

// The bytes of the export (the rows of the open table object as it stands:
// its filter and its master's current row apply). `step` runs after each
// record. An amount whose digits alone are wider than its field throws
// std::runtime_error naming the record: no field ever runs past its width.
QByteArray ExportText(const DbTable& table, const QList<ExportField>& fields, const std::function<void()>& step = {});
// The same bytes handed to `sink` in pieces as they are made.
void ExportTextTo(const DbTable& table, const QList<ExportField>& fields, const std::function<void(const QByteArray&)>& sink,
                  const std::function<void()>& step = {});

// Writes the export with the progress window "파일에 저장중...". The file is
// replaced whole: a failure leaves what was there before. False on failure,
// with the reason in *error.
bool ExportLinesToText(const QString& fileName, const DbTable& table, const QList<ExportField>& fields,
                       QString* error = nullptr);

}  // namespace orvan
