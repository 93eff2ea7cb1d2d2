/*
 * Builds the answer text for one loan block. It checks the block's shape, copies the header,
 * writes a result code into each invoice's loan record, and closes with a trailer formatted from
 * the running counts and sums. The refusals hash decides which code each invoice gets; every other
 * byte passes through unchanged, and each record is followed by CRLF.
 */
#include "loan/loananswer.h"

#include "loan/loanforms.h"
#include "loan/loanresults.h"
#include "platform/cp949.h"

namespace orvan {
namespace {

bool fail(QString* why, const QString& reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

bool AnswerLoanBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, LoanAnswer& out, QString* why) {
  const LoanLayouts& s = LoanSendLayouts();
  const LoanResultLayouts& r = LoanResultLayoutsOf();
  if (records.size() < 2 || !records.first().startsWith("12") || !records.last().startsWith("32"))
    return fail(why, QStringLiteral("구매자금대출 블록의 12 레코드와 32 레코드가 없습니다"));
  for (const QByteArray& rec : records)
    if (rec.size() != kLoanRecordLength)
      return fail(why, QStringLiteral("구매자금대출 레코드의 길이가 148바이트가 아닙니다"));
  // Between header and trailer the records come in pairs: 6 records leave 4, which is two
  // invoices, while 5 would leave 3 and fail.
  if ((records.size() - 2) % 2 != 0) return fail(why, QStringLiteral("구매자금대출 블록의 22 레코드가 짝이 맞지 않습니다"));
  const ParsedRecord head(*s.header, records.first());
  out.bankId = QStringLiteral("21");
  out.corCode = head.trimmed("CorCode");
  out.result = records.first() + "\r\n";
  const LayoutField* code = r.loan.find("CodeH");
  // out's counters and sums are added to, not reset, so they must start at zero; only result is
  // assigned.
  qint64 okWon = 0;
  for (int i = 1; i + 1 < records.size(); i += 2) {
    const QByteArray& bill = records[i];
    QByteArray loan = records[i + 1];
    if (!bill.startsWith("221") || !loan.startsWith("222"))
      return fail(why, QStringLiteral("구매자금대출 블록의 레코드 %1이(가) 22 레코드 짝이 아닙니다").arg(i + 1));
    const std::optional<qint64> won = ParsedRecord(*s.loan, loan).number("DaeChulPrice");
    if (!won) return fail(why, QStringLiteral("구매자금대출 블록의 레코드 %1의 대출금액이 숫자가 아닙니다").arg(i + 2));
    ++out.lines;
    // out.lines has just been incremented, so key 1 is the first invoice, records[1] and
    // records[2].
    const auto refusal = refusals.constFind(out.lines);
    const bool refused = refusal != refusals.constEnd();
    // pos counts from 1. The code is encoded as CP949, then padded with spaces or cut to exactly
    // the field's length, so the record stays 148 bytes long.
    loan.replace(code->pos - 1, code->len,
                 cp949::encode(refused ? refusal.value() : QStringLiteral("0000")).leftJustified(code->len, ' ', true));
    qint64& bucket = refused ? out.refusedWon : okWon;
    if (__builtin_add_overflow(out.total, *won, &out.total) || __builtin_add_overflow(bucket, *won, &bucket))
      return fail(why, QStringLiteral("구매자금대출 블록의 대출금액 합계가 너무 큽니다"));
    if (refused) ++out.refused;
    out.result += bill + "\r\n" + loan + "\r\n";
  }
  // Records includes header and trailer: 3 invoices give 2*3+2 = 8.
  const QVariantHash end{{QStringLiteral("Records"), 2 * out.lines + 2},
                         {QStringLiteral("Count"), out.lines},
                         {QStringLiteral("Sum"), out.total},
                         {QStringLiteral("OkCnt"), out.lines - out.refused},
                         {QStringLiteral("OkWon"), okWon},
                         {QStringLiteral("FailCnt"), out.refused},
                         {QStringLiteral("FailWon"), out.refusedWon}};
  if (!FormatRecord(r.trailer, end, out.result))
    return fail(why, QStringLiteral("구매자금대출 블록의 합계를 쓸 수 없습니다"));
  out.result += "\r\n";
  return true;
}

}  // namespace orvan
