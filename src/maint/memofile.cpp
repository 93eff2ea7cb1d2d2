/*
 * Reads notice and memo files as plain text or as formatted runs. Plain bytes are decoded as
 * strict code page 949, then as UTF-8, and otherwise as lenient code page 949. Rich text goes
 * through RichTextReader, a single pass over the bytes. It keeps a stack of group states and
 * gathers raw text bytes, so multi-byte characters are decoded together. Those bytes are flushed
 * before every format change, group boundary or Unicode character, and consecutive text of the
 * same format is merged into one run. Colour-table entries are collected as optional RGB values
 * that \cf indexes.
 */
#include "maint/memofile.h"

#include <QFile>
#include <QStringDecoder>
#include <cctype>

#include "platform/cp949.h"

namespace orvan {
namespace {

std::optional<QByteArray> readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = f.readAll();
  // A read error after a successful open gives nullopt rather than part of the file.
  if (f.error() != QFile::NoError) return std::nullopt;
  return bytes;
}

QString decodeText(const QByteArray& bytes) {
  // Bytes valid as both encodings are taken as code page 949. Bytes valid as neither fall back to
  // lenient code page 949 decoding.
  if (auto text = cp949::decodeStrict(bytes)) return *text;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? cp949::decode(bytes) : text;
}

// Groups whose content is never text.
bool skippedDestination(const QByteArray& word) {
  // Matched as whole control words; a destination marked with "\*" is skipped through the '*'
  // symbol instead.
  static const char* const words[] = {
      "fonttbl", "stylesheet", "info",   "pict",     "object",    "header",    "headerl",   "headerr",
      "headerf", "footer",     "footerl", "footerr", "footerf",   "footnote",  "listtable", "listoverridetable",
      "rsidtbl", "generator",  "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles",
      "filetbl", "revtbl",     "fldinst", "bkmkstart", "bkmkend", "nonshppict", "userprops", "docvar"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

class RichTextReader {
 public:
  explicit RichTextReader(const QByteArray& in) : in_(in) {}

  MemoDocument read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      // Each '{' saves a copy of the current state and each '}' restores it, so formatting and
      // skipping set inside a group end with it.
      if (c == '{') {
        flush();
        stack_.push_back(state_);
        // Pending Unicode fallback characters do not carry across a group boundary.
        skipChars_ = 0;
      } else if (c == '}') {
        flush();
        // ReadRichText already stepped over the opening brace, so a '}' at depth zero is the
        // document's closing one.
        if (stack_.empty()) break;  // the end of the document
        state_ = stack_.back();
        stack_.pop_back();
        skipChars_ = 0;
      } else if (c == '\\') {
        control();
      } else if (c == '\r' || c == '\n') {
        // Line breaks of the file itself are no text.
      } else if (c == '\t') {
        text(QStringLiteral("\t"));
      } else {
        byte(c);
      }
    }
    flush();
    return std::move(doc_);
  }

 private:
  struct State {
    MemoRun format;
    int uc = 1;          // characters that stand in for a Unicode one
    bool skip = false;   // a destination that is no text
    bool colourTable = false;
  };

  void control() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      switch (c) {
        case '\'': {
          bool ok = false;
          // "\'hh" takes exactly two hex digits. When they do not parse (for example at the end of
          // the input), nothing is added, but both positions are still passed over.
          const int v = in_.mid(pos_, 2).toInt(&ok, 16);
          pos_ += 2;
          if (ok) byte(char(v));
          return;
        }
        case '\\': case '{': case '}': byte(c); return;
        case '~': text(QString(QChar(0x00A0))); return;
        case '_': text(QStringLiteral("-")); return;
        case '*': flush(); state_.skip = true; return;
        case '\r': case '\n': text(QStringLiteral("\n")); return;
        default: return;  // "\-" and the like: nothing shown
      }
    }
    // Gathered bytes are flushed first so they keep the format in force before this control word.
    flush();
    const int start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    const QByteArray word = in_.mid(start, pos_ - start);
    bool hasParam = false;
    int param = 0;
    const int numberStart = pos_;
    if (pos_ < in_.size() && in_[pos_] == '-') ++pos_;
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    // A number with an optional leading '-' is the parameter; a lone '-' is not, and the position
    // rewinds to it. One space after the word is its delimiter and is dropped. Example: "\fs24 x"
    // gives word "fs", parameter 24, and text starting at "x".
    if (pos_ > numberStart && !(pos_ == numberStart + 1 && in_[numberStart] == '-')) {
      hasParam = true;
      param = in_.mid(numberStart, pos_ - numberStart).toInt();
    } else {
      pos_ = numberStart;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    controlWord(word, hasParam, param);
  }

