/*
 * Builds a plausible statement file for one collection or notes form from a seeded
 * QRandomGenerator, so the same request always yields the same bytes. Each part is a values hash
 * laid out by the form's header, line, second or trailer layout through FormatRecord and ended by
 * CR LF. The file is one header, then the lines (two records per note), then one trailer. Counts
 * and sums are kept while the lines are drawn, so the trailer states totals that agree with the
 * lines. GenerateStatement picks the collection or notes builder from form.notes.
 */
#include "statements/statementgenerator.h"

#include <QRandomGenerator>
#include <QVariantHash>

#include "platform/cp949.h"

namespace orvan {
namespace {

// Pool the payer and drawee names are drawn from by rng.bounded; kCompanies below supplies the
// note issuers the same way.
const char* const kNames[] = {"김민준", "이서연", "박지훈", "최수아", "정도윤", "강하은", "조예준", "윤지우",
                              "장서준", "임하린", "한유진", "오세훈", "서지민", "신동현", "권나연", "황민재"};
const char* const kCompanies[] = {"대한상사", "우리물산", "한빛산업", "새롬유통", "동해기계", "푸른식품"};

// A Korean name as the host writes it, between shift-out and shift-in when
// it fits the field so.
QByteArray hostName(const char* name, int width) {
  // CP949 writes each Hangul syllable as two bytes. The name is wrapped in shift-out/shift-in only
  // when the wrapped bytes fit. For example, three syllables are 6 bytes: in a 12-byte field they
  // become 8 bytes with the shift codes, but in a 7-byte field 6 + 2 overflows.
  const QByteArray bytes = cp949::encode(QString::fromUtf8(name));
  if (bytes.size() + 2 <= width) return QByteArray("\x0E") + bytes + QByteArray("\x0F");
  // The cut is to an even byte count so a two-byte syllable is never split; in the 7-byte example,
  // 7 & ~1 = 6 keeps all three syllables. A width of 0, from a field the layout lacks, gives an
  // empty name.
  return bytes.left(width & ~1);
}

// Width of a field in the layout, or 0 when the layout has no such key, which makes hostName
// return nothing.
int widthOf(const RecordLayout& l, const char* key) {
  const LayoutField* f = l.find(key);
  return f ? f->len : 0;
}

QByteArray record(const RecordLayout& layout, const QVariantHash& values) {
  QByteArray out;
  FormatRecord(layout, values, out);
  return out + "\r\n";
}

// Draws a day of movements on one account. It starts from a random balance and tracks the running
// balance, so each line's ExJanWon follows from the one before.
QByteArray collection(const StatementForm& f, const StatementRequest& r) {
  QRandomGenerator rng(r.seed);
  const QDate day = r.day;
  // TrsDate is the day after the movements; the period start and end are both the movement day.
  QVariantHash head{{QStringLiteral("CodeA"), QStringLiteral("A")},
                    {QStringLiteral("CorCode"), r.corCode},
                    {QStringLiteral("BankID"), r.bankId},
                    {QStringLiteral("TrsDate"), day.addDays(1)},
                    {QStringLiteral("WSDate"), day},
                    {QStringLiteral("WEDate"), day},
                    {QStringLiteral("WTime"), QStringLiteral("063000")},
                    {QStringLiteral("ReTrs"), QStringLiteral(" ")},
                    {QStringLiteral("VANCODE"), QStringLiteral("ORVAN")}};
  QByteArray out = record(f.header, head);
  // Made-up account: "1002" followed by the seed modulo 10^8 in eight zero-padded digits, e.g.
  // seed 1 gives "100200000001".
  const QString account = r.account.isEmpty() ? QStringLiteral("1002%1").arg(r.seed % 100000000, 8, 10, QLatin1Char('0'))
                                              : r.account;
  // When the layout writes ExDate in N notation, the date goes in as four-digit MMdd text. The
  // reader turns that back into a full date by counting back from the period end.
  const LayoutField* dateField = f.line.find("ExDate");
  const QVariant movementDay = dateField && dateField->notation == Notation::N
                                   ? QVariant(day.toString(QStringLiteral("MMdd")))
                                   : QVariant(day);
  // Opening balance between 5,000,000 and 9,999,999.
  qint64 balance = 5000000 + qint64(rng.bounded(5000000));
  qint64 in = 0, inWon = 0, out_ = 0, outWon = 0;
  for (int i = 0; i < r.lines; ++i) {
    // About eight movements in ten are deposits.
    const bool deposit = rng.bounded(10) < 8;
    // Amounts run from 1,000 to 500,000 in steps of 1,000.
    const qint64 won = (1 + qint64(rng.bounded(500))) * 1000;
    // A withdrawal larger than the balance is dropped, so the balance never goes negative. The
    // file can then hold fewer lines than r.lines, and InNo numbers skip the dropped index.
    if (!deposit && won > balance) continue;
    balance += deposit ? won : -won;
    if (deposit) {
      ++in;
      inWon += won;
    } else {
      ++out_;
      outWon += won;
    }
    // The name is drawn even for withdrawals, which keeps the random sequence the same whatever
    // kind of movement comes.
    const char* name = kNames[rng.bounded(int(std::size(kNames)))];
    QVariantHash line{{QStringLiteral("BankID"), r.bankId},
                      {QStringLiteral("BankNo"), account},
                      {QStringLiteral("ExDate"), movementDay},
                      {QStringLiteral("CodeJ"), deposit ? (f.totals == StatementTotals::Bank81 ? "1" : "11")
                                                        : (f.totals == StatementTotals::Bank81 ? "2" : "21")},
                      {QStringLiteral("CodeD"), deposit ? QStringLiteral("01") : QStringLiteral("02")},
                      {QStringLiteral("ExWon"), won},
                      {QStringLiteral("ExJanWon"), balance},
                      {QStringLiteral("sign"), QStringLiteral(" ")},
                      {QStringLiteral("LocalBank"), QStringLiteral("0012")},
                      {QStringLiteral("CodeK"), QStringLiteral("01")},
                      {QStringLiteral("InNo"), QStringLiteral("%1").arg(100000 + i)},
                      {QStringLiteral("InName"), deposit ? hostName(name, widthOf(f.line, "InName")) : QByteArray()},
                      {QStringLiteral("TaWon"), 0}};
    out += record(f.line, line);
  }
  // The record count includes the header and trailer: 20 movements give records = 22.
  const qint64 lines = in + out_;
  // One hash carries the figures of every trailer kind. OkIn equals In and every cancellation
  // figure is 0 because nothing is refused. JanWon is the balance after the last movement.
  QVariantHash t{{QStringLiteral("records"), lines + 2},
                 {QStringLiteral("RcvNo"), lines},
                 {QStringLiteral("RcvWon"), inWon + outWon},
                 {QStringLiteral("InNo"), in},
                 {QStringLiteral("InWon"), inWon},
                 {QStringLiteral("OkInNo"), in},
                 {QStringLiteral("OkInWon"), inWon},
                 {QStringLiteral("JanWon"), balance},
                 {QStringLiteral("OutNo"), out_},
                 {QStringLiteral("OutWon"), outWon},
                 {QStringLiteral("InXNo"), 0},
                 {QStringLiteral("InXWon"), 0},
                 {QStringLiteral("OutXNo"), 0},
                 {QStringLiteral("OutXWon"), 0},
                 {QStringLiteral("count1"), in},
                 {QStringLiteral("won1"), inWon},
                 {QStringLiteral("count2"), out_},
                 {QStringLiteral("won2"), outWon}};
  return out + record(f.trailer, t);
}

// Draws r.lines notes. Each note's fields go into one hash that both of the note's records are
// laid out from.
QByteArray notes(const StatementForm& f, const StatementRequest& r) {
  QRandomGenerator rng(r.seed);
  const QDate day = r.day;
  QVariantHash head{{QStringLiteral("CodeA"), QStringLiteral("A")},   {QStringLiteral("CorCode"), r.corCode},
                    {QStringLiteral("BankID"), r.bankId},             {QStringLiteral("WDate"), day.addDays(1)},
                    {QStringLiteral("WsDate"), day},                  {QStringLiteral("WeDate"), day},
                    {QStringLiteral("VANCODE"), QStringLiteral("ORVAN")}};
  QByteArray out = record(f.header, head);
  // Made-up account: "2002" followed by the seed modulo 10^7 in seven zero-padded digits.
  const QString account = r.account.isEmpty() ? QStringLiteral("2002%1").arg(r.seed % 10000000, 7, 10, QLatin1Char('0'))
                                              : r.account;
  qint64 won = 0, paid = 0, paidWon = 0;
  const int noteWidth = widthOf(f.line, "NoteNo");
  for (int i = 0; i < r.lines; ++i) {
    // Note amounts run from 100,000 to 30,000,000 in steps of 100,000.
    const qint64 amount = (1 + qint64(rng.bounded(300))) * 100000;
    // About one note in four is paid; it gets CodeL "02" and counts in OKNo/OKWon.
    const bool isPaid = rng.bounded(4) == 0;
    won += amount;
    if (isPaid) {
      ++paid;
      paidWon += amount;
    }
    QVariantHash n{{QStringLiteral("BankNo"), account},
                   {QStringLiteral("ExDate"), day},
                   {QStringLiteral("NoteNo"), QStringLiteral("AB%1").arg(r.seed % 1000 * 1000 + i, noteWidth - 2, 10,
                                                                         QLatin1Char('0'))},
                   {QStringLiteral("PenWon"), amount},
                   {QStringLiteral("NoteWon"), amount},
                   {QStringLiteral("GgDate"), day.addDays(30 + int(rng.bounded(90)))},
                   {QStringLiteral("NoteJong"), widthOf(f.line, "NoteJong") == 1 ? QStringLiteral("1") : QStringLiteral("01")},
                   {QStringLiteral("CodeL"), isPaid ? QStringLiteral("02") : QStringLiteral("01")},
                   {QStringLiteral("ChDate"), day},
                   {QStringLiteral("ChNo"), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
                   {QStringLiteral("kind"), QStringLiteral("G")},
                   {QStringLiteral("CodeM"), QStringLiteral("1")},
                   {QStringLiteral("GBankID"), r.bankId},
                   {QStringLiteral("GLBank"), cp949::encode(QStringLiteral("본점"))},
                   {QStringLiteral("BalName"),
                    hostName(kCompanies[rng.bounded(int(std::size(kCompanies)))], widthOf(f.second, "BalName"))},
                   {QStringLiteral("SuName"), hostName(kNames[rng.bounded(int(std::size(kNames)))],
                                                       widthOf(f.second, "SuName"))},
                   {QStringLiteral("SuCode1"), QStringLiteral("S1")},
                   {QStringLiteral("SuCode2"), QStringLiteral("S2")},
                   {QStringLiteral("SuCode3"), QStringLiteral("S3")},
                   {QStringLiteral("SuCode4"), QStringLiteral("S4")},
                   {QStringLiteral("GupCode"), QStringLiteral("0012")},
                   {QStringLiteral("SsWon"), 500}};
    // The first and second records are laid out from the same hash, so the pair always describes
    // one note.
    out += record(f.line, n) + record(f.second, n);
  }
  // Two records per note plus header and trailer: 20 notes give 42 records. Cancellation, return
  // and split counts are 0.
  QVariantHash t{{QStringLiteral("records"), 2 + 2 * r.lines}, {QStringLiteral("RcvNo"), r.lines},
                 {QStringLiteral("RcvWon"), won},              {QStringLiteral("OKNo"), paid},
                 {QStringLiteral("OKWon"), paidWon},           {QStringLiteral("CanNo"), 0},
                 {QStringLiteral("BanNo"), 0},                 {QStringLiteral("BunNo"), 0},
                 {QStringLiteral("JunNo"), 0}};
  return out + record(f.trailer, t);
}

}  // namespace

// Chooses the builder from form.notes; the request is used as given.
QByteArray GenerateStatement(const StatementForm& form, const StatementRequest& request) {
  return form.notes ? notes(form, request) : collection(form, request);
}

}  // namespace orvan
