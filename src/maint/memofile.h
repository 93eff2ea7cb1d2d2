#pragma once
// Text files as the notice and memo viewers show them: plain text, or the
// rich text the VAN's notices are written in.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace orvan {

// The file's text: code page 949 as the VAN and the banks write it, or
// UTF-8 when the bytes are valid UTF-8 and not valid code page 949.
// nullopt when the file cannot be read.
std::optional<QString> ReadMemoFile(const QString& path);

// A stretch of text in one format.
struct MemoRun {
  QString text;  // "\n" ends a paragraph, "\t" is a tab
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int pointSize = 0;     // 0: the box's own
  unsigned colour = 0;   // 0xRRGGBB
  bool coloured = false;  // false: the box's own
  bool sameFormat(const MemoRun& o) const {
    return bold == o.bold && italic == o.italic && underline == o.underline && pointSize == o.pointSize &&
           coloured == o.coloured && (!coloured || colour == o.colour);
  }
};

struct MemoDocument {
  std::vector<MemoRun> runs;
  QString plainText() const;
};

// Whether the bytes are rich text ("{\rtf" at their start).
bool IsRichText(const QByteArray& bytes);
// The text of rich text, in the subset notices use: groups, paragraphs and
// tabs, bold, italic, underline, sizes and colours, characters as code page
// 949 escapes ("\'b0\'f8") or as Unicode ("\u44277?"); font tables, style
// sheets, pictures and other destinations are left out.
MemoDocument ReadRichText(const QByteArray& bytes);
// The file as a document: rich text read as such, anything else as one run
// of plain text. nullopt when the file cannot be read.
std::optional<MemoDocument> ReadMemoDocument(const QString& path);

}  // namespace orvan
