/*
 * Formats fixed-width records from layout descriptions and reads them back. Layouts keep their
 * fields sorted by position. Each FormatRecord overload finds values in its own way, from a hash
 * through HashSlots or from a KeyedValues list by position. Both then hand off to formatFields,
 * which puts each field at its 1-based position and pads or cuts the record to its length.
 * Per-thread caches keyed by a layout's address hold the slot tables and rebuild them when the
 * field keys at that address differ. ParsedRecord reads fields back by key through
 * RecordLayout::find.
 */
#include "send/recordlayout.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <memory>
#include <map>
#include <unordered_map>

#include "common/conversions.h"
#include "common/fixedwidth.h"
#include "platform/cp949.h"

namespace orvan {
namespace {

// Stable, so fields at the same position keep their order; derive relies on this after appending
// replacements behind the remaining fields.
void sortFields(std::vector<LayoutField>& fields) {
  std::stable_sort(fields.begin(), fields.end(),
                   [](const LayoutField& a, const LayoutField& b) { return a.pos < b.pos; });
}

// Keys are string literals of the layout tables: each is made into a
// QString once, not once per field of every record.
const QString& keyOf(const LayoutField& f) {
  // Keyed by the literal's address and kept per thread: no locking, but equal texts at different
  // addresses get separate entries.
  thread_local std::unordered_map<const char*, QString> keys;
  auto it = keys.find(f.key);
  if (it == keys.end()) it = keys.emplace(f.key, QString::fromUtf8(f.key)).first;
  return it->second;
}

// A field without a label is named by its key in fault messages.
QString labelOf(const LayoutField& f) { return QString::fromUtf8(*f.label ? f.label : f.key); }

// An invalid or missing date writes all zeros: eight for Date8, six for Date6. yyMMdd keeps only
// the last two digits of the year.
QByteArray dateText(const QVariant& value, bool eightDigits) {
  const QDate d = DateOf(value);
  if (!d.isValid()) return QByteArray(eightDigits ? 8 : 6, '0');
  return d.toString(eightDigits ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyMMdd")).toLatin1();
}

// Literal, Blanks and Zeros take nothing from the row; find and every slot table skip them.
bool hasValue(const LayoutField& f) {
  switch (f.notation) {
    case Notation::Literal:
    case Notation::Blanks:
    case Notation::Zeros:
      return false;
    default:
      return true;
  }
}

}  // namespace

RecordLayout::RecordLayout(const char* n, int len, std::initializer_list<LayoutField> f)
    : name(n), length(len), fields(f) {
  sortFields(fields);
}

// Each replacement removes every field overlapping its range pos..pos+len-1. Example: a
// replacement at 10 with length 5 covers 10..14, so fields at 12 (length 4) and 14 (length 1) go
// and one at 15 stays. A partly covered field is removed whole, so its uncovered bytes become a
// gap that CheckTiling reports unless another replacement fills them.
RecordLayout RecordLayout::derive(const char* n, std::initializer_list<LayoutField> replacements) const {
  RecordLayout out = *this;
  out.name = n;
  for (const LayoutField& r : replacements) {
    const int rEnd = r.pos + r.len;
    out.fields.erase(std::remove_if(out.fields.begin(), out.fields.end(),
                                    [&](const LayoutField& f) { return f.pos < rEnd && r.pos < f.pos + f.len; }),
                     out.fields.end());
    // A later replacement also removes an earlier one it overlaps.
    out.fields.push_back(r);
  }
  sortFields(out.fields);
  return out;
}

// The first field with a value and that key; a Literal whose text equals the key is never
// returned.
const LayoutField* RecordLayout::find(const char* key) const {
  for (const LayoutField& f : fields)
    if (hasValue(f) && qstrcmp(f.key, key) == 0) return &f;
  return nullptr;
}

// Walks the sorted fields with `next` as the first uncovered position. Example: length 10 with
// fields 1/4 and 5/6 moves next 1→5→11, which equals length+1, so the result is empty.
QString CheckTiling(const RecordLayout& layout) {
  const QString name = QString::fromUtf8(layout.name);
  if (layout.length <= 0) return name + QStringLiteral(": no record length");
  int next = 1;
  for (const LayoutField& f : layout.fields) {
    const QString where = QStringLiteral("%1: field at %2 (%3)").arg(name).arg(f.pos).arg(keyOf(f));
    if (f.len <= 0) return where + QStringLiteral(" has no length");
    if (f.pos > next) return where + QStringLiteral(" leaves a gap from %1").arg(next);
    if (f.pos < next) return where + QStringLiteral(" overlaps the field before it");
    // AppendFitText would otherwise cut the literal silently.
    if (f.notation == Notation::Literal && static_cast<int>(qstrlen(f.key)) > f.len)
      return where + QStringLiteral(" holds a text longer than the field");
    if ((f.notation == Notation::Date8 && f.len != 8) || (f.notation == Notation::Date6 && f.len != 6))
      return where + QStringLiteral(" has a date of the wrong length");
    next = f.pos + f.len;
  }
  if (next != layout.length + 1)
    return QStringLiteral("%1: fields end at %2, record length is %3").arg(name).arg(next - 1).arg(layout.length);
  return {};
}

// Null, blank text and integers read directly. Doubles round half away from zero (1500.5 → 1501).
// Bool and non-finite values are refused.
std::optional<qint64> NumberOf(const QVariant& value) {
  if (value.isNull()) return qint64(0);
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      if (!std::isfinite(d)) return std::nullopt;
      return qint64(std::llround(d));
    }
    case QMetaType::Bool:
      return std::nullopt;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      const QByteArray t = BytesOf(value).trimmed();
      if (t.isEmpty()) return qint64(0);
      bool ok = false;
      const qint64 n = t.toLongLong(&ok);
      if (ok) return n;
      // Money read back as text may carry the engine's decimals ("1500.00").
      const double d = t.toDouble(&ok);
      if (!ok || !std::isfinite(d)) return std::nullopt;
      return qint64(std::llround(d));
    }
    default: {
      bool ok = false;
      const qint64 n = value.toLongLong(&ok);
      if (!ok) return std::nullopt;
      return n;
    }
  }
}

