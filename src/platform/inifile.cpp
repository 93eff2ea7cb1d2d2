/*
 * Keeps an ini file as a list of raw byte lines and reads it again for every call. load splits the
 * file into lines without their ends. The finders locate a section header and then a key inside
 * it. save writes all lines back with CR LF through WriteFileAtomically. Names are decoded from
 * CP949 before they are compared, while values stay as stored bytes until readString decodes them.
 * Only the first section and the first key of a given name are ever found, read, replaced or
 * deleted.
 */
#include "platform/inifile.h"

#include "platform/atomicfile.h"

#include "platform/cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace orvan {
namespace {

struct Lines {
  QList<QByteArray> lines;  // without line ends
};

Lines load(const QString& path) {
  Lines l;
  QFile f(path);
  // A missing or unreadable file loads as no lines, so the next write starts a fresh file.
  if (!f.open(QIODevice::ReadOnly)) return l;
  QByteArray all = f.readAll();
  for (QByteArray line : all.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    l.lines << line;
  }
  // The final line end leaves one empty piece after the split; dropping it keeps the line count
  // the same across a load and a save.
  if (!l.lines.isEmpty() && l.lines.last().isEmpty()) l.lines.removeLast();
  return l;
}

bool save(const QString& path, const Lines& l) {
  // The folder is created when missing; a failed mkpath shows up as the write's failure.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QByteArray data;
  for (const QByteArray& line : l.lines) data += line + "\r\n";
  return WriteFileAtomically(path, data);
}

std::optional<QByteArray> sectionName(const QByteArray& line) {
  QByteArray t = line.trimmed();
  // Spaces inside the brackets are trimmed too, so "[ General ]" names General.
  if (t.startsWith('[') && t.endsWith(']')) return t.mid(1, t.size() - 2).trimmed();
  return std::nullopt;
}

bool sameName(const QByteArray& a, const QString& b) {
  return cp949::decode(a).compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section header line, or -1.
int findSection(const Lines& l, const QString& section) {
  for (int i = 0; i < l.lines.size(); ++i)
    if (auto s = sectionName(l.lines[i]); s && sameName(*s, section)) return i;
  return -1;
}

// One past the last line of the section that starts at `header`.
int sectionEnd(const Lines& l, int header) {
  int i = header + 1;
  while (i < l.lines.size() && !sectionName(l.lines[i])) ++i;
  return i;
}

bool isComment(const QByteArray& line) {
  QByteArray t = line.trimmed();
  // Blank lines and lines starting with ";" after trimming.
  return t.isEmpty() || t.startsWith(';');
}

int findKey(const Lines& l, int header, const QString& key) {
  int end = sectionEnd(l, header);
  for (int i = header + 1; i < end; ++i) {
    if (isComment(l.lines[i])) continue;
    int eq = l.lines[i].indexOf('=');
    // eq > 0 skips lines without "=" and lines beginning with "=", which have no key.
    if (eq > 0 && sameName(l.lines[i].left(eq).trimmed(), key)) return i;
  }
  return -1;
}

std::optional<QByteArray> lookup(const QString& path, const QString& section, const QString& key) {
  Lines l = load(path);
  int h = findSection(l, section);
  if (h < 0) return std::nullopt;
  int k = findKey(l, h, key);
  if (k < 0) return std::nullopt;
  const QByteArray& line = l.lines[k];
  // Everything after the first "=", trimmed: "a = b=c" gives "b=c".
  return line.mid(line.indexOf('=') + 1).trimmed();
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::readable(QString* reason) const {
  const QFileInfo info(path_);
  // A dangling symlink does not exist but is a symlink, so it goes on to the open and fails there
  // with a reason.
  if (!info.exists() && !info.isSymLink()) return true;
  QFile f(path_);
  if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
    if (reason) *reason = info.isDir() ? QStringLiteral("a folder of that name is in the way") : f.errorString();
    return false;
  }
  // Reading one byte catches files that open but fail on read.
  f.read(1);
  if (f.error() != QFileDevice::NoError) {
    if (reason) *reason = f.errorString();
    return false;
  }
  return true;
}

QByteArray IniFile::readRaw(const QString& section, const QString& key, const QByteArray& def) const {
  return lookup(path_, section, key).value_or(def);
}

bool IniFile::writeRaw(const QString& section, const QString& key, const QByteArray& value) {
  Lines l = load(path_);
  QByteArray entry = cp949::encode(key) + '=' + value;
  int h = findSection(l, section);
  if (h < 0) {
    // A blank line separates the new section unless the file is empty or already ends in a blank
    // line.
    if (!l.lines.isEmpty() && !l.lines.last().trimmed().isEmpty()) l.lines << QByteArray();
    l.lines << ('[' + cp949::encode(section) + ']') << entry;
  } else if (int k = findKey(l, h, key); k >= 0) {
    // The line is rebuilt as key=value, so the old spacing and spelling of the key give way to the
    // given key.
    l.lines[k] = entry;
  } else {
    // After the section's last key, before any blank lines that close it.
    int at = sectionEnd(l, h);
    while (at > h + 1 && l.lines[at - 1].trimmed().isEmpty()) --at;
    // Example: header at 3, keys at 4 and 5, a blank line at 6, the next header at 7. sectionEnd
    // is 7, the loop steps back to 6, and the entry is inserted there.
    l.lines.insert(at, entry);
  }
  return save(path_, l);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
  auto v = lookup(path_, section, key);
  return v ? cp949::decode(*v) : def;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  return writeRaw(section, key, cp949::encode(value));
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
  auto v = lookup(path_, section, key);
  if (!v) return def;
  bool ok = false;
  // A "$" prefix marks hex, so "$1F" reads 31; any value that does not parse gives def.
  int n = v->startsWith('$') ? v->mid(1).toInt(&ok, 16) : v->toInt(&ok, 10);
  return ok ? n : def;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
  return writeRaw(section, key, QByteArray::number(value));
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
  // Goes through readInteger, so text such as "true" reads as def rather than as true.
  return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
  return writeRaw(section, key, value ? "1" : "0");
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
  return lookup(path_, section, key).has_value();
}

bool IniFile::sectionExists(const QString& section) const { return findSection(load(path_), section) >= 0; }

QStringList IniFile::sections() const {
  QStringList out;
  for (const QByteArray& line : load(path_).lines)
    if (auto s = sectionName(line)) out << cp949::decode(*s);
  return out;
}

QStringList IniFile::keys(const QString& section) const {
  QStringList out;
  Lines l = load(path_);
  int h = findSection(l, section);
  if (h < 0) return out;
  int end = sectionEnd(l, h);
  for (int i = h + 1; i < end; ++i) {
    if (isComment(l.lines[i])) continue;
    int eq = l.lines[i].indexOf('=');
    if (eq > 0) out << cp949::decode(l.lines[i].left(eq).trimmed());
  }
  return out;
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
  Lines l = load(path_);
  int h = findSection(l, section);
  // A missing section or key counts as deleted, and the file is not rewritten.
  if (h < 0) return true;
  int k = findKey(l, h, key);
  if (k < 0) return true;
  l.lines.removeAt(k);
  return save(path_, l);
}

bool IniFile::eraseSection(const QString& section) {
  Lines l = load(path_);
  int h = findSection(l, section);
  if (h < 0) return true;
  // Removes the header through the line before the next header, together with that section's
  // comments and blank lines.
  l.lines.erase(l.lines.begin() + h, l.lines.begin() + sectionEnd(l, h));
  return save(path_, l);
}

}  // namespace orvan
