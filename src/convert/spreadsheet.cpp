/*
 * Writes tables, query results and lists of rows to .xlsx through XlsxBook, and lays imported
 * sheets out as grids. Table exports choose columns by field name from a TableExportMode and write
 * titles on row 0 and values from row 1, one row at a time. Query and row exports share
 * writeQueryBook, which puts a banner on row 0 and titles on row 1, pulls values from row 2
 * through a callback, and returns the number of data rows. Both refresh a wait message every
 * kProgressEvery rows and delete the output unless writing reached close. LayOutSheet and
 * ImportSheet turn a read Sheet into fixed-width rows, starting at an optional title row.
 */
#include "convert/spreadsheet.h"

#include <QFile>
#include <QMetaType>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

#include "common/wait.h"
#include "convert/sheetreader.h"
#include "convert/workbook.h"
#include "db/schema.h"
#include "db/table.h"

namespace orvan {

namespace {
// A table export with the fields, titles and frozen columns given.
int exportTable(const TableExportMode& mode, int frozenColumns, DbTable& table, const QString& fileName);

// Progress is shown every so many rows: a window repaint per row would cost
// more than the row itself.
constexpr int kProgressEvery = 500;

// Closes the wait message on every way out of an export, a throw included.
struct WaitClosed {
  ~WaitClosed() { CloseWait(); }
};

// Removes the file unless the writing reached its end.
struct PartialFile {
  // done is set only after the book is closed, so a throw at any earlier point, close included,
  // removes the file.
  QString name;
  bool done = false;
  ~PartialFile() {
    if (!done) QFile::remove(name);
  }
};

// Integer and double columns are written as numbers; every other type, strings and dates included,
// is written as text.
bool isTextType(const QMetaType& t) {
  switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
      return false;
    default:
      return true;
  }
}

}  // namespace

QString SheetProgressText(int rows) { return QStringLiteral("자료 변환 중...현재 %1건 처리").arg(rows); }

// The modes are built once. Fields and titles pair up by position, and the third list names
// whole-number columns. Mode 1 is consents, mode 5 is lines, and any other mode gives null.
const TableExportMode* TableExportModeOf(int mode) {
  static const TableExportMode consents{
      {QStringLiteral("cStatus"), QStringLiteral("NAME"), QStringLiteral("Giganid"), QStringLiteral("Bankcd"),
       QStringLiteral("DisplayBankno"), QStringLiteral("NapbuNO"), QStringLiteral("JuminNO"),
       QStringLiteral("Senddate"), QStringLiteral("Receivedate"), QStringLiteral("ResultCD")},
      {QStringLiteral("상태"), QStringLiteral("이름"), QStringLiteral("기관코드"), QStringLiteral("은행코드"),
       QStringLiteral("계좌번호"), QStringLiteral("납부자번호"), QStringLiteral("주민번호"), QStringLiteral("송신일"),
       QStringLiteral("수신일"), QStringLiteral("오류코드")},
      {4, 6}};
  static const TableExportMode lines{
      {QStringLiteral("cStatus"), QStringLiteral("BankId"), QStringLiteral("BankName"), QStringLiteral("BankNo"),
       QStringLiteral("ExName"), QStringLiteral("NapbuNo"), QStringLiteral("Jumin"), QStringLiteral("TrsWon"),
       QStringLiteral("Stat"), QStringLiteral("HName")},
      {QStringLiteral("출금동의"), QStringLiteral("은행코드"), QStringLiteral("은행명"), QStringLiteral("계좌번호"),
       QStringLiteral("이름"), QStringLiteral("납부자번호"), QStringLiteral("주민번호"), QStringLiteral("이체금액"),
       QStringLiteral("상태"), QStringLiteral("불능사유")},
      {3, 5}};
  switch (mode) {
    case 1: return &consents;
    case 5: return &lines;
    default: return nullptr;
  }
}

// Only columns with a heading are exported. An unknown table gives an empty mode, which the
// ExportTable overload below refuses.
TableExportMode LineTableExportMode(const QString& lineTable) {
  TableExportMode mode;
  if (const TableDef* def = FindTableDef(lineTable))
    for (const Column& c : def->columns)
      if (!c.heading.isEmpty()) {
        mode.fields << c.name;
        mode.titles << c.heading;
      }
  return mode;
}