// An exact hash lookup first, then a linear scan without regard to case; among keys differing only
// in case, the first in the hash's walking order wins.
QVariant RowValue(const QVariantHash& row, const QString& name) {
  auto it = row.constFind(name);
  if (it != row.constEnd()) return it.value();
  for (auto i = row.constBegin(); i != row.constEnd(); ++i)
    if (i.key().compare(name, Qt::CaseInsensitive) == 0) return i.value();
  return {};
}

QByteArray BytesOf(const QVariant& value) {
  if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
  if (value.isNull()) return {};
  return cp949::encode(value.toString());
}

// Text of at least 10 characters with '-' at index 4 reads its first 10 as a date, so a timestamp
// string gives its date; exactly 8 characters read as yyyyMMdd; anything else is invalid.
QDate DateOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QDate:
      return value.toDate();
    case QMetaType::QDateTime:
      return value.toDateTime().date();
    default:
      break;
  }
  const QString t = value.toString().trimmed();
  if (t.size() >= 10 && t[4] == QLatin1Char('-')) return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
  if (t.size() == 8) return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
  return {};
}

// For each key, records the position of an exact match, or else the first case-insensitive match
// when that is on. wanted_ maps positions back to keys, and lastWanted_ bounds the walk in read.
void HashSlots::learn(const QVariantHash& row) {
  learnedSize_ = row.size();
  where_.assign(keys_.size(), -1);
  keyThere_.assign(keys_.size(), QString());
  wanted_.assign(static_cast<size_t>(row.size()), -1);
  lastWanted_ = -1;
  for (size_t k = 0; k < keys_.size(); ++k) {
    int pos = 0;
    int loose = -1;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it, ++pos) {
      if (it.key() == keys_[k]) {
        where_[k] = pos;
        break;
      }
      if (caseInsensitive_ && loose < 0 && it.key().compare(keys_[k], Qt::CaseInsensitive) == 0) loose = pos;
    }
    if (where_[k] < 0) where_[k] = loose;
    if (where_[k] >= 0) {
      wanted_[static_cast<size_t>(where_[k])] = static_cast<int>(k);
      // The row's own key string is kept so that later rows sharing its data compare by pointer in
      // read.
      keyThere_[k] = std::next(row.constBegin(), where_[k]).key();
      lastWanted_ = std::max(lastWanted_, where_[k]);
    }
  }
}

