// Reading the statement files into Recv/RecvSub and Note/NoteSub. The file
// is read whole into statements first, so that a value that does not read
// refuses it before anything is written; the dispatcher's transaction then
// holds the writes of the whole file.
#include <QHash>
#include <QSqlQuery>
#include <QTime>
#include <optional>

#include "common/fixedwidth.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "recv/resultfile.h"
#include "statements/statementforms.h"

namespace orvan {
namespace {

// Throws RecvFileError. Parsing happens before any store, so a refusal leaves the database
// untouched by this file.
[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

// A Line's index is its place in this list. The RecvSub insert binds line[k] in this order, and
// recvline below names indexes 0, 1, 2, 3, 5 and 6 of it, so the list and the enum must change
// together.
const QStringList& recvLineColumns() {
  static const QStringList c = {QStringLiteral("BankID"),   QStringLiteral("BankNo"),    QStringLiteral("ExDate"),
                                QStringLiteral("CodeJ"),    QStringLiteral("CodeD"),     QStringLiteral("ExWon"),
                                QStringLiteral("ExJanWon"), QStringLiteral("LocalBank"), QStringLiteral("CodeK"),
                                QStringLiteral("InNo"),     QStringLiteral("InName"),    QStringLiteral("TaWon")};
  return c;
}
// Order of the note Line and of the NoteSub columns; the noteline places index into it.
const QStringList& noteLineColumns() {
  static const QStringList c = {
      QStringLiteral("BankID"),  QStringLiteral("BankNo"),  QStringLiteral("ExDate"),  QStringLiteral("NoteNo"),
      QStringLiteral("PenWon"),  QStringLiteral("NoteWon"), QStringLiteral("GgDate"),  QStringLiteral("NoteJong"),
      QStringLiteral("CodeL"),   QStringLiteral("ChDate"),  QStringLiteral("ChNo"),    QStringLiteral("CodeM"),
      QStringLiteral("GBankID"), QStringLiteral("GLBank"),  QStringLiteral("BalName"), QStringLiteral("SuName"),
      QStringLiteral("SuCode1"), QStringLiteral("SuCode2"), QStringLiteral("SuCode3"), QStringLiteral("SuCode4"),
      QStringLiteral("GupCode"), QStringLiteral("SsWon")};
  return c;
}
// Recv header columns in insert order. RecNo is set by the trailer code rather than read from a
// header field.
const QStringList& recvHeadColumns() {
  static const QStringList c = {
      QStringLiteral("CodeA"),  QStringLiteral("CorCode"), QStringLiteral("BankID"),  QStringLiteral("TrsDate"),
      QStringLiteral("WSDate"), QStringLiteral("WEDate"),  QStringLiteral("WTime"),   QStringLiteral("ReTrs"),
      QStringLiteral("VANCODE"), QStringLiteral("RecNo"),  QStringLiteral("RcvNo"),   QStringLiteral("RcvWon"),
      QStringLiteral("InNo"),   QStringLiteral("InWon"),   QStringLiteral("OkInNo"),  QStringLiteral("OkInWon"),
      QStringLiteral("JanWon"), QStringLiteral("OutNo"),   QStringLiteral("OutWon"),  QStringLiteral("InXNo"),
      QStringLiteral("InXWon"), QStringLiteral("OutXNo"),  QStringLiteral("OutXWon")};
  return c;
}
const QStringList& noteHeadColumns() {
  static const QStringList c = {QStringLiteral("CodeA"),  QStringLiteral("CorCode"), QStringLiteral("BankID"),
                                QStringLiteral("WDate"),  QStringLiteral("WsDate"),  QStringLiteral("WeDate"),
                                QStringLiteral("VANCODE"), QStringLiteral("RecNo"),  QStringLiteral("RcvNo"),
                                QStringLiteral("RcvWon"), QStringLiteral("OKNo"),    QStringLiteral("OKWon"),
                                QStringLiteral("CanNo"),  QStringLiteral("BanNo"),   QStringLiteral("BunNo"),
                                QStringLiteral("JunNo")};
  return c;
}
// The statement's own figures: those that are counts and sums start at 0.
bool isFigure(const QString& column) {
  static const QStringList texts = {QStringLiteral("CodeA"),  QStringLiteral("CorCode"), QStringLiteral("BankID"),
                                    QStringLiteral("TrsDate"), QStringLiteral("WSDate"), QStringLiteral("WEDate"),
                                    QStringLiteral("WTime"),  QStringLiteral("ReTrs"),   QStringLiteral("VANCODE"),
                                    QStringLiteral("WDate"),  QStringLiteral("WsDate"),  QStringLiteral("WeDate")};
  return !texts.contains(column);
}

// An empty value also counts as blank.
bool blank(const QByteArray& b) {
  for (char c : b)
    if (c != ' ') return false;
  return true;
}
// An empty value does not count as zeros.
bool zeros(const QByteArray& b) {
  for (char c : b)
    if (c != '0') return false;
  return !b.isEmpty();
}
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A record read by its layout, with the record and byte of a value that
// does not read in the reason that refuses the file.
class Fields : public ResultFields {
 public:
  using ResultFields::ResultFields;

  // A blank field reads as 0, and digits with surrounding spaces are allowed. For example, "
  // 1234" gives 1234, while "12a4" refuses the file, naming this record and field.
  qint64 figure(const char* key) const { return figure(key, bytes(key)); }
  qint64 figure(const char* key, const QByteArray& b) const {
    if (blank(b)) return 0;
    if (IsDigits(b.trimmed())) return b.trimmed().toLongLong();
    refuseField(key, QStringLiteral("숫자가 아닙니다"));
  }
  // A count the statement cannot do without.
  qint64 required(const char* key) const {
    // Reads through the base's parsed value and refuses the file when that gives no number.
    if (auto n = parsed_.number(key)) return *n;
    refuseField(key, QStringLiteral("숫자가 아닙니다"));
  }
  // None for blanks or zeros: no date given.
  std::optional<QDate> date(const char* key, const QByteArray& b, bool eight) const {
    // An all-blank or all-zero date is no date and stores as NULL; anything else must be a real
    // date or the file is refused. Six-digit dates take years up to 90 as 20yy and the rest as
    // 19yy: "250101" is 2025-01-01 and "910315" is 1991-03-15. Non-digits leave d invalid, which
    // also refuses.
    if (blank(b) || zeros(b)) return std::nullopt;
    QDate d;
    if (IsDigits(b)) {
      if (eight) {
        d = QDate(b.left(4).toInt(), b.mid(4, 2).toInt(), b.mid(6, 2).toInt());
      } else {
        const int yy = b.left(2).toInt();
        d = QDate(yy <= 90 ? 2000 + yy : 1900 + yy, b.mid(2, 2).toInt(), b.mid(4, 2).toInt());
      }
    }
    if (!d.isValid()) refuseField(key, QStringLiteral("날짜가 아닙니다"));
    return d;
  }
  // Month and day of the statement's period: a December movement in a
  // statement closed in January is of the year before.
  std::optional<QDate> monthDay(const char* key, const QByteArray& b, const QDate& periodEnd) const {
    // Tries the period end's year first and then the year before, taking the first real date not
    // after the period end. With a period end of 2024-01-05, "1231" gives 2023-12-31 and "0110"
    // gives 2023-01-10. With a period end of 2023-03-01, "0229" fails in both years and refuses
    // the file.
    if (blank(b) || zeros(b)) return std::nullopt;
    if (IsDigits(b) && b.size() == 4) {
      const int m = b.left(2).toInt(), d = b.mid(2, 2).toInt();
      for (int year : {periodEnd.year(), periodEnd.year() - 1}) {
        const QDate c(year, m, d);
        if (c.isValid() && c <= periodEnd) return c;
      }
    }
    refuseField(key, QStringLiteral("날짜가 아닙니다"));
  }
  // Only six digits that make a valid HHmmss time pass; blanks give no time.
  std::optional<QTime> time(const char* key, const QByteArray& b) const {
    if (blank(b)) return std::nullopt;
    QTime t;
    if (IsDigits(b) && b.size() == 6) t = QTime(b.left(2).toInt(), b.mid(2, 2).toInt(), b.mid(4, 2).toInt());
    if (!t.isValid()) refuseField(key, QStringLiteral("시각이 아닙니다"));
    return t;
  }
  // Names come with the shift bytes of the host's Korean runs around them.
  static QString name(const QByteArray& b) { return Text(StripShiftCodes(b)).trimmed(); }
};

// Only fields of real notation with an upper-case first key letter become columns. Lower-case keys
// such as "sign", "records" or "count1" are read directly by the reader where it needs them.
bool isColumnKey(const LayoutField& f) {
  return f.notation != Notation::Literal && f.notation != Notation::Blanks && f.notation != Notation::Zeros &&
         f.key[0] >= 'A' && f.key[0] <= 'Z';
}

enum class Conv { Date8, Date6, MonthDay, Time, Figure, Text };

// Where a column's value stands in a record and how it reads.
struct Slot {
  const LayoutField* field;
  int column;  // index in the column list; -1 for a header or trailer column by name
  QString name;
  Conv conv;
};

// The conversion is fixed once per layout. N notation means a figure, except that WTime reads as a
// time and ExDate as a month-day. Date notations read as dates, and everything else is text. The
// column index comes from the kind's line list and is -1 when no list is given.
std::vector<Slot> slotsOf(const RecordLayout& layout, const QStringList* columns) {
  std::vector<Slot> out;
  for (const LayoutField& f : layout.fields) {
    if (!isColumnKey(f)) continue;
    const QString name = QString::fromLatin1(f.key);
    Conv conv = Conv::Text;
    if (f.notation == Notation::Date8) conv = Conv::Date8;
    else if (f.notation == Notation::Date6) conv = Conv::Date6;
    else if (f.notation == Notation::N && name == QLatin1String("WTime")) conv = Conv::Time;
    else if (f.notation == Notation::N && name == QLatin1String("ExDate")) conv = Conv::MonthDay;
    else if (f.notation == Notation::N) conv = Conv::Figure;
    out.push_back({&f, columns ? int(columns->indexOf(name)) : -1, name, conv});
  }
  return out;
}

QVariant convert(const Fields& r, const QByteArray& record, const Slot& s, const QDate& periodEnd) {
  const LayoutField& f = *s.field;
  // Layout positions count from 1.
  const QByteArray b = record.mid(f.pos - 1, f.len);
  // A null QVariant of string type, so an absent date or time is bound as a NULL text value.
  const QVariant none(QMetaType::fromType<QString>());
  switch (s.conv) {
    case Conv::Date8:
    case Conv::Date6: {
      const auto d = r.date(f.key, b, s.conv == Conv::Date8);
      return d ? QVariant(dateText(*d)) : none;
    }
    case Conv::MonthDay: {
      const auto d = r.monthDay(f.key, b, periodEnd);
      return d ? QVariant(dateText(*d)) : none;
    }
    case Conv::Time: {
      const auto t = r.time(f.key, b);
      return t ? QVariant(t->toString(QStringLiteral("HH:mm:ss"))) : none;
    }
    case Conv::Figure:
      return r.figure(f.key, b);
    case Conv::Text:
      return Fields::name(b);
  }
  return none;
}

// Header and trailer columns by name.
void readColumns(const Fields& r, const NumberedRecord& rec, const RecordLayout& layout, QVariantHash& out) {
  // Writes over the defaults header() put in. The trailer's figures replace any header figure of
  // the same name.
  for (const Slot& s : slotsOf(layout, nullptr)) out.insert(s.name, convert(r, rec.bytes, s, {}));
}

using Line = std::vector<QVariant>;  // by the line columns of the kind

// One header's statement, held in memory until the whole file has read.
struct Statement {
  int record = 0;  // the header's record
  QVariantHash head;
  // Used to turn four-digit movement dates into full dates.
  QDate periodEnd;  // the day four-digit movement dates count back from
  std::vector<Line> lines;
  // The count the receive report shows for this statement; it is set by the trailer.
  qint64 reportCount = 0;
};

// Places of the line columns the readers look at.
namespace recvline {
enum { BankID = 0, BankNo = 1, ExDate = 2, CodeJ = 3, ExWon = 5, ExJanWon = 6 };
}
namespace noteline {
enum { BankID = 0, BankNo = 1, ExDate = 2, NoteNo = 3 };
}

// Reads one file for one form and then stores it. The hyphenation cache lives for the whole file.
// The running figures for banks 27 and 81 are reset at each header and consumed by that
// statement's trailer, so header, lines and trailer must be handled in file order.
class Reader {
 public:
  Reader(const StatementForm& form, RecvContext& ctx, const RecvFile& file)
      : f_(form), ctx_(ctx), file_(file), db_(ctx.dm.db()),
        columns_(form.notes ? noteLineColumns() : recvLineColumns()),
        lineSlots_(slotsOf(form.line, &columns_)),
        secondSlots_(slotsOf(form.second, &columns_)) {
    // Byte offset, from 0, of the balance sign in a line, or -1 when the layout has no sign.
    const LayoutField* sign = form.line.find("sign");
    signPos_ = sign ? sign->pos - 1 : -1;
  }

  // Every statement is parsed before the first is stored, so a bad value anywhere refuses the
  // whole file. Each statement then adds one receive report line carrying its reportCount.
  void run() {
    const std::vector<Statement> statements = parse(ReadResultFile(file_));
    for (const Statement& s : statements) {
      if (f_.notes) storeNotes(s);
      else storeCollection(s);
      ctx_.reports.push_back({file_.kiGwanName, file_.name, f_.reportKind(), int(s.reportCount)});
    }
  }

 private:
  std::vector<Statement> parse(const QByteArray& data) {
    // Each record takes length bytes plus CR LF. With length 100, the third record starts at byte
    // 204 and is numbered 3 in refusals.
    CheckFixedLengthRecords(data, f_.length);
    const qsizetype step = f_.length + 2;
    const int records = int(data.size() / step);
    std::vector<Statement> out;
    bool open = false;
    auto record = [&](int i) { return NumberedRecord{i + 1, data.mid(qsizetype(i) * step, f_.length)}; };
    for (int i = 0; i < records; ++i) {
      const NumberedRecord rec = record(i);
      const char type = rec.bytes.at(0);
      // open is true between a header and its trailer. A second header, or a line or trailer
      // outside a statement, refuses the file.
      if (type == f_.headerType) {
        if (open)
          refuse(QStringLiteral("레코드 %1: 끝 레코드(%2) 없이 새 시작 레코드(%3)가 나옵니다")
                     .arg(rec.number)
                     .arg(QChar::fromLatin1(f_.trailerType)).arg(QChar::fromLatin1(f_.headerType)));
        out.push_back(header(rec));
        open = true;
      } else if (type == f_.lineType || type == f_.trailerType) {
        if (!open)
          refuse(QStringLiteral("레코드 %1: 시작 레코드(%2) 없이 %3 레코드가 나옵니다")
                     .arg(rec.number)
                     .arg(QChar::fromLatin1(f_.headerType)).arg(QChar::fromLatin1(type)));
        if (type == f_.trailerType) {
          trailer(out.back(), rec);
          open = false;
        } else if (f_.notes) {
          // The record after a note's first record is taken as its second whatever its type byte.
          // The index is advanced past it so the loop does not read it again.
          if (i + 1 == records)
            refuse(QStringLiteral("레코드 %1(어음)의 둘째 레코드가 없습니다 (파일이 잘렸습니다)").arg(rec.number));
          note(out.back(), rec, record(++i));
        } else {
          movement(out.back(), rec);
        }
      } else {
        refuse(QStringLiteral("레코드 %1의 구분 '%2'은(는) 이 내역 파일의 레코드가 아닙니다")
                   .arg(rec.number)
                   .arg(cp949::decode(rec.bytes.left(1))));
      }
    }
    // An empty file, or one with no header, is refused, as is one that ends inside a statement.
    if (out.empty()) refuse(QStringLiteral("시작 레코드(%1)가 없습니다").arg(QLatin1Char(f_.headerType)));
    if (open) refuse(QStringLiteral("끝 레코드(%1)가 없습니다 (파일이 잘렸습니다)").arg(QLatin1Char(f_.trailerType)));
    return out;
  }

  Statement header(const NumberedRecord& rec) {
    Statement s;
    s.record = rec.number;
    for (const QString& c : f_.notes ? noteHeadColumns() : recvHeadColumns())
      s.head.insert(c, isFigure(c) ? QVariant(qint64(0)) : QVariant(QMetaType::fromType<QString>()));
    const Fields r(f_.header, rec);
    readColumns(r, rec, f_.header, s.head);
    // Bank 05 notes state one day: the end date repeats the start, and the code and VAN fields are
    // fixed values.
    if (f_.totals == StatementTotals::Notes05) {
      s.head.insert(QStringLiteral("WeDate"), s.head.value(QStringLiteral("WsDate")));
      s.head.insert(QStringLiteral("CodeA"), QStringLiteral("G"));
      s.head.insert(QStringLiteral("VANCODE"), QStringLiteral("VELTA"));
    }
    // Running figures of banks 27 and 81 belong to one statement each.
    credited_ = creditedWon_ = 0;
    lastBalance_ = -1;
    balanceSum_ = 0;
    lastAccount_.reset();
    // Read after the header's dates are in.
    s.periodEnd = periodEnd(s);
    return s;
  }

  // The day a four-digit movement date is counted back from.
  QDate periodEnd(const Statement& s) const {
    // Takes the first valid date among the end, start and file dates, falling back to today. Note
    // headers use the keys WsDate/WeDate, which this list does not match, so for notes the result
    // is today.
    for (const char* c : {"WEDate", "WSDate", "TrsDate"}) {
      const QDate d = QDate::fromString(s.head.value(QString::fromLatin1(c)).toString(), QStringLiteral("yyyy-MM-dd"));
      if (d.isValid()) return d;
    }
    return Today();
  }

  // Each bank and number pair is hyphenated once per file, and an empty number stays empty.
  QString account(const QString& bank, const QString& number) {
    if (number.isEmpty()) return number;
    const QString key = bank + QLatin1Char('|') + number;
    auto it = hyphenated_.constFind(key);
    if (it != hyphenated_.constEnd()) return *it;
    // The number as received when the bank's rules do not hyphenate it.
    const QString h = HyphenateAccountNo(bank, number);
    hyphenated_.insert(key, h);
    return h;
  }

  void movement(Statement& s, const NumberedRecord& rec) {
    using namespace recvline;
    const Fields r(f_.line, rec);
    Line line(columns_.size());
    // Values are converted against the statement's period end for four-digit dates.
    for (const Slot& slot : lineSlots_) line[slot.column] = convert(r, rec.bytes, slot, s.periodEnd);
    // Bank 21 lines carry their own bank code; the other forms use the header's bank for every
    // line.
    const QString bank = f_.lineOwnBank ? line[BankID].toString() : s.head.value(QStringLiteral("BankID")).toString();
    line[BankID] = bank;
    line[BankNo] = account(bank, line[BankNo].toString());
    // The balance is read unsigned; a '-' in the sign byte makes it negative.
    if (signPos_ >= 0 && rec.bytes.at(signPos_) == '-') line[ExJanWon] = -line[ExJanWon].toLongLong();
    const qint64 balance = line[ExJanWon].toLongLong();
    // Bank 27 counts the "11" lines and their amounts as credited and keeps the latest balance as
    // the closing one.
    if (f_.totals == StatementTotals::Bank27) {
      if (line[CodeJ].toString() == QLatin1String("11")) {
        ++credited_;
        creditedWon_ += line[ExWon].toLongLong();
      }
      lastBalance_ = balance;
    } else if (f_.totals == StatementTotals::Bank81) {
      const QString acct = line[BankNo].toString();
      if (lastAccount_ && *lastAccount_ != acct) balanceSum_ += lastBalance_;
      lastAccount_ = acct;
      lastBalance_ = balance;
    }
    s.lines.push_back(std::move(line));
  }

  void note(Statement& s, const NumberedRecord& first, const NumberedRecord& second) {
    using namespace noteline;
    Line line(columns_.size());
    // Amount columns start at 0 and the rest at NULL, since neither record's layout need name
    // every column.
    for (int k = 0; k < columns_.size(); ++k)
      line[k] = columns_[k].endsWith(QLatin1String("Won")) ? QVariant(qint64(0)) : QVariant(QMetaType::fromType<QString>());
    const Fields r1(f_.line, first), r2(f_.second, second);
    for (const Slot& slot : lineSlots_) line[slot.column] = convert(r1, first.bytes, slot, s.periodEnd);
    // The second record's slots are applied last, so a column in both records takes the second
    // record's value.
    for (const Slot& slot : secondSlots_) line[slot.column] = convert(r2, second.bytes, slot, s.periodEnd);
    const QString bank = s.head.value(QStringLiteral("BankID")).toString();
    line[BankID] = bank;
    line[BankNo] = account(bank, line[BankNo].toString());
    // Bank 05 note dates are the header's start date.
    if (f_.totals == StatementTotals::Notes05) line[ExDate] = s.head.value(QStringLiteral("WsDate"));
    s.lines.push_back(std::move(line));
  }

  void trailer(Statement& s, const NumberedRecord& rec) {
    const Fields r(f_.trailer, rec);
    QVariantHash& h = s.head;
    readColumns(r, rec, f_.trailer, h);
    auto set = [&](const char* c, qint64 v) { h.insert(QString::fromLatin1(c), v); };
    auto get = [&](const char* c) { return h.value(QString::fromLatin1(c)).toLongLong(); };
    // Layouts with no record count give 0. Only the kinds that subtract from it then depend on it.
    const qint64 records = f_.trailer.find("records") ? r.required("records") : 0;
    switch (f_.totals) {
      // The record count minus header and trailer gives the movements: records = 22 gives RecNo =
      // RcvNo = 20. RcvWon is what went in plus what went out.
      case StatementTotals::Plain100:
        // The trailer states no total of the movements: the list shows the
        // movements and what went in and out.
        set("RecNo", records - 2);
        set("RcvNo", records - 2);
        set("RcvWon", get("InWon") + get("OutWon"));
        s.reportCount = records - 2;
        break;
      // The trailer's own RcvNo gives the report count; RecNo is the records between header and
      // trailer.
      case StatementTotals::Default80:
        set("RecNo", records - 2);
        s.reportCount = get("RcvNo");
        break;
      // Bank 04 restates the deposits as the credited figures.
      case StatementTotals::Bank04:
        set("RecNo", records - 2);
        set("OkInNo", get("InNo"));
        set("OkInWon", get("InWon"));
        s.reportCount = get("RcvNo");
        break;
      case StatementTotals::Bank21:
        set("RecNo", records - 2);
        set("RcvNo", records - 2);
        set("RcvWon", get("InWon") + get("OutWon"));
        s.reportCount = records - 2;
        break;
      // Received is count1 + count2 and won1 + won2 from the trailer. Credited and the closing
      // balance come from the running figures movement() kept.
      case StatementTotals::Bank27:
        set("RecNo", records - 2);
        set("InNo", r.figure("count1"));
        set("InWon", r.figure("won1"));
        set("RcvNo", r.figure("count1") + r.figure("count2"));
        set("RcvWon", r.figure("won1") + r.figure("won2"));
        set("OkInNo", credited_);
        set("OkInWon", creditedWon_);
        set("JanWon", lastBalance_);
        s.reportCount = records - 2;
        break;
      case StatementTotals::Bank81: {
        // Bank 81's record count is the two part counts, e.g. 12 + 3 = 15. The closing balance is
        // 0 for a statement with no lines.
        const qint64 n = r.required("count1") + r.required("count2");
        set("RecNo", n);
        set("RcvNo", n);
        set("RcvWon", r.figure("won1") + r.figure("won2"));
        set("InNo", r.figure("count1"));
        set("InWon", r.figure("won1"));
        set("JanWon", s.lines.empty() ? 0 : balanceSum_ + lastBalance_);
        s.reportCount = n;
        break;
      }
      case StatementTotals::Notes:
        set("RecNo", (records - 2) / 2);
        s.reportCount = get("RcvNo");
        break;
      case StatementTotals::Notes05:
        // Two records a note: the notes received are half the records.
        set("RecNo", (records - 2) / 2);
        set("RcvNo", (records - 2) / 2);
        s.reportCount = (records - 2) / 2;
        break;
    }
  }

  // ---- storing ----

  static QString valueText(const QVariant& v) {
    // Numbers are written as integer text, so a value read back from the database and a qint64
    // from the file compare the same. Doubles are truncated.
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double)
      return QString::number(v.toLongLong());
    return v.toString();
  }
  static QString rowText(const QVariantHash& row, const QStringList& columns) {
    QString s;
    // The 0x1f separator keeps "1","23" apart from "12","3".
    for (const QString& c : columns) s += valueText(row.value(c)) + QLatin1Char('\x1f');
    return s;
  }
  static QString rowText(const Line& row) {
    QString s;
    for (const QVariant& v : row) s += valueText(v) + QLatin1Char('\x1f');
    return s;
  }

  // Account, date and note number identify a note within its Note row.
  static QString noteKey(const Line& row) {
    return valueText(row[noteline::BankNo]) + QLatin1Char('\x1f') + valueText(row[noteline::ExDate]) +
           QLatin1Char('\x1f') + valueText(row[noteline::NoteNo]);
  }

  // Max(ID) is NULL on an empty table, which reads as 0, so the first ID is 1.
  qint64 nextId(const QString& table) {
    QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT Max(ID) FROM %1").arg(table));
    return (q.next() ? q.value(0).toLongLong() : 0) + 1;
  }

  // A statement already stored with the same header, figures and
  // movements; 0 when none.
  qint64 storedCollection(const Statement& s) {
    QStringList where;
    QVariantList values;
    for (const QString& c : recvHeadColumns()) {
      if (c == QLatin1String("WTime") || c == QLatin1String("CodeA") || c == QLatin1String("ReTrs") ||
          c == QLatin1String("VANCODE"))
        continue;
      const QVariant v = s.head.value(c);
      if (v.isNull()) {
        where << QStringLiteral("%1 IS NULL").arg(c);
      } else {
        where << QStringLiteral("%1 = ?").arg(c);
        values << v;
      }
    }
    QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT ID FROM Recv WHERE %1 ORDER BY ID").arg(where.join(QStringLiteral(" AND "))),
                          values);
    QList<qint64> candidates;
    while (q.next()) candidates << q.value(0).toLongLong();
    const QStringList& cols = recvLineColumns();
    for (qint64 id : candidates) {
      QSqlQuery l = ExecSql(db_, QStringLiteral("SELECT %1 FROM RecvSub WHERE RecvID = ? ORDER BY ID")
                                     .arg(cols.join(QStringLiteral(", "))),
                            {id});
      size_t i = 0;
      bool same = true;
      // A candidate matches only with the same number of lines, equal in order; fewer stored lines
      // fail the size check after the loop.
      while (same && l.next()) {
        if (i >= s.lines.size()) {
          same = false;
          break;
        }
        Line row(cols.size());
        for (int k = 0; k < cols.size(); ++k) row[k] = l.value(k);
        same = rowText(row) == rowText(s.lines[i]);
        ++i;
      }
      if (same && i == s.lines.size()) return id;
    }
    return 0;
  }

