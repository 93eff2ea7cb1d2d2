/*
 * Reads the active sheet of an .xlsx, .xls or CSV file into a sparse Sheet of display texts. Every
 * reader feeds cells one at a time through SheetBuilder::add, which enforces the row, column and
 * cell bounds and notes when cells arrive out of order; finish then sorts them and keeps one value
 * per address. The .xlsx path opens the zip, takes the active sheet and date system from
 * workbook.xml, resolves the sheet's part through the relationships, loads shared strings and date
 * styles, then streams the sheet XML. The .xls path forks a child that runs the legacy reader and
 * decodes the tagged records it sends through a pipe. CSV bytes are decoded as UTF-8 or CP949 and
 * split by a quote-aware scan.
 */
#include "convert/sheetreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include "convert/legacychild.h"
#include "convert/workbook.h"
#include "platform/cp949.h"

namespace orvan {

namespace {

// Turns a message for the user into a SheetError; [[noreturn]] lets a branch end in it without a
// return value.
[[noreturn]] void refuse(const QString& why) { throw SheetError(why.toStdString()); }

// Whole values below 1e15 print as integers (42.0 gives "42"); the bound keeps the cast well
// inside qint64. Anything else prints with 15 significant digits, so 0.1 gives "0.1" and 1e20
// gives "1e+20".
QString numberText(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
  return QString::number(v, 'g', 15);
}

// The parts of a workbook that name its sheets and styles stay small in any
// real file; a sheet or its strings may run to tens of megabytes.
constexpr zip_uint64_t kSmallPartBytes = 8ull << 20;
// Used for the shared strings and the sheet itself; the workbook, relationships and styles parts
// get kSmallPartBytes.
constexpr zip_uint64_t kLargePartBytes = 128ull << 20;

// A zip archive read entry by entry.
class Zip {
 public:
  // A file libzip cannot open as an archive is refused with its name, so a constructed Zip always
  // holds an open archive.
  explicit Zip(const QString& fileName) {
    int error = 0;
    zip_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!zip_) refuse(QStringLiteral("통합 문서(.xlsx) 파일이 아닙니다: %1").arg(fileName));
  }
  // zip_discard closes the archive without writing anything back, which fits the read-only open.
  ~Zip() { zip_discard(zip_); }
  // Copying is deleted because two copies would discard the same archive twice.
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;

  // Empty when the entry is missing. Reads no more than the size the entry
  // declares, and refuses a part larger than `limit` before reading it.
  QByteArray entry(const char* name, zip_uint64_t limit) const {
    // The lookup ignores case. A missing entry, or one whose size is unknown, gives an empty
    // array, and callers treat empty as absent.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, name, ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return {};
    if (st.size > limit)
      refuse(QStringLiteral("통합 문서의 %1 부분이 %2MB를 넘어 읽지 않습니다.")
                 .arg(QString::fromUtf8(name))
                 .arg(limit >> 20));
    zip_file_t* f = zip_fopen(zip_, name, ZIP_FL_NOCASE);
    if (!f) refuse(QStringLiteral("통합 문서의 %1 부분을 읽을 수 없습니다.").arg(QString::fromUtf8(name)));
    // The buffer is sized from the declared size, so a part that reads back shorter is refused
    // below rather than returned padded with uninitialised bytes.
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
      refuse(QStringLiteral("통합 문서의 %1 부분을 읽을 수 없습니다.").arg(QString::fromUtf8(name)));
    return data;
  }

