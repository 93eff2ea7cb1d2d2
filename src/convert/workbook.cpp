/*
 * Writes one new .xlsx workbook through libxlsxwriter with a single sheet. The constructor opens
 * the book and builds its fixed set of formats; text, number, richText, merge, setRowHeight and
 * fillRange then put cells on the sheet; close sets the column widths and writes the file. Each
 * text or number cell records its CP949 byte length for its column, and close turns the widest
 * into that column's width. Every library error becomes a SheetError naming the step.
 */
#include "convert/workbook.h"

#include <xlsxwriter.h>

#include "platform/cp949.h"

namespace orvan {

const char* const XlsxBook::kSheetName = "Corvane";

namespace {
// The spreadsheet palette the banner's colours come from.
constexpr lxw_color_t kLightYellow = 0xFFFF99;  // index 36
constexpr lxw_color_t kGrey = 0xC0C0C0;         // index 15
constexpr lxw_color_t kBlue = 0x0000FF;         // index 5
constexpr lxw_color_t kRed = 0xFF0000;          // index 3
}  // namespace

XlsxBook::XlsxBook(const QString& fileName, Writing writing) : fileName_(fileName) {
  const QByteArray name = fileName.toLocal8Bit();
  lxw_workbook_options options{};
  // RowByRow turns on libxlsxwriter's constant-memory mode, so rows must then arrive in order.
  options.constant_memory = writing == RowByRow ? LXW_TRUE : LXW_FALSE;
  book_ = workbook_new_opt(name.constData(), &options);
  if (!book_) throw SheetError("cannot create " + name.toStdString());
  sheet_ = workbook_add_worksheet(book_, kSheetName);
  if (!sheet_) throw SheetError("cannot add the sheet");
  // Plain has no format of its own: a null format leaves the cell in the default one, and
  // cellFormat falls back to the column's style.
  formats_[Plain] = nullptr;
  auto add = [this] { return workbook_add_format(book_); };
  formats_[WholeNumber] = add();
  format_set_num_format(formats_[WholeNumber], "0_ ");
  formats_[Money] = add();
  format_set_num_format(formats_[Money], "\"\xE2\x82\xA9\"#,##0");
  formats_[Banner] = add();
  format_set_bold(formats_[Banner]);
  format_set_font_size(formats_[Banner], 8);
  format_set_pattern(formats_[Banner], LXW_PATTERN_SOLID);
  format_set_bg_color(formats_[Banner], kLightYellow);
  format_set_text_wrap(formats_[Banner]);
  format_set_align(formats_[Banner], LXW_ALIGN_VERTICAL_TOP);
  formats_[BannerBlue] = add();
  format_set_bold(formats_[BannerBlue]);
  format_set_font_size(formats_[BannerBlue], 8);
  format_set_font_color(formats_[BannerBlue], kBlue);
  formats_[BannerRed] = add();
  format_set_bold(formats_[BannerRed]);
  format_set_font_size(formats_[BannerRed], 8);
  format_set_font_color(formats_[BannerRed], kRed);
  formats_[Shaded] = add();
  format_set_pattern(formats_[Shaded], LXW_PATTERN_SOLID);
  format_set_bg_color(formats_[Shaded], kGrey);
}

XlsxBook::~XlsxBook() {
  // A workbook never closed (an error midway) still frees its memory; the
  // half-written file is what the caller removes.
  if (book_) workbook_close(book_);
}

void XlsxBook::check(int error, const char* what) const {
  if (error != LXW_NO_ERROR)
    throw SheetError(std::string(what) + ": " + lxw_strerror(static_cast<lxw_error>(error)));
}

void XlsxBook::setColumnStyle(int col, Style style) {
  // Columns grown into here start out Plain, so styling column 3 first leaves columns 0 to 2
  // Plain.
  if (col >= static_cast<int>(columnStyles_.size())) columnStyles_.resize(col + 1, Plain);
  columnStyles_[col] = style;
}

lxw_format* XlsxBook::cellFormat(int col, Style style) const {
  // An explicit style wins over the column's; only a Plain cell takes the column style.
  if (style == Plain && col < static_cast<int>(columnStyles_.size())) return format(columnStyles_[col]);
  return format(style);
}

void XlsxBook::note(int col, const QString& value) {
  if (col >= static_cast<int>(widths_.size())) widths_.resize(col + 1, 0);
  // CP949 counts a Korean syllable as two bytes and an ASCII letter as one, so a three-syllable
  // Korean name counts 6 and "abc" counts 3.
  widths_[col] = std::max(widths_[col], cp949::byteLength(value));
}

void XlsxBook::text(int row, int col, const QString& value, Style style) {
  // An empty text writes no string; a blank cell is written only when a format applies, and an
  // empty value never widens its column.
  if (value.isEmpty()) {
    if (cellFormat(col, style)) check(worksheet_write_blank(sheet_, row, col, cellFormat(col, style)), "blank cell");
    return;
  }
  const QByteArray utf8 = value.toUtf8();
  check(worksheet_write_string(sheet_, row, col, utf8.constData(), cellFormat(col, style)), "text cell");
  note(col, value);
}

void XlsxBook::number(int row, int col, double value, Style style) {
  check(worksheet_write_number(sheet_, row, col, value, cellFormat(col, style)), "number cell");
  // The shown form is about as wide as the digits with their separators.
  note(col, QString::number(value, 'f', 0) + QStringLiteral("  "));
}

void XlsxBook::richText(int row, int col, const std::vector<std::pair<QString, Style>>& fragments, Style cellStyle) {
  std::vector<QByteArray> texts;
  std::vector<lxw_rich_string_tuple> tuples;
  texts.reserve(fragments.size());
  tuples.reserve(fragments.size());
  for (const auto& [t, s] : fragments) {
    if (t.isEmpty()) continue;
    texts.push_back(t.toUtf8());
    // texts keeps alive the UTF-8 bytes each tuple points into until the write below.
    tuples.push_back(lxw_rich_string_tuple{format(s), const_cast<char*>(texts.back().constData())});
  }
  // Empty fragments were dropped above, so ("a", BannerBlue) with ("", BannerRed) leaves one tuple
  // and is written as plain text "a" in cellStyle.
  if (tuples.size() < 2) {
    // The spreadsheet wants at least two fragments in a rich text.
    QString all;
    for (const auto& f : fragments) all += f.first;
    text(row, col, all, cellStyle);
    return;
  }
  std::vector<lxw_rich_string_tuple*> list;
  for (auto& t : tuples) list.push_back(&t);
  list.push_back(nullptr);
  check(worksheet_write_rich_string(sheet_, row, col, list.data(), format(cellStyle)), "rich text cell");
}

void XlsxBook::merge(int row, int firstCol, int lastCol, Style style) {
  // A one-column or reversed range is not merged at all.
  if (lastCol <= firstCol) return;
  check(worksheet_merge_range(sheet_, row, firstCol, row, lastCol, "", format(style)), "merged cells");
}

void XlsxBook::setRowHeight(int row, double points, Style style) {
  check(worksheet_set_row(sheet_, row, points, format(style)), "row height");
}

void XlsxBook::fillRange(int row, int firstCol, int lastCol, Style style) {
  for (int c = firstCol; c <= lastCol; ++c) check(worksheet_write_blank(sheet_, row, c, format(style)), "blank cell");
}

void XlsxBook::close(int firstFitted, double extraWidthA) {
  const int columns = std::max(static_cast<int>(widths_.size()), static_cast<int>(columnStyles_.size()));
  for (int c = 0; c < columns; ++c) {
    lxw_format* f = c < static_cast<int>(columnStyles_.size()) ? format(columnStyles_[c]) : nullptr;
    double width = LXW_DEF_COL_WIDTH;
    // Widest text plus 2: a column whose longest entry is 10 bytes gets width 12; columns before
    // firstFitted or never written keep the default.
    if (c >= firstFitted && c < static_cast<int>(widths_.size()) && widths_[c] > 0) width = widths_[c] + 2;
    if (c == 0) width += extraWidthA;
    check(worksheet_set_column(sheet_, c, c, width, f), "column width");
  }
  worksheet_set_selection(sheet_, 0, 0, 0, 0);
  // book_ is cleared before closing so the destructor never closes the same workbook twice, even
  // when this close throws.
  lxw_workbook* book = book_;
  book_ = nullptr;
  const lxw_error e = workbook_close(book);
  if (e != LXW_NO_ERROR)
    throw SheetError("cannot write " + fileName_.toStdString() + ": " + lxw_strerror(e));
}

}  // namespace orvan
