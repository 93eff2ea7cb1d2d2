/*
 * Builds a bank's answer to a trade block. AnswerTradeBlock requires 78-byte records that open
 * with an "11" header, close with a "44" trailer and hold "21"/"22" pairs in between. It echoes
 * each record with family '1' and writes a result record after each pair, carrying a refusal code
 * when refusals has that pair's number. It then adds a trailer with the count and the money sum.
 * When transfers are asked for and at least one pair was accepted, family 2 and family 3 sections
 * follow for the accepted pairs.
 */
#include "trade/tradeanswer.h"

#include "platform/cp949.h"
#include "trade/tradeforms.h"
#include "trade/traderesults.h"

namespace orvan {
namespace {

// Sets the reason only when a pointer is given, and returns false so that callers can return its
// result directly.
bool fail(QString* why, const QString& reason) {
  if (why) *why = reason;
  return false;
}

// Overwrites the last byte with the family and appends CRLF; the index is valid only because every
// record's length was checked beforehand.
QByteArray withFamily(QByteArray record, char family) {
  record[kTradeRecordLength - 1] = family;
  return record + "\r\n";
}

// The transfer accounts of the bank's own making: a paying account and the
// company's receiving account.
const QByteArray kOutAccount = "10020030040";
const QByteArray kInAccount = "50060070080";

}  // namespace

bool AnswerTradeBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, bool transfers,
                      TradeAnswer& out, QString* why) {
  const TradeLayouts& s = TradeSendLayouts();
  const TradeResultLayouts& r = TradeResultLayoutsOf();
  // The size test comes first, so first() and last() are never called on an empty list.
  if (records.size() < 2 || !records.first().startsWith("11") || !records.last().startsWith("44"))
    return fail(why, QStringLiteral("매매정보 블록의 11 레코드와 44 레코드가 없습니다"));
  for (const QByteArray& rec : records)
    if (rec.size() != kTradeRecordLength) return fail(why, QStringLiteral("매매정보 레코드의 길이가 78바이트가 아닙니다"));
  const ParsedRecord head(*s.header, records.first());
  out.bankId = head.trimmed("BankID");
  out.corCode = head.trimmed("CorCode");
  out.result = withFamily(records.first(), '1');

  struct Accepted {
    QByteArray invoice, payment;
  };
  QList<Accepted> accepted;
  // For example, 6 records leave 4 between header and trailer, which is 2 pairs; 5 records leave 3
  // and fail here.
  const int pairs = int(records.size()) - 2;
  if (pairs % 2 != 0) return fail(why, QStringLiteral("매매정보 블록의 21/22 레코드가 짝이 맞지 않습니다"));
  for (int i = 1; i + 1 < records.size(); i += 2) {
    const QByteArray& invoice = records[i];
    const QByteArray& payment = records[i + 1];
    if (!invoice.startsWith("21") || !payment.startsWith("22"))
      return fail(why, QStringLiteral("매매정보 블록의 레코드 %1이(가) 21/22 레코드가 아닙니다").arg(i + 1));
    ++out.lines;
    // m counts pairs from 1 and is the refusals key: the second pair is looked up as 2 and written
    // with Seq "00002".
    const int m = out.lines;
    // A Money field that is missing or unreadable counts as 0.
    const qint64 money = ParsedRecord(*s.payment, payment).number("Money").value_or(0);
    // The total includes refused pairs as well; a refused pair's money is also added to
    // refusedWon.
    out.total += money;
    out.result += withFamily(invoice, '1') + withFamily(payment, '1');
    const auto refusal = refusals.constFind(m);
    QVariantHash result{{QStringLiteral("Seq"), QByteArray::number(m).rightJustified(5, '0')},
                        {QStringLiteral("CodeH"), QByteArray("    ")},
                        {QStringLiteral("Result"), QByteArray()},
                        {QStringLiteral("Family"), QByteArray("1")}};
    if (refusal != refusals.constEnd()) {
      ++out.refused;
      out.refusedWon += money;
      result.insert(QStringLiteral("CodeH"), cp949::encode(refusal.value()));
    } else {
      accepted << Accepted{invoice, payment};
    }
    FormatRecord(r.result, result, out.result);
    out.result += "\r\n";
  }
  FormatRecord(r.trailer,
               {{QStringLiteral("Count"), out.lines}, {QStringLiteral("Sum"), out.total}, {QStringLiteral("Family"), "1"}},
               out.result);
  out.result += "\r\n";
  // Without transfers, or when every pair was refused, the answer ends at the family 1 trailer.
  if (!transfers || accepted.isEmpty()) return true;

  // Family 2 pays each accepted invoice less a commission; family 3 repays it whole.
  for (const char* family : {"2", "3"}) {
    // For Money 10000, family 2 writes OutWon 10000, Commission 500 and InWon 9500, while family 3
    // writes InWon 10000; sum adds up the InWon values.
    const qint64 commission = family[0] == '2' ? 500 : 0;
    FormatRecord(r.transferHeader,
                 {{QStringLiteral("Seq"), QByteArray("00000")},
                  {QStringLiteral("CorCode"), head.bytes("CorCode")},
                  {QStringLiteral("ExeDate"), head.bytes("ProcDate")},
                  {QStringLiteral("CorNo"), head.bytes("CorNo")},
                  {QStringLiteral("ContractNo"), head.bytes("ContractNo")},
                  {QStringLiteral("Family"), family}},
                 out.result);
    out.result += "\r\n";
    qint64 sum = 0;
    int n = 0;
    for (const Accepted& a : accepted) {
      const ParsedRecord invoice(*s.invoice, a.invoice), payment(*s.payment, a.payment);
      const qint64 money = payment.number("Money").value_or(0);
      const qint64 in = money - commission;
      sum += in;
      ++n;
      FormatRecord(r.transfer,
                   {{QStringLiteral("Seq"), QByteArray::number(n).rightJustified(5, '0')},
                    {QStringLiteral("ErrorCode"), QByteArray("    ")},
                    {QStringLiteral("OutBankNo"), kOutAccount},
                    {QStringLiteral("OutWon"), money},
                    {QStringLiteral("Commission"), commission},
                    {QStringLiteral("InWon"), in},
                    {QStringLiteral("InBankNo"), kInAccount},
                    {QStringLiteral("Family"), family}},
                   out.result);
      out.result += "\r\n";
      FormatRecord(r.transferDetail,
                   {{QStringLiteral("Seq"), QByteArray::number(n).rightJustified(9, '0')},
                    {QStringLiteral("GumaeNo"), invoice.bytes("TaxNo").left(11)},
                    {QStringLiteral("MainSaupNo"), invoice.bytes("MainNo")},
                    {QStringLiteral("SubSaupNo"), invoice.bytes("SubNo")},
                    {QStringLiteral("EtcInfo"), payment.bytes("GoodsName")},
                    {QStringLiteral("Family"), family}},
                   out.result);
      out.result += "\r\n";
    }
    // n here equals the number of accepted pairs, and sum is the total of their InWon.
    FormatRecord(r.trailer, {{QStringLiteral("Count"), n}, {QStringLiteral("Sum"), sum}, {QStringLiteral("Family"), family}},
                 out.result);
    out.result += "\r\n";
  }
  return true;
}

}  // namespace orvan
