#include "convert/sheetreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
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

QString numberText(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
  return QString::number(v, 'g', 15);
}

// A zip archive read entry by entry.
class Zip {
 public:
  explicit Zip(const QString& fileName) {
    int error = 0;
    zip_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!zip_) throw SheetError("not a workbook: " + fileName.toStdString());
  }
  ~Zip() { zip_discard(zip_); }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;

  // Empty when the entry is missing.
  std::string entry(const std::string& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, name.c_str(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return {};
    // A list of a few hundred thousand rows stays far below this; a larger
    // part is a damaged or hostile file, not to be held in memory.
    if (st.size > (256ull << 20)) throw SheetError("workbook part too large: " + name);
    zip_file_t* f = zip_fopen(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (!f) throw SheetError("cannot read workbook part " + name);
    std::string data(st.size, '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) throw SheetError("cannot read workbook part " + name);
    return data;
  }

 private:
  zip_t* zip_ = nullptr;
};

pugi::xml_document parse(const std::string& text, const std::string& name) {
  pugi::xml_document doc;
  if (!text.empty()) {
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r) throw SheetError("damaged workbook part " + name + ": " + r.description());
  }
  return doc;
}

// Text of a string item: plain <t> or the runs of a rich text; phonetic
// runs (<rPh>) are not part of the text.
QString itemText(const pugi::xml_node& si) {
  QString s;
  if (pugi::xml_node t = si.child("t")) return QString::fromUtf8(t.text().get());
  for (pugi::xml_node r : si.children("r")) s += QString::fromUtf8(r.child("t").text().get());
  return s;
}

// "A1" -> column 0; "AB12" -> 27. -1 when the reference has no letters.
int columnOf(const char* ref) {
  int col = 0, letters = 0;
  for (; *ref >= 'A' && *ref <= 'Z'; ++ref, ++letters) col = col * 26 + (*ref - 'A' + 1);
  return letters ? col - 1 : -1;
}
int rowOf(const char* ref) {
  while (*ref >= 'A' && *ref <= 'Z') ++ref;
  return std::atoi(ref) - 1;
}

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
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

void put(QList<QStringList>& rows, int row, int col, const QString& value) {
  if (row < 0 || col < 0 || value.isEmpty()) return;
  // Refuse absurd addresses instead of allocating for them.
  if (row > 1048575 || col > 16383) throw SheetError("cell outside the sheet");
  while (rows.size() <= row) rows.append(QStringList());
  QStringList& r = rows[row];
  while (r.size() <= col) r.append(QString());
  r[col] = value;
}

}  // namespace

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

