// What purchase-fund loan batches print: the invoices the bank processed
// ("0000") or refused, the text export's fields, the full report
// "구 매 자 금 대 출 내 역" with the batch, its figures and the selection it
// shows, and the list.
#include "db/fbdm.h"
#include "loan/loanops.h"
#include "reports/printing.h"
#include "reports/reportforms.h"

namespace orvan {
namespace {

using report::ColumnSpec;

// One title shared by the full report and the list.
const QString kTitle = QStringLiteral("구 매 자 금 대 출 내 역");

// `right` is set for the amount columns.
ColumnSpec column(const char* title, const char* field, double weight, bool right = false) {
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, right, {}};
}

// One status row is made for each line figure in LoanBatchRules, keyed by that figure's label with
// 0 for its count and 1 for its amount. The rows therefore follow whatever figures the rules
// define, and a final row shows the printed selection.
report::Form fullReport() {
  report::FullFormSpec s;
  s.name = QStringLiteral("TfmCHBTradeReport");
  s.title = kTitle;
  const std::pair<const char*, const char*> fields[] = {
      {"기 관 구 분", "KiGwanName"}, {"은 행 명", "BankName"},   {"자료 작성일", "InfoDate"},
      {"처리 요청일", "ProcDate"},   {"수 신 일 자", "RecvDate"}, {"상      태", "Stat"},
      {"건      수", "TxTotCnt"},    {"금      액", "TxTotWon"}};
  for (const auto& [label, field] : fields)
    s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
  s.statusColumns = {QStringLiteral("건   수"), QStringLiteral("금        액")};
  for (const LineFigure& f : LoanBatchRules().lineFigures)
    s.statusRows << report::StatusRowSpec{f.label, {FigureKey(f.label, 0), FigureKey(f.label, 1)}};
  s.statusRows << report::StatusRowSpec{QStringLiteral("출 력 자 료"), {kSelectionFigure, QString()}};
  // Each invoice prints as four rows: the invoice, the bill and payment dates, the loan and
  // accounts, and the bank's answer.
  s.rows = {{column("구매사사업자번호", "MainNo", 14), column("판매사사업자번호", "SubNo", 14),
             column("세금계산서번호", "TaxNo", 16), column("작 성 일", "TaxDt", 11),
             column("총공급가액", "TaxMoney", 14, true), column("상   태", "Stat", 10)},
            {column("대 표 품 목", "GoodsName", 24), column("환어음발행일", "RfndFDt", 11),
             column("환어음금액", "RfndPrice", 14, true), column("구매대금지급일", "TranDt", 11),
             column("승인", "SungIn", 6)},
            {column("대출계좌번호", "DaeChulBNo", 16), column("대 출 금 액", "DaeChulPrice", 14, true),
             column("대출상환만기일", "DaeChulLstDt", 11), column("지급계좌번호", "JiGubBNo", 16)},
            {column("거절사유", "NotRslt", 26), column("결과코드", "CodeH", 8), column("처 리 내 용", "Result", 32)}};
  return report::FullForm(s);
}

report::Form listReport() {
  report::ListFormSpec s;
  s.name = QStringLiteral("TfmCHBTradeReportList");
  s.title = kTitle;
  s.columns = {column("판매사사업자번호", "SubNo", 14), column("세금계산서번호", "TaxNo", 16),
               column("대표품목", "GoodsName", 20), column("대출금액", "DaeChulPrice", 14, true),
               column("결과코드", "CodeH", 8), column("상 태", "Stat", 10)};
  return report::ListForm(s);
}

// The ok and failed selections reuse LoanLineFilter, so printing selects the same lines as the
// loan operations' filters.
BatchPrint describe() {
  BatchPrint p;
  p.business = QStringLiteral("loan");
  p.okFilter = LoanLineFilter(DataOk);
  p.failedFilter = LoanLineFilter(DataFailed);
  for (const char* name : {"MainNo", "SubNo", "TaxNo", "TaxGubun", "TaxDt", "TaxMoney", "GoodsName", "RfndFDt",
                           "RfndTDt", "RfndPrice", "TranDt", "DaeChulBNo", "DaeChulPrice", "DaeChulLstDt", "JiGubBNo",
                           "SungIn", "NotRslt", "Result"})
    p.exportFields << ExportField{QString::fromLatin1(name)};
  p.fullReport = fullReport;
  p.listReport = listReport;
  // The figures are worked out when the report is printed, through a fresh BatchOperations on the
  // given database, from the results of that batch's lines.
  p.figures = [](TFbDM& dm, int batchId) { return FigureTexts(LoanOperations(dm).results(batchId).lines); };
  return p;
}

// The print description for "loan" is registered when this namespace-scope object is constructed,
// without a call from anywhere else.
const BatchPrintRegistration registration(describe);

}  // namespace
}  // namespace orvan
