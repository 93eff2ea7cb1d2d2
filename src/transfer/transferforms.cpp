#include "transfer/transferforms.h"

#include <algorithm>
#include <array>
#include <QHash>
#include <unordered_map>

#include "common/fixedwidth.h"
#include "forms/forms.h"
#include "send/nehead.h"

namespace orvan {
namespace {

using N = Notation;

// ---------------------------------------------------------------------------
// Record descriptions. Keys name the value a field takes: column names where
// the column goes out as it is (hyphens already removed from account and
// resident numbers), derived names otherwise.

const RecordLayout& general100Start() {
  static const RecordLayout l("100-byte general start", 98,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkTypeC"},
                                  {4, 1, N::Literal, "Y"},
                                  {5, 10, N::A, "CorCode"},
                                  {15, 2, N::N, "BankID"},
                                  {17, 8, N::Date8, "TrsDate"},
                                  {25, 8, N::Date8, "TrsEndDate"},
                                  {33, 15, N::A, "BankNo"},
                                  {48, 8, N::A, "Pass"},
                                  {56, 1, N::A, "TrsNo"},
                                  {57, 1, N::A, "CodeB"},
                                  {58, 1, N::A, "ReTrs"},
                                  {59, 6, N::A, "LocalBank"},
                                  {65, 6, N::A, "VANCODE"},
                                  {71, 2, N::Number, "KiGwanID", "기관번호"},
                                  {73, 6, N::Number, "ID", "의뢰번호"},
                                  {79, 20, N::A, "EtcHOrSalary"},
                              });
  return l;
}

const RecordLayout& general100Data() {
  static const RecordLayout l("100-byte general data", 98,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::N, "CodeD"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 16, N::Blanks},
                                  {50, 10, N::A, "Ninja"},
                                  {60, 1, N::A, "JuminMark"},
                                  {61, 13, N::A, "Jumin"},
                                  {74, 16, N::A, "NapbuNo"},
                                  {90, 9, N::Number, "ID", "거래인번호"},
                              });
  return l;
}

const RecordLayout& general100End() {
  static const RecordLayout l("100-byte general end", 98,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 7, N::Number, "Count", "이체 건수"},
                                  {16, 13, N::Number, "Total", "이체 합계금액"},
                                  {29, 40, N::Blanks},
                                  {69, 8, N::A, "BackCode"},
                                  {77, 22, N::A, "EtcE"},
                              });
  return l;
}

const RecordLayout& savings100Start() {
  static const RecordLayout l("100-byte savings-bank start", 98,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 6, N::Date6, "TrsDate"},
                                  {22, 6, N::Date6, "TrsEndDate"},
                                  {28, 15, N::A, "BankNo"},
                                  {43, 8, N::A, "Pass"},
                                  {51, 1, N::Literal, "1"},
                                  {52, 1, N::Literal, "1"},
                                  {53, 1, N::Literal, "2"},
                                  {54, 4, N::A, "LocalBank"},
                                  {58, 6, N::Blanks},
                                  {64, 2, N::Number, "KiGwanID", "기관번호"},
                                  {66, 5, N::Number, "ID", "의뢰번호"},
                                  {71, 28, N::Blanks},
                              });
  return l;
}

const RecordLayout& savings100Data() {
  static const RecordLayout l("100-byte savings-bank data", 98,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::N, "CodeD"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 15, N::Blanks},
                                  {49, 1, N::Literal, "R"},
                                  {50, 2, N::Blanks},
                                  {52, 11, N::Number, "ID", "거래인번호"},
                                  {63, 14, N::A, "NinjaFullWidth"},
                                  {77, 2, N::Blanks},
                                  {79, 20, N::A, "NapbuNoTrimmed"},
                              });
  return l;
}

const RecordLayout& savings100End() {
  static const RecordLayout l =
      general100End().derive("100-byte savings-bank end", {{29, 40, N::Zeros}, {77, 22, N::Blanks}});
  return l;
}

