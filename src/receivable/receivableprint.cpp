// What e-receivable batches print: the claims the bank processed ("0000")
// or refused, the text export's fields, and one report "전 자 외 상 매 출
// 내 역" with the batch, its figures and the selection it shows, for every
// style.
#include "db/fbdm.h"
#include "receivable/receivableops.h"
#include "reports/printing.h"
#include "reports/reportforms.h"

namespace orvan {
namespace {

using report::ColumnSpec;

ColumnSpec column(const char* title, const char* field, double weight, bool right = false) {
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, right, {}};
}

report::Form fullReport() {
  report::FullFormSpec s;
  s.name = QStringLiteral("TfmCTradeReport");
  s.title = QStringLiteral("전 자 외 상 매 출 내 역");
  const std::pair<const char*, const char*> fields[] = {
      {"기 관 구 분", "KiGwanName"}, {"은 행 명", "BankName"},   {"화일 전송일", "InfoDate"},
      {"거래(처리)일", "ProcDate"},  {"수 신 일 자", "RecvDate"}, {"상      태", "Stat"},
      {"건      수", "TxtTotCnt"},   {"금      액", "TxtTotWon"}, {"비      고", "Comment"}};
  for (const auto& [label, field] : fields)
    s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
  s.statusColumns = {QStringLiteral("건   수"), QStringLiteral("금        액")};
  for (const LineFigure& f : ReceivableBatchRules().lineFigures)
    s.statusRows << report::StatusRowSpec{f.label, {FigureKey(f.label, 0), FigureKey(f.label, 1)}};
  s.statusRows << report::StatusRowSpec{QStringLiteral("출 력 자 료"), {kSelectionFigure, QString()}};
  s.rows = {{column("외상채권번호", "YSangNo", 16), column("구 분", "GubunName", 8),
             column("외상채권금액", "YSangWon", 16, true), column("사업자번호", "SaNo", 12),
             column("상   태", "Stat", 10)},
            {column("외상채권계좌번호", "YSangBankNo", 16), column("만 기 일 자", "EndDate", 12),
             column("결제계좌번호", "ResultBankNo", 16), column("처 리 결 과", "ResultName", 28)}};
  return report::FullForm(s);
}

BatchPrint describe() {
  BatchPrint p;
  p.business = QStringLiteral("receivable");
  p.okFilter = ReceivableLineFilter(DataOk);
  p.failedFilter = ReceivableLineFilter(DataFailed);
  for (const char* name : {"YSangNo", "Gubun", "YSangWon", "SaNo", "YSangBankNo", "EndDate", "ResultBankNo", "Result",
                           "Stat"})
    p.exportFields << ExportField{QString::fromLatin1(name)};
  // One report for every style: the list is the same form.
  p.fullReport = fullReport;
  p.listReport = fullReport;
  p.figures = [](TFbDM& dm, int batchId) { return FigureTexts(ReceivableOperations(dm).results(batchId).lines); };
  return p;
}

const BatchPrintRegistration registration(describe);

}  // namespace
}  // namespace orvan
