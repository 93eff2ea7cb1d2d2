#pragma once
// Reads the cells of a spreadsheet or delimited text file as texts, the way
// the spreadsheet shows them: whole numbers without a decimal point, dates as
// yyyy-MM-dd. The file kind follows the ending (.xlsx, .xls, .csv, else the
// content decides between a zip workbook and text).
//
// A sheet is kept sparse: only the cells that hold something. A file whose
// cells, rows, columns or shared strings go beyond what an import can use
// is refused with a SheetError that says which bound it passed, before it
// can take the machine's memory.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace orvan {

// The bounds of a sheet read; a legitimate import stays far below them.
inline constexpr int kSheetMaxRows = 300000;        // the last used row
inline constexpr int kSheetMaxColumns = 16384;      // columns A to XFD
inline constexpr qsizetype kSheetMaxCells = 2000000;  // cells that hold something
inline constexpr qsizetype kSheetMaxSharedStrings = 1000000;
inline constexpr qsizetype kSheetMaxTextChars = 64 << 20;  // all shared strings together

struct SheetCell {
  int row = 0, col = 0;  // from 0
  QString text;          // never empty
};

// The cells of a sheet in row order, then column order, each address once.
class Sheet {
 public:
  const std::vector<SheetCell>& cells() const { return cells_; }
  // The last used row + 1; 0 for an empty sheet.
  int rowCount() const { return cells_.empty() ? 0 : cells_.back().row + 1; }
  // Rows from the first to the last used one; a row's list ends at its last
  // used cell. For sheets known to be small: it spends memory on every
  // blank cell before the last of a row.
  QList<QStringList> dense() const;
  // The same sheet from rows of texts (empty texts are no cells).
  static Sheet fromRows(const QList<QStringList>& rows);

 private:
  friend class SheetBuilder;
  std::vector<SheetCell> cells_;
};

// Collects cells as a reader meets them, within the bounds above.
class SheetBuilder {
 public:
  // Throws SheetError when the address or the number of cells is out of
  // bounds; an empty text is no cell. A later value of the same address
  // replaces an earlier one.
  void add(qint64 row, qint64 col, const QString& text);
  Sheet finish();

 private:
  std::vector<SheetCell> cells_;
  bool sorted_ = true;
};

// The active sheet. Throws SheetError.
Sheet ReadSheetFile(const QString& fileName);

Sheet ReadXlsx(const QString& fileName);
Sheet ReadXls(const QString& fileName);
// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8,
// CP949 otherwise; comma-separated with double quotes around fields that
// hold commas, quotes or line breaks.
Sheet ReadCsv(const QString& fileName);
Sheet ParseCsv(const QByteArray& bytes);

// A spreadsheet serial day (1900 system, or 1904 when set) as yyyy-MM-dd.
QString SerialDateText(double serial, bool from1904 = false);

}  // namespace orvan