const RecordLayout& general80Start() {
  static const RecordLayout l("80-byte general start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 6, N::Date6, "TrsDate"},
                                  {22, 6, N::Date6, "TrsEndDate"},
                                  {28, 15, N::A, "BankNo"},
                                  {43, 8, N::A, "Pass"},
                                  {51, 1, N::A, "TrsNo"},
                                  {52, 1, N::A, "CodeB"},
                                  {53, 1, N::A, "ReTrs"},
                                  {54, 4, N::A, "LocalBank"},
                                  {58, 6, N::A, "VANCODE"},
                                  {64, 2, N::Number, "KiGwanID", "기관번호"},
                                  {66, 5, N::Number, "ID", "의뢰번호"},
                                  {71, 8, N::Blanks},
                              });
  return l;
}

const RecordLayout& general80Data() {
  static const RecordLayout l("80-byte general data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::N, "CodeD"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 15, N::Blanks},
                                  {49, 14, N::A, "PayerTrimmed"},
                                  {63, 10, N::Number, "ID", "거래인번호"},
                                  {73, 4, N::A, "Ninja"},
                                  {77, 2, N::A, "EtcD"},
                              });
  return l;
}

const RecordLayout& general80DataBank23() {
  static const RecordLayout l = general80Data().derive("80-byte general data, bank 23", {{19, 2, N::A, "CodeD"}});
  return l;
}

const RecordLayout& general80End() {
  static const RecordLayout l("80-byte general end", 78,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 7, N::Number, "Count", "이체 건수"},
                                  {16, 13, N::Number, "Total", "이체 합계금액"},
                                  {29, 40, N::Zeros},
                                  {69, 8, N::A, "BackCode"},
                                  {77, 2, N::A, "EtcE"},
                              });
  return l;
}

const RecordLayout& bank20Start() {
  static const RecordLayout l = general80Start().derive(
      "bank 20 start",
      {{64, 8, N::Blanks}, {72, 2, N::Number, "KiGwanID", "기관번호"}, {74, 5, N::Number, "ID", "의뢰번호"}});
  return l;
}

const RecordLayout& bank20Data() {
  static const RecordLayout l("bank 20 data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 2, N::A, "Code20"},
                                  {21, 11, N::Number, "TrsWon", "이체금액"},
                                  {32, 2, N::N, "TrsDate"},
                                  {34, 15, N::Blanks},
                                  {49, 10, N::A, "Name20"},
                                  {59, 14, N::A, "PayerPlain"},
                                  {73, 6, N::Number, "ID", "거래인번호"},
                              });
  return l;
}

const RecordLayout& bank20DataJuminFirst() {
  static const RecordLayout l =
      bank20Data().derive("bank 20 data, resident number first", {{49, 14, N::A, "Jumin"}, {63, 10, N::A, "Name20"}});
  return l;
}

const RecordLayout& bank20End() {
  static const RecordLayout l =
      general80End().derive("bank 20 end", {{29, 40, N::Blanks}, {69, 6, N::A, "Check20"}, {75, 4, N::A, "EtcE"}});
  return l;
}

const RecordLayout& bank04Start() {
  static const RecordLayout l("bank 04 start", 78,
                              {
                                  {1, 1, N::Literal, "S"},
                                  {2, 2, N::A, "WorkType"},
                                  {4, 10, N::A, "CorCode"},
                                  {14, 2, N::N, "BankID"},
                                  {16, 8, N::Date8, "TrsDate"},
                                  {24, 8, N::Date8, "TrsEndDate"},
                                  {32, 15, N::A, "BankNo"},
                                  {47, 8, N::A, "Pass"},
                                  {55, 1, N::A, "TrsNo"},
                                  {56, 1, N::A, "CodeB"},
                                  {57, 1, N::A, "ReTrs"},
                                  {58, 4, N::A, "LocalBank"},
                                  {62, 6, N::A, "VANCODE"},
                                  {68, 4, N::Blanks},
                                  {72, 2, N::Number, "KiGwanID", "기관번호"},
                                  {74, 5, N::Number, "ID", "의뢰번호"},
                              });
  return l;
}

