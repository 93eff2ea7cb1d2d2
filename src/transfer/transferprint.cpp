// What fund-transfer batches print: the lines the bank processed or
// refused, the text export's fields and widths, the full report
// "자 금 이 체 내 역" with the batch and its result figures, and the list.
#include "reports/printing.h"
#include "reports/reportforms.h"
#include "transfer/transops.h"

namespace orvan {
namespace {

using report::ColumnSpec;

const QString kPayer = QStringLiteral("납부자번호 / 실명번호");
const QString kTitle = QStringLiteral("자 금 이 체 내 역");

ColumnSpec column(const char* title, const char* field, double weight, bool right = false) {
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, right, {}};
}
ColumnSpec payer(double weight) { return {kPayer, QStringLiteral("NapbuNo"), weight, false, QStringLiteral("Jumin")}; }

report::Form fullReport() {
  report::FullFormSpec s;
  s.name = QStringLiteral("TfmTranReport");
  s.title = kTitle;
  const std::pair<const char*, const char*> fields[] = {
      {"기 관 구 분", "KiGwanName"}, {"은 행 명", "BankName"},    {"계 좌 번 호", "BankNo"},
      {"이 체 일 자", "TrsDate"},    {"이체종료일자", "TrsEndDate"}, {"화 일 구 분", "AName"},
      {"상      태", "Stat"},        {"수 신 일 자", "RecvDate"},  {"처 리 결 과", "BName"},
      {"건      수", "TxTotCnt"},    {"금      액", "TxTotWon"}};
  for (const auto& [label, field] : fields) s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
  s.statusColumns = {QStringLiteral("건   수"), QStringLiteral("금        액")};
  // The rows of the result view, whose figures the band shows.
  for (const LineFigure& f : TransferBatchRules().lineFigures)
    s.statusRows << report::StatusRowSpec{f.label, {FigureKey(f.label, 0), FigureKey(f.label, 1)}};
  s.rows = {{column("은 행 명", "BankName", 14), column("계  좌  번  호", "BankNo", 22), column("거래 구분", "DName", 12),
             column("이 체 금 액", "TrsWon", 16, true), column("이체일", "TrsDate", 8), column("수신일자", "RecvDate", 14),
             column("상   태", "Stat", 12)},
            {column("예금주명", "ExName", 14), payer(22), column("인자내역", "Ninja", 12), column("구분자", "GuBunJa", 16),
             column("처리 여부", "GName", 8), column("불 능 사 유", "HName", 14), column("미처리 금액", "MiWon", 12, true)}};
  return report::FullForm(s);
}

report::Form listReport() {
  report::ListFormSpec s;
  s.name = QStringLiteral("TfmTranReportList");
  s.title = kTitle;
  s.columns = {column("은 행 명", "BankName", 14), column("계  좌  번  호", "BankNo", 22), column("예금주명", "ExName", 12),
               payer(20), column("이 체 금 액", "TrsWon", 15, true), column("처리 여부", "GName", 10)};
  return report::ListForm(s);
}

BatchPrint describe() {
  BatchPrint p;
  p.business = QStringLiteral("transfer");
  // '1' counts as processed beside 'Y', as in the result view.
  p.okFilter = QStringLiteral("CodeG IN ('Y', '1')");
  p.failedFilter = QStringLiteral("coalesce(CodeG, '') NOT IN ('', 'Y', '1')");
  // Titles: the columns' headings.
  const std::pair<const char*, int> fields[] = {
      {"BankId", 8}, {"BankName", 20}, {"BankNo", 20},  {"CodeD", 8},    {"DName", 20}, {"ExName", 10},
      {"Jumin", 24}, {"TrsDate", 8},   {"TrsWon", 13},  {"Ninja", 12},   {"GuBunJa", 16}, {"NapbuNo", 24},
      {"Stat", 10},  {"MiWon", 13},    {"GName", 10},   {"HName", 20}};
  for (const auto& [name, width] : fields) p.exportFields << ExportField{QString::fromLatin1(name), width, {}};
  p.fullReport = fullReport;
  p.listReport = listReport;
  p.figures = [](TFbDM& dm, int batchId) { return FigureTexts(TransferOperations(dm).results(batchId).lines); };
  return p;
}

const BatchPrintRegistration registration(describe);

}  // namespace
}  // namespace orvan
