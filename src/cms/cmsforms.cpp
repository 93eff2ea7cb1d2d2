/*
 * Writes a CMS request batch as a block of fixed-width records in one of five forms. Each block
 * holds a start record built from the batch values, one data record per written line and an end
 * record with counts, with a network header in front. Each form is a triple of RecordLayouts built
 * once as function statics, and some forms share records or derive one record from another by
 * overwriting positions. CmsLayoutsOf maps a form name to its triple, and WriteCmsBlockAs runs
 * start, data and end through FormatRecord, adding CR LF after each. It then builds the header
 * from the final count and puts it first, and any format fault stops the block before out is
 * touched.
 */
#include "cms/cmsforms.h"

#include <QHash>

#include "common/fixedwidth.h"
#include "send/nehead.h"

namespace orvan {
namespace {

using N = Notation;

// Position 3 of every start record is "1", the CMS half of the work type;
// a fund-transfer block carries "2" there, so the two are never mistaken.

const RecordLayout& general100Start() {
  // Each item gives start position, width, notation and column. The items run back to back from 1
  // to 98 (83 + 16 - 1), so with the CR LF added on writing, each line comes to 100 bytes.
  static const RecordLayout l("CMS 100-byte start", 98,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 1, N::A, "CodeA1"},
                                  {3, 1, N::Literal, "1"},
                                  {4, 1, N::Literal, "Y"},
                                  {5, 10, N::A, "CorCode"},
                                  {15, 2, N::N, "BankID"},
                                  {17, 8, N::Date8, "TrsDate"},
                                  {25, 8, N::Date8, "TrsStartDate"},
                                  {33, 8, N::Date8, "TrsEndDate"},
                                  {41, 1, N::N, "CodeB"},
                                  {42, 8, N::Blanks},
                                  {50, 1, N::N, "CodeC"},
                                  {51, 10, N::A, "GyRo"},
                                  {61, 8, N::A, "Pass"},
                                  {69, 6, N::A, "VANCODE"},
                                  {75, 2, N::Number, "KiGwanID", "기관번호"},
                                  {77, 6, N::Number, "ID", "의뢰번호"},
                                  {83, 16, N::A, "EtcH"},
                              });
  return l;
}

// BankNo gets 15 characters, and lineValues has already stripped its hyphens. The line ID takes
// nine digits at position 80, and blanks fill positions 89 to 98.
const RecordLayout& general100Data() {
  static const RecordLayout l("CMS 100-byte data", 98,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 1, N::N, "CodeF"},
                                  {20, 2, N::N, "CodeD"},
                                  {22, 2, N::N, "AutoDate"},
                                  {24, 6, N::A, "ChyCode"},
                                  {30, 8, N::Date8, "TrsDate"},
                                  {38, 5, N::Blanks},
                                  {43, 13, N::A, "Jumin"},
                                  {56, 8, N::A, "ExName"},
                                  {64, 16, N::A, "NapbuNo"},
                                  {80, 9, N::Number, "ID", "거래인번호"},
                                  {89, 10, N::Blanks},
                              });
  return l;
}

const RecordLayout& general100End() {
  static const RecordLayout l("CMS 100-byte end", 98,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 7, N::Number, "NewSCnt", "신규 건수"},
                                  {16, 7, N::Number, "DelSCnt", "해지 건수"},
                                  {23, 7, N::Number, "EditSCnt", "변경 건수"},
                                  {30, 7, N::Number, "WillCnt", "임의해지건수"},
                                  {37, 35, N::Blanks},
                                  {72, 8, N::A, "BackCode"},
                                  {80, 19, N::A, "EtcE"},
                              });
  return l;
}

// Only the transaction date is carried. This start record has no place for the start and end
// dates, CodeC, GyRo, Pass or VANCODE, and positions 25 to 90 are blanks.
const RecordLayout& new100Start() {
  static const RecordLayout l("CMS new 100-byte start", 98,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 1, N::A, "CodeA1"},
                                  {3, 1, N::Literal, "1"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 8, N::Date8, "TrsDate"},
                                  {24, 1, N::N, "CodeB"},
                                  {25, 66, N::Blanks},
                                  {91, 2, N::Number, "KiGwanID", "기관번호"},
                                  {93, 6, N::Number, "ID", "의뢰번호"},
                              });
  return l;
}

