/*
 * Defines the fixed-width layouts of a card transfer block and writes one batch into a block. Each
 * layout is a function-local static built on first use. PurchaseSendLayouts gathers the four in
 * writing order: header line, H record, D records, T record. WritePurchaseBlock formats every
 * record into a local buffer with CRLF after each, and appends that buffer to out only once the
 * trailer is formatted. A failing record therefore leaves out unchanged. Lines whose State is set
 * to anything other than 1 are skipped, and the rest are numbered without gaps and summed for the
 * trailer.
 */
#include "purchase/purchaseforms.h"

#include "common/fixedwidth.h"
#include "platform/clock.h"

namespace orvan {
namespace {

using N = Notation;

// Fields are given as 1-based position, length, notation and then a name or literal. In each of
// the four layouts the fields run from 1 to 198 without gaps. Here, for example, the blanks at 37
// take 162 bytes and end at 37+162-1 = 198.
const RecordLayout& headerLineLayout() {
  static const RecordLayout l("card header line", kPurchaseRecordLength,
                              {
                                  {1, 10, N::Literal, "<<HEADER>>"},
                                  {11, 8, N::A, "LoginID"},
                                  {19, 2, N::Literal, "JH"},
                                  {21, 3, N::Literal, "301"},
                                  {24, 1, N::Literal, "N"},
                                  {25, 1, N::Literal, "N"},
                                  {26, 3, N::Literal, "001"},
                                  {29, 8, N::A, "BCode"},
                                  {37, 162, N::Blanks},
                              });
  return l;
}

// Gubun sits at position 68. AnswerPurchaseBlock reads it back through this layout to choose part
// 8 or 9.
const RecordLayout& headerLayout() {
  static const RecordLayout l("card header", kPurchaseRecordLength,
                              {
                                  {1, 5, N::Literal, "GM100"},
                                  {6, 1, N::Literal, "H"},
                                  {7, 2, N::Literal, "21"},
                                  {9, 7, N::A, "CorCode"},
                                  {16, 6, N::Literal, "000000"},
                                  {22, 8, N::Date8, "InfoDate"},
                                  {30, 6, N::N, "Time"},
                                  {36, 8, N::Date8, "ProcDate"},
                                  {44, 8, N::Blanks},
                                  {52, 8, N::A, "LoginID"},
                                  {60, 8, N::A, "LoginID2"},
                                  {68, 1, N::A, "Gubun"},
                                  {69, 130, N::Blanks},
                              });
  return l;
}

// Amounts are 13 bytes wide and AllotTerm is 2 bytes, which bounds the instalment terms the import
// accepts.
const RecordLayout& lineLayout() {
  static const RecordLayout l("card line", kPurchaseRecordLength,
                              {
                                  {1, 5, N::Literal, "GM100"},
                                  {6, 1, N::Literal, "D"},
                                  {7, 6, N::Number, "Seq", "일련번호"},
                                  {13, 8, N::Date8, "IcheDate"},
                                  {21, 2, N::Number, "AllotTerm", "할부기간"},
                                  {23, 13, N::A, "SaupNo"},
                                  {36, 16, N::A, "JoinNo"},
                                  {52, 2, N::N, "BankID"},
                                  {54, 14, N::A, "BankNo"},
                                  {68, 13, N::Number, "Amt", "이체금액"},
                                  {81, 8, N::Date8, "SetDate"},
                                  {89, 17, N::Blanks},
                                  {106, 13, N::Number, "JooruAmt", "주류금액"},
                                  {119, 13, N::Number, "NJooruAmt", "비주류금액"},
                                  {132, 16, N::A, "CMSCd"},
                                  {148, 13, N::Number, "LimitAmt", "한도잔액"},
                                  {161, 20, N::A, "Comment"},
                                  {181, 8, N::N, "ExcGbn"},
                                  {189, 3, N::A, "Comment3"},
                                  {192, 7, N::Blanks},
                              });
  return l;
}

// Count and Sum cover only the D records actually written, not every line of the batch.
const RecordLayout& trailerLayout() {
  static const RecordLayout l("card trailer", kPurchaseRecordLength,
                              {
                                  {1, 5, N::Literal, "GM100"},
                                  {6, 1, N::Literal, "T"},
                                  {7, 6, N::Literal, "000000"},
                                  {13, 6, N::Number, "Count", "건수"},
                                  {19, 13, N::Number, "Sum", "이체금액 합계"},
                                  {32, 38, N::Zeros},
                                  {70, 129, N::Blanks},
                              });
  return l;
}

bool refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

const PurchaseLayouts& PurchaseSendLayouts() {
  // These are pointers to the function-local statics, so every caller shares the same four layouts
  // for the life of the program.
  static const PurchaseLayouts l{&headerLineLayout(), &headerLayout(), &lineLayout(), &trailerLayout()};
  return l;
}

bool WritePurchaseBlock(const PurchaseBatch& batch, QByteArray& out, PurchaseBlockInfo* info, QString* error) {
  const QVariantHash& m = batch.master;
  // Gubun "1" writes kind 8 and any other value writes kind 9. This matches the part choice in
  // AnswerPurchaseBlock and in the institution lookup.
  const QString gubun = RowText(m, "Gubun").trimmed();
  PurchaseBlockInfo written;
  written.kind = gubun == QLatin1String("1") ? 8 : 9;
  // who names the batch in every fault message. For example, a reverse-purchase batch with ID 5
  // reads "역구매카드 의뢰(ID 5)".
  const QString who = QStringLiteral("%1 의뢰(ID %2)")
                          .arg(written.kind == 8 ? QStringLiteral("구매카드") : QStringLiteral("역구매카드"),
                               RowText(m, "ID"));
  const PurchaseLayouts& l = PurchaseSendLayouts();
  FormatFault fault;
  QByteArray block;
  // put writes into the local block, not into out, and leaves fault set for DescribeFormatFault
  // when formatting fails.
  auto put = [&](const RecordLayout& layout, const QVariantHash& values) {
    if (!FormatRecord(layout, values, block, &fault)) return false;
    block.append("\r\n");
    return true;
  };
  if (!put(*l.headerLine, {{QStringLiteral("LoginID"), batch.loginId}, {QStringLiteral("BCode"), batch.bcode}}))
    return refuse(error, DescribeFormatFault(who, fault));
  const QVariantHash head{{QStringLiteral("CorCode"), RowText(m, "CorCode").trimmed()},
                          {QStringLiteral("InfoDate"), RowColumn(m, "InfoDate")},
                          {QStringLiteral("Time"), Now().toString(QStringLiteral("HHmmss"))},
                          {QStringLiteral("ProcDate"), RowColumn(m, "ProcDate")},
                          {QStringLiteral("LoginID"), batch.loginId},
                          {QStringLiteral("LoginID2"), batch.loginId},
                          {QStringLiteral("Gubun"), gubun}};
  if (!put(*l.header, head)) return refuse(error, DescribeFormatFault(who, fault));

  // The bank reads the lines numbered without gaps, as they stand in the file.
  for (LineCursor line(batch.lines); line.next();) {
    // place() is the line's position in batch.lines. It is kept in writtenLines so the caller
    // knows which rows went into the block.
    const int i = line.place();
    // seq counts only written lines. If the second of three lines is skipped, the third gets Seq
    // 2.
    const int seq = written.count + 1;
    const QVariant state = RowColumn(line, "State");
    // A null State is written. A State that is set must read as 1, and one that is not a number
    // reads as -99 and is skipped.
    if (!state.isNull() && NumberOf(state).value_or(-99) != 1) continue;
    // The same comment fills both the 20-byte Comment field and the 3-byte Comment3 field.
    const QString comment = RowText(line, "Comment");
    const QVariant amt = RowColumn(line, "Amt");
    const QVariantHash values{{QStringLiteral("Seq"), seq},
                              {QStringLiteral("IcheDate"), RowColumn(line, "IcheDate")},
                              {QStringLiteral("AllotTerm"), RowColumn(line, "AllotTerm")},
                              {QStringLiteral("SaupNo"), RowText(line, "SaupNo").remove(QLatin1Char('-')).trimmed()},
                              {QStringLiteral("JoinNo"), RowText(line, "JoinNo")},
                              {QStringLiteral("BankID"), RowText(line, "BankID").trimmed()},
                              {QStringLiteral("BankNo"), RowText(line, "BankNo")},
                              {QStringLiteral("Amt"), amt},
                              {QStringLiteral("SetDate"), RowColumn(line, "SetDate")},
                              {QStringLiteral("JooruAmt"), RowColumn(line, "JooruAmt")},
                              {QStringLiteral("NJooruAmt"), RowColumn(line, "NJooruAmt")},
                              {QStringLiteral("CMSCd"), RowText(line, "CMSCd")},
                              {QStringLiteral("LimitAmt"), RowColumn(line, "LimitAmt")},
                              {QStringLiteral("Comment"), comment},
                              {QStringLiteral("ExcGbn"), RowText(line, "ExcGbn").trimmed()},
                              {QStringLiteral("Comment3"), comment}};
    if (!put(*l.line, values))
      return refuse(error, DescribeFormatFault(who + QStringLiteral(" 거래인(ID %1)").arg(RowText(line, "ID")), fault));
    ++written.count;
    // An amount that does not read as a number adds 0 to the trailer sum.
    written.sum += NumberOf(amt).value_or(0);
    written.writtenLines.push_back(i);
  }
  if (!put(*l.trailer, {{QStringLiteral("Count"), written.count}, {QStringLiteral("Sum"), written.sum}}))
    return refuse(error, DescribeFormatFault(who, fault));
  // out is appended to, not replaced, so successive blocks can be written into one buffer.
  out.append(block);
  if (info) *info = std::move(written);
  // On success, any error text left from an earlier call is cleared.
  if (error) error->clear();
  return true;
}

}  // namespace orvan
