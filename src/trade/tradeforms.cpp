/*
 * Builds the trade-information send block: the four fixed-width record descriptions, the
 * conversion of free text into the host's shift-coded form, and the writer that puts them
 * together. WriteTradeBlock formats the header from the batch row. It then writes an invoice
 * record and a payment record for each ready line with a running sequence number, and a trailer
 * with their count and sum. Only when every record succeeds does it put the NEHEAD line in front
 * and append both to `out`. Goods and other information pass through HostText and then FitHostText
 * to fit their 20 and 14 byte fields.
 */
#include "trade/tradeforms.h"

#include "common/fixedwidth.h"
#include "platform/cp949.h"
#include "send/nehead.h"

namespace orvan {
namespace {

using N = Notation;

// Start positions count from 1, and the fields tile the record exactly: the last blank run starts
// at 70 and is 9 wide, ending at byte 78.
const RecordLayout& headerLayout() {
  static const RecordLayout l("trade header", kTradeRecordLength,
                              {
                                  {1, 2, N::Literal, "11"},
                                  {3, 5, N::Literal, "00000"},
                                  {8, 12, N::A, "CorCode"},
                                  {20, 2, N::A, "BankID"},
                                  {22, 1, N::A, "Gubun"},
                                  {23, 8, N::Date8, "InfoDate"},
                                  {31, 8, N::Date8, "ProcDate"},
                                  {39, 13, N::N, "CorNo"},
                                  {52, 13, N::N, "ContractNo"},
                                  {65, 5, N::Literal, "GUMAE"},
                                  {70, 9, N::Blanks},
                              });
  return l;
}

// The invoice fields end at 73, and the five blanks from 74 fill the record to 78.
const RecordLayout& invoiceLayout() {
  static const RecordLayout l("trade invoice", kTradeRecordLength,
                              {
                                  {1, 2, N::Literal, "21"},
                                  {3, 5, N::Number, "Seq", "일련번호"},
                                  {8, 10, N::N, "MainNo"},
                                  {18, 10, N::N, "SubNo"},
                                  {28, 15, N::A, "TaxNo"},
                                  {43, 8, N::Date8, "TaxDate"},
                                  {51, 8, N::Date8, "TradeDate"},
                                  {59, 15, N::Number, "TaxMoney", "세금계산서발급액"},
                                  {74, 5, N::Blanks},
                              });
  return l;
}

// A single blank at byte 65 separates EtcInfo from ExeDate, and five blanks from 74 close the
// record.
const RecordLayout& paymentLayout() {
  static const RecordLayout l("trade payment", kTradeRecordLength,
                              {
                                  {1, 2, N::Literal, "22"},
                                  {3, 5, N::Number, "Seq", "일련번호"},
                                  {8, 15, N::Number, "Money", "대금지급금액"},
                                  {23, 8, N::Date8, "TranDate"},
                                  {31, 20, N::A, "GoodsName"},
                                  {51, 14, N::A, "EtcInfo"},
                                  {65, 1, N::Blanks},
                                  {66, 8, N::Date8, "ExeDate"},
                                  {74, 5, N::Blanks},
                              });
  return l;
}

// The trailer's Count is 7 digits and its Sum 15, the same width as each line's Money field.
const RecordLayout& trailerLayout() {
  static const RecordLayout l("trade trailer", kTradeRecordLength,
                              {
                                  {1, 2, N::Literal, "44"},
                                  {3, 5, N::Literal, "99999"},
                                  {8, 7, N::Number, "Count", "건수"},
                                  {15, 15, N::Number, "Sum", "대금지급금액 합계"},
                                  {30, 49, N::Blanks},
                              });
  return l;
}

// The blank, A-Z, 0-9, "@" and the punctuation the host's single-byte
// table holds.
bool hostSafe(QChar c) {
  // The character is upper-cased only for the test, so lower-case letters count as safe, while the
  // run written out keeps the original case.
  const char16_t u = c.toUpper().unicode();
  if (u == u' ' || u == u'@' || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return true;
  static const QString punctuation = QStringLiteral("!#$%^&*()-_+=|\\,.?<>/:;\"{[}]");
  return punctuation.contains(QChar(u));
}

// Rows: the batch held as values, or a line as preparation streams it.
template <class Row>
QVariant col(const Row& row, const QString& name) { return RowValue(row, name); }

template <class Row>
QString text(const Row& row, const char* name) { return col(row, QString::fromLatin1(name)).toString(); }

// Business, contract and invoice numbers go out as their digits and letters
// only: the boxes accept them with hyphens and blanks.
template <class Row>
QByteArray plainNumber(const Row& row, const char* name) {
  // The hyphens go first and then the blanks, so "123-45 678" goes out as "12345678".
  return StripChar(StripChar(BytesOf(col(row, QString::fromLatin1(name))), '-'), ' ');
}

bool refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

const TradeLayouts& TradeSendLayouts() {
  static const TradeLayouts l{&headerLayout(), &invoiceLayout(), &paymentLayout(), &trailerLayout()};
  return l;
}

QByteArray HostText(const QString& text) {
  QByteArray out;
  int runs = 0;
  qsizetype i = 0;
  // Each maximal run of characters that are all safe or all unsafe counts once, blank runs
  // included, so only ten runs are read and any text after them is left out.
  while (i < text.size() && runs < 10) {
    const bool safe = hostSafe(text[i]);
    qsizetype end = i;
    while (end < text.size() && hostSafe(text[end]) == safe) ++end;
    const QString run = text.mid(i, end - i);
    ++runs;
    i = end;
    // Blanks are safe, so a run that trims to nothing is a blank gap between two unsafe runs, or
    // unsafe whitespace. For example, "가 나" gives 0E 가 0F 0E 나 0F, with the blank dropped.
    if (run.trimmed().isEmpty()) continue;
    if (safe) {
      out += cp949::encode(run);
    } else {
      out += '\x0E';
      out += cp949::encode(run);
      out += '\x0F';
    }
  }
  return out;
}

// Worked cut with width 5 and host 0E A1A1 B0B0 0F: the walk stops with lastStart 3, the five
// bytes kept end in a half character, so they are cut back to 0E A1A1 and closed with 0F, giving
// four bytes.
QByteArray FitHostText(const QByteArray& host, int width) {
  if (host.size() <= width) return host;
  // Walk the kept bytes from the start: inside a shifted run every
  // character is two bytes, and whether byte `width` is a lead or a trail
  // byte can only be told from there.
  bool shifted = false;
  qsizetype lastStart = 0;  // where the character holding byte `width` starts
  // A two-byte character can carry `i` past `width`; lastStart still marks where that character
  // began.
  for (qsizetype i = 0; i < width;) {
    const auto c = static_cast<unsigned char>(host[i]);
    lastStart = i;
    if (c == 0x0E) {
      shifted = true;
      ++i;
    } else if (c == 0x0F) {
      shifted = false;
      ++i;
    } else if (cp949::isLeadByte(c)) {
      i += 2;
    } else {
      ++i;
    }
  }
  // A shift-out as the very last byte would open a run of nothing.
  if (static_cast<unsigned char>(host[width - 1]) == 0x0E) return host.left(width - 1);
  QByteArray out = host.left(width);
  if (!shifted) return out;
  // The run stays open at the cut: the character that reaches byte `width`
  // gives way to the shift-in, whole.
  out.truncate(lastStart);
  // With width 2 and host 0E A1A1 0F, the cut back leaves only 0E, so the run is dropped and the
  // result is empty.
  if (!out.isEmpty() && static_cast<unsigned char>(out.back()) == 0x0E) {
    out.chop(1);  // nothing left of the run
    return out;
  }
  out += '\x0F';
  return out;
}

// Records are gathered in `body`, so a failure at any record returns before `out` is touched.
bool WriteTradeBlock(const TradeBatch& batch, QByteArray& out, TradeBlockInfo* info, QString* error) {
  const QVariantHash& m = batch.master;
  const QString who = QStringLiteral("매매정보 의뢰(ID %1)").arg(text(m, "ID"));
  const TradeLayouts& l = TradeSendLayouts();
  FormatFault fault;
  QByteArray body;
  QVariantHash head{{QStringLiteral("CorCode"), col(m, QStringLiteral("CorCode"))},
                    {QStringLiteral("BankID"), text(m, "BankID").trimmed()},
                    {QStringLiteral("Gubun"), text(m, "Gubun").trimmed()},
                    {QStringLiteral("InfoDate"), col(m, QStringLiteral("InfoDate"))},
                    {QStringLiteral("ProcDate"), col(m, QStringLiteral("ProcDate"))},
                    {QStringLiteral("CorNo"), plainNumber(m, "CorNo")},
                    {QStringLiteral("ContractNo"), plainNumber(m, "ContractNo")}};
  if (!FormatRecord(*l.header, head, body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  TradeBlockInfo written;
  for (LineCursor line(batch.lines); line.next();) {
    const int i = line.place();
    const QVariant state = col(line, QStringLiteral("State"));
    // A line with a null State is written. Any other State is written only if it reads as the
    // number 1; a non-numeric one becomes -99 and is skipped.
    if (!state.isNull() && NumberOf(state).value_or(-99) != 1) continue;
    // Seq counts only the lines written, so skipped lines leave no gap: the first ready line after
    // one skipped line still gets 1.
    const int seq = written.count + 1;
    const QString lineWho = who + QStringLiteral(" 거래인(ID %1)").arg(text(line, "ID"));
    const QVariantHash invoice{{QStringLiteral("Seq"), seq},
                               {QStringLiteral("MainNo"), plainNumber(line, "MainNo")},
                               {QStringLiteral("SubNo"), plainNumber(line, "SubNo")},
                               {QStringLiteral("TaxNo"), plainNumber(line, "TaxNo")},
                               {QStringLiteral("TaxDate"), col(line, QStringLiteral("TaxDate"))},
                               {QStringLiteral("TradeDate"), col(line, QStringLiteral("TradeDate"))},
                               {QStringLiteral("TaxMoney"), col(line, QStringLiteral("TaxMoney"))}};
    const QVariant money = col(line, QStringLiteral("Money"));
    const QVariantHash payment{
        {QStringLiteral("Seq"), seq},
        {QStringLiteral("Money"), money},
        {QStringLiteral("TranDate"), col(line, QStringLiteral("TranDate"))},
        {QStringLiteral("GoodsName"), FitHostText(HostText(text(line, "GoodsName")), 20)},
        {QStringLiteral("EtcInfo"), FitHostText(HostText(text(line, "EtcInfo")), 14)},
        {QStringLiteral("ExeDate"), col(line, QStringLiteral("ExeDate"))}};
    if (!FormatRecord(*l.invoice, invoice, body, &fault)) return refuse(error, DescribeFormatFault(lineWho, fault));
    body.append("\r\n");
    if (!FormatRecord(*l.payment, payment, body, &fault)) return refuse(error, DescribeFormatFault(lineWho, fault));
    body.append("\r\n");
    written.count = seq;
    // The trailer's Sum is the total Money of the written lines only.
    written.sum += NumberOf(money).value_or(0);
    written.writtenLines.push_back(i);
  }
  const QVariantHash end{{QStringLiteral("Count"), written.count}, {QStringLiteral("Sum"), written.sum}};
  if (!FormatRecord(*l.trailer, end, body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  QByteArray block;
  // The record count is two per line plus the header and the trailer: three ready lines give 8
  // records of 78 bytes.
  if (!AppendNeHead(block, batch.loginId, text(m, "SendName"), text(m, "BCode"),
                    NeHeadBlockLength(kTradeRecordLength, 2 * written.count + 2), &fault))
    return refuse(error, DescribeFormatFault(who, fault));
  out.append(block).append(body);
  // `info` is filled only on success, and the written line indices then point back into
  // batch.lines.
  if (info) *info = std::move(written);
  if (error) error->clear();
  return true;
}

}  // namespace orvan
