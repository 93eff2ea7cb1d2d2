#pragma once
// Fixed-width records described as data. A send writer and the reader of the
// bank's answer share one description of a record, so the positions cannot
// drift apart; every description is checked to tile its record exactly.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariantHash>
#include <initializer_list>
#include <optional>
#include <vector>

namespace orvan {

enum class Notation {
  A,        // text, left-aligned, blanks on the right; cut at a whole CP949 character
  AR,       // text, right-aligned, blanks on the left; cut at a whole CP949 character
  N,        // digits right-aligned, zeros on the left; a longer value keeps its first bytes
  NL,       // digits left-aligned, zeros on the right; a longer value keeps its first bytes
  Number,   // a whole number as N(n) that must fit: too long, negative or not a number is refused
  Literal,  // the field's key is the text itself, written as A(n)
  Blanks,   // n blanks
  Zeros,    // n zeros
  Date8,    // YYYYMMDD (zeros for no date)
  Date6,    // YYMMDD (zeros for no date)
};

struct LayoutField {
  int pos = 0;  // 1-based byte position
  int len = 0;
  Notation notation = Notation::A;
  const char* key = "";    // value key; the text itself for Literal; unused for Blanks/Zeros
  const char* label = "";  // Korean name used when a value is refused
};

struct RecordLayout {
  RecordLayout() = default;
  RecordLayout(const char* name, int length, std::initializer_list<LayoutField> fields);

  // This layout with the given fields put in place of whatever they overlap;
  // mirrors "as that form, except that ...".
  RecordLayout derive(const char* name, std::initializer_list<LayoutField> replacements) const;
  const LayoutField* find(const char* key) const;

  const char* name = "";
  int length = 0;
  std::vector<LayoutField> fields;  // in position order
};

// Empty when the fields cover positions 1..length exactly once each;
// otherwise the first fault found, for the test that checks every layout.
QString CheckTiling(const RecordLayout& layout);

struct FormatFault {
  enum Kind { Missing, TooLong, Negative, NotNumber };
  Kind kind = Missing;
  QString key;
  QString label;  // the field's label, or its key when it has none
  QString value;  // the refused value as text
  int length = 0;
};

// Why a batch was left out of the send file, for the send window: `who`
// names the batch (and the line), as "자금이체 의뢰(ID 12) 거래인(ID 3)".
QString DescribeFormatFault(const QString& who, const FormatFault& fault);

// The number in a database or record value: null and blank text read 0,
// money held as a floating value rounds to whole won. Empty when not a number.
std::optional<qint64> NumberOf(const QVariant& value);
// A column of a row read from the database, found whatever its case (SQL
// names are not case-sensitive, and the schema spells some differently
// between tables); null when the row has none.
QVariant RowValue(const QVariantHash& row, const QString& name);
// CP949 bytes of a value: QByteArray as it is, anything else through its text.
QByteArray BytesOf(const QVariant& value);
// A date held as QDate, QDateTime or 'YYYY-MM-DD' / 'YYYYMMDD' text; invalid otherwise.
QDate DateOf(const QVariant& value);

// A line's column by name, whether the batch is held as values or streamed
// (a streamed line's RowValue lives with it and is found through its type).
template <class Row>
QVariant RowColumn(const Row& row, const char* name) {
  return RowValue(row, QString::fromLatin1(name));
}
template <class Row>
QString RowText(const Row& row, const char* name) {
  return RowColumn(row, name).toString();
}
// Business and account numbers go out as digits only: the boxes keep them
// hyphenated.
template <class Row>
QByteArray RowNumber(const Row& row, const char* name) {
  QByteArray out;
  for (const char c : BytesOf(RowColumn(row, name)).trimmed())
    if (c != '-' && c != ' ') out += c;
  return out;
}

// Values of a fixed set of keys, read from many rows that share their keys:
// rows read from one table, or made from one shape, also share the order in
// which a hash walks them, so a walk over the row with each key checked
// finds every value without hashing a name. A row of another shape is
// learned anew; a key it lacks reads as null (`found` tells).
class HashSlots {
 public:
  explicit HashSlots(std::vector<QString> keys) : keys_(std::move(keys)) {}
  // Compares keys without regard to case when no key matches exactly.
  void setCaseInsensitive(bool on) { caseInsensitive_ = on; }
  const std::vector<QString>& keys() const { return keys_; }
  // values[i] is the value of keys()[i] in `row`, or null when it has none.
  void read(const QVariantHash& row, std::vector<const QVariant*>& values);
  bool found(size_t i) const { return where_[i] >= 0; }

 private:
  void learn(const QVariantHash& row);

  std::vector<QString> keys_;
  bool caseInsensitive_ = false;
  qsizetype learnedSize_ = -1;
  std::vector<int> where_;         // walking position of each key, -1 when absent
  std::vector<QString> keyThere_;  // the key found at that position, as the row spells it
  std::vector<int> wanted_;        // key index at each walking position, -1 when none
  int lastWanted_ = -1;            // the last walking position with a wanted key
};

// A fixed list of keys whose values a writer gives by position, for records
// of which a batch writes many: no hash is built or searched per record.
class KeyedValues {
 public:
  explicit KeyedValues(std::vector<QString> keys) : keys_(std::move(keys)) {}
  int indexOf(const QString& key) const;  // -1 when absent

 private:
  std::vector<QString> keys_;
};

// Appends exactly layout.length bytes (no CR LF). A value missing from
// `values` or refused by a Number field leaves `out` unchanged and
// describes the fault.
bool FormatRecord(const RecordLayout& layout, const QVariantHash& values, QByteArray& out,
                  FormatFault* fault = nullptr);
// The same with values[i] the value of the i-th key of `keys`, which must outlive
// the program's use of it (a static list).
bool FormatRecord(const RecordLayout& layout, const KeyedValues& keys, const QVariant* values, QByteArray& out,
                  FormatFault* fault = nullptr);

// A record read back by its description, for the readers of the banks'
// answers. Bytes past the end of a short record read as empty. Holds the
// layout by reference: layouts are static descriptions that outlive it.
class ParsedRecord {
 public:
  ParsedRecord(const RecordLayout& layout, const QByteArray& record);

  bool has(const char* key) const;
  QByteArray bytes(const char* key) const;  // the field's bytes as they stand
  QString text(const char* key) const;      // decoded, as it stands
  QString trimmed(const char* key) const;
  std::optional<qint64> number(const char* key) const;  // digits only, blanks around allowed
  QDate date(const char* key) const;                    // Date8 / Date6 by the field's notation, else 8 digits
  // Every Literal field holds its text and the record is long enough.
  bool literalsMatch() const;

 private:
  const RecordLayout& layout_;
  QByteArray record_;
};

}  // namespace orvan