// This form has no transaction kind. Each record instead begins with the running sequence number
// in five digits, and ExName and NapbuNo are wider than in the general form.
const RecordLayout& new100Data() {
  static const RecordLayout l("CMS new 100-byte data", 98,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 5, N::Number, "Seq", "일련번호"},
                                  {7, 2, N::N, "BankID"},
                                  {9, 15, N::A, "BankNo"},
                                  {24, 1, N::N, "CodeF"},
                                  {25, 2, N::N, "AutoDate"},
                                  {27, 6, N::A, "ChyCode"},
                                  {33, 8, N::Date8, "TrsDate"},
                                  {41, 5, N::Blanks},
                                  {46, 13, N::A, "Jumin"},
                                  {59, 10, N::A, "ExName"},
                                  {69, 20, N::A, "NapbuNo"},
                                  {89, 10, N::Number, "ID", "거래인번호"},
                              });
  return l;
}

// Only new and cancelled counts appear in this end record, and positions 23 to 50 are zeros.
// Changed lines are still counted in CountPlus2.
const RecordLayout& new100End() {
  static const RecordLayout l("CMS new 100-byte end", 98,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 7, N::Number, "NewSCnt", "신규 건수"},
                                  {16, 7, N::Number, "DelSCnt", "해지 건수"},
                                  {23, 28, N::Zeros},
                                  {51, 48, N::Blanks},
                              });
  return l;
}

// The 80-byte forms fit the same start items into positions 1 to 78, with six-digit dates and a
// seven-character GyRo.
const RecordLayout& general80Start() {
  static const RecordLayout l("CMS 80-byte start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 1, N::A, "CodeA1"},
                                  {3, 1, N::Literal, "1"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 6, N::Date6, "TrsDate"},
                                  {22, 6, N::Date6, "TrsStartDate"},
                                  {28, 6, N::Date6, "TrsEndDate"},
                                  {34, 1, N::N, "CodeB"},
                                  {35, 6, N::Blanks},
                                  {41, 1, N::N, "CodeC"},
                                  {42, 7, N::A, "GyRo"},
                                  {49, 8, N::A, "Pass"},
                                  {57, 6, N::A, "VANCODE"},
                                  {63, 2, N::Number, "KiGwanID", "기관번호"},
                                  {65, 6, N::Number, "ID", "의뢰번호"},
                                  {71, 8, N::A, "EtcH"},
                              });
  return l;
}

// The branch code has four characters here, and the resident number goes as stored, hyphens
// included, in 24 characters at position 39.
const RecordLayout& general80Data() {
  static const RecordLayout l("CMS 80-byte data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 1, N::N, "CodeF"},
                                  {20, 2, N::N, "CodeD"},
                                  {22, 2, N::N, "AutoDate"},
                                  {24, 4, N::A, "ChyCode"},
                                  {28, 6, N::Date6, "TrsDate"},
                                  {34, 5, N::Blanks},
                                  {39, 24, N::A, "JuminAsStored"},
                                  {63, 14, N::A, "ExName"},
                                  {77, 2, N::Blanks},
                              });
  return l;
}

const RecordLayout& general80End() {
  static const RecordLayout l("CMS 80-byte end", 78,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 6, N::Number, "NewSCnt", "신규 건수"},
                                  {15, 6, N::Number, "DelSCnt", "해지 건수"},
                                  {21, 6, N::Number, "EditSCnt", "변경 건수"},
                                  {27, 6, N::Number, "WillCnt", "임의해지건수"},
                                  {33, 31, N::Blanks},
                                  {64, 8, N::A, "BackCode"},
                                  {72, 7, N::Blanks},
                              });
  return l;
}

// Overwrites positions 39 to 78 of the 80-byte data record. The payer number takes the old
// resident-number place, and the hyphen-free 13-character resident number moves to position 63.
const RecordLayout& bank07Data() {
  static const RecordLayout l = general80Data().derive(
      "CMS bank 07 data", {{39, 24, N::A, "NapbuNo"}, {63, 13, N::A, "Jumin"}, {76, 3, N::Blanks}});
  return l;
}

// An 80-byte start record that keeps eight-digit dates. The items after the dates shift to fit,
// and it ends at position 78 with the request ID and no EtcH.
const RecordLayout& bank04Start() {
  static const RecordLayout l("CMS bank 04 start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 1, N::A, "CodeA1"},
                                  {3, 1, N::Literal, "1"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 8, N::Date8, "TrsDate"},
                                  {24, 8, N::Date8, "TrsStartDate"},
                                  {32, 8, N::Date8, "TrsEndDate"},
                                  {40, 1, N::N, "CodeB"},
                                  {41, 8, N::Blanks},
                                  {49, 1, N::N, "CodeC"},
                                  {50, 7, N::A, "GyRo"},
                                  {57, 8, N::A, "Pass"},
                                  {65, 6, N::A, "VANCODE"},
                                  {71, 2, N::Number, "KiGwanID", "기관번호"},
                                  {73, 6, N::Number, "ID", "의뢰번호"},
                              });
  return l;
}