const RecordLayout& bank04Data() {
  static const RecordLayout l("bank 04 data", 78,
                              {
                                  {1, 1, N::Literal, "D"},
                                  {2, 2, N::N, "BankID"},
                                  {4, 15, N::A, "BankNo"},
                                  {19, 1, N::A, "CodeD04"},
                                  {20, 11, N::Number, "TrsWon", "이체금액"},
                                  {31, 15, N::Blanks},
                                  {46, 13, N::A, "Jumin"},
                                  {59, 16, N::A, "NapbuNo"},
                                  {75, 4, N::A, "Ninja"},
                              });
  return l;
}

const RecordLayout& bank04Data0J() {
  static const RecordLayout l = bank04Data().derive(
      "bank 04 data, code 0J", {{46, 14, N::A, "NinjaHost"}, {60, 15, N::A, "NapbuNo"}, {75, 4, N::Blanks}});
  return l;
}

const RecordLayout& bank04End() {
  static const RecordLayout l("bank 04 end", 78,
                              {
                                  {1, 1, N::Literal, "E"},
                                  {2, 7, N::Number, "CountPlus2", "레코드 수"},
                                  {9, 5, N::Number, "Count", "이체 건수"},
                                  {14, 11, N::Number, "Total", "이체 합계금액"},
                                  {25, 48, N::Zeros},
                                  {73, 4, N::A, "BackCode"},
                                  {77, 2, N::Blanks},
                              });
  return l;
}

const RecordLayout& bank05Start() {
  static const RecordLayout l = general80Start().derive("bank 05 start", {{2, 2, N::A, "WorkTypeC"},
                                                                          {64, 8, N::A, "EtcHOrSalary"},
                                                                          {72, 2, N::Number, "KiGwanID", "기관번호"},
                                                                          {74, 5, N::Number, "ID", "의뢰번호"}});
  return l;
}

const RecordLayout& bank05Data() {
  // The payer field takes the place of the line number as well.
  static const RecordLayout l = general80Data().derive("bank 05 data", {{49, 24, N::A, "PayerPlain"}});
  return l;
}

const RecordLayout& bank81Start() {
  static const RecordLayout l = general80Start().derive("bank 81 start", {{43, 8, N::Literal, "5829"}});
  return l;
}

const RecordLayout& bank81Data() {
  static const RecordLayout l = general80Data().derive("bank 81 data", {{49, 14, N::A, "PayerPlain"}});
  return l;
}

const RecordLayout& bank81End() {
  static const RecordLayout l = general80End().derive("bank 81 end", {{69, 8, N::A, "Check81"}});
  return l;
}

// ---------------------------------------------------------------------------

// Batch- and line-level conditions that pick a data layout.
constexpr const char* kLoginBK02405 = "LoginBK02405";
constexpr const char* kCodeD0J = "CodeD0J";
constexpr const char* kBank23 = "Bank23";

QVariant col(const QVariantHash& row, const char* name) {
  // The names are literals: each becomes a QString once.
  thread_local std::unordered_map<const char*, QString> keys;
  auto k = keys.find(name);
  if (k == keys.end()) k = keys.emplace(name, QString::fromLatin1(name)).first;
  const QString& key = k->second;
  auto it = row.constFind(key);
  if (it != row.constEnd()) return it.value();
  // SQL column names are not case-sensitive, and the schema spells some
  // differently between tables (TranSub.BankId, Trans.VANCODE).
  for (auto i = row.constBegin(); i != row.constEnd(); ++i)
    if (i.key().compare(key, Qt::CaseInsensitive) == 0) return i.value();
  return {};
}

QString str(const QVariantHash& row, const char* name) { return col(row, name).toString(); }
QByteArray bytes(const QVariantHash& row, const char* name) { return BytesOf(col(row, name)); }
QByteArray noHyphens(const QVariantHash& row, const char* name) { return StripChar(bytes(row, name), '-'); }

// Full-width passbook text of the savings-bank form.
QByteArray fullWidthNinja(const QByteArray& ninja) {
  QByteArray t = CutSplitDoubleByte(ninja.trimmed().left(14)).trimmed();
  t = ToFullWidth(t).left(14);
  return CutSplitDoubleByte(t).trimmed();
}

struct BatchContext {
  QString bankId;
  bool salaryRule = false;  // CodeA "F" at bank 05
  bool sendVersion1 = false;
  bool chkJumin = false;
  bool loginBK02405 = false;
  // Texts only some forms write, made only for those.
  bool fullWidthNinja = false;
  bool hostNinja = false;
};