 private:
  zip_t* zip_ = nullptr;
};

// Empty text gives an empty document whose child lookups return null nodes, so a missing styles or
// relationships part contributes nothing instead of failing.
pugi::xml_document parse(const QByteArray& text, const char* name) {
  pugi::xml_document doc;
  if (!text.isEmpty()) {
    const pugi::xml_parse_result r = doc.load_buffer(text.constData(), size_t(text.size()));
    if (!r)
      refuse(QStringLiteral("통합 문서의 %1 부분이 손상되었습니다 (%2).")
                 .arg(QString::fromUtf8(name), QString::fromUtf8(r.description())));
  }
  return doc;
}

// Call after a stream loop ends: atEnd also turns true on a parse error, so without this check a
// damaged part would read as a shorter one.
void checkStream(const QXmlStreamReader& x, const char* name) {
  if (x.hasError())
    refuse(QStringLiteral("통합 문서의 %1 부분이 손상되었습니다 (%2).").arg(QString::fromUtf8(name), x.errorString()));
}

// Text of a string item (a shared string or an inline one), the reader
// standing on its start: plain <t> or the runs of a rich text; phonetic runs
// (<rPh>) are not part of the text.
QString itemText(QXmlStreamReader& x) {
  // depth starts at 1 for the item's own element. A <t> is read whole and an <rPh> skipped whole,
  // so their end tags never reach the counter; other elements such as <r> raise it and their end
  // tags lower it, and the loop stops at the item's own end tag. For example,
  // <si><r><t>A</t></r><r><t>B</t></r></si> gives "AB".
  QString s;
  int depth = 1;
  while (depth > 0 && !x.atEnd()) {
    switch (x.readNext()) {
      case QXmlStreamReader::StartElement:
        if (x.name() == u"t") {
          s += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (x.name() == u"rPh") {
          x.skipCurrentElement();
        } else {
          ++depth;
        }
        break;
      case QXmlStreamReader::EndElement: --depth; break;
      default: break;
    }
  }
  return s;
}

// "A1" -> column 0; "AB12" -> 27. -1 when the reference has no letters.
// Letters beyond three (past XFD) still count, so that the bound refuses them.
qint64 columnOf(QStringView ref) {
  // Base 26 with no zero digit: for "AB12" the loop stops at '1' with col = 1*26+2 = 28, and the
  // result is 27. A fifth letter returns kSheetMaxColumns at once, which SheetBuilder::add
  // refuses; this also keeps the sum small.
  qint64 col = 0;
  int letters = 0;
  for (QChar c : ref) {
    if (c < QLatin1Char('A') || c > QLatin1Char('Z')) break;
    if (++letters > 4) return kSheetMaxColumns;
    col = col * 26 + (c.unicode() - 'A' + 1);
  }
  return letters ? col - 1 : -1;
}
// Skips the leading letters and parses the rest, so "AB12" gives 11. A reference with no digits,
// or with other characters after them, gives -1, and add drops it as no cell.
qint64 rowOf(QStringView ref) {
  qsizetype i = 0;
  while (i < ref.size() && ref[i] >= QLatin1Char('A') && ref[i] <= QLatin1Char('Z')) ++i;
  bool ok = false;
  const qint64 r = ref.mid(i).toLongLong(&ok);
  return ok ? r - 1 : -1;
}

// The built-in ids 14 to 22 and 45 to 47 are dates whatever their code. Custom codes are scanned:
// "yyyy-mm-dd" matches at its first y, while "0.00;[Red]0.00" does not, because its 'd' sits
// inside brackets, and a backslash hides the character after it.
bool isDateFormat(int id, const QString& code) {
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
  if (code.isEmpty()) return false;
  // Letters of a date or time outside quotes, escapes and [colour] brackets.
  bool quoted = false;
  int bracket = 0;
  for (int i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (c == QLatin1Char('"')) quoted = !quoted;
    else if (quoted) continue;
    else if (c == QLatin1Char('\\')) ++i;
    else if (c == QLatin1Char('[')) ++bracket;
    else if (c == QLatin1Char(']')) bracket = std::max(0, bracket - 1);
    else if (bracket == 0 && QStringLiteral("dDmMyYhHsS").contains(c)) return true;
  }
  return false;
}

// Resolves a relationship target against the folder of the part.
std::string partPath(const std::string& target) {
  // A leading slash marks a path from the package root and is stripped; anything else is taken
  // under xl/, so "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

// A string's position in the list is the index that a t="s" cell's <v> holds. The count is checked
// before each append and the running character total after it. A workbook without this part gives
// an empty list, so any t="s" cell is then refused in ReadXlsx.
QStringList sharedStrings(const QByteArray& data) {
  QStringList shared;
  if (data.isEmpty()) return shared;
  qsizetype chars = 0;
  QXmlStreamReader x(data);
  while (!x.atEnd()) {
    if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"si") continue;
    if (shared.size() >= kSheetMaxSharedStrings)
      refuse(QStringLiteral("공유 문자열이 %1개를 넘어 이 통합 문서는 읽지 않습니다.").arg(kSheetMaxSharedStrings));
    shared.append(itemText(x));
    chars += shared.last().size();
    if (chars > kSheetMaxTextChars)
      refuse(QStringLiteral("공유 문자열이 모두 %1자를 넘어 이 통합 문서는 읽지 않습니다.").arg(kSheetMaxTextChars));
  }
  checkStream(x, "sharedStrings");
  return shared;
}

}  // namespace

// A negative address or an empty text is dropped without error; this is how unparsable references
// (-1) and blank CSV fields vanish. The cell-count check comes before the push, so at most
// kSheetMaxCells cells are kept. sorted_ is cleared as soon as a cell is not strictly after the
// previous one, which also catches a repeated address.
void SheetBuilder::add(qint64 row, qint64 col, const QString& text) {
  if (row < 0 || col < 0 || text.isEmpty()) return;
  if (col >= kSheetMaxColumns)
    refuse(QStringLiteral("%1행에 시트의 마지막 열(XFD)을 넘는 셀이 있습니다.").arg(row + 1));
  if (row >= kSheetMaxRows)
    refuse(QStringLiteral("%1행에 자료가 있습니다. 한 번에 읽을 수 있는 것은 %2행까지입니다.").arg(row + 1).arg(kSheetMaxRows));
  if (qsizetype(cells_.size()) >= kSheetMaxCells)
    refuse(QStringLiteral("자료가 있는 셀이 %1개를 넘어 이 파일은 읽지 않습니다.").arg(kSheetMaxCells));
  if (!cells_.empty()) {
    const SheetCell& last = cells_.back();
    if (row < last.row || (row == last.row && col <= last.col)) sorted_ = false;
  }
  // The casts to int cannot lose value, since both coordinates passed the bounds above.
  cells_.push_back({int(row), int(col), text});
}

Sheet SheetBuilder::finish() {
  if (!sorted_) {
    // Out of order or an address given twice: the later value stands.
    std::stable_sort(cells_.begin(), cells_.end(),
                     [](const SheetCell& a, const SheetCell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    // stable_sort keeps the arrival order among cells with equal addresses, so the last one wins
    // here. For example, (0,1)"a", (0,0)"b", (0,1)"c" becomes (0,0)"b", (0,1)"c".
    std::vector<SheetCell> unique;
    unique.reserve(cells_.size());
    for (SheetCell& c : cells_) {
      if (!unique.empty() && unique.back().row == c.row && unique.back().col == c.col)
        unique.back() = std::move(c);
      else
        unique.push_back(std::move(c));
    }
    cells_ = std::move(unique);
  }
  Sheet sheet;
  sheet.cells_ = std::move(cells_);
  // Resets the moved-from vector and the flag so the builder can collect a new sheet.
  cells_ = {};
  sorted_ = true;
  return sheet;
}

// Relies on the sorted, unique order that finish gives. Each row is padded with blanks up to the
// cell's column before the text is appended, so cells (0,2)"x" and (1,0)"y" give
// [["","","x"],["y"]]. A row with no cells stays an empty list.
QList<QStringList> Sheet::dense() const {
  QList<QStringList> rows(rowCount());
  for (const SheetCell& c : cells_) {
    QStringList& r = rows[c.row];
    while (r.size() < c.col) r.append(QString());
    r.append(c.text);
  }
  return rows;
}

// Empty texts are dropped by add, so Sheet::fromRows(s.dense()) holds the same cells as s.
Sheet Sheet::fromRows(const QList<QStringList>& rows) {
  SheetBuilder b;
  for (qsizetype r = 0; r < rows.size(); ++r)
    for (qsizetype c = 0; c < rows[r].size(); ++c) b.add(r, c, rows[r][c]);
  return b.finish();
}

// The floor drops the time-of-day fraction. In the 1900 system, serial 1 gives 1900-01-01, serial
// 59 gives 1900-02-28 and serial 61 (shifted to 60) gives 1900-03-01. In the 1904 system, serial 0
// gives 1904-01-01.
QString SerialDateText(double serial, bool from1904) {
  const qint64 day = static_cast<qint64>(std::floor(serial));
  QDate d;
  if (from1904) {
    d = QDate(1904, 1, 1).addDays(day);
  } else {
    // Serial 60 is the 29 February 1900 the spreadsheet believes in.
    d = QDate(1899, 12, 31).addDays(day < 60 ? day : day - 1);
  }
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Missing workbook.xml means the archive is not a workbook. The sheet read is the active tab, or
// the first sheet when activeTab is absent or out of range.
Sheet ReadXlsx(const QString& fileName) {
  Zip zip(fileName);
  const QByteArray wbText = zip.entry("xl/workbook.xml", kSmallPartBytes);
  if (wbText.isEmpty()) refuse(QStringLiteral("통합 문서(.xlsx) 파일이 아닙니다: %1").arg(fileName));
  const pugi::xml_document wb = parse(wbText, "workbook");
  const pugi::xml_node workbook = wb.child("workbook");
  // An absent date1904 attribute reads as false, which selects the 1900 system.
  const bool from1904 = workbook.child("workbookPr").attribute("date1904").as_bool();
  const int active = workbook.child("bookViews").child("workbookView").attribute("activeTab").as_int(0);
  std::vector<pugi::xml_node> sheets;
  for (pugi::xml_node s : workbook.child("sheets").children("sheet")) sheets.push_back(s);
  if (sheets.empty()) refuse(QStringLiteral("통합 문서에 시트가 없습니다."));
  const pugi::xml_node sheet = sheets[active >= 0 && active < static_cast<int>(sheets.size()) ? active : 0];
  const std::string rid = sheet.attribute("r:id").value();

  // This default part is used when the relationships part is missing or no relationship Id
  // matches; when several match, the last one is taken.
  std::string sheetPath = "xl/worksheets/sheet1.xml";
  const pugi::xml_document rels = parse(zip.entry("xl/_rels/workbook.xml.rels", kSmallPartBytes), "relationships");
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
    if (rid == r.attribute("Id").value()) sheetPath = partPath(r.attribute("Target").value());

  // The shared strings are loaded before the sheet is streamed, because cells refer to them by
  // index.
  const QStringList shared = sharedStrings(zip.entry("xl/sharedStrings.xml", kLargePartBytes));

  // Indexed by a cell's s attribute, which is a position in cellXfs. For a built-in id,
  // codes.value gives an empty code, so only the id ranges decide.
  std::vector<bool> dateStyle;
  {
    const pugi::xml_document st = parse(zip.entry("xl/styles.xml", kSmallPartBytes), "styles");
    const pugi::xml_node ss = st.child("styleSheet");
    QHash<int, QString> codes;
    for (pugi::xml_node f : ss.child("numFmts").children("numFmt"))
      codes.insert(f.attribute("numFmtId").as_int(), QString::fromUtf8(f.attribute("formatCode").value()));
    for (pugi::xml_node xf : ss.child("cellXfs").children("xf")) {
      const int id = xf.attribute("numFmtId").as_int();
      dateStyle.push_back(isDateFormat(id, codes.value(id)));
    }
  }

  const QByteArray sheetText = zip.entry(sheetPath.c_str(), kLargePartBytes);
  if (sheetText.isEmpty()) refuse(QStringLiteral("통합 문서에 시트 %1이(가) 없습니다.").arg(QString::fromStdString(sheetPath)));
  // Read as a stream: a document tree of a large sheet costs many times its
  // text, and only the cells are wanted.
  QXmlStreamReader x(sheetText);
  SheetBuilder cells;
  // inData limits cell handling to elements inside <sheetData>.
  bool inData = false;
  qint64 rowIndex = -1, colIndex = -1;
  while (!x.atEnd()) {
    const QXmlStreamReader::TokenType token = x.readNext();
    if (token == QXmlStreamReader::EndElement && x.name() == u"sheetData") inData = false;
    if (token != QXmlStreamReader::StartElement) continue;
    if (x.name() == u"sheetData") {
      inData = true;
      continue;
    }
    if (!inData) continue;
    const QXmlStreamAttributes a = x.attributes();
    if (x.name() == u"row") {
      const QStringView r = a.value(QLatin1String("r"));
      bool ok = false;
      const qint64 n = r.toLongLong(&ok);
      // A row without r follows the previous row. An unparsable r gives -1, so its cells without
      // their own reference are dropped by add. The column is reset so the first reference-less
      // cell lands in column 0.
      rowIndex = !r.isEmpty() ? (ok ? n - 1 : -1) : rowIndex + 1;
      colIndex = -1;
      continue;
    }
    if (x.name() != u"c") continue;
    const QStringView ref = a.value(QLatin1String("r"));
    // A cell without r takes the column after the previous cell, and the row of its <row>; with r,
    // both come from the reference.
    colIndex = !ref.isEmpty() ? columnOf(ref) : colIndex + 1;
    const qint64 r = !ref.isEmpty() ? rowOf(ref) : rowIndex;
    const QString type = a.value(QLatin1String("t")).toString();
    // An absent s reads as 0, the first cellXfs entry.
    const uint style = a.value(QLatin1String("s")).toUInt();
    QString v, inlineText;
    // The cell's children: its value, an inline string, a formula passed over.
    while (!x.atEnd()) {
      const QXmlStreamReader::TokenType t = x.readNext();
      if (t == QXmlStreamReader::EndElement && x.name() == u"c") break;
      if (t != QXmlStreamReader::StartElement) continue;
      if (x.name() == u"v")
        v = x.readElementText(QXmlStreamReader::IncludeChildElements);
      else if (x.name() == u"is")
        inlineText = itemText(x);
      else
        x.skipCurrentElement();
    }
    QString value;
    if (type == u"s") {
      bool ok = false;
      const qint64 k = v.trimmed().toLongLong(&ok);
      // The index must name an existing shared string; otherwise the whole file is refused.
      if (!ok || k < 0 || k >= shared.size())
        refuse(QStringLiteral("셀이 없는 공유 문자열(%1번)을 가리킵니다.").arg(v.left(20)));
      value = shared.at(k);
    } else if (type == u"inlineStr") {
      value = inlineText;
    } else if (type == u"str" || type == u"e") {
      value = v;
    } else if (type == u"b") {
      value = v.trimmed().toInt() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (!v.isEmpty()) {
      bool ok = false;
      const double d = v.toDouble(&ok);
      if (!ok) value = v;
      else if (style < dateStyle.size() && dateStyle[style]) value = SerialDateText(d, from1904);
      else value = numberText(d);
    }
    // An empty value makes no cell.
    cells.add(r, colIndex, value);
  }
  checkStream(x, "worksheet");
  return cells.finish();
}

Sheet ReadXls(const QString& fileName) {
  // Only a compound document can be a legacy workbook; anything else is
  // refused here without a process.
  {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly) || f.read(8) != QByteArray::fromHex("D0CF11E0A1B11AE1"))
      throw SheetError("not a spreadsheet: " + fileName.toStdString());
  }
  // The reading library runs in a confined child process (legacychild.h):
  // a file that breaks it, hangs it or makes it reach for anything but the
  // workbook is refused like any unreadable file, and this process never
  // sees the damage. The child gets the workbook as an open descriptor.
  const int file = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (file < 0) throw SheetError("cannot open " + fileName.toStdString());
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    ::close(file);
    throw SheetError("cannot read the spreadsheet: no pipe");
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(file);
    ::close(fds[0]);
    ::close(fds[1]);
    throw SheetError("cannot read the spreadsheet: no process");
  }
  // The child keeps only the workbook descriptor and the pipe's write end.
  if (child == 0) {
    ::close(fds[0]);
    RunLegacyReader(file, fds[1]);
  }
  ::close(file);
  ::close(fds[1]);
  // Everything the child sends, read until it closes the pipe; a child that
  // sends nothing for half a minute is taken for hung.
  QByteArray data;
  bool hung = false;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // EINTR is retried. A timeout (0) or any other poll failure ends the loop as hung.
    const int ready = ::poll(&p, 1, 30000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      hung = true;
      break;
    }
    char buffer[65536];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // 0 means the child closed the pipe; a read error also ends collection, and the exit status
    // then decides.
    if (n <= 0) break;
    data.append(buffer, n);
  }
  ::close(fds[0]);
  // A hung child is killed before waitpid, so the wait cannot block on it; waitpid also reaps the
  // child on every path.
  if (hung) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A timeout is reported the same way as a kill by SIGKILL.
  if (hung) throw SheetError(std::string(LegacyStopReason(SIGKILL)) + ": " + fileName.toStdString());
  if (WIFSIGNALED(status)) throw SheetError(std::string(LegacyStopReason(WTERMSIG(status))) + ": " + fileName.toStdString());
  if (!WIFEXITED(status)) throw SheetError("unreadable spreadsheet: " + fileName.toStdString());
  switch (WEXITSTATUS(status)) {
    case kLegacyOk: break;
    case kLegacyNotSheet: throw SheetError("not a spreadsheet: " + fileName.toStdString());
    case kLegacyNoSheets: throw SheetError("spreadsheet without sheets");
    case kLegacyNoSelect: throw SheetError("cannot select the sheet");
    case kLegacyNotConfined:
      throw SheetError("the legacy workbook reader could not be confined, so the file is not read: " +
                       fileName.toStdString());
    default: throw SheetError("unreadable sheet");
  }

  // Each record is a kind byte, then row (4 bytes), column (2) and payload size (4) in this
  // machine's byte order, then the payload; kLegacyEnd ends the stream. A text "ab" therefore
  // takes 1+4+2+4+2 = 13 bytes. take throws when fewer bytes remain than it asks for.
  SheetBuilder rows;
  qsizetype at = 0;
  auto take = [&](void* out, qsizetype size) {
    if (at + size > data.size()) throw SheetError("unreadable sheet");
    std::memcpy(out, data.constData() + at, size_t(size));
    at += size;
  };
  for (;;) {
    unsigned char kind = 0;
    take(&kind, 1);
    if (kind == kLegacyEnd) break;
    quint32 row = 0, size = 0;
    quint16 col = 0;
    take(&row, sizeof row);
    take(&col, sizeof col);
    take(&size, sizeof size);
    // The payload size is checked against what remains before any payload is read, text included.
    if (size > data.size() - at) throw SheetError("unreadable sheet");
    QString value;
    // Integer and double payloads must be exactly eight bytes; any other kind or size refuses the
    // file.
    if (kind == kLegacyInt && size == sizeof(qint64)) {
      qint64 i = 0;
      take(&i, sizeof i);
      value = QString::number(i);
    } else if (kind == kLegacyDouble && size == sizeof(double)) {
      double d = 0;
      take(&d, sizeof d);
      value = numberText(d);
    } else if (kind == kLegacyText) {
      value = QString::fromUtf8(data.constData() + at, qsizetype(size));
      at += size;
    } else {
      throw SheetError("unreadable sheet");
    }
    // The row and column pass SheetBuilder's bounds here like any other reader's.
    rows.add(row, col, value);
  }
  return rows.finish();
}

Sheet ParseCsv(const QByteArray& raw) {
  QByteArray bytes = raw;
  QString text;
  // The UTF-8 byte-order mark is removed before decoding, so it never becomes part of the first
  // field.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  text = utf8(bytes);
  // The stateless decoder reports an error for any invalid sequence in the whole buffer; the
  // entire text is then decoded as CP949 instead.
  if (utf8.hasError()) text = cp949::decode(bytes);
  // Frees the bytes before the scan, so only the decoded text stays held.
  bytes = {};

  // Fields go straight to the sheet: a line of a million commas is a
  // million blank fields, which hold nothing.
  SheetBuilder cells;
  qint64 row = 0, col = 0;
  QString field;
  bool quoted = false;
  // col advances even when the field is empty and add drops it, so ",b" puts "b" in column 1.
  auto endField = [&] {
    cells.add(row, col, field);
    field.clear();
    ++col;
  };
  auto endRow = [&] {
    endField();
    ++row;
    col = 0;
  };
  // any marks that the current line has characters. A last line without a line break is still
  // flushed, while a trailing break adds no empty row.
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    any = true;
    // Inside quotes every character, line breaks included, belongs to the field, and "" is one
    // literal quote. A quote can open in the middle of a field: a"b,c"d gives the single field
    // ab,cd.
    if (quoted) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
          field += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      endField();
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // CR LF counts as one line break, and a lone CR also ends a line.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
      endRow();
      any = false;
    } else {
      field += c;
    }
  }
  if (any) endRow();
  return cells.finish();
}