// The fast path needs a row of the learned size whose wanted positions hold the same keys; any
// difference falls through to learning the row anew. Keys not found point at a shared static null.
void HashSlots::read(const QVariantHash& row, std::vector<const QVariant*>& values) {
  static const QVariant null;
  values.assign(keys_.size(), &null);
  if (row.size() == learnedSize_) {
    bool same = true;
    int pos = 0;
    // The walk ends at the last wanted position: the rest of the table is
    // only empty slots and keys nobody asked for.
    for (auto it = row.constBegin(); it != row.constEnd() && same && pos <= lastWanted_; ++it, ++pos) {
      const int k = wanted_[static_cast<size_t>(pos)];
      if (k < 0) continue;
      // Rows of one shape share their key strings: most checks end at the pointer.
      const QString& key = it.key();
      same = key.constData() == keyThere_[static_cast<size_t>(k)].constData() || key == keyThere_[static_cast<size_t>(k)];
      values[static_cast<size_t>(k)] = &it.value();
    }
    // A key the learned row lacked may stand where that row had another.
    for (size_t k = 0; k < keys_.size() && same; ++k)
      if (where_[k] < 0 && row.contains(keys_[k])) same = false;
    if (same) return;
    // Pointers set during the partial walk belong to a shape that did not match.
    values.assign(keys_.size(), &null);
  }
  learn(row);
  for (size_t k = 0; k < keys_.size(); ++k)
    if (where_[k] >= 0) values[k] = &std::next(row.constBegin(), where_[k]).value();
}

