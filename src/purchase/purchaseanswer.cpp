/*
 * Builds the answer to one card transfer block. The H, D and T records are echoed with their first
 * five bytes replaced, and each D record carries either a four-byte refusal code or a twelve-digit
 * approval number. Alongside, a company-information file is built: a header, one record per
 * accepted line and a trailer with their count. That file is kept only when some line was
 * accepted. Line counts and won totals, both overall and refused, go into the PurchaseAnswer.
 */
#include "purchase/purchaseanswer.h"

#include "platform/cp949.h"
#include "purchase/purchaseforms.h"
#include "purchase/purchaseresults.h"

namespace orvan {
namespace {

bool fail(QString* why, const QString& reason) {
  if (why) *why = reason;
  return false;
}

// Overwrites the first five bytes with "GM101" and keeps the length and every other byte of the
// record.
QByteArray answered(QByteArray record) {
  record.replace(0, 5, "GM101");
  return record;
}

}  // namespace

bool AnswerPurchaseBlock(const QList<QByteArray>& records, const QHash<int, QString>& refusals, const QDate& today,
                         PurchaseAnswer& out, QString* why) {
  const PurchaseLayouts& s = PurchaseSendLayouts();
  const PurchaseResultLayouts& r = PurchaseResultLayoutsOf();
  const CompanyInfoLayouts& c = CompanyInfoLayoutsOf();
  // Nothing is built until the block has at least an H and a T record and every record is exactly
  // kPurchaseRecordLength bytes. This keeps the fixed offsets used below inside each record.
  if (records.size() < 2 || !records.first().startsWith("GM100H") || !records.last().startsWith("GM100T"))
    return fail(why, QStringLiteral("구매카드 블록의 H 레코드와 T 레코드가 없습니다"));
  for (const QByteArray& rec : records)
    if (rec.size() != kPurchaseRecordLength) return fail(why, QStringLiteral("구매카드 레코드의 길이가 198바이트가 아닙니다"));
  const ParsedRecord head(*s.header, records.first());
  out.bankId = QString::fromLatin1(records.first().mid(6, 2)).trimmed();
  out.corCode = head.trimmed("CorCode");
  // Gubun "1" gives part "8". Any other value, blank included, gives "9".
  out.part = head.trimmed("Gubun") == QLatin1String("1") ? QStringLiteral("8") : QStringLiteral("9");
  out.result = answered(records.first()) + "\r\n";

  const QByteArray date = today.toString(QStringLiteral("yyyyMMdd")).toLatin1();
  QByteArray companies;
  FormatRecord(c.header, {{QStringLiteral("Code"), QByteArray("GM901")}, {QStringLiteral("SendDate"), date},
                          {QStringLiteral("WorkDate"), date}},
               companies);
  companies += "\r\n";
  int members = 0;
  // The loop covers only the records between the first and the last. A block of just H and T never
  // enters it, and lines stays 0.
  for (int i = 1; i + 1 < records.size(); ++i) {
    const QByteArray& line = records[i];
    if (!line.startsWith("GM100D"))
      return fail(why, QStringLiteral("구매카드 블록의 레코드 %1이(가) D 레코드가 아닙니다").arg(i + 1));
    ++out.lines;
    const ParsedRecord sent(*s.line, line);
    const qint64 amt = sent.number("Amt").value_or(0);
    out.total += amt;
    QByteArray rec = answered(line);
    QByteArray code = "    ", appNo = "            ";
    // Refusals are keyed by 1-based line number, and out.lines is incremented before the lookup,
    // so the first D record looks up key 1.
    const auto refusal = refusals.constFind(out.lines);
    if (refusal != refusals.constEnd()) {
      ++out.refused;
      out.refusedWon += amt;
      // The encoded code is padded or cut to exactly four bytes. For example, "12" becomes "12  ".
      code = cp949::encode(refusal.value()).leftJustified(4, ' ', true);
    } else {
      // Twelve digits, as the card company's approval numbers run.
      appNo = QByteArray::number(700000000000LL + qint64(out.lines) * 1001);
      ++members;
      // The company record takes the sent real-name number, bank, account and card number, and
      // fills name, address and phone with fixed placeholder text.
      FormatRecord(c.company,
                   {{QStringLiteral("Change"), QByteArray("1")},
                    {QStringLiteral("SaupNo"), sent.bytes("SaupNo")},
                    {QStringLiteral("Comp"), cp949::encode(QStringLiteral("가맹업체 %1").arg(sent.trimmed("SaupNo")))},
                    {QStringLiteral("Owner"), QByteArray()},
                    {QStringLiteral("ZipCD"), QByteArray("100101")},
                    {QStringLiteral("Addr"), cp949::encode(QStringLiteral("서울특별시 중구"))},
                    {QStringLiteral("Tel"), QByteArray("02-000-0000")},
                    {QStringLiteral("BankID"), sent.bytes("BankID")},
                    {QStringLiteral("BankNo"), sent.bytes("BankNo")},
                    {QStringLiteral("Depositor"), QByteArray()},
                    {QStringLiteral("JoinNo"), sent.bytes("JoinNo")}},
                   companies);
      companies += "\r\n";
    }
    // The result layout gives 1-based positions, hence pos - 1. A refused line keeps twelve blank
    // approval bytes, and an accepted line keeps four blank code bytes.
    const LayoutField* result = r.line.find("Result");
    const LayoutField* approval = r.line.find("AppNo");
    rec.replace(result->pos - 1, result->len, code);
    rec.replace(approval->pos - 1, approval->len, appNo);
    out.result += rec + "\r\n";
  }
  QByteArray trailer = answered(records.last());
  const ParsedRecord sentEnd(*s.trailer, records.last());
  // The T record's count must equal the number of D records seen. A count that does not read as a
  // number becomes -1, which never matches.
  if (sentEnd.number("Count").value_or(-1) != out.lines)
    return fail(why, QStringLiteral("구매카드 블록의 T 레코드 건수가 D 레코드 수와 다릅니다"));
  out.result += trailer + "\r\n";
  FormatRecord(c.trailer, {{QStringLiteral("Code"), QByteArray("GM901")}, {QStringLiteral("Count"), members}}, companies);
  companies += "\r\n";
  // With no accepted line, companies is left empty even though its header and trailer were
  // formatted.
  if (members > 0) out.companies = companies;
  return true;
}

}  // namespace orvan