Sheet ReadCsv(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) refuse(QStringLiteral("%1 파일을 열 수 없습니다.").arg(fileName));
  // The text of a file is held twice while it is decoded.
  constexpr qint64 kMaxCsvBytes = 128ll << 20;
  // The size is checked before reading, and read is capped at the same limit in case the file
  // grows in between.
  if (f.size() > kMaxCsvBytes)
    refuse(QStringLiteral("%1 파일이 %2MB를 넘어 읽지 않습니다.").arg(fileName).arg(kMaxCsvBytes >> 20));
  return ParseCsv(f.read(kMaxCsvBytes));
}

Sheet ReadSheetFile(const QString& fileName) {
  // The ending is compared in lower case. Files with an unknown ending are sniffed from their
  // first bytes: a zip signature goes to the xlsx reader, the start of the compound-document
  // signature that ReadXls checks goes there, and anything else is read as CSV.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")) return ReadXlsx(fileName);
  if (suffix == QLatin1String("xls")) return ReadXls(fileName);
  if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return ReadCsv(fileName);
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) refuse(QStringLiteral("%1 파일을 열 수 없습니다.").arg(fileName));
  const QByteArray head = f.read(8);
  f.close();
  if (head.startsWith("PK\x03\x04")) return ReadXlsx(fileName);
  if (head.startsWith("\xD0\xCF\x11\xE0")) return ReadXls(fileName);
  return ReadCsv(fileName);
}

}  // namespace orvan