  void storeCollection(const Statement& s) {
    // A collection statement already stored is only reported; nothing is written for it.
    if (const qint64 id = storedCollection(s)) {
      ctx_.notes << AlreadyReceivedText(file_.name, false, id);
      return;
    }
    const qint64 id = nextId(QStringLiteral("Recv"));
    const QStringList& hc = recvHeadColumns();
    // The ID goes first, then the head columns in the order the insert names them.
    QVariantList hv{id};
    for (const QString& c : hc) hv << s.head.value(c);
    ExecSql(db_, QStringLiteral("INSERT INTO Recv (ID, %1) VALUES (?%2)")
                     .arg(hc.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(hc.size())),
            hv);
    const QStringList& lc = recvLineColumns();
    SqlStatement ins(db_, QStringLiteral("INSERT INTO RecvSub (RecvID, ID, %1) VALUES (?, ?%2)")
                              .arg(lc.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(lc.size())));
    qint64 n = 0;
    for (const Line& line : s.lines) {
      ins.reset(false);
      ins.bindInt(0, id);
      // Lines are numbered from 1 within their Recv row.
      ins.bindInt(1, ++n);
      for (int k = 0; k < lc.size(); ++k) ins.bind(k + 2, line[k]);
      ins.step();
    }
  }

  // Notes are merged rather than refused. The Note row is found by company, bank and the three
  // dates; the first by ID is used. Its header is rewritten when any column differs, and a new row
  // is made when none matches. Then each note is updated, inserted or left alone by its key. Only
  // when nothing was written is the statement reported as already received.
  void storeNotes(const Statement& s) {
    const QStringList& hc = noteHeadColumns();
    QVariantList key;
    QStringList where;
    for (const char* c : {"CorCode", "BankID", "WDate", "WsDate", "WeDate"}) {
      const QVariant v = s.head.value(QString::fromLatin1(c));
      if (v.isNull()) {
        where << QStringLiteral("%1 IS NULL").arg(QLatin1String(c));
      } else {
        where << QStringLiteral("%1 = ?").arg(QLatin1String(c));
        key << v;
      }
    }
    QSqlQuery q = ExecSql(db_, QStringLiteral("SELECT ID, %1 FROM Note WHERE %2 ORDER BY ID LIMIT 1")
                                   .arg(hc.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
                          key);
    bool changed = false;
    qint64 id = 0;
    if (q.next()) {
      id = q.value(0).toLongLong();
      QVariantHash stored;
      for (int k = 0; k < hc.size(); ++k) stored.insert(hc[k], q.value(k + 1));
      if (rowText(stored, hc) != rowText(s.head, hc)) {
        QStringList sets;
        QVariantList values;
        for (const QString& c : hc) {
          sets << c + QStringLiteral(" = ?");
          values << s.head.value(c);
        }
        values << id;
        ExecSql(db_, QStringLiteral("UPDATE Note SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), values);
        changed = true;
      }
    } else {
      id = nextId(QStringLiteral("Note"));
      QVariantList hv{id};
      for (const QString& c : hc) hv << s.head.value(c);
      ExecSql(db_, QStringLiteral("INSERT INTO Note (ID, %1) VALUES (?%2)")
                       .arg(hc.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(hc.size())),
              hv);
      changed = true;
    }
    QSqlQuery m = ExecSql(db_, QStringLiteral("SELECT Max(ID) FROM NoteSub WHERE NoteID = ?"), {id});
    // New NoteSub IDs continue after the row's highest, which is 0 for a new Note.
    qint64 counter = m.next() ? m.value(0).toLongLong() : 0;

    const QStringList& lc = noteLineColumns();
    const QString list = lc.join(QStringLiteral(", "));
    // The statement's notes once, by account, date and number: a note that
    // comes again is found without a look-up per note.
    struct Stored {
      qint64 id;
      Line line;
    };
    QHash<QString, Stored> stored;
    {
      SqlStatement all(db_, QStringLiteral("SELECT ID, %1 FROM NoteSub WHERE NoteID = ? ORDER BY ID").arg(list));
      all.bindInt(0, id);
      while (all.step()) {
        Line row(lc.size());
        for (int k = 0; k < lc.size(); ++k) row[k] = all.value(k + 1);
        const QString key = noteKey(row);
        // When stored rows share a key, the first by ID is the one updated.
        if (!stored.contains(key)) stored.insert(key, {all.intValue(0), std::move(row)});
      }
    }
    QStringList sets;
    for (const QString& c : lc) sets << c + QStringLiteral(" = ?");
    SqlStatement update(db_, QStringLiteral("UPDATE NoteSub SET %1 WHERE NoteID = ? AND ID = ?")
                                 .arg(sets.join(QStringLiteral(", "))));
    SqlStatement insert(db_, QStringLiteral("INSERT INTO NoteSub (NoteID, ID, %1) VALUES (?, ?%2)")
                                 .arg(list, QStringLiteral(", ?").repeated(lc.size())));
    for (const Line& line : s.lines) {
      const QString key = noteKey(line);
      auto it = stored.find(key);
      if (it != stored.end()) {
        // A note already stored with the same text is skipped without a write.
        if (rowText(it->line) == rowText(line)) continue;
        update.reset();
        for (int k = 0; k < lc.size(); ++k) update.bind(k, line[k]);
        update.bindInt(int(lc.size()), id);
        update.bindInt(int(lc.size()) + 1, it->id);
        update.step();
        it->line = line;
      } else {
        insert.reset();
        insert.bindInt(0, id);
        insert.bindInt(1, ++counter);
        for (int k = 0; k < lc.size(); ++k) insert.bind(k + 2, line[k]);
        insert.step();
        // A new note is added to the map, so the same key later in the file updates this row
        // instead of inserting it again.
        stored.insert(key, {counter, line});
      }
      changed = true;
    }
    if (!changed) ctx_.notes << AlreadyReceivedText(file_.name, true, id);
  }

  const StatementForm& f_;
  RecvContext& ctx_;
  const RecvFile& file_;
  QSqlDatabase db_;
  QHash<QString, QString> hyphenated_;
  const QStringList& columns_;
  const std::vector<Slot> lineSlots_, secondSlots_;
  int signPos_ = -1;
  qint64 credited_ = 0, creditedWon_ = 0, lastBalance_ = -1, balanceSum_ = 0;
  std::optional<QString> lastAccount_;
};

}  // namespace

// The form is held by reference, so it must outlive the returned reader. Each file gets a new
// Reader, so no cache or running figure carries over between files.
RecvReader StatementReader(const StatementForm& form) {
  return [&form](RecvContext& ctx, const RecvFile& file) { Reader(form, ctx, file).run(); };
}

}  // namespace orvan