namespace {
// The value keys of a layout's fields (null for fields without a value).
// Layouts are cached by address; one made later at the address of a gone
// one is only the same when its keys are.
struct FieldKeys {
  // Compares key pointers, not texts, so a new layout at a reused address counts as the same only
  // when it uses the same literals.
  explicit FieldKeys(const RecordLayout& layout) {
    for (const LayoutField& f : layout.fields) keys.push_back(hasValue(f) ? f.key : nullptr);
  }
  bool describes(const RecordLayout& layout) const {  // per record: no allocation
    if (layout.fields.size() != keys.size()) return false;
    for (size_t i = 0; i < keys.size(); ++i)
      if ((hasValue(layout.fields[i]) ? layout.fields[i].key : nullptr) != keys[i]) return false;
    return true;
  }
  std::vector<const char*> keys;
};

// The value positions of a layout, learned from the rows it formats.
struct LayoutSlots : FieldKeys {
  // A key that two fields print (a number shown twice) has one slot: the
  // slot table knows one slot per position of the row.
  explicit LayoutSlots(const RecordLayout& layout) : FieldKeys(layout), columns(keysOf(layout)) {
    // Slots are the layout's distinct keys in field order; index maps each field to its slot, so a
    // key printed twice reads one value.
    const std::vector<QString> keys = keysOf(layout);
    for (const LayoutField& f : layout.fields)
      index.push_back(hasValue(f) ? int(std::find(keys.begin(), keys.end(), keyOf(f)) - keys.begin()) : -1);
  }
  static std::vector<QString> keysOf(const RecordLayout& layout) {
    std::vector<QString> keys;
    for (const LayoutField& f : layout.fields)
      if (hasValue(f) && std::find(keys.begin(), keys.end(), keyOf(f)) == keys.end()) keys.push_back(keyOf(f));
    return keys;
  }
  HashSlots columns;
  std::vector<int> index;  // slot of each field, -1 for fields without a value
  std::vector<const QVariant*> values;
};

// The formatting of every field; valueOf(i, pv) gives field i's value (null
// pv for a field without one) or false when the writer has none for it.
template <typename ValueOf>
bool formatFields(const RecordLayout& layout, ValueOf valueOf, QByteArray& out, FormatFault* fault) {
  // Built apart from `out` and appended only at the end, so a refusal leaves `out` unchanged.
  QByteArray rec;
  rec.reserve(layout.length);
  auto refuse = [&](FormatFault::Kind kind, const LayoutField& f, const QString& value) {
    if (fault) *fault = FormatFault{kind, keyOf(f), labelOf(f), value, f.len};
    return false;
  };
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const LayoutField& f = layout.fields[i];
    // Positions come from the description; a layout that fails its tiling
    // check must not silently shift the fields after a fault.
    if (rec.size() < f.pos - 1) rec.append(f.pos - 1 - rec.size(), ' ');
    // Cuts back whatever an overlapping earlier field wrote past this field's start.
    rec.truncate(f.pos - 1);
    const QVariant* pv = nullptr;
    // The value source returns false when it has no value for a field that needs one.
    if (!valueOf(i, pv)) return refuse(FormatFault::Missing, f, QString());
    static const QVariant none;
    const QVariant& v = pv ? *pv : none;
    switch (f.notation) {
      case Notation::A:
        AppendFitText(rec, BytesOf(v), f.len, true);
        break;
      case Notation::AR:
        AppendFitText(rec, BytesOf(v), f.len, false);
        break;
      case Notation::N:
        AppendPadZero(rec, BytesOf(v), f.len, false);
        break;
      case Notation::NL:
        AppendPadZero(rec, BytesOf(v), f.len, true);
        break;
      // Example: text "1500.00" gives 1500; a 6-byte field writes "001500", while a 3-byte field
      // refuses it as TooLong.
      case Notation::Number: {
        const std::optional<qint64> n = NumberOf(v);
        if (!n) return refuse(FormatFault::NotNumber, f, v.toString());
        if (*n < 0) return refuse(FormatFault::Negative, f, QString::number(*n));
        const QByteArray digits = QByteArray::number(*n);
        if (digits.size() > f.len) return refuse(FormatFault::TooLong, f, QString::fromLatin1(digits));
        AppendPadZero(rec, digits, f.len, false);
        break;
      }
      // The key itself is the text.
      case Notation::Literal:
        AppendFitText(rec, QByteArray(f.key), f.len, true);
        break;
      case Notation::Blanks:
        rec.append(f.len, ' ');
        break;
      case Notation::Zeros:
        rec.append(f.len, '0');
        break;
      case Notation::Date8:
      case Notation::Date6:
        AppendPadZero(rec, dateText(v, f.notation == Notation::Date8), f.len, false);
        break;
    }
  }
  // Pads with blanks or cuts the overrun, so exactly layout.length bytes go out.
  if (rec.size() < layout.length) rec.append(layout.length - rec.size(), ' ');
  rec.truncate(layout.length);
  out.append(rec);
  return true;
}

// Field positions in a writer's key list, learned once per layout and list.
struct PositionSlots : FieldKeys {
  // Per field, its position in the writer's list: -1 when the list lacks the key (formatting
  // refuses it as Missing), kNoValue when the field needs no value.
  PositionSlots(const RecordLayout& layout, const KeyedValues& keys) : FieldKeys(layout) {
    for (const LayoutField& f : layout.fields) index.push_back(hasValue(f) ? keys.indexOf(keyOf(f)) : kNoValue);
  }
  static constexpr int kNoValue = -2;
  std::vector<int> index;  // key position of each field, -1 missing, kNoValue for none
};
}  // namespace

// Linear search; the first equal key wins.
int KeyedValues::indexOf(const QString& key) const {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return static_cast<int>(i);
  return -1;
}

// Every message ends with the note that the request was not written. Missing names the field's key
// rather than its label.
QString DescribeFormatFault(const QString& who, const FormatFault& f) {
  const QString tail = QStringLiteral(" 이 의뢰는 송신 파일에 쓰지 않았습니다.");
  switch (f.kind) {
    case FormatFault::TooLong:
      return QStringLiteral("%1의 %2 %3은(는) 송신 파일의 %4자리 항목에 들어가지 않습니다.")
                 .arg(who, f.label, f.value)
                 .arg(f.length) +
             tail;
    case FormatFault::Negative:
      return QStringLiteral("%1의 %2 %3은(는) 음수여서 송신 파일에 쓸 수 없습니다.").arg(who, f.label, f.value) + tail;
    case FormatFault::NotNumber:
      return QStringLiteral("%1의 %2 '%3'은(는) 숫자가 아닙니다.").arg(who, f.label, f.value) + tail;
    case FormatFault::Missing:
      break;
  }
  return QStringLiteral("%1: 송신 양식의 항목 %2에 넣을 값이 없습니다.").arg(who, f.key) + tail;
}

