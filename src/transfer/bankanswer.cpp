/*
 * Writes the answer a bank would give to a fund-transfer block that was sent in one of three send
 * forms. The send form's answer form supplies the fixed-length layouts; the start layout whose
 * literals best match the block's first record chooses the line and trailer layouts. Each data
 * record is copied with its result fields set to accepted, or to refused with the code from
 * refusals. The trailer's counts and sums are then rewritten from those lines. The records go into
 * out.result, each ending in CR LF, the totals into out; a block that does not fit the form
 * returns false with the reason in why.
 */
#include "transfer/bankanswer.h"

#include "common/fixedwidth.h"
#include "forms/forms.h"
#include "platform/cp949.h"
#include "send/recordlayout.h"
#include "transfer/transferforms.h"

namespace orvan {
namespace {

// The number of literal fields serves as a layout's specificity score in familyOf.
int literalCount(const RecordLayout& layout) {
  int n = 0;
  for (const LayoutField& f : layout.fields)
    if (f.notation == Notation::Literal) ++n;
  return n;
}

// The answer layouts of a record family: the start layout whose literals the
// block's first record matches most closely, and the line and trailer
// layouts in the same place (or the usual ones).
struct Family {
  const RecordLayout* header = nullptr;
  const RecordLayout* line = nullptr;
  const RecordLayout* trailer = nullptr;
};

// Among the start layouts whose literals match, the one with the most literals wins, and on a tie
// the earlier one stays; with layouts of 1 and 2 literals both matching, the second is chosen.
// header stays null when none match.
Family familyOf(const FormRecords& r, const QByteArray& start) {
  Family f;
  int best = -1;
  for (size_t i = 0; i < r.start.size(); ++i) {
    const RecordLayout& l = *r.start[i];
    if (!ParsedRecord(l, start).literalsMatch()) continue;
    const int score = literalCount(l);
    if (score <= best) continue;
    best = score;
    f.header = &l;
    // When the form lists fewer data or end layouts than start layouts, the first of each is used;
    // this assumes both lists hold at least one layout.
    f.line = i < r.data.size() ? r.data[i] : r.data.front();
    f.trailer = i < r.end.size() ? r.end[i] : r.end.front();
  }
  return f;
}

// Layout positions are 1-based, hence pos - 1; a key the layout does not hold leaves the record
// unchanged, so the same calls serve every family.
void place(QByteArray& record, const RecordLayout& layout, const char* key, const QByteArray& value) {
  const LayoutField* f = layout.find(key);
  if (!f) return;
  // Numeric notations are zero-padded to the field length and all others are blank-padded text.
  const bool digits = f->notation == Notation::N || f->notation == Notation::Number || f->notation == Notation::Zeros;
  record.replace(f->pos - 1, f->len, digits ? PadZero(value, f->len, false) : PadText(value, f->len, true));
}

// A missing or unreadable number counts as 0.
qint64 numberIn(const QByteArray& record, const RecordLayout& layout, const char* key) {
  return ParsedRecord(layout, record).number(key).value_or(0);
}

// The NACF trailer's pairs besides the processed (first) and failed (third).
constexpr const char* kOtherPairs[] = {"Cnt2", "Won2", "Cnt4", "Won4", "Cnt5", "Won5",
                                       "Cnt6", "Won6", "Cnt7", "Won7", "Cnt8", "Won8"};

}  // namespace

bool AnswersTransferBankForm(const QString& sendForm) {
  return sendForm == kFormBank21 || sendForm == kFormBank03 || sendForm == kFormNacf;
}

// records begin with the start record and end with the trailer, so a block needs at least two.
bool AnswerTransferBankBlock(const QString& sendForm, const QList<QByteArray>& records,
                             const QHash<int, QString>& refusals, TransferBankAnswer& out, QString* why) {
  auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  const SendForm* form = SendFormByName(sendForm);
  const ReceivedForm* answer = form ? AnswerFormOf(*form) : nullptr;
  if (!answer) return fail(QStringLiteral("%1 양식에 답할 결과 양식이 없습니다").arg(sendForm));
  if (records.size() < 2) return fail(QStringLiteral("시작 레코드와 끝 레코드가 없습니다"));
  const FormRecords& r = answer->records;
  // Every record, start and trailer included, must have exactly the answer form's record length.
  for (const QByteArray& rec : records)
    if (rec.size() != r.length) return fail(QStringLiteral("레코드의 길이가 양식과 다릅니다"));

  QByteArray header = records.first();
  const Family family = familyOf(r, header);
  if (!family.header) return fail(QStringLiteral("시작 레코드가 결과 양식의 어느 시작 레코드에도 맞지 않습니다"));
  // Where the answer carries the batch kind in byte 3, the bank moves it
  // there from byte 2.
  if (const LayoutField* kind = family.header->find("CodeA"); kind && kind->pos == 3) header[2] = header[1];
  out.answerForm = answer->name;
  const ParsedRecord head(*family.header, header);
  // kigwanId stays -1 when the start layout has no KiGwanID field; batchId is -1 when ID does not
  // read as a number.
  out.kigwanId = family.header->find("KiGwanID") ? int(head.number("KiGwanID").value_or(-1)) : -1;
  out.batchId = head.number("ID").value_or(-1);
  out.corCode = head.trimmed("CorCode");
  out.result = header + "\r\n";

  // A literal first field holds its text in key, so a line layout starting with the literal "D"
  // makes every data record start with 'D'; a layout without one leaves lineKind 0 and skips the
  // check.
  const char lineKind = family.line->fields.front().notation == Notation::Literal ? family.line->fields.front().key[0] : 0;
  for (int i = 1; i + 1 < records.size(); ++i) {
    QByteArray rec = records[i];
    if (lineKind && rec.at(0) != lineKind)
      return fail(QStringLiteral("자료 레코드 %1의 구분이 양식과 다릅니다").arg(i + 1));
    const int place1 = i;
    const qint64 won = numberIn(rec, *family.line, "TrsWon");
    const auto refusal = refusals.constFind(place1);
    const bool refused = refusal != refusals.constEnd();
    // A refused line of 50000 gets CodeG "N", the bank's CP949 code in CodeH, MiWon 50000 and
    // Processed 0; an accepted one gets "Y", "0000", MiWon 0 and Processed 50000.
    place(rec, *family.line, "CodeG", refused ? "N" : "Y");
    place(rec, *family.line, "CodeH", refused ? cp949::encode(refusal.value()) : QByteArray("0000"));
    place(rec, *family.line, "MiWon", QByteArray::number(refused ? won : 0));
    place(rec, *family.line, "Processed", QByteArray::number(refused ? 0 : won));
    ++out.lines;
    out.total += won;
    if (refused) {
      ++out.refused;
      out.refusedWon += won;
    }
    out.result += rec + "\r\n";
  }

  QByteArray trailer = records.last();
  const RecordLayout& t = *family.trailer;
  // The trailer's literals must match its layout before any count is rewritten.
  if (!ParsedRecord(t, trailer).literalsMatch()) return fail(QStringLiteral("끝 레코드가 양식과 다릅니다"));
  // Three lines totalling 90000 with one refusal of 20000 give Count 3, Total 90000, OkCnt 2,
  // OkWon 70000, FailCnt 1 and FailWon 20000.
  place(trailer, t, "Count", QByteArray::number(out.lines));
  place(trailer, t, "Total", QByteArray::number(out.total));
  place(trailer, t, "OkCnt", QByteArray::number(out.lines - out.refused));
  place(trailer, t, "OkWon", QByteArray::number(out.total - out.refusedWon));
  place(trailer, t, "FailCnt", QByteArray::number(out.refused));
  place(trailer, t, "FailWon", QByteArray::number(out.refusedWon));
  // The remaining NACF pairs are zeroed; on trailers without those keys, place changes nothing.
  for (const char* key : kOtherPairs) place(trailer, t, key, "0");
  out.result += trailer + "\r\n";
  return true;
}

}  // namespace orvan
