/*
 * Reads layout rows and company files for conversion. Layout tables are read by position: the name
 * column is 1 or 0, depending on whether the first field is ID, then comes the record length, then
 * one start column and one size column for each item. ReadRecords cuts a whole file into
 * fixed-length blocks or lines, and SampleRecords reads only the first few records for the sample
 * box. ItemBytes and ItemText take an item's bytes by its 1-based start and decode them from
 * CP949. PreviewLayoutColumns combines these and cuts each data line after DataStartLine into the
 * columns of the items in use.
 */
#include "convert/records.h"

#include <QFile>

#include "convert/workbook.h"
#include "db/table.h"
#include "platform/cp949.h"

namespace orvan {

namespace {

// Layout tables start with ID, Name and RecLen; the consent layouts have
// no ID and start with their name.
int nameColumn(const DbTable& table) { return table.fieldName(0).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ? 1 : 0; }
// Items start two columns after the name, past RecLen: with ID, Name and RecLen the first start
// column is 3.
int firstItemColumn(const DbTable& table) { return nameColumn(table) + 2; }

QByteArray readAll(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw SheetError("cannot open " + fileName.toStdString());
  return f.readAll();
}

// A final newline adds no empty line, as the loop stops once from reaches the end; a CR before
// each LF is dropped.
QList<QByteArray> splitLines(const QByteArray& data) {
  QList<QByteArray> lines;
  qsizetype from = 0;
  while (from < data.size()) {
    qsizetype end = data.indexOf('\n', from);
    if (end < 0) end = data.size();
    QByteArray line = data.mid(from, end - from);
    if (line.endsWith('\r')) line.chop(1);
    lines.append(line);
    from = end + 1;
  }
  return lines;
}

// NUL bytes become blanks, so a block padded with NULs trims to empty and is skipped as blank.
QByteArray blanked(QByteArray block) {
  block.replace('\0', ' ');
  return block;
}

bool isBlank(const QByteArray& record) { return record.trimmed().isEmpty(); }

}  // namespace

// Each item takes a start column and a size column: 23 columns with an ID give (23 - 3) / 2 = 10
// items, and an odd leftover column is ignored.
int LayoutItemCount(const DbTable& table) { return (table.columnCount() - firstItemColumn(table)) / 2; }
int LayoutNameColumn(const DbTable& table) { return nameColumn(table); }

ConversionLayout LayoutOfCurrentRow(const DbTable& table) {
  ConversionLayout l;
  // With no current row the default layout comes back.
  if (table.isEmpty()) return l;
  const int name = nameColumn(table), first = firstItemColumn(table);
  if (name > 0) l.id = table.value(0).toInt();
  l.name = table.value(name).toString();
  l.recLen = table.value(name + 1).toInt();
  const int n = LayoutItemCount(table);
  for (int k = 0; k < n; ++k)
    l.items.push_back({table.value(first + 2 * k).toInt(), table.value(first + 2 * k + 1).toInt()});
  return l;
}

void SetLayoutItems(DbTable& table, const std::vector<ItemSpan>& items) {
  const int first = firstItemColumn(table);
  // Only as many items are written as both the table and the list hold; surplus items are dropped,
  // and the table's remaining item columns keep their values.
  const int n = std::min(LayoutItemCount(table), static_cast<int>(items.size()));
  for (int k = 0; k < n; ++k) {
    table.setValue(first + 2 * k, items[k].start);
    table.setValue(first + 2 * k + 1, items[k].size);
  }
}

ConversionLayout FindLayout(DbTable& table, const QString& name) {
  if (!table.isOpen()) table.open();
  for (int r = 0; r < table.rowCount(); ++r) {
    // Names compare after trimming on both sides, and the first matching row becomes current; with
    // no match the current row stays where it was and a default layout is returned.
    if (table.valueAt(r, nameColumn(table)).toString().trimmed() == name.trimmed()) {
      table.moveTo(r);
      return LayoutOfCurrentRow(table);
    }
  }
  return {};
}

// Starts are 1-based and clamped to 1, and mid clips at the end: in "ABCDEFG", {3, 4} gives "CDEF"
// and {6, 5} gives "FG".
QByteArray ItemBytes(const QByteArray& record, ItemSpan span) {
  if (span.size <= 0) return {};
  const int start = std::max(1, span.start);
  if (start > record.size()) return {};
  return record.mid(start - 1, span.size);
}

QString ItemText(const QByteArray& record, ItemSpan span) { return cp949::decode(ItemBytes(record, span)); }

QList<QByteArray> ReadRecords(const QString& fileName, int recLen) {
  const QByteArray data = readAll(fileName);
  QList<QByteArray> records;
  if (recLen > 0) {
    // A trailing partial block is dropped: 250 bytes at a record length of 100 give two records.
    const qsizetype blocks = data.size() / recLen;
    records.reserve(blocks);
    for (qsizetype b = 0; b < blocks; ++b) {
      QByteArray r = blanked(data.mid(b * recLen, recLen));
      if (!isBlank(r)) records.append(std::move(r));
    }
  } else {
    // Without a record length each line is a record, and blank lines are skipped here too.
    for (QByteArray& line : splitLines(data))
      if (!isBlank(line)) records.append(std::move(line));
  }
  return records;
}

QList<QByteArray> SampleRecords(const QString& fileName, int recLen, int count) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw SheetError("cannot open " + fileName.toStdString());
  QList<QByteArray> out;
  if (recLen > 0) {
    for (int i = 0; i < count; ++i) {
      const QByteArray block = f.read(recLen);
      // A short last block ends the sample.
      if (block.size() < recLen) break;
      out.append(blanked(block));
    }
  } else {
    // Unlike ReadRecords, this keeps blank lines and stops after count records.
    while (out.size() < count && !f.atEnd()) {
      QByteArray line = f.readLine();
      while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
      out.append(line);
    }
  }
  return out;
}

int DataStartLine(const QList<QByteArray>& lines) {
  // Only the first ten lines are searched for a title; data starts on the line after it, or at the
  // first line when no title is found.
  const int scan = std::min<int>(10, static_cast<int>(lines.size()));
  for (int i = 0; i < scan; ++i) {
    const QString four = cp949::decode(lines.at(i).left(4)).trimmed();
    const QString two = cp949::decode(lines.at(i).left(2)).trimmed();
    if (four == QStringLiteral("이름") || two == QStringLiteral("동") || two == QStringLiteral("은")) return i + 1;
  }
  return 0;
}

PreviewTable PreviewLayoutColumns(const QString& fileName, const std::vector<ItemSpan>& items) {
  PreviewTable t;
  for (int k = 0; k < static_cast<int>(items.size()); ++k)
    if (items[k].start >= 1 && items[k].size != 0) t.itemNumbers.append(k + 1);
  const QList<QByteArray> lines = splitLines(readAll(fileName));
  for (int i = DataStartLine(lines); i < lines.size(); ++i) {
    // A preview line holds at most 255 characters.
    const QByteArray line = cp949::encode(cp949::decode(lines.at(i)).left(255));
    if (isBlank(line)) continue;
    QStringList row;
    for (int k : t.itemNumbers) row.append(ItemText(line, items[k - 1]).trimmed());
    t.rows.append(row);
  }
  return t;
}

}  // namespace orvan