// The same as bank 07, except that the resident number is the marked form in 14 characters: room
// for the prefix plus 13 digits.
const RecordLayout& bank04Data() {
  static const RecordLayout l = general80Data().derive(
      "CMS bank 04 data", {{39, 24, N::A, "NapbuNo"}, {63, 14, N::A, "Jumin04"}, {77, 2, N::Blanks}});
  return l;
}

const RecordLayout& bank04End() {
  // The same as the 80-byte end record, except that positions 33 to 63 are zeros rather than
  // blanks.
  static const RecordLayout l = general80End().derive("CMS bank 04 end", {{33, 31, N::Zeros}});
  return l;
}

// Rows: the batch held as values, or a line as preparation streams it.
template <class Row>
QVariant col(const Row& row, const QString& name) { return RowValue(row, name); }

template <class Row>
QString text(const Row& row, const char* name) { return col(row, QString::fromLatin1(name)).toString(); }

// Reads the column as bytes and drops every '-', so account and resident numbers go out as bare
// digits.
template <class Row>
QByteArray noHyphens(const Row& row, const char* name) {
  return StripChar(BytesOf(col(row, QString::fromLatin1(name))), '-');
}

// CodeA1 is the first character of CodeA, or a single blank when CodeA is empty or all blanks;
// BankID is trimmed.
QVariantHash startValues(const QVariantHash& m) {
  const QString codeA = text(m, "CodeA").trimmed();
  QVariantHash v{{QStringLiteral("CodeA1"), codeA.isEmpty() ? QStringLiteral(" ") : codeA.left(1)},
                 {QStringLiteral("BankID"), text(m, "BankID").trimmed()}};
  for (const char* c : {"CorCode", "TrsDate", "TrsStartDate", "TrsEndDate", "CodeB", "CodeC", "GyRo", "Pass",
                        "VANCODE", "KiGwanID", "ID", "EtcH"})
    v.insert(QString::fromLatin1(c), col(m, QString::fromLatin1(c)));
  // This runs after the copy loop, so CodeB and CodeC end up as trimmed text in place of the raw
  // values inserted just before.
  for (const char* c : {"CodeB", "CodeC"}) v.insert(QString::fromLatin1(c), text(m, c).trimmed());
  return v;
}

// One hash holds the keys of every data layout, so each line has Jumin, JuminAsStored, Jumin04 and
// Seq ready whichever form is written.
template <class Row>
QVariantHash lineValues(const Row& l, int sequence) {
  // With hyphens gone, a 13-byte number becomes 14 bytes in Jumin04, the width bank 04 gives it;
  // any other length stays unmarked.
  const QByteArray jumin = noHyphens(l, "Jumin");
  QVariantHash v{
      {QStringLiteral("BankID"), text(l, "BankID").trimmed()},
      {QStringLiteral("BankNo"), noHyphens(l, "BankNo")},
      {QStringLiteral("Jumin"), jumin},
      {QStringLiteral("JuminAsStored"), col(l, QStringLiteral("Jumin"))},
      // The bank marks a whole registration number with "$" before it.
      {QStringLiteral("Jumin04"), jumin.size() == 13 ? QByteArray("$" + jumin) : jumin},
      {QStringLiteral("Seq"), sequence},
  };
  for (const char* c : {"CodeF", "CodeD", "AutoDate", "ChyCode"}) v.insert(QString::fromLatin1(c), text(l, c).trimmed());
  for (const char* c : {"TrsDate", "ExName", "NapbuNo", "ID"}) v.insert(QString::fromLatin1(c), col(l, QString::fromLatin1(c)));
  return v;
}

// Stores the message when the caller passed somewhere to put it, and always returns false, so each
// failure is a single return.
bool refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// An unknown form name gets an empty triple whose start is null, and WriteCmsBlockAs turns that
// into a refusal.
const CmsLayouts& CmsLayoutsOf(const QString& form) {
  static const QHash<QString, CmsLayouts> forms = {
      {kCmsNew100, {&new100Start(), &new100Data(), &new100End()}},
      {kCmsGeneral100, {&general100Start(), &general100Data(), &general100End()}},
      {kCmsBank07, {&general80Start(), &bank07Data(), &general80End()}},
      {kCmsBank04, {&bank04Start(), &bank04Data(), &bank04End()}},
      {kCmsGeneral80, {&general80Start(), &general80Data(), &general80End()}},
  };
  static const CmsLayouts none{};
  auto it = forms.constFind(form);
  return it == forms.constEnd() ? none : it.value();
}

