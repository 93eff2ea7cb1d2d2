// What card batches print: the lines the bank processed or refused, the
// text export's fields, the full report "구매카드 자금이체 내역" with the
// batch, its figures and the selection it shows, and the list.
#include "db/fbdm.h"
#include "db/table.h"
#include "purchase/purchaseops.h"
#include "reports/printing.h"
#include "reports/reportforms.h"

namespace orvan {
namespace {

using report::ColumnSpec;

const QString kTitle = QStringLiteral("구매카드 자금이체 내역");

// Titles are UTF-8 literals and field names ASCII; `right` is set only for the amount columns, and
// the trailing braces leave the spec's last member default-constructed.
ColumnSpec column(const char* title, const char* field, double weight, bool right = false) {
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, right, {}};
}

report::Form fullReport() {
  report::FullFormSpec s;
  s.name = QStringLiteral("TfmPrcReport");
  s.title = kTitle;
  const std::pair<const char*, const char*> fields[] = {
      {"기 관 구 분", "KiGwanName"}, {"은 행 명", "BankName"},   {"계 좌 번 호", "MoBankNo"},
      {"자료 작성일", "InfoDate"},   {"처리 요청일", "ProcDate"}, {"수 신 일 자", "RecvDate"},
      {"상      태", "Stat"},        {"건      수", "TxTotCnt"}, {"금      액", "TxTotWon"}};
  for (const auto& [label, field] : fields)
    s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
  s.statusColumns = {QStringLiteral("건   수"), QStringLiteral("금        액")};
  // One status row per line figure of the purchase rules, each keyed by its label for count (0)
  // and amount (1), so the report follows PurchaseBatchRules without listing the figures again.
  for (const LineFigure& f : PurchaseBatchRules().lineFigures)
    s.statusRows << report::StatusRowSpec{f.label, {FigureKey(f.label, 0), FigureKey(f.label, 1)}};
  // The last row shows the chosen selection under the count column and leaves the amount cell
  // empty.
  s.statusRows << report::StatusRowSpec{QStringLiteral("출 력 자 료"), {kSelectionFigure, QString()}};
  // Each line prints as three rows: bank and company, the transfer and its approval, then the
  // result; the column weights total 80, 74 and 80.
  s.rows = {{column("은 행 명", "BankName", 14), column("계 좌 번 호", "BankNo", 18),
             column("업 체 명", "Comp", 22), column("실명번호", "SaupNo", 16), column("상   태", "Stat", 10)},
            {column("이 체 금 액", "Amt", 14, true), column("이 체 일 자", "IcheDate", 12),
             column("결 제 일 자", "SetDate", 12), column("카드/가맹점번호", "JoinNo", 20),
             column("승 인 번 호", "AppNo", 16)},
            {column("처 리 결 과", "Result", 10), column("불 능 사 유", "ResultName", 70)}};
  return report::FullForm(s);
}

report::Form listReport() {
  report::ListFormSpec s;
  s.name = QStringLiteral("TfmPrcReportList");
  s.title = kTitle;
  s.columns = {column("은 행 명", "BankName", 12), column("계 좌 번 호", "BankNo", 17),
               column("업 체 명", "Comp", 20),     column("이체금액", "Amt", 14, true),
               column("이체일자", "IcheDate", 11), column("상 태", "Stat", 9)};
  return report::ListForm(s);
}

BatchPrint describe() {
  BatchPrint p;
  p.business = QStringLiteral("purchase");
  // The same SQL filters the windows use, so a printed selection holds the same lines as the one
  // on screen.
  p.okFilter = PurchaseLineFilter(DataOk);
  p.failedFilter = PurchaseLineFilter(DataFailed);
  // Accounts are exported as the grid shows them, hyphens and all.
  for (const QString& name : PurchaseExportFields())
    p.exportFields << ExportField{name, name == QLatin1String("BankNo") ? 20 : 0, {}};
  p.fullReport = fullReport;
  p.listReport = listReport;
  // Figures are recomputed from the batch's stored results whenever a report asks, through a fresh
  // BatchOperations bound to the given dm.
  p.figures = [](TFbDM& dm, int batchId) { return FigureTexts(PurchaseOperations(dm).results(batchId).lines); };
  return p;
}

// Constructed with describe during static initialisation; nothing in this file refers to it
// afterwards.
const BatchPrintRegistration registration(describe);

}  // namespace
}  // namespace orvan
