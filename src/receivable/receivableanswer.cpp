/*
 * Builds the answer to one e-receivable block. It checks the frame and record lengths, copies the
 * header and reads its bank and company codes. It then copies each claim with its result field
 * overwritten and its amount summed, and closes with a result trailer giving counts and sums for
 * accepted and refused claims.
 */
#include "receivable/receivableanswer.h"

#include "platform/cp949.h"
#include "receivable/receivableforms.h"
#include "receivable/receivableresults.h"

namespace orvan {
namespace {

bool fail(QString* why, const QString& reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

bool AnswerReceivableBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, ReceivableAnswer& out,
                           QString* why) {
  const ReceivableLayouts& s = ReceivableSendLayouts();
  const ReceivableResultLayouts& r = ReceivableResultLayoutsOf();
  // Two records are the least: a block with no claims answers with header and trailer only.
  if (records.size() < 2 || !records.first().startsWith("10") || !records.last().startsWith("30"))
    return fail(why, QStringLiteral("외상매출 블록의 10 레코드와 30 레코드가 없습니다"));
  for (const QByteArray& rec : records)
    if (rec.size() != kReceivableRecordLength)
      return fail(why, QStringLiteral("외상매출 레코드의 길이가 148바이트가 아닙니다"));
  const ParsedRecord head(*s.header, records.first());
  out.bankId = head.trimmed("BankID");
  out.corCode = head.trimmed("CorCode");
  out.result = records.first() + "\r\n";
  const LayoutField* code = r.claim.find("Result");
  qint64 okWon = 0;
  // Indexes 1 through size-2 skip the header and the trailer.
  for (int i = 1; i + 1 < records.size(); ++i) {
    QByteArray claim = records[i];
    if (!claim.startsWith("20")) return fail(why, QStringLiteral("외상매출 블록의 레코드 %1이(가) 20 레코드가 아닙니다").arg(i + 1));
    const std::optional<qint64> won = ParsedRecord(*s.claim, claim).number("YSangWon");
    if (!won) return fail(why, QStringLiteral("외상매출 블록의 레코드 %1의 금액이 숫자가 아닙니다").arg(i + 1));
    ++out.lines;
    // out.lines has already been counted, so the first claim looks up refusal 1.
    const auto refusal = refusals.constFind(out.lines);
    const bool refused = refusal != refusals.constEnd();
    // pos is 1-based; the code is padded with spaces or cut to exactly len bytes, so the record
    // keeps its 148 bytes.
    claim.replace(code->pos - 1, code->len,
                  cp949::encode(refused ? refusal.value() : QStringLiteral("0000")).leftJustified(code->len, ' ', true));
    qint64& bucket = refused ? out.refusedWon : okWon;
    // Counters and sums are added to out, not reset, so out should start empty; on overflow false
    // is returned with out partly filled.
    if (__builtin_add_overflow(out.total, *won, &out.total) || __builtin_add_overflow(bucket, *won, &bucket))
      return fail(why, QStringLiteral("외상매출 블록의 금액 합계가 너무 큽니다"));
    if (refused) ++out.refused;
    out.result += claim + "\r\n";
  }
  // With three claims and one refused: Count 5, OkCnt 2, FailCnt 1.
  const QVariantHash end{{QStringLiteral("Count"), out.lines + 2},      {QStringLiteral("Sum"), out.total},
                         {QStringLiteral("OkCnt"), out.lines - out.refused}, {QStringLiteral("OkWon"), okWon},
                         {QStringLiteral("FailCnt"), out.refused},      {QStringLiteral("FailWon"), out.refusedWon}};
  if (!FormatRecord(r.trailer, end, out.result)) return fail(why, QStringLiteral("외상매출 블록의 합계를 쓸 수 없습니다"));
  out.result += "\r\n";
  return true;
}

}  // namespace orvan