int ExportTable(int mode, DbTable& table, const QString& fileName) {
  const TableExportMode* m = TableExportModeOf(mode);
  if (!m) throw SheetError("no table export of mode " + std::to_string(mode));
  // Only the consent export freezes columns, two of them.
  return exportTable(*m, mode == 1 ? 2 : 0, table, fileName);
}

int ExportTable(const TableExportMode& mode, DbTable& table, const QString& fileName) {
  if (mode.fields.isEmpty()) throw SheetError("no columns to export");
  return exportTable(mode, 0, table, fileName);
}

namespace {
int exportTable(const TableExportMode& mode, int frozenColumns, DbTable& table, const QString& fileName) {
  const TableExportMode* m = &mode;
  WaitClosed waitClosed;
  PartialFile partial{fileName};
  // Titles, then the lines in order: a batch of any length is written with
  // one row in memory.
  XlsxBook book(fileName, XlsxBook::RowByRow);
  for (int c : m->wholeNumberColumns) book.setColumnStyle(c, XlsxBook::WholeNumber);
  // A field the table lacks keeps its column, empty, so that every title
  // stays over its own values.
  std::vector<int> cols;
  std::vector<bool> money;
  for (int c = 0; c < m->fields.size(); ++c) {
    book.text(0, c, m->titles.at(c));
    // A missing field keeps its column index as negative and is skipped for every row.
    const int col = table.col(m->fields.at(c));
    cols.push_back(col);
    // Money columns are written as numbers in the Money style, and a null value leaves its cell
    // blank. Other columns are written as trimmed display text.
    money.push_back(col >= 0 && col < table.columnCount() && table.columns()[col].type == ColType::Money);
  }
  const int rows = table.rowCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
      if (cols[c] < 0) continue;
      if (money[c]) {
        const QVariant v = table.valueAt(r, cols[c]);
        if (!v.isNull()) book.number(r + 1, c, static_cast<double>(v.toLongLong()), XlsxBook::Money);
      } else {
        book.text(r + 1, c, table.displayText(r, cols[c]).trimmed());
      }
    }
    // With kProgressEvery at 500, the message updates at rows 500, 1000 and so on.
    if ((r + 1) % kProgressEvery == 0) ShowWait(SheetProgressText(r + 1));
  }
  book.close(1, frozenColumns);
  partial.done = true;
  return rows;
}
}  // namespace

namespace {

// The banner, the titles and the rows of a query export; `next` fills the
// values of the next row and says whether there was one.
int writeQueryBook(int mode, const QString& banner, const QStringList& names, const std::vector<bool>& text,
                   const std::function<bool(QVariantList&)>& next, const QString& fileName) {
  // The mode is checked before the file is created, so a bad mode leaves no file behind.
  if (mode != 1 && mode != 2) throw SheetError("no query export of mode " + std::to_string(mode));
  WaitClosed waitClosed;
  PartialFile partial{fileName};
  XlsxBook book(fileName);
  const int fields = static_cast<int>(names.size());
  QStringList titles;
  if (mode == 1) {
    titles = names;
    book.merge(0, 0, fields - 1, XlsxBook::Banner);
    book.setRowHeight(0, 300);
    // Characters 1-8 and 82-91 in blue, 92-103 in red, the rest as the cell.
    const auto part = [&](int from, int to) { return banner.mid(from - 1, to - from + 1); };
    book.richText(0, 0,
                  {{part(1, 8), XlsxBook::BannerBlue},
                   {part(9, 81), XlsxBook::Banner},
                   {part(82, 91), XlsxBook::BannerBlue},
                   {part(92, 103), XlsxBook::BannerRed},
                   {banner.mid(103), XlsxBook::Banner}},
                  XlsxBook::Banner);
    // In mode 1 the titles are the field names; mode 2 writes a plain banner and four fixed
    // titles.
    book.fillRange(1, 0, 9, XlsxBook::Shaded);
  } else {
    book.text(0, 0, banner);
    titles = {QStringLiteral("업체기관코드"), QStringLiteral("은행코드"), QStringLiteral("계좌번호"),
              QStringLiteral("납부자번호")};
  }
  for (int c = 0; c < titles.size(); ++c)
    book.text(1, c, titles.at(c), mode == 1 && c < 10 ? XlsxBook::Shaded : XlsxBook::Plain);
  int row = 2;
  QVariantList values;
  while (next(values)) {
    // Values beyond the number of fields are ignored, and null values leave their cells blank.
    for (int c = 0; c < fields && c < values.size(); ++c) {
      const QVariant& v = values.at(c);
      if (v.isNull()) continue;
      const QString s = v.toString();
      // A value equal to its column's title is left blank, so a title line among the data does not
      // repeat the titles.
      if (c < titles.size() && s == titles.at(c)) continue;
      if (text[c]) {
        book.text(row, c, s);
      } else {
        book.number(row, c, v.toDouble());
      }
    }
    ++row;
    // Counts data rows only, so the message shows 500 after the 500th row.
    if ((row - 2) % kProgressEvery == 0) ShowWait(SheetProgressText(row - 2));
  }
  book.close(1, mode == 1 ? 2 : 0);
  partial.done = true;
  return row - 2;
}

}  // namespace