QList<QStringList> ReadXlsx(const QString& fileName) {
  Zip zip(fileName);
  const std::string wbText = zip.entry("xl/workbook.xml");
  if (wbText.empty()) throw SheetError("not a workbook: " + fileName.toStdString());
  const pugi::xml_document wb = parse(wbText, "workbook");
  const pugi::xml_node workbook = wb.child("workbook");
  const bool from1904 = workbook.child("workbookPr").attribute("date1904").as_bool();
  const int active = workbook.child("bookViews").child("workbookView").attribute("activeTab").as_int(0);
  std::vector<pugi::xml_node> sheets;
  for (pugi::xml_node s : workbook.child("sheets").children("sheet")) sheets.push_back(s);
  if (sheets.empty()) throw SheetError("workbook without sheets");
  const pugi::xml_node sheet = sheets[active >= 0 && active < static_cast<int>(sheets.size()) ? active : 0];
  const std::string rid = sheet.attribute("r:id").value();

  std::string sheetPath = "xl/worksheets/sheet1.xml";
  const pugi::xml_document rels = parse(zip.entry("xl/_rels/workbook.xml.rels"), "relationships");
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
    if (rid == r.attribute("Id").value()) sheetPath = partPath(r.attribute("Target").value());

  QStringList shared;
  {
    const pugi::xml_document sst = parse(zip.entry("xl/sharedStrings.xml"), "shared strings");
    for (pugi::xml_node si : sst.child("sst").children("si")) shared.append(itemText(si));
  }

  std::vector<bool> dateStyle;
  {
    const pugi::xml_document st = parse(zip.entry("xl/styles.xml"), "styles");
    const pugi::xml_node ss = st.child("styleSheet");
    QHash<int, QString> codes;
    for (pugi::xml_node f : ss.child("numFmts").children("numFmt"))
      codes.insert(f.attribute("numFmtId").as_int(), QString::fromUtf8(f.attribute("formatCode").value()));
    for (pugi::xml_node xf : ss.child("cellXfs").children("xf")) {
      const int id = xf.attribute("numFmtId").as_int();
      dateStyle.push_back(isDateFormat(id, codes.value(id)));
    }
  }

  const std::string sheetText = zip.entry(sheetPath);
  if (sheetText.empty()) throw SheetError("workbook sheet missing: " + sheetPath);
  const pugi::xml_document doc = parse(sheetText, sheetPath);
  QList<QStringList> rows;
  int rowIndex = -1;
  for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
    rowIndex = row.attribute("r") ? row.attribute("r").as_int() - 1 : rowIndex + 1;
    int colIndex = -1;
    for (pugi::xml_node c : row.children("c")) {
      const char* ref = c.attribute("r").value();
      colIndex = *ref ? columnOf(ref) : colIndex + 1;
      const int r = *ref ? rowOf(ref) : rowIndex;
      const std::string type = c.attribute("t").value();
      const char* v = c.child("v").text().get();
      QString value;
      if (type == "s") {
        const int k = std::atoi(v);
        if (k < 0 || k >= shared.size()) throw SheetError("shared string out of range");
        value = shared.at(k);
      } else if (type == "inlineStr") {
        value = itemText(c.child("is"));
      } else if (type == "str" || type == "e") {
        value = QString::fromUtf8(v);
      } else if (type == "b") {
        value = std::atoi(v) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      } else if (*v) {
        bool ok = false;
        const double d = QString::fromLatin1(v).toDouble(&ok);
        const unsigned s = c.attribute("s").as_uint();
        if (!ok) value = QString::fromUtf8(v);
        else if (s < dateStyle.size() && dateStyle[s]) value = SerialDateText(d, from1904);
        else value = numberText(d);
      }
      put(rows, r, colIndex, value);
    }
  }
  return rows;
}

QList<QStringList> ReadXls(const QString& fileName) {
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
    const int ready = ::poll(&p, 1, 30000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      hung = true;
      break;
    }
    char buffer[65536];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, n);
  }
  ::close(fds[0]);
  if (hung) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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

  QList<QStringList> rows;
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
    if (size > data.size() - at) throw SheetError("unreadable sheet");
    QString value;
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
    if (row > quint32(std::numeric_limits<int>::max())) throw SheetError("unreadable sheet");
    put(rows, static_cast<int>(row), col, value);
  }
  return rows;
}

QList<QStringList> ParseCsv(const QByteArray& raw) {
  QByteArray bytes = raw;
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  text = utf8(bytes);
  if (utf8.hasError()) text = cp949::decode(bytes);

  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false, any = false;
  auto endField = [&] {
    row.append(field);
    field.clear();
  };
  auto endRow = [&] {
    endField();
    while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
    rows.append(row);
    row.clear();
  };
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    any = true;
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
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
      endRow();
      any = false;
    } else {
      field += c;
    }
  }
  if (any) endRow();
  while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
  return rows;
}

QList<QStringList> ReadCsv(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw SheetError("cannot open " + fileName.toStdString());
  return ParseCsv(f.readAll());
}

QList<QStringList> ReadSheetFile(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")) return ReadXlsx(fileName);
  if (suffix == QLatin1String("xls")) return ReadXls(fileName);
  if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return ReadCsv(fileName);
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw SheetError("cannot open " + fileName.toStdString());
  const QByteArray head = f.read(8);
  f.close();
  if (head.startsWith("PK\x03\x04")) return ReadXlsx(fileName);
  if (head.startsWith("\xD0\xCF\x11\xE0")) return ReadXls(fileName);
  return ReadCsv(fileName);
}

}  // namespace orvan