QVariantHash startValues(const TransferBatch& b, const BatchContext& c) {
  const QVariantHash& m = b.master;
  const QString codeA = str(m, "CodeA");
  const QString first = codeA.isEmpty() ? QStringLiteral(" ") : codeA.left(1);
  return {
      {QStringLiteral("WorkType"), QString(first + QLatin1Char('2'))},
      {QStringLiteral("WorkTypeC"), QString((c.salaryRule ? QStringLiteral("C") : first) + QLatin1Char('2'))},
      {QStringLiteral("CorCode"), col(m, "CorCode")},
      {QStringLiteral("BankID"), c.bankId},
      {QStringLiteral("TrsDate"), col(m, "TrsDate")},
      {QStringLiteral("TrsEndDate"), col(m, "TrsEndDate")},
      {QStringLiteral("BankNo"), noHyphens(m, "BankNo")},
      {QStringLiteral("Pass"), col(m, "Pass")},
      {QStringLiteral("TrsNo"), col(m, "TrsNo")},
      {QStringLiteral("CodeB"), col(m, "CodeB")},
      {QStringLiteral("ReTrs"), col(m, "ReTrs")},
      {QStringLiteral("LocalBank"), col(m, "LocalBank")},
      {QStringLiteral("VANCODE"), col(m, "VANCODE")},
      {QStringLiteral("KiGwanID"), col(m, "KiGwanID")},
      {QStringLiteral("ID"), col(m, "ID")},
      {QStringLiteral("EtcHOrSalary"), c.salaryRule ? QVariant(QStringLiteral("SALARY")) : col(m, "EtcH")},
  };
}

// The columns of a line the forms read, found in each of many lines by one walk.
enum LineColumn { kLineCodeD, kLineNinja, kLineJumin, kLineNapbuNo, kLineTrsDate, kLineBankId, kLineBankNo,
                  kLineTrsWon, kLineId, kLineEtcD };

// The values a data record can take, in the order of lineKeys().
enum LineValue { kValBankID, kValBankNo, kValCodeD, kValCodeD04, kValCode20, kValName20, kValTrsWon, kValTrsDate,
                 kValNinja, kValNinjaFullWidth, kValNinjaHost, kValJuminMark, kValJumin, kValNapbuNo,
                 kValNapbuNoTrimmed, kValPayerTrimmed, kValPayerPlain, kValId, kValEtcD, kValLoginBK02405,
                 kValCodeD0J, kValBank23, kLineValueCount };
using LineValues = std::array<QVariant, kLineValueCount>;

const KeyedValues& lineKeys() {
  static const KeyedValues keys({QStringLiteral("BankID"), QStringLiteral("BankNo"), QStringLiteral("CodeD"),
                                 QStringLiteral("CodeD04"), QStringLiteral("Code20"), QStringLiteral("Name20"),
                                 QStringLiteral("TrsWon"), QStringLiteral("TrsDate"), QStringLiteral("Ninja"),
                                 QStringLiteral("NinjaFullWidth"), QStringLiteral("NinjaHost"),
                                 QStringLiteral("JuminMark"), QStringLiteral("Jumin"), QStringLiteral("NapbuNo"),
                                 QStringLiteral("NapbuNoTrimmed"), QStringLiteral("PayerTrimmed"),
                                 QStringLiteral("PayerPlain"), QStringLiteral("ID"), QStringLiteral("EtcD"),
                                 QString::fromLatin1(kLoginBK02405), QString::fromLatin1(kCodeD0J),
                                 QString::fromLatin1(kBank23)});
  return keys;
}