  void controlWord(const QByteArray& w, bool hasParam, int param) {
    MemoRun& f = state_.format;
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    if (w == "bin") {
      // Binary data after "\bin" is stepped over by its declared length, never read as text.
      pos_ += qMax(0, param);
    } else if (skippedDestination(w)) {
      state_.skip = true;
    } else if (w == "colortbl") {
      state_.colourTable = true;
      colours_.clear();
      entry_.reset();
    } else if (state_.colourTable) {
      // An entry without components is the box's own colour.
      const unsigned v = unsigned(qBound(0, param, 255));
      const unsigned rgb = entry_.value_or(0);
      if (w == "red") entry_ = (rgb & 0x00FFFFu) | v << 16;
      else if (w == "green") entry_ = (rgb & 0xFF00FFu) | v << 8;
      else if (w == "blue") entry_ = (rgb & 0xFFFF00u) | v;
    } else if (w == "par" || w == "line" || w == "sect" || w == "page" || w == "row") {
      text(QStringLiteral("\n"));
    } else if (w == "tab" || w == "cell") {
      text(QStringLiteral("\t"));
    } else if (w == "u" && hasParam) {
      text(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
      skipChars_ = state_.uc;
    } else if (w == "uc" && hasParam) {
      state_.uc = qMax(0, param);
    } else if (w == "b") {
      f.bold = on;
    } else if (w == "i") {
      f.italic = on;
    } else if (w == "ul") {
      f.underline = on;
    } else if (w == "ulnone") {
      f.underline = false;
    } else if (w == "fs" && hasParam) {
      // Sizes are in half points: "\fs24" gives 12.
      f.pointSize = param / 2;
    } else if (w == "cf" && hasParam) {
      // An index out of range or naming an entry without components leaves the text in the box's
      // own colour.
      const bool known = param >= 0 && param < int(colours_.size()) && colours_[size_t(param)].has_value();
      f.coloured = known;
      f.colour = known ? *colours_[size_t(param)] : 0;
    } else if (w == "plain") {
      f = MemoRun();
    } else if (w == "emdash") {
      text(QString(QChar(0x2014)));
    } else if (w == "endash") {
      text(QString(QChar(0x2013)));
    } else if (w == "bullet") {
      text(QString(QChar(0x2022)));
    } else if (w == "lquote") {
      text(QString(QChar(0x2018)));
    } else if (w == "rquote") {
      text(QString(QChar(0x2019)));
    } else if (w == "ldblquote") {
      text(QString(QChar(0x201C)));
    } else if (w == "rdblquote") {
      text(QString(QChar(0x201D)));
    }
  }

  // A byte of text: code page 949 characters take two, so bytes gather
  // until something else comes.
  void byte(char c) {
    // A "\'hh" escape arrives here as a single byte, so it counts as one skipped fallback
    // character.
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    if (state_.colourTable) {
      // Inside the colour table only ';' matters: it closes the current entry, empty or not.
      if (c == ';') {
        colours_.push_back(entry_);
        entry_.reset();
      }
      return;
    }
    if (state_.skip) return;
    bytes_ += c;
  }

  void text(const QString& t) {
    flush();
    // A paragraph break is never taken as a fallback character and is kept.
    if (skipChars_ > 0 && t != QStringLiteral("\n")) {
      --skipChars_;
      return;
    }
    if (state_.skip || state_.colourTable) return;
    append(t);
  }

  void flush() {
    if (bytes_.isEmpty()) return;
    // All bytes gathered since the last flush are decoded together, so the two bytes of one code
    // page 949 character are never split.
    const QString t = cp949::decode(bytes_);
    bytes_.clear();
    append(t);
  }

  void append(const QString& t) {
    if (t.isEmpty()) return;
    // Text in the same format as the last run extends it instead of opening a new run.
    if (!doc_.runs.empty() && doc_.runs.back().sameFormat(state_.format)) {
      doc_.runs.back().text += t;
      return;
    }
    MemoRun run = state_.format;
    run.text = t;
    doc_.runs.push_back(std::move(run));
  }

  const QByteArray& in_;
  int pos_ = 0;
  State state_;
  std::vector<State> stack_;
  QByteArray bytes_;
  int skipChars_ = 0;
  std::vector<std::optional<unsigned>> colours_;
  std::optional<unsigned> entry_;
  MemoDocument doc_;
};

}  // namespace

QString MemoDocument::plainText() const {
  QString out;
  for (const MemoRun& r : runs) out += r.text;
  return out;
}

std::optional<QString> ReadMemoFile(const QString& path) {
  const std::optional<QByteArray> bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  return decodeText(*bytes);
}

bool IsRichText(const QByteArray& bytes) {
  // A UTF-8 byte order mark and leading whitespace are passed over before looking for "{\rtf".
  int i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
  return bytes.mid(i, 5) == "{\\rtf";
}

MemoDocument ReadRichText(const QByteArray& bytes) {
  const int start = int(bytes.indexOf('{'));
  // The reader starts inside the outermost group.
  return RichTextReader(bytes.mid(start < 0 ? 0 : start + 1)).read();
}

std::optional<MemoDocument> ReadMemoDocument(const QString& path) {
  const std::optional<QByteArray> bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  // Anything that is not rich text becomes a single run in the default format.
  if (IsRichText(*bytes)) return ReadRichText(*bytes);
  MemoDocument doc;
  MemoRun run;
  run.text = decodeText(*bytes);
  doc.runs.push_back(run);
  return doc;
}

}  // namespace orvan
