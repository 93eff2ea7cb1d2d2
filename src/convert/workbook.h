#pragma once
// A new .xlsx workbook with the one sheet "Corvane", written cell by cell.
// Column widths follow the longest text written into each column unless a
// width is set; nothing reaches the file before close().
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace orvan {

class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XlsxBook {
 public:
  static const char* const kSheetName;  // "Corvane"

  // Throws SheetError when the file cannot be started. A book written
  // row by row (every cell of a row before any of the next) can say so:
  // each row then goes to a temporary file once the next one starts, so the
  // book never holds more than one row, whatever its length; its texts are
  // stored in their cells instead of a shared table.
  enum Writing { AnyOrder, RowByRow };
  explicit XlsxBook(const QString& fileName, Writing writing = AnyOrder);
  ~XlsxBook();
  XlsxBook(const XlsxBook&) = delete;
  XlsxBook& operator=(const XlsxBook&) = delete;

  enum Style { Plain, WholeNumber, Money, Banner, BannerBlue, BannerRed, Shaded, StyleCount };
  // The style of every cell of a column written with Plain.
  void setColumnStyle(int col, Style style);

  // Rows and columns count from 0 here.
  void text(int row, int col, const QString& value, Style style = Plain);
  void number(int row, int col, double value, Style style = Plain);
  // One text in several colours: (text, style) fragments.
  void richText(int row, int col, const std::vector<std::pair<QString, Style>>& fragments, Style cellStyle);
  void merge(int row, int firstCol, int lastCol, Style style);
  void setRowHeight(int row, double points, Style style = Plain);
  // Cells of the row without a value of their own take the style.
  void fillRange(int row, int firstCol, int lastCol, Style style);
  // Columns from firstFitted on get widths from their contents; `extra`
  // widens column A beyond its default.
  void close(int firstFitted, double extraWidthA = 0);

 private:
  lxw_format* format(Style style) const { return formats_[style]; }
  lxw_format* cellFormat(int col, Style style) const;
  void note(int col, const QString& value);
  void check(int error, const char* what) const;

  QString fileName_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* formats_[StyleCount] = {};
  std::vector<Style> columnStyles_;
  std::vector<int> widths_;  // CP949 bytes of the widest text per column
};

}  // namespace orvan
