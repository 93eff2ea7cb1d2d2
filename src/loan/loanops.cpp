/*
 * Supplies what the loan business brings to the shared batch operations, along with the lists and
 * checks its windows use. loanRules fills one BatchRules; LoanBatchRules builds it once, and
 * LoanOperations pairs it with the registered "loan" descriptor. The remaining functions hold no
 * state: they cover the list contents, the boxes each approval opens, the save checks for a batch
 * and for an invoice, how an account is shown, and the print filters.
 */
#include "loan/loanops.h"

#include "business/business.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "platform/clock.h"

namespace orvan {
namespace {

// The line columns carried over when a batch is copied. CodeH and Result, the bank's answer, are
// listed here so that loanRules can take them out again.
QStringList lineColumns() {
  return {QStringLiteral("MainNo"),      QStringLiteral("SubNo"),        QStringLiteral("TaxNo"),
          QStringLiteral("TaxGubun"),    QStringLiteral("TaxDt"),        QStringLiteral("TaxMoney"),
          QStringLiteral("GoodsName"),   QStringLiteral("RfndFDt"),      QStringLiteral("RfndTDt"),
          QStringLiteral("RfndPrice"),   QStringLiteral("TranDt"),       QStringLiteral("DaeChulBNo"),
          QStringLiteral("DaeChulPrice"), QStringLiteral("DaeChulLstDt"), QStringLiteral("JiGubBNo"),
          QStringLiteral("SungIn"),      QStringLiteral("NotCode"),      QStringLiteral("NotRslt"),
          QStringLiteral("CodeH"),       QStringLiteral("Result")};
}

BatchRules loanRules() {
  BatchRules r;
  r.amountColumn = QStringLiteral("DaeChulPrice");
  // The sent pair (TxTot) and the asked pair (TotCnt, TotWon) are both totalled from the line
  // count and the sum of DaeChulPrice.
  r.lineTotals = {{QStringLiteral("TxTotCnt"), QStringLiteral("Count(*)")},
                  {QStringLiteral("TxTotWon"), QStringLiteral("Sum(DaeChulPrice)")},
                  {QStringLiteral("TotCnt"), QStringLiteral("Count(*)")},
                  {QStringLiteral("TotWon"), QStringLiteral("Sum(DaeChulPrice)")}};
  r.resultColumn = QStringLiteral("CodeH");
  r.processedCode = QStringLiteral("0000");
  // A line the bank has not answered yet, with CodeH empty or blank, does not count as failed;
  // only a non-empty code other than "0000" does.
  r.failedCondition = QStringLiteral("coalesce(TRIM(CodeH), '') NOT IN ('', '0000')");
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"), QStringLiteral("CorCode"),  QStringLiteral("BankID"),
                          QStringLiteral("Pass"),     QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon"),
                          QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.copyDateColumns = {QStringLiteral("InfoDate"), QStringLiteral("ProcDate")};
  r.copyDatesOnBusinessDay = false;
  // The copy asks for what its source asked for.
  r.copySourceColumns = {{QStringLiteral("TotCnt"), QStringLiteral("TxTotCnt")},
                         {QStringLiteral("TotWon"), QStringLiteral("TxTotWon")}};
  QStringList copied = lineColumns();
  // A copy asks again: the bank's answer stays with the batch it answered.
  copied.removeAll(QStringLiteral("CodeH"));
  copied.removeAll(QStringLiteral("Result"));
  r.copiedLineColumns = copied;
  // The first figure counts lines whose CodeH is exactly "0000". The second counts every other
  // line, NULL CodeH included, so the two figures together cover all lines.
  r.lineFigures = StateLineFigures(QStringLiteral("CodeH = '0000'"),
                                   QStringLiteral("coalesce(CodeH, '') <> '0000'"));
  r.batchFigures = ReportedBatchFigures();
  r.institutionColumns = {QStringLiteral("BankID"),   QStringLiteral("CorCode"),  QStringLiteral("Pass"),
                          QStringLiteral("SendName"), QStringLiteral("RecvName"), QStringLiteral("BCode")};
  r.lineCopyColumns = copied;
  return r;
}

}  // namespace

const BusinessDescriptor& LoanBusiness() { return RegisteredBusiness(QStringLiteral("loan")); }

// A function-local static, so loanRules runs once, on the first call, and every caller shares the
// result.
const BatchRules& LoanBatchRules() {
  static const BatchRules rules = loanRules();
  return rules;
}

BatchOperations LoanOperations(TFbDM& dm) { return BatchOperations(dm, LoanBusiness(), LoanBatchRules()); }

const QList<QPair<QString, QString>>& LoanInvoiceKinds() {
  static const QList<QPair<QString, QString>> l{{QStringLiteral("0"), QStringLiteral("정상계산서")},
                                                 {QStringLiteral("1"), QStringLiteral("적색계산서")}};
  return l;
}

// The third label's stored value is "4", not "3", so the checks compare SungIn with "4" and never
// with a position in the list.
const QList<QPair<QString, QString>>& LoanApprovals() {
  static const QList<QPair<QString, QString>> l{{QStringLiteral("1"), QStringLiteral("1. 자기자금")},
                                                 {QStringLiteral("2"), QStringLiteral("2. 대출 신청")},
                                                 {QStringLiteral("4"), QStringLiteral("3. 지급거절")}};
  return l;
}

// The empty value stands for no reason. Reasons are stored without their leading zero ("01" is
// stored as "1"), the same form the result reader produces from the bank's "01".
const QList<QPair<QString, QString>>& LoanRefusalReasons() {
  static const QList<QPair<QString, QString>> l{
      {QString(), QStringLiteral("-- 없음")},
      {QStringLiteral("1"), QStringLiteral("01 환어음및세금계산서의제시정보미비")},
      {QStringLiteral("2"), QStringLiteral("02 환어음의지급인과거래계약이없는경우")},
      {QStringLiteral("3"), QStringLiteral("03 환어음의지급장소가상이한 경우")},
      {QStringLiteral("4"), QStringLiteral("04 환어음의사고신고서가접수또는위변조")},
      {QStringLiteral("5"), QStringLiteral("05 환어음의추심의뢰기간을경과한경우")},
      {QStringLiteral("6"), QStringLiteral("06 납품받은물품의수량품질등에이상있음을이유로인수거절")},
      {QStringLiteral("7"), QStringLiteral("07 기타인수에응하지못할정당한사유가있는경우")}};
  return l;
}

bool LoanBoxesOpen(const QString& sungIn) { return sungIn.trimmed() == QLatin1String("2"); }
bool RefusalListOpen(const QString& sungIn) { return sungIn.trimmed() == QLatin1String("4"); }
// The refusal text opens only when payment is refused ("4") and the reason is "7". Both values are
// trimmed before they are compared.
bool RefusalTextOpen(const QString& sungIn, const QString& notCode) {
  return RefusalListOpen(sungIn) && notCode.trimmed() == QLatin1String("7");
}

// Checks run in order and the first failure wins. Each failure names the field, presumably the one
// the window should focus.
EntryCheck CheckLoanBatchDates(const QDate& infoDate, const QDate& procDate) {
  if (!infoDate.isValid())
    return EntryCheck::fail(QStringLiteral("\"자료작성일자\" 항목이 입력되지 않았습니다."), QStringLiteral("InfoDate"));
  if (!procDate.isValid())
    return EntryCheck::fail(QStringLiteral("\"처리요청일자\" 항목이 입력되지 않았습니다."), QStringLiteral("ProcDate"));
  if (procDate != infoDate)
    return EntryCheck::fail(QStringLiteral("\"처리요청일\" 과 \"자료작성일\" 은 같은 날짜로 설정하여야 합니다."),
                            QStringLiteral("ProcDate"));
  return {};
}

// Checks run in this order and return at the first failure, so a later rule is never reached while
// an earlier field is wrong. The local `fail` converts the UTF-8 message and the Latin-1 field
// name.
EntryCheck CheckLoanLineEntry(const LoanLineEntry& e, const QDate& today,
                              const std::function<bool(const QString&)>& ask) {
  auto fail = [](const char* message, const char* field) {
    return EntryCheck::fail(QString::fromUtf8(message), QString::fromLatin1(field));
  };
  if (e.mainNo.isEmpty()) return fail("\"구매사 사업자번호\" 항목이 입력되지 않았습니다.", "MainNo");
  if (e.subNo.isEmpty()) return fail("\"판매사 사업자번호\" 항목이 입력되지 않았습니다.", "SubNo");
  if (e.taxNo.isEmpty()) return fail("\"세금계산서 번호\" 항목이 입력되지 않았습니다.", "TaxNo");
  if (!e.taxDt.isValid()) return fail("\"세금계산서 적성일자\" 항목이 입력되지 않았습니다.", "TaxDt");
  if (e.taxMoney < 0) return fail("\"총 공급가액\" 항목이 입력되지 않았습니다.", "TaxMoney");
  if (e.goodsName.isEmpty()) return fail("\"대표품목\" 항목이 입력되지 않았습니다.", "GoodsName");
  if (!e.rfndFDt.isValid()) return fail("\"환어음 발행일\" 항목이 입력되지 않았습니다.", "RfndFDt");
  if (!e.rfndTDt.isValid()) return fail("\"환어음 제시일\" 항목이 입력되지 않았습니다.", "RfndTDt");
  if (e.rfndFDt != e.rfndTDt)
    return fail("\"환어음발행일\" 과 \"환어음제시일\" 은 같은 날짜로 설정하여야 합니다.", "RfndFDt");
  // Issue dates before today are refused outright. Later dates go to `ask`, and a No returns a
  // failure with an empty message, naming only the field. Today itself passes both checks.
  if (e.rfndFDt < today) return fail("\"환어음발행일\" 과 \"환어음제시일\" 은 송신일자로 설정하여야 합니다.", "RfndFDt");
  if (e.rfndFDt > today && !ask(QStringLiteral("\"환어음발행일\" 은 송신일자로 설정하여야 합니다. 저장하시겠습니까 ?")))
    return EntryCheck::fail({}, QStringLiteral("RfndFDt"));
  // The tax date may equal the issue date but may not come after it.
  if (e.taxDt > e.rfndFDt)
    return fail("\"세금계산서 작성일자는 송신일자(환어음발행일 또는 환어음제시일)보다 작게 설정하여야 합니다.", "TaxDt");
  if (e.rfndPrice < 0) return fail("\"환어음 금액\" 항목이 입력되지 않았습니다.", "RfndPrice");
  if (e.rfndPrice > e.taxMoney) return fail("환어음금액은 총공급가액보다 작거나 같아야 합니다.", "RfndPrice");
  if (!e.tranDt.isValid()) return fail("\"구매대금 지급일\" 항목이 입력되지 않았습니다.", "TranDt");
  // The payment date must be strictly later than the issue date; the same day is refused.
  if (e.tranDt <= e.rfndFDt)
    return fail("\"구매대금지급일\" 은 송신일자(환어음발행일 또는 환어음제시일)보다 크게 설정하여야 합니다.", "TaxDt");
  // The loan account, amount and due date are checked only when the approval is "2". For other
  // approvals those boxes can be left empty.
  if (LoanBoxesOpen(e.sungIn)) {
    if (e.loanAccount.isEmpty()) return fail("\"대출계좌 번호\" 항목이 입력되지 않았습니다.", "DaeChulBNo");
    if (e.loanPrice < 0) return fail("\"대출금액\" 항목이 입력되지 않았습니다.", "DaeChulPrice");
    if (e.loanPrice > e.rfndPrice) return fail("대출금액은 환어음금액보다 작거나 같아야 합니다.", "RfndPrice");
    if (!e.loanDue.isValid()) return fail("\"대출 상환 만기일\" 항목이 입력되지 않았습니다.", "DaeChulLstDt");
  }
  if (e.payAccount.isEmpty()) return fail("\"지급계좌 번호\" 항목이 입력되지 않았습니다.", "JiGubBNo");
  // With a tax date D, an issue date of D + 30 passes and D + 31 is refused.
  if (e.rfndFDt > e.taxDt.addDays(30))
    return fail("환어음발행일자는 세금계산서작성일로 부터 30일이 경과 할수 없습니다 .", "RfndPrice");
  // An empty approval reaches this check only after the earlier ones, because the loan-box checks
  // above are simply skipped for it.
  if (e.sungIn.isEmpty()) return fail("\"승인구분\" 항목이 입력되지 않았습니다.", "SungIn");
  if (RefusalListOpen(e.sungIn) && e.notCode.isEmpty())
    return fail("\"거절사유코드\" 항목이 입력되지 않았습니다.", "NotCode");
  return {};
}

// The bank code is fixed at "21", the same one WriteLoanBlock puts in the header.
QString LoanAccountShown(const QString& typed) { return HyphenateAccountNo(QStringLiteral("21"), typed.trimmed()); }

// Both selections need State 3. The failed one trims CodeH, so a line that only holds blanks is in
// neither selection. Any other `data` gives an empty filter.
QString LoanLineFilter(int data) {
  if (data == 1) return QStringLiteral("State = 3 AND CodeH = '0000'");
  if (data == 2) return QStringLiteral("State = 3 AND coalesce(TRIM(CodeH), '') NOT IN ('', '0000')");
  return {};
}

}  // namespace orvan
