/*
 * Supplies the receivable business's rules to the shared batch operations, along with the list of
 * claim kinds, the save checks of a claim and the print filters. receivableRules builds the
 * BatchRules, and ReceivableBatchRules keeps them in a function-local static, so every
 * BatchOperations from ReceivableOperations gets the same object. The processed code "0000" links
 * the failed condition, the line figures and the print filters.
 */
#include "receivable/receivableops.h"

#include "business/business.h"
#include "common/conversions.h"
#include "db/fbdm.h"

namespace orvan {
namespace {

// Seven claim columns, used for both copiedLineColumns and lineCopyColumns; Result and State are
// not among them.
QStringList lineColumns() {
  return {QStringLiteral("YSangNo"),     QStringLiteral("Gubun"),   QStringLiteral("YSangWon"),
          QStringLiteral("SaNo"),        QStringLiteral("YSangBankNo"), QStringLiteral("EndDate"),
          QStringLiteral("ResultBankNo")};
}

BatchRules receivableRules() {
  BatchRules r;
  r.amountColumn = QStringLiteral("YSangWon");
  r.lineTotals = {{QStringLiteral("TxtTotCnt"), QStringLiteral("Count(*)")},
                  {QStringLiteral("TxtTotWon"), QStringLiteral("Sum(YSangWon)")}};
  r.resultColumn = QStringLiteral("Result");
  r.processedCode = QStringLiteral("0000");
  // The reader stores "0000" for a processed claim: only another code failed.
  r.failedCondition = QStringLiteral("coalesce(TRIM(Result), '') NOT IN ('', '0000')");
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"), QStringLiteral("CorCode"),   QStringLiteral("BankID"),
                          QStringLiteral("Gubun"),    QStringLiteral("Pass"),      QStringLiteral("TxtTotCnt"),
                          QStringLiteral("TxtTotWon"), QStringLiteral("SendName"), QStringLiteral("RecvName"),
                          QStringLiteral("Bcode"),    QStringLiteral("MoBankNo")};
  r.copyDateColumns = {QStringLiteral("InfoDate")};
  r.copyDatesOnBusinessDay = false;
  // ProcDate is not copied from the source batch; the lambda runs when a copy is made and takes
  // NextWorkdayNoSunday at that moment.
  r.copyComputedColumns = {{QStringLiteral("ProcDate"), [] { return QVariant(NextWorkdayNoSunday()); }}};
  // A copy starts with zero result totals.
  r.copyZeroColumns = {QStringLiteral("TotCnt"), QStringLiteral("TotWon")};
  // A copy asks again: the bank's answer stays with the batch it answered.
  r.copiedLineColumns = lineColumns();
  // The second condition takes a NULL Result or any value other than '0000', so an unanswered
  // claim falls in it; failedCondition above leaves blanks out.
  r.lineFigures = StateLineFigures(QStringLiteral("Result = '0000'"),
                                   QStringLiteral("coalesce(Result, '') <> '0000'"));
  r.batchFigures = ReportedBatchFigures();
  r.institutionColumns = {QStringLiteral("BankID"),   QStringLiteral("CorCode"),  QStringLiteral("Pass"),
                          QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.lineCopyColumns = lineColumns();
  return r;
}

}  // namespace

const BusinessDescriptor& ReceivableBusiness() { return RegisteredBusiness(QStringLiteral("receivable")); }

const BatchRules& ReceivableBatchRules() {
  // Built on the first call only; later calls return the same object.
  static const BatchRules rules = receivableRules();
  return rules;
}

BatchOperations ReceivableOperations(TFbDM& dm) {
  return BatchOperations(dm, ReceivableBusiness(), ReceivableBatchRules());
}

const QList<QPair<QString, QString>>& ReceivableKinds() {
  static const QList<QPair<QString, QString>> kinds{{QStringLiteral("1"), QStringLiteral("현금")},
                                                     {QStringLiteral("2"), QStringLiteral("어음")}};
  return kinds;
}

QString ReceivableKindName(const QString& value) {
  // Any value other than "1" after trimming shows as 어음, including an empty one: " 1 " gives 현금,
  // "" gives 어음.
  return value.trimmed() == QLatin1String("1") ? QStringLiteral("현금") : QStringLiteral("어음");
}

EntryCheck CheckReceivableLine(const QVariantHash& typed) {
  static const QList<QPair<const char*, QString>> required{
      {"YSangNo", QStringLiteral("외상채권번호를 입력하여주세요")},
      {"Gubun", QStringLiteral("구분을 입력하여주세요")},
      {"YSangWon", QStringLiteral("외상채권금액을 입력하여주세요")},
      {"SaNo", QStringLiteral("사업자번호를 입력하여주세요")},
      {"YSangBankNo", QStringLiteral("외상채권번호 입력하여주세요")},
      {"ResultBankNo", QStringLiteral("결제계좌번호를 입력하여주세요")},
      {"EndDate", QStringLiteral("만기일자를 입력하여주세요")},
  };
  // The checks run in the list's order and stop at the first empty field, returning its message
  // and column; a default EntryCheck means every field passed.
  for (const auto& [field, message] : required) {
    const QVariant v = typed.value(QString::fromLatin1(field));
    // A QDate counts as empty only when it is invalid; any other value counts as empty when its
    // text trims to nothing, so an amount of "0" passes.
    const bool empty = v.typeId() == QMetaType::QDate ? !v.toDate().isValid() : v.toString().trimmed().isEmpty();
    if (empty) return EntryCheck::fail(message, QString::fromLatin1(field));
  }
  return {};
}

// Both selections take received claims (State 3) only; any value other than 1 or 2 gives an empty
// filter.
QString ReceivableLineFilter(int data) {
  if (data == 1) return QStringLiteral("State = 3 AND Result = '0000'");
  if (data == 2) return QStringLiteral("State = 3 AND coalesce(TRIM(Result), '') NOT IN ('', '0000')");
  return {};
}

}  // namespace orvan
