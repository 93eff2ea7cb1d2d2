/*
 * Builds the fixed-width send block for one purchase-fund loan batch. Four record layouts are
 * built once on first use and handed out together by LoanSendLayouts: header "12", bill "22" kind
 * 1, payment "22" kind 2 and trailer "32". The result reader derives its own layouts from these
 * same four. WriteLoanBlock formats the header, then a bill and a payment record for each ready
 * line, then the trailer, all into a local body. Only when every record has formatted does it put
 * the NEHEAD line in front and append both to the caller's buffer.
 */
#include "loan/loanforms.h"

#include "common/fixedwidth.h"
#include "send/nehead.h"

namespace orvan {
namespace {

using N = Notation;

// Each field is (start, width) counted from 1, and each starts where the one before ends. The last
// field ends at 98 + 51 - 1 = 148, so the fields fill kLoanRecordLength exactly; the bill, payment
// and trailer layouts close the same way.
const RecordLayout& headerLayout() {
  static const RecordLayout l("loan header", kLoanRecordLength,
                              {
                                  {1, 2, N::Literal, "12"},
                                  {3, 6, N::Blanks},
                                  {9, 8, N::Date8, "InfoDate"},
                                  {17, 8, N::Date8, "ProcDate"},
                                  {25, 12, N::A, "CorCode"},
                                  {37, 2, N::A, "BankID"},
                                  {39, 27, N::Blanks},
                                  {66, 1, N::Literal, "2"},
                                  {67, 8, N::Blanks},
                                  {75, 8, N::A, "LoginID"},
                                  {83, 8, N::A, "LoginID2"},
                                  {91, 2, N::Number, "KiGwanID", "기관번호"},
                                  {93, 5, N::Number, "ID", "의뢰번호"},
                                  {98, 51, N::Blanks},
                              });
  return l;
}

// The bill carries the line's Seq, its bill dates and amount, and the invoice's tax number, kind,
// date, amount, goods name and the two business numbers, which are N(13).
const RecordLayout& billLayout() {
  static const RecordLayout l("loan bill", kLoanRecordLength,
                              {
                                  {1, 2, N::Literal, "22"},
                                  {3, 1, N::Literal, "1"},
                                  {4, 9, N::Number, "Seq", "일련번호"},
                                  {13, 8, N::Date8, "RfndFDt"},
                                  {21, 8, N::Date8, "RfndTDt"},
                                  {29, 15, N::Number, "RfndPrice", "환어음 금액"},
                                  {44, 12, N::A, "TaxNo"},
                                  {56, 1, N::A, "TaxGubun"},
                                  {57, 8, N::Date8, "TaxDt"},
                                  {65, 15, N::Number, "TaxMoney", "총 공급가액"},
                                  {80, 30, N::A, "GoodsName"},
                                  {110, 13, N::N, "MainNo"},
                                  {123, 13, N::N, "SubNo"},
                                  {136, 13, N::Blanks},
                              });
  return l;
}

// The payment record repeats Seq and the two business numbers, with SubNo before MainNo, the
// reverse of the bill. Its four bytes at 122 carry LoanRefusalDigits on the way out; the result
// layout reads the same four bytes back as CodeH.
const RecordLayout& loanLayout() {
  static const RecordLayout l("loan payment", kLoanRecordLength,
                              {
                                  {1, 2, N::Literal, "22"},
                                  {3, 1, N::Literal, "2"},
                                  {4, 9, N::Number, "Seq", "일련번호"},
                                  {13, 13, N::N, "SubNo"},
                                  {26, 13, N::N, "MainNo"},
                                  {39, 8, N::Date8, "TranDt"},
                                  {47, 11, N::N, "DaeChulBNo"},
                                  {58, 15, N::Number, "DaeChulPrice", "대출 금액"},
                                  {73, 8, N::Date8, "DaeChulLstDt"},
                                  {81, 11, N::N, "JiGubBNo"},
                                  {92, 2, N::N, "SungIn"},
                                  {94, 2, N::N, "NotCode"},
                                  {96, 26, N::A, "NotRslt"},
                                  {122, 4, N::N, "NotRsltDigits"},
                                  {126, 23, N::Blanks},
                              });
  return l;
}

// Records counts every record including header and trailer, while Count counts invoices. The 38
// zero bytes from 28 are where the bank's answer puts its ok and fail figures.
const RecordLayout& trailerLayout() {
  static const RecordLayout l("loan trailer", kLoanRecordLength,
                              {
                                  {1, 2, N::Literal, "32"},
                                  {3, 6, N::Number, "Records", "레코드 수"},
                                  {9, 6, N::Number, "Count", "건수"},
                                  {15, 13, N::Number, "Sum", "대출금액 합계"},
                                  {28, 38, N::Zeros},
                                  {66, 83, N::Blanks},
                              });
  return l;
}

// Sets the message only when the caller asked for one, and always returns false, so each failing
// step can end with `return refuse(...)`.
bool refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// The pointers refer to function-local statics, so they stay valid for the rest of the program and
// all callers share the same layouts.
const LoanLayouts& LoanSendLayouts() {
  static const LoanLayouts l{&headerLayout(), &billLayout(), &loanLayout(), &trailerLayout()};
  return l;
}

// Trimming comes first, so " 07 " gives "07". "12345" is longer than four and gives "0000". Empty
// text or text that is not all digits also gives "0000", which keeps the numeric field readable.
QByteArray LoanRefusalDigits(const QString& notRslt) {
  const QByteArray t = notRslt.trimmed().toLatin1();
  if (!t.isEmpty() && t.size() <= 4 && IsDigits(t)) return t;
  return "0000";
}

bool WriteLoanBlock(const LoanBatch& batch, QByteArray& out, LoanBlockInfo* info, QString* error) {
  const QVariantHash& m = batch.master;
  // Every failure message starts with this batch label, and line failures add the line's ID to it.
  const QString who = QStringLiteral("구매자금대출 의뢰(ID %1)").arg(RowText(m, "ID"));
  const LoanLayouts& l = LoanSendLayouts();
  FormatFault fault;
  QByteArray body;
  // Both login fields in the header get the trimmed login, while AppendNeHead below is given
  // batch.loginId as stored.
  const QString login = batch.loginId.trimmed();
  const QVariantHash head{{QStringLiteral("InfoDate"), RowColumn(m, "InfoDate")},
                          {QStringLiteral("ProcDate"), RowColumn(m, "ProcDate")},
                          {QStringLiteral("CorCode"), RowText(m, "CorCode").trimmed()},
                          // Loans are a service of one bank: its code goes out whatever the batch holds.
                          {QStringLiteral("BankID"), QStringLiteral("21")},
                          {QStringLiteral("LoginID"), login},
                          {QStringLiteral("LoginID2"), login},
                          {QStringLiteral("KiGwanID"), RowColumn(m, "KiGwanID")},
                          {QStringLiteral("ID"), RowColumn(m, "ID")}};
  if (!FormatRecord(*l.header, head, body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  LoanBlockInfo written;
  // `i` counts every line, skipped ones too, so Seq keeps each line's place: if the second of
  // three lines is not ready, the records carry Seq 1 and 3.
  for (LineCursor line(batch.lines); line.next();) {
    const int i = line.place();
    const int seq = i + 1;
    const QVariant state = RowColumn(line, "State");
    // A line with no State is written. A State that does not read as a number becomes -99 and is
    // skipped, just like any value other than 1.
    if (!state.isNull() && NumberOf(state).value_or(-99) != 1) continue;
    const QString lineWho = who + QStringLiteral(" 거래인(ID %1)").arg(RowText(line, "ID"));
    // Computed once so that the bill and the payment record carry the same business numbers.
    const QByteArray mainNo = RowNumber(line, "MainNo"), subNo = RowNumber(line, "SubNo");
    const QVariantHash bill{{QStringLiteral("Seq"), seq},
                            {QStringLiteral("RfndFDt"), RowColumn(line, "RfndFDt")},
                            {QStringLiteral("RfndTDt"), RowColumn(line, "RfndTDt")},
                            {QStringLiteral("RfndPrice"), RowColumn(line, "RfndPrice")},
                            {QStringLiteral("TaxNo"), RowText(line, "TaxNo").trimmed()},
                            {QStringLiteral("TaxGubun"), RowText(line, "TaxGubun").trimmed()},
                            {QStringLiteral("TaxDt"), RowColumn(line, "TaxDt")},
                            {QStringLiteral("TaxMoney"), RowColumn(line, "TaxMoney")},
                            {QStringLiteral("GoodsName"), RowText(line, "GoodsName").trimmed()},
                            {QStringLiteral("MainNo"), mainNo},
                            {QStringLiteral("SubNo"), subNo}};
    const QVariant loan = RowColumn(line, "DaeChulPrice");
    const QVariantHash payment{{QStringLiteral("Seq"), seq},
                               {QStringLiteral("SubNo"), subNo},
                               {QStringLiteral("MainNo"), mainNo},
                               {QStringLiteral("TranDt"), RowColumn(line, "TranDt")},
                               {QStringLiteral("DaeChulBNo"), RowNumber(line, "DaeChulBNo")},
                               {QStringLiteral("DaeChulPrice"), loan},
                               {QStringLiteral("DaeChulLstDt"), RowColumn(line, "DaeChulLstDt")},
                               {QStringLiteral("JiGubBNo"), RowNumber(line, "JiGubBNo")},
                               {QStringLiteral("SungIn"), RowText(line, "SungIn").trimmed()},
                               {QStringLiteral("NotCode"), RowText(line, "NotCode").trimmed()},
                               {QStringLiteral("NotRslt"), RowText(line, "NotRslt").trimmed()},
                               {QStringLiteral("NotRsltDigits"), LoanRefusalDigits(RowText(line, "NotRslt"))}};
    // The bill goes before the payment for every line; the result reader refuses a "22" kind 1
    // that is not followed by a kind 2.
    if (!FormatRecord(*l.bill, bill, body, &fault)) return refuse(error, DescribeFormatFault(lineWho, fault));
    body.append("\r\n");
    if (!FormatRecord(*l.loan, payment, body, &fault)) return refuse(error, DescribeFormatFault(lineWho, fault));
    body.append("\r\n");
    ++written.count;
    // The running sum is a qint64 and overflow is checked rather than wrapped. An amount that is
    // missing or does not read as a number adds 0 but still counts as an invoice.
    if (__builtin_add_overflow(written.sum, NumberOf(loan).value_or(0), &written.sum))
      return refuse(error, who + QStringLiteral(": 대출금액의 합계가 너무 큽니다"));
    // The caller gets back which of batch.lines went out, by their index.
    written.writtenLines.push_back(i);
  }
  // Header plus trailer plus two per invoice: three invoices give 2 * 3 + 2 = 8 records. NEHEAD is
  // sized with the same count.
  const QVariantHash end{{QStringLiteral("Records"), 2 * written.count + 2},
                         {QStringLiteral("Count"), written.count},
                         {QStringLiteral("Sum"), written.sum}};
  if (!FormatRecord(*l.trailer, end, body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  // The NEHEAD line is built in its own buffer and `out` is touched only after every step has
  // succeeded, so a refused batch leaves `out` as it was.
  QByteArray block;
  if (!AppendNeHead(block, batch.loginId, RowText(m, "SendName"), RowText(m, "BCode"),
                    NeHeadBlockLength(kLoanRecordLength, 2 * written.count + 2), &fault))
    return refuse(error, DescribeFormatFault(who, fault));
  out.append(block).append(body);
  // `info` is filled only on success, and written is moved into it because it is not used again.
  if (info) *info = std::move(written);
  if (error) error->clear();
  return true;
}

}  // namespace orvan