// Held by position, not in a hash: a batch may have a hundred thousand lines.
LineValues lineValues(const TransferBatch& b, const BatchContext& c, const QVariantHash& line) {
  thread_local HashSlots columns = [] {
    HashSlots h({QStringLiteral("CodeD"), QStringLiteral("Ninja"), QStringLiteral("Jumin"), QStringLiteral("NapbuNo"),
                 QStringLiteral("TrsDate"), QStringLiteral("BankId"), QStringLiteral("BankNo"),
                 QStringLiteral("TrsWon"), QStringLiteral("ID"), QStringLiteral("EtcD")});
    h.setCaseInsensitive(true);
    return h;
  }();
  thread_local std::vector<const QVariant*> v;
  columns.read(line, v);
  const QString codeD = v[kLineCodeD]->toString().trimmed();
  const QByteArray ninja = BytesOf(*v[kLineNinja]);
  const QByteArray jumin = StripChar(BytesOf(*v[kLineJumin]), '-');
  const QByteArray napbu = BytesOf(*v[kLineNapbuNo]);
  const QByteArray napbuPlain = StripChar(napbu, '-');

  // Bank 20: codes other than 31, 32 and 40 go out as UJ, UM or UP with a name.
  const bool x = codeD != QLatin1String("31") && codeD != QLatin1String("32") && codeD != QLatin1String("40");
  const bool ujum = codeD == QLatin1String("UJ") || codeD == QLatin1String("UM");
  QByteArray code20 = x ? (ujum ? codeD.toLatin1() : QByteArray("UP")) : BytesOf(codeD);
  QByteArray name20;
  if (x) name20 = ujum ? ninja : BytesOf(b.codeDNames.value(codeD));

  const QVariant& day = *v[kLineTrsDate];
  const QByteArray dayText =
      day.typeId() == QMetaType::QDate ? QByteArray::number(day.toDate().day()) : BytesOf(day).trimmed();

  const QByteArray codeDBytes = BytesOf(codeD);
  return LineValues{
      v[kLineBankId]->toString().trimmed(),
      StripChar(BytesOf(*v[kLineBankNo]), '-'),
      codeDBytes,
      codeD.size() > 1 ? codeD.mid(1, 1) : codeD,
      code20,
      name20,
      *v[kLineTrsWon],
      dayText,
      ninja,
      c.fullWidthNinja ? QVariant(fullWidthNinja(ninja)) : QVariant(),
      c.hostNinja ? QVariant(ToShiftedDoubleByte(FitText(ninja, 6, true))) : QVariant(),
      c.chkJumin ? QStringLiteral("C") : QStringLiteral(" "),
      jumin,
      napbu,
      napbu.trimmed(),
      c.sendVersion1 ? napbu.trimmed() : jumin,
      c.sendVersion1 ? napbuPlain : jumin,
      *v[kLineId],
      *v[kLineEtcD],
      c.loginBK02405,
      codeD.toUpper() == QLatin1String("0J"),
      c.bankId == QLatin1String("23"),
  };
}

// The line value each data layout's condition reads (-1: none or unknown),
// found once per batch rather than once per line.
std::vector<int> conditionSlots(const TransferLayouts& layouts) {
  std::vector<int> indices;
  for (const TransferDataLayout& d : layouts.data)
    indices.push_back(*d.condition ? lineKeys().indexOf(QString::fromLatin1(d.condition)) : -1);
  return indices;
}

const RecordLayout& dataLayoutFor(const TransferLayouts& layouts, const std::vector<int>& conditions,
                                  const LineValues& values) {
  for (size_t i = 0; i < layouts.data.size(); ++i) {
    const TransferDataLayout& d = layouts.data[i];
    if (!*d.condition) return *d.layout;
    if (conditions[i] >= 0 && values[static_cast<size_t>(conditions[i])].toBool()) return *d.layout;
  }
  return *layouts.data.back().layout;
}

QList<QVariantHash> readyLines(const QList<QVariantHash>& lines) {
  // Each line's ID is read once: a batch holds up to a hundred thousand lines.
  std::vector<std::pair<qint64, const QVariantHash*>> ready;
  ready.reserve(lines.size());
  HashSlots columns({QStringLiteral("State"), QStringLiteral("ID")});
  columns.setCaseInsensitive(true);
  std::vector<const QVariant*> v;
  for (const QVariantHash& l : lines) {
    columns.read(l, v);
    const QVariant& state = *v[0];
    if (!state.isNull() && NumberOf(state).value_or(-99) != 1) continue;
    ready.emplace_back(NumberOf(*v[1]).value_or(0), &l);
  }
  auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(ready.begin(), ready.end(), byId)) std::stable_sort(ready.begin(), ready.end(), byId);
  QList<QVariantHash> out;
  out.reserve(static_cast<qsizetype>(ready.size()));
  for (const auto& r : ready) out.append(*r.second);
  return out;
}