// Cached per thread by layout address. The slot table stays case-sensitive, so row keys must match
// the layout keys exactly or the field is refused as Missing.
bool FormatRecord(const RecordLayout& layout, const QVariantHash& values, QByteArray& out, FormatFault* fault) {
  thread_local std::unordered_map<const RecordLayout*, std::unique_ptr<LayoutSlots>> cache;
  std::unique_ptr<LayoutSlots>& cached = cache[&layout];
  if (!cached || !cached->describes(layout)) cached = std::make_unique<LayoutSlots>(layout);
  cached->columns.read(values, cached->values);
  return formatFields(
      layout,
      [&](size_t i, const QVariant*& pv) {
        const int k = cached->index[i];
        // A field that needs no value.
        if (k < 0) return true;
        if (!cached->columns.found(static_cast<size_t>(k))) return false;
        pv = cached->values[static_cast<size_t>(k)];
        return true;
      },
      out, fault);
}

bool FormatRecord(const RecordLayout& layout, const KeyedValues& keys, const QVariant* values, QByteArray& out,
                  FormatFault* fault) {
  thread_local std::map<std::pair<const RecordLayout*, const KeyedValues*>, std::unique_ptr<PositionSlots>> cache;
  // Cached by the addresses of both the layout and the key list; values must hold at least one
  // entry per key of the list.
  std::unique_ptr<PositionSlots>& cached = cache[{&layout, &keys}];
  if (!cached || !cached->describes(layout)) cached = std::make_unique<PositionSlots>(layout, keys);
  return formatFields(
      layout,
      [&](size_t i, const QVariant*& pv) {
        const int k = cached->index[i];
        if (k == PositionSlots::kNoValue) return true;
        if (k < 0) return false;
        pv = &values[k];
        return true;
      },
      out, fault);
}

ParsedRecord::ParsedRecord(const RecordLayout& layout, const QByteArray& record) : layout_(layout), record_(record) {}

bool ParsedRecord::has(const char* key) const { return layout_.find(key) != nullptr; }

// An unknown key or a field starting past the record's end gives empty bytes; a field running past
// the end gives only the bytes that exist.
QByteArray ParsedRecord::bytes(const char* key) const {
  const LayoutField* f = layout_.find(key);
  if (!f || f->pos - 1 >= record_.size()) return {};
  return record_.mid(f->pos - 1, f->len);
}

QString ParsedRecord::text(const char* key) const { return cp949::decode(bytes(key)); }

QString ParsedRecord::trimmed(const char* key) const { return text(key).trimmed(); }

// Digits only after trimming; a value too large for qint64 fails toLongLong and reads as empty.
std::optional<qint64> ParsedRecord::number(const char* key) const {
  const QByteArray t = bytes(key).trimmed();
  if (!IsDigits(t)) return std::nullopt;
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

QDate ParsedRecord::date(const char* key) const {
  const LayoutField* f = layout_.find(key);
  // Six digits only for a field declared Date6; an unknown key or any other notation is read as
  // eight digits.
  return ParseFileDate(bytes(key), !f || f->notation != Notation::Date6);
}

bool ParsedRecord::literalsMatch() const {
  // A short record fails at once; otherwise each Literal field must equal its text fitted as
  // left-aligned A.
  if (record_.size() < layout_.length) return false;
  for (const LayoutField& f : layout_.fields) {
    if (f.notation != Notation::Literal) continue;
    if (record_.mid(f.pos - 1, f.len) != FitText(QByteArray(f.key), f.len, true)) return false;
  }
  return true;
}

}  // namespace orvan