int ExportQuery(int mode, QSqlQuery& query, const QString& banner, const QString& fileName) {
  const QSqlRecord record = query.record();
  QStringList names;
  std::vector<bool> text;
  for (int c = 0; c < record.count(); ++c) {
    names << record.fieldName(c);
    // Each field's database type decides once, for all its rows, whether it is written as text or
    // as a number.
    text.push_back(isTextType(record.field(c).metaType()));
  }
  return writeQueryBook(mode, banner, names, text,
                        [&](QVariantList& values) {
                          if (!query.next()) return false;
                          values.clear();
                          for (int c = 0; c < names.size(); ++c) values << query.value(c);
                          return true;
                        },
                        fileName);
}

int ExportRows(int mode, const QString& banner, const QList<QStringList>& rows, const QString& fileName) {
  // Mode 2 always has its four title columns, even when every row is shorter; all values are
  // written as text.
  int columns = mode == 2 ? 4 : 0;
  for (const QStringList& r : rows) columns = std::max(columns, static_cast<int>(r.size()));
  QStringList names;
  for (int c = 0; c < columns; ++c) names << QString();
  int next = 0;
  return writeQueryBook(mode, banner, names, std::vector<bool>(columns, true),
                        [&](QVariantList& values) {
                          if (next >= rows.size()) return false;
                          values.clear();
                          for (const QString& s : rows.at(next)) values << s;
                          ++next;
                          return true;
                        },
                        fileName);
}

QString ConsentTemplateBanner() {
  // The header and the two marked phrases sit at the positions the banner
  // colours: 1-8, 82-91 and 92-103.
  return QStringLiteral(
      "<주의 사항>\n"
      "1. 1행과 2행은 바꾸지 마시고, 3행의 예제 자료를 지운 뒤 그 자리부터 한줄에 한 건씩 실제 신청 자료를 입력하십시오.\n"
      "2. 필수 입력 항목 :(반드시 입력하십시오) 이름, 기관코드(고객코드), 은행코드, 계좌번호, 납부자번호, 실명번호, "
      "고객신청일자 (고객신청일자가 비어 있으면 오늘 날짜로 합니다.)\n"
      "3. 기관코드, 은행코드, 계좌번호, 납부자번호가 모두 같은 자료는 중복 자료로 처리됩니다.\n"
      "4. 은행코드 : 기업(03), 국민(04), 외환(05), 수협(07), 농협중앙회(11), 단위농협(12), 우리(20), 조흥(21), "
      "제일(23), 신한(26), 씨티(27), 대구(31), 부산(32), 제주(35), 전북(37), 경남(39), 신협(48), 우체국(71), 하나(81)\n"
      "5. 납부자번호 : 숫자와 영문자만 입력할 수 있습니다. 농협 일괄출금은 최대 13자리, 농협 아파트 동호수는 최대 8자리입니다.\n"
      "6. 실명번호 : 생년월일 6자리 또는 사업자번호 10자리를 \"-\" 없이 입력하십시오.\n"
      "7. 날짜는 \"2008-11-21\" 형식으로 입력하십시오. 071121, 20071121 등 다른 형식은 받아들이지 않습니다.");
}

