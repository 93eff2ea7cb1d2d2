/*
 * Defines the three 148-byte send records, header "10", claim "20" and trailer "30", and writes
 * one batch as a block of them. Each layout is a function-local static built on first use, and
 * ReceivableSendLayouts hands out pointers to them. WriteReceivableBlock formats the header from
 * the batch master, a claim for each line waiting to be sent and a trailer with the count and sum.
 * It then puts a head sized for those records in front. out changes only once every record has
 * been formatted.
 */
#include "receivable/receivableforms.h"

#include "common/fixedwidth.h"
#include "send/nehead.h"

namespace orvan {
namespace {

using N = Notation;

const RecordLayout& headerLayout() {
  // Fields are given as 1-based start and length and run without gaps: the last one here ends at
  // 83 + 66 - 1 = 148.
  static const RecordLayout l("receivable header", kReceivableRecordLength,
                              {
                                  {1, 2, N::Literal, "10"},
                                  {3, 6, N::Blanks},
                                  {9, 8, N::Date8, "InfoDate"},
                                  {17, 8, N::Date8, "ProcDate"},
                                  {25, 12, N::A, "CorCode"},
                                  {37, 2, N::A, "BankID"},
                                  {39, 15, N::A, "MoBankNo"},
                                  {54, 12, N::Blanks},
                                  {66, 1, N::Literal, "1"},
                                  {67, 8, N::Blanks},
                                  {75, 8, N::A, "LoginID"},
                                  {83, 66, N::Blanks},
                              });
  return l;
}

const RecordLayout& claimLayout() {
  // Ends at 124 + 25 - 1 = 148; the 13-byte amount is the value the trailer sums.
  static const RecordLayout l("receivable claim", kReceivableRecordLength,
                              {
                                  {1, 2, N::Literal, "20"},
                                  {3, 2, N::Blanks},
                                  {5, 14, N::A, "YSangNo"},
                                  {19, 1, N::N, "Gubun"},
                                  {20, 13, N::Number, "YSangWon", "외상채권금액"},
                                  {33, 10, N::N, "SaNo"},
                                  {43, 12, N::N, "YSangBankNo"},
                                  {55, 20, N::Blanks},
                                  {75, 8, N::Zeros},
                                  {83, 8, N::Date8, "EndDate"},
                                  {91, 18, N::Blanks},
                                  {109, 15, N::A, "ResultBankNo"},
                                  {124, 25, N::Blanks},
                              });
  return l;
}

const RecordLayout& trailerLayout() {
  // The six-byte count and 13-byte sum are the only values; the rest is blanks up to byte 148.
  static const RecordLayout l("receivable trailer", kReceivableRecordLength,
                              {
                                  {1, 2, N::Literal, "30"},
                                  {3, 6, N::Number, "Count", "레코드 수"},
                                  {9, 13, N::Number, "Sum", "외상채권금액 합계"},
                                  {22, 127, N::Blanks},
                              });
  return l;
}

bool refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

const ReceivableLayouts& ReceivableSendLayouts() {
  // C++ initializes function-local statics a single time, so these pointers stay fixed for the
  // program's life.
  static const ReceivableLayouts l{&headerLayout(), &claimLayout(), &trailerLayout()};
  return l;
}

bool WriteReceivableBlock(const ReceivableBatch& batch, QByteArray& out, ReceivableBlockInfo* info, QString* error) {
  const QVariantHash& m = batch.master;
  const QString who = QStringLiteral("외상매출 의뢰(ID %1)").arg(RowText(m, "ID"));
  const ReceivableLayouts& l = ReceivableSendLayouts();
  FormatFault fault;
  QByteArray body;
  const QVariantHash head{{QStringLiteral("InfoDate"), RowColumn(m, "InfoDate")},
                          {QStringLiteral("ProcDate"), RowColumn(m, "ProcDate")},
                          {QStringLiteral("CorCode"), RowText(m, "CorCode").trimmed()},
                          {QStringLiteral("BankID"), RowText(m, "BankID").trimmed()},
                          {QStringLiteral("MoBankNo"), RowText(m, "MoBankNo").trimmed()},
                          {QStringLiteral("LoginID"), batch.loginId.trimmed()}};
  // A faulty header fails the whole batch, named by its master ID.
  if (!FormatRecord(*l.header, head, body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  ReceivableBlockInfo written;
  for (LineCursor line(batch.lines); line.next();) {
    // This place in batch.lines is what writtenLines reports back.
    const int i = line.place();
    const QVariant state = RowColumn(line, "State");
    // A line with no State is written; otherwise State must read as 1. A State that does not read
    // as a number falls to -99 and the line is skipped.
    if (!state.isNull() && NumberOf(state).value_or(-99) != 1) continue;
    const QString lineWho = who + QStringLiteral(" 거래인(ID %1)").arg(RowText(line, "ID"));
    const QVariant amount = RowColumn(line, "YSangWon");
    const QVariantHash claim{{QStringLiteral("YSangNo"), RowText(line, "YSangNo").trimmed()},
                             {QStringLiteral("Gubun"), RowText(line, "Gubun").trimmed()},
                             {QStringLiteral("YSangWon"), amount},
                             {QStringLiteral("SaNo"), RowNumber(line, "SaNo")},
                             {QStringLiteral("YSangBankNo"), RowNumber(line, "YSangBankNo")},
                             {QStringLiteral("EndDate"), RowColumn(line, "EndDate")},
                             {QStringLiteral("ResultBankNo"), RowNumber(line, "ResultBankNo")}};
    if (!FormatRecord(*l.claim, claim, body, &fault)) return refuse(error, DescribeFormatFault(lineWho, fault));
    body.append("\r\n");
    ++written.count;
    // The total sums the amounts of written claims; an amount that does not read as a number adds
    // 0.
    if (__builtin_add_overflow(written.sum, NumberOf(amount).value_or(0), &written.sum))
      return refuse(error, who + QStringLiteral(": 외상채권금액의 합계가 너무 큽니다"));
    written.writtenLines.push_back(i);
  }
  // The trailer counts its records with the header and itself.
  const QVariantHash end{{QStringLiteral("Count"), written.count + 2}, {QStringLiteral("Sum"), written.sum}};
  if (!FormatRecord(*l.trailer, end, body, &fault)) return refuse(error, DescribeFormatFault(who, fault));
  body.append("\r\n");

  QByteArray block;
  // The head's length covers the same count + 2 records the trailer reports.
  if (!AppendNeHead(block, batch.loginId, RowText(m, "SendName"), RowText(m, "BCode"),
                    NeHeadBlockLength(kReceivableRecordLength, written.count + 2), &fault))
    return refuse(error, DescribeFormatFault(who, fault));
  // Every failure above returns before this, so out gains nothing from a batch that fails; info is
  // set and error cleared only on success.
  out.append(block).append(body);
  if (info) *info = std::move(written);
  if (error) error->clear();
  return true;
}

}  // namespace orvan