QString batchName(const TransferBatch& b) { return QStringLiteral("자금이체 의뢰(ID %1)").arg(str(b.master, "ID")); }

QString faultMessage(const TransferBatch& b, const QVariantHash* line, const FormatFault& f) {
  QString who = batchName(b);
  if (line) who += QStringLiteral(" 거래인(ID %1)").arg(str(*line, "ID"));
  return DescribeFormatFault(who, f);
}

bool refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// A mod B of the bank 20 end record, in its six-character field.
QByteArray check20Text(qint64 a, qint64 b) {
  const QByteArray t = QByteArray::number(a % b);
  return t.size() < 7 ? PadZero(t, 6, false) : t.right(6);
}

QByteArray check81Text(qint64 value) {
  const QByteArray t = QByteArray::number(value);
  return t.size() > 4 ? t.right(4) : PadZero(t, 4, false);
}

}  // namespace

const TransferLayouts& LayoutsOf(const QString& form) {
  using C = TransferLayouts::Check;
  static const QHash<QString, TransferLayouts> written = {
      {kFormGeneral100, {&general100Start(), {{"", &general100Data()}}, &general100End()}},
      {kFormSavings100, {&savings100Start(), {{"", &savings100Data()}}, &savings100End()}},
      {kFormGeneral80, {&general80Start(), {{kBank23, &general80DataBank23()}, {"", &general80Data()}}, &general80End()}},
      {kFormBank20,
       {&bank20Start(), {{kLoginBK02405, &bank20DataJuminFirst()}, {"", &bank20Data()}}, &bank20End(), C::DigitSums}},
      {kFormBank04, {&bank04Start(), {{kCodeD0J, &bank04Data0J()}, {"", &bank04Data()}}, &bank04End()}},
      {kFormBank05, {&bank05Start(), {{"", &bank05Data()}}, &general80End()}},
      {kFormBank81, {&bank81Start(), {{"", &bank81Data()}}, &bank81End(), C::PasswordTotal}},
  };
  static const TransferLayouts none{};
  auto it = written.constFind(form);
  return it == written.constEnd() ? none : it.value();
}

const QStringList& WrittenTransferForms() {
  static const QStringList names{kFormGeneral100, kFormSavings100, kFormGeneral80, kFormBank20,
                                 kFormBank04,     kFormBank05,     kFormBank81};
  return names;
}

std::vector<const RecordLayout*> AllTransferLayouts() {
  std::vector<const RecordLayout*> all;
  for (const QString& name : WrittenTransferForms()) {
    const TransferLayouts& l = LayoutsOf(name);
    for (const RecordLayout* r : {l.start, l.end})
      if (std::find(all.begin(), all.end(), r) == all.end()) all.push_back(r);
    for (const TransferDataLayout& d : l.data) all.push_back(d.layout);
  }
  return all;
}

bool WriteTransferBlock(const TransferBatch& batch, QByteArray& out, TransferBlockInfo* info, QString* error) {
  const QString bankId = str(batch.master, "BankID").trimmed();
  const SendForm* form = SendFormFor(QStringLiteral("transfer"), {bankId, batch.bank});
  return WriteTransferBlockAs(form ? form->name : QString(), batch, out, info, error);
}