const QStringList& CmsFormNames() {
  // The same five forms as the table in CmsLayoutsOf, in a fixed order.
  static const QStringList names{kCmsNew100, kCmsGeneral100, kCmsBank07, kCmsBank04, kCmsGeneral80};
  return names;
}

// On success, out gains the header and body, info gets the counts and error is cleared. On
// failure, out and info are untouched and error holds the reason.
bool WriteCmsBlockAs(const QString& form, const CmsBatch& batch, QByteArray& out, CmsBlockInfo* info, QString* error) {
  const QVariantHash& m = batch.master;
  const QString who = QStringLiteral("수납신청 의뢰(ID %1)").arg(text(m, "ID"));
  const CmsLayouts& layouts = CmsLayoutsOf(form);
  if (!layouts.start)
    return refuse(error, QStringLiteral("%1: 은행 %2의 수납신청 송신 양식이 없습니다. 이 의뢰는 송신 파일에 쓰지 "
                                        "않았습니다.")
                             .arg(who, text(m, "BankID").trimmed()));
  FormatFault fault;
  QByteArray body;
  // The body is built apart from out, so a fault in any record leaves out as it was.
  if (!FormatRecord(*layouts.start, startValues(m), body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  CmsBlockInfo written;
  int sequence = 0;
  for (LineCursor line(batch.lines); line.next();) {
    const int i = line.place();
    const QVariant state = col(line, QStringLiteral("State"));
    // Only lines whose State is null or 1 are written; a State that reads as no number becomes -99
    // and is skipped.
    if (!state.isNull() && NumberOf(state).value_or(-99) != 1) continue;
    // Every ready line takes a sequence number, also one left out below.
    ++sequence;
    const QString kind = text(line, "CodeF").trimmed();
    // CodeF picks the counter: 1 for new, 2 for cancelled, 3 for changed. Any other kind is
    // dropped after taking its sequence number, so kinds 1, 9, 3 write two records numbered 1 and
    // 3.
    int* counter = kind == QLatin1String("1")   ? &written.newCount
                   : kind == QLatin1String("2") ? &written.delCount
                   : kind == QLatin1String("3") ? &written.editCount
                                                : nullptr;
    if (!counter) continue;
    QByteArray rec;
    if (!FormatRecord(*layouts.data, lineValues(line, sequence), rec, &fault))
      return refuse(error, DescribeFormatFault(who + QStringLiteral(" 거래인(ID %1)").arg(text(line, "ID")), fault));
    body.append(rec).append("\r\n");
    ++*counter;
    ++written.count;
    // writtenLines keeps the positions in batch.lines of the lines that went out, not of every
    // ready line.
    written.writtenLines.push_back(i);
  }

  // With three lines written, CountPlus2 is 5, counting the start and end records. WillCnt,
  // BackCode and EtcE come from the batch as stored.
  const QVariantHash end{
      {QStringLiteral("CountPlus2"), written.count + 2},  {QStringLiteral("NewSCnt"), written.newCount},
      {QStringLiteral("DelSCnt"), written.delCount},      {QStringLiteral("EditSCnt"), written.editCount},
      {QStringLiteral("WillCnt"), col(m, QStringLiteral("WillCnt"))}, {QStringLiteral("BackCode"), col(m, QStringLiteral("BackCode"))},
      {QStringLiteral("EtcE"), col(m, QStringLiteral("EtcE"))},
  };
  // The end record goes straight onto body, after the last data record.
  if (!FormatRecord(*layouts.end, end, body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  // The header counts the records the block holds, not the lines that were ready.
  QByteArray block;
  // The header is built after the body because its block length needs the final record count,
  // together with the start layout's length.
  if (!AppendNeHead(block, batch.loginId, text(m, "SendName"), text(m, "BCode"),
                    NeHeadBlockLength(layouts.start->length, written.count + 2), &fault))
    return refuse(error, DescribeFormatFault(who, fault));
  // The header goes in front of the body, and both are appended to out only now.
  out.append(block).append(body);
  if (info) *info = std::move(written);
  if (error) error->clear();
  return true;
}

}  // namespace orvan
