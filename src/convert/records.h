#pragma once
// Conversion layouts and the records of a source file they cut: where each
// item of a line sits in a record (1-based CP949 byte start, size in bytes),
// records read by fixed length or by line, and the title line a text file
// may start with.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace orvan {

class DbTable;

struct ItemSpan {
  int start = 0;  // 1-based byte position; 0 = item absent
  int size = 0;   // bytes
  bool present() const { return start >= 1 && size >= 1; }
};

struct ConversionLayout {
  int id = 0;
  QString name;
  int recLen = 0;  // 0 = one record per text line
  std::vector<ItemSpan> items;
  ItemSpan item(int k) const { return k >= 1 && k <= static_cast<int>(items.size()) ? items[k - 1] : ItemSpan(); }
};

// The layout of the current row of a layout table (CatchTrs and the like):
// ID, Name, RecLen, then start and size of every item by position; the
// consent layouts lack the ID (their name is the key).
ConversionLayout LayoutOfCurrentRow(const DbTable& table);
int LayoutItemCount(const DbTable& table);
// The column of the name; the record length follows it.
int LayoutNameColumn(const DbTable& table);
// Writes the item positions into the edit buffer of the table.
void SetLayoutItems(DbTable& table, const std::vector<ItemSpan>& items);
// The layout named so in the table (case as stored); id 0 when none.
ConversionLayout FindLayout(DbTable& table, const QString& name);

// The item's bytes of a record as the original's Copy cut them: a start
// below 1 counts from the first byte, a range past the end is shortened.
QByteArray ItemBytes(const QByteArray& record, ItemSpan span);
// The same as text (CP949 decoded).
QString ItemText(const QByteArray& record, ItemSpan span);

// Every record of the file: whole blocks of recLen bytes (a trailing partial
// block dropped, NUL bytes as blanks) or its lines when recLen is 0; blank
// records are left out. Throws SheetError when the file cannot be read.
QList<QByteArray> ReadRecords(const QString& fileName, int recLen);
// The first records for a sample: up to `count` blocks (a short block ends
// the sample) or lines, blanks kept.
QList<QByteArray> SampleRecords(const QString& fileName, int recLen, int count);

// Where the data of a text file starts: after a title line among the first
// ten ("이름" in the first four bytes, or "동" or "은" in the first two),
// else at the first line.
int DataStartLine(const QList<QByteArray>& lines);

// The preview rows of a text file for the present items: the lines after
// the title line, blank ones left out, each cut into trimmed item texts.
struct PreviewTable {
  QList<int> itemNumbers;  // 1-based items shown, in order
  QList<QStringList> rows;
};
PreviewTable PreviewLayoutColumns(const QString& fileName, const std::vector<ItemSpan>& items);

}  // namespace orvan