bool WriteTransferBlockAs(const QString& form, const TransferBatch& batch, QByteArray& out, TransferBlockInfo* info,
                          QString* error) {
  const QVariantHash& m = batch.master;
  BatchContext c;
  c.bankId = str(m, "BankID").trimmed();
  c.salaryRule = str(m, "CodeA").startsWith(QLatin1Char('F')) && IsBank05(c.bankId);
  const QString sendVersion = str(batch.bank, "SENDVERSION").trimmed();
  c.sendVersion1 = sendVersion == QLatin1String("1");
  c.chkJumin = col(batch.bank, "ChkJumin").toBool();
  c.loginBK02405 = batch.loginId == QLatin1String("BK02405");

  const TransferLayouts& layouts = LayoutsOf(form);
  if (!layouts.start)
    return refuse(error,
                  QStringLiteral("%1: 은행 %2의 자금이체 송신 양식은 아직 지원하지 않습니다. 이 의뢰는 송신 파일에 "
                                 "쓰지 않았습니다.")
                      .arg(batchName(batch), c.bankId));
  auto dataUses = [&layouts](const char* key) {
    return std::any_of(layouts.data.begin(), layouts.data.end(),
                       [key](const TransferDataLayout& d) { return d.layout->find(key) != nullptr; });
  };
  c.fullWidthNinja = dataUses("NinjaFullWidth");
  c.hostNinja = dataUses("NinjaHost");

  FormatFault fault;
  QByteArray body;
  if (!FormatRecord(*layouts.start, startValues(batch, c), body, &fault))
    return refuse(error, faultMessage(batch, nullptr, fault));
  body.append("\r\n");

  int n = 0;
  qint64 total = 0;
  qint64 check20A = 0, check20B = 0, check81S = 0;
  const std::vector<int> conditions = conditionSlots(layouts);
  for (const QVariantHash& line : readyLines(batch.lines)) {
    const LineValues values = lineValues(batch, c, line);
    QByteArray rec;
    if (!FormatRecord(dataLayoutFor(layouts, conditions, values), lineKeys(), values.data(), rec, &fault))
      return refuse(error, faultMessage(batch, &line, fault));
    // Formatting has accepted the amount as a whole number of its field's size.
    const qint64 won = NumberOf(values[kValTrsWon]).value_or(0);
    ++n;
    total += won;
    if (layouts.check == TransferLayouts::Check::DigitSums) {
      check20A += DigitSum(PadZero(values[kValBankNo].toByteArray(), 15, true));
      check20B += DigitSum(PadZero(QByteArray::number(won), 11, false));
    }
    if (layouts.check == TransferLayouts::Check::PasswordTotal) check81S += DigitSum(rec.mid(3, 7)) * won / 100;
    body.append(rec).append("\r\n");
  }

  QVariantHash end{
      {QStringLiteral("CountPlus2"), n + 2},    {QStringLiteral("Count"), n},
      {QStringLiteral("Total"), total},         {QStringLiteral("BackCode"), col(m, "BackCode")},
      {QStringLiteral("EtcE"), col(m, "EtcE")},
  };
  if (layouts.check == TransferLayouts::Check::DigitSums) {
    // The bank's check divides by the digit sum of the amounts, so a batch
    // without any amount has no check value to give.
    if (check20B == 0)
      return refuse(error,
                    QStringLiteral("%1에 금액이 있는 거래인이 없어 은행 검증값을 만들 수 없습니다. 이 의뢰는 송신 "
                                   "파일에 쓰지 않았습니다.")
                        .arg(batchName(batch)));
    end.insert(QStringLiteral("Check20"), check20Text(check20A, check20B));
  }
  if (layouts.check == TransferLayouts::Check::PasswordTotal) {
    const QDate endDate = DateOf(col(m, "TrsEndDate"));
    const qint64 mmdd = endDate.isValid() ? endDate.month() * 100 + endDate.day() : 0;
    end.insert(QStringLiteral("Check81"), check81Text(mmdd + 5829 + n + total - check81S));
  }
  if (!FormatRecord(*layouts.end, end, body, &fault)) return refuse(error, faultMessage(batch, nullptr, fault));
  body.append("\r\n");

  QByteArray block;
  if (!AppendNeHead(block, batch.loginId, str(m, "SendName"), str(m, "BCode"),
                    NeHeadBlockLength(layouts.start->length, n + 2), &fault))
    return refuse(error, faultMessage(batch, nullptr, fault));
  block.append(body);
  out.append(block);

  if (info) {
    info->form = form;
    info->count = n;
    info->total = total;
    info->hasCollectionTransfer = str(m, "CodeA").trimmed() == QLatin1String("B");
    info->sendVersion = sendVersion;
  }
  if (error) error->clear();
  return true;
}

}  // namespace orvan