int ExportConsentTemplate(const QSqlDatabase& db, const QString& fileName) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral(
          "SELECT '홍길동' AS 이름, '000001' AS 기관업체코드, '11' AS 은행코드, '1234567890' AS 계좌번호, "
          "'790312' AS 납부자번호, '790312       ' AS 실명번호, '2008-11-21' AS 고객신청일자, '' AS 자동납부일자, "
          "'' AS 지점코드, 'Y' AS 실명번호검사")))
    throw SheetError("template query: " + q.lastError().text().toStdString());
  // Mode 1 turns the query's column aliases into the titles. The single example row becomes row 2,
  // under the shaded title row.
  return ExportQuery(1, q, ConsentTemplateBanner(), fileName);
}

SheetGrid LayOutSheet(const Sheet& sheet, int columns) {
  SheetGrid grid;
  const std::vector<SheetCell>& cells = sheet.cells();
  // Where each used row starts among the cells.
  std::vector<std::pair<int, size_t>> starts;
  for (size_t i = 0; i < cells.size(); ++i)
    if (i == 0 || cells[i].row != cells[i - 1].row) starts.emplace_back(cells[i].row, i);
  // The trimmed text of a row's column A, or an empty string when column A holds nothing.
  auto first = [&](size_t k) {
    const SheetCell& c = cells[starts[k].second];
    return c.col == 0 ? c.text.trimmed() : QString();
  };
  size_t from = 0;
  int skip = 0;
  // The first row whose column A reads "이름" becomes grid row 0, and rows above it are ignored.
  // Without such a row, grid row 0 is left empty and sheet row n lands at grid row n+1.
  for (size_t k = 0; k < starts.size(); ++k) {
    if (first(k) == QStringLiteral("이름")) {
      from = k;
      skip = starts[k].first;
      grid.titled = true;
      break;
    }
  }
  int used = grid.titled ? 0 : 1;
  // The grid ends at the last row that has column A. Untitled, with column A filled in sheet rows
  // 0 and 2, used is 2+2 = 4, and grid rows 1 and 3 are filled. Titled at sheet row 3 with data in
  // rows 4 and 5, used is (5-3)+1 = 3.
  for (size_t k = from; k < starts.size(); ++k)
    if (!first(k).isEmpty()) used = (starts[k].first - skip) + (grid.titled ? 1 : 2);
  grid.rows = QList<QStringList>(used, QStringList(columns));
  for (size_t k = from; k < starts.size(); ++k) {
    // Rows with an empty column A stay blank in the grid.
    if (first(k).isEmpty()) continue;
    QStringList& row = grid.rows[(starts[k].first - skip) + (grid.titled ? 0 : 1)];
    const size_t end = k + 1 < starts.size() ? starts[k + 1].second : cells.size();
    // Cells are sorted by column, so the copy stops at the first column at or beyond `columns`;
    // those cells are dropped.
    for (size_t i = starts[k].second; i < end && cells[i].col < columns; ++i) row[cells[i].col] = cells[i].text;
  }
  return grid;
}

SheetGrid LayOutSheet(const QList<QStringList>& rows, int columns) { return LayOutSheet(Sheet::fromRows(rows), columns); }

SheetGrid ImportSheet(const QString& fileName, int columns) {
  // A blank name gives an empty, untitled grid without showing the wait message.
  if (fileName.trimmed().isEmpty()) return {};
  WaitClosed waitClosed;
  ShowWait(SheetProgressText(0));
  SheetGrid grid = LayOutSheet(ReadSheetFile(fileName), columns);
  ShowWait(SheetProgressText(static_cast<int>(grid.rows.size())));
  return grid;
}

}  // namespace orvan
