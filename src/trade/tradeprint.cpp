// What trade-information batches print: the lines the bank processed
// ("0000") or refused, the text export's fields, the full report
// "매 매 정 보 내 역" with the batch, its figures and the selection it shows,
// the list, and the report of the batch's transfers and repayments.
#include "trade/tradeprint.h"

#include "db/fbdm.h"
#include "db/table.h"
#include "reports/printing.h"
#include "reports/reportforms.h"
#include "trade/tradeops.h"

namespace orvan {
namespace {

using report::ColumnSpec;

const QString kTitle = QStringLiteral("매 매 정 보 내 역");

// `right` marks a column printed right-aligned, used for the amounts; the last member is left
// empty.
ColumnSpec column(const char* title, const char* field, double weight, bool right = false) {
  return {QString::fromUtf8(title), QString::fromLatin1(field), weight, right, {}};
}

report::Form fullReport() {
  report::FullFormSpec s;
  s.name = QStringLiteral("TfmTradeReport");
  s.title = kTitle;
  const std::pair<const char*, const char*> fields[] = {
      {"기 관 구 분", "KiGwanName"}, {"거 래 구 분", "GubunName"}, {"화일 전송일", "InfoDate"},
      {"거래(처리)일", "ProcDate"},  {"법 인 번 호", "CorNo"},     {"계 약 번 호", "ContractNo"},
      {"수 신 일 자", "RecvDate"},   {"상      태", "Stat"},       {"건      수", "TxTotCnt"},
      {"금      액", "TxTotWon"}};
  for (const auto& [label, field] : fields)
    s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
  s.statusColumns = {QStringLiteral("건   수"), QStringLiteral("금        액")};
  // Each line figure of the trade rules becomes one status row, with key 0 for its count and key 1
  // for its amount.
  for (const LineFigure& f : TradeBatchRules().lineFigures)
    s.statusRows << report::StatusRowSpec{f.label, {FigureKey(f.label, 0), FigureKey(f.label, 1)}};
  // Which lines the report holds: all, the processed or the refused ones.
  s.statusRows << report::StatusRowSpec{QStringLiteral("출 력 자 료"), {kSelectionFigure, QString()}};
  // Each inner list is one printed row of a line, so every line takes three rows in the detail
  // band.
  s.rows = {{column("주사업자번호", "MainNo", 14), column("부사업자번호", "SubNo", 14),
             column("세금계산서번호", "TaxNo", 18), column("발 급 일", "TaxDate", 12),
             column("구매/매출일", "TradeDate", 12), column("상   태", "Stat", 10)},
            {column("발   급   액", "TaxMoney", 14, true), column("대금 지급 금액", "Money", 14, true),
             column("대금결제일", "TranDate", 12), column("물    품    명", "GoodsName", 24),
             column("처 리 구 분", "HName", 16)},
            {column("일괄실행일자", "ExeDate", 14), column("처  리    결  과", "Result", 66)}};
  report::Form form = report::FullForm(s);
  // The bank's text is printed only for a line it did not process.
  if (report::Band* detail = form.band(report::kDetailBand))
    for (report::Item& item : detail->items)
      if (item.kind == report::Item::LineField && item.text == QLatin1String("Result"))
        item.onPrint = [](const report::PrintContext& c) {
          // CodeH is trimmed before the comparison, so "0000" with trailing blanks still hides the
          // text.
          return c.data.lineText(c.row, QStringLiteral("CodeH")).trimmed() == QLatin1String("0000")
                     ? QString()
                     : c.data.lineText(c.row, QStringLiteral("Result"));
        };
  return form;
}

report::Form listReport() {
  report::ListFormSpec s;
  s.name = QStringLiteral("TfmTradeReportList");
  s.title = kTitle;
  s.columns = {column("세금계산서번호", "TaxNo", 18), column("발 급 일", "TaxDate", 11),
               column("대금지급금액", "Money", 15, true), column("대금결제일", "TranDate", 11),
               column("물  품  명", "GoodsName", 22), column("처리 구분", "HName", 14)};
  return report::ListForm(s);
}

BatchPrint describe() {
  BatchPrint p;
  p.business = QStringLiteral("trade");
  // Printing and the SQL selection share TradeLineFilter, so "정상자료" and "불능자료" match the lines the
  // figures count.
  p.okFilter = TradeLineFilter(DataOk);
  p.failedFilter = TradeLineFilter(DataFailed);
  for (const char* name : {"MainNo", "SubNo", "TaxNo", "TaxDate", "TradeDate", "TaxMoney", "Money", "TranDate",
                           "GoodsName", "EtcInfo", "HName", "Result", "ProcNo", "ProcMoney", "ProcLimitDate",
                           "InBankNo", "Interest", "Stat"})
    p.exportFields << ExportField{QString::fromLatin1(name)};
  p.fullReport = fullReport;
  p.listReport = listReport;
  // The figures are computed afresh from the batch's results on each call, not cached.
  p.figures = [](TFbDM& dm, int batchId) { return FigureTexts(TradeOperations(dm).results(batchId).lines); };
  return p;
}

// The static object registers the description when the program loads, before any batch print is
// asked for.
const BatchPrintRegistration registration(describe);

}  // namespace

report::Form TradeTransferReportForm() {
  report::FullFormSpec s;
  s.name = QStringLiteral("TfmTradeIcheList");
  s.title = QStringLiteral("자 금 이 체 / 상 환 거 래 내 역");
  const std::pair<const char*, const char*> fields[] = {
      {"기 관 구 분", "KiGwanName"}, {"은 행 명", "BankName"},   {"작 성 일 자", "InfoDate"},
      {"거래구분", "GubunK"},        {"거래일자", "ExeDate"},     {"업체번호", "CorCode"},
      {"주계약자법인번호", "CorNo"}, {"구매자금계약번호", "ContractNo"}, {"건 수", "TotCnt"},
      {"  금     액 ", "TotWon"}};
  for (const auto& [label, field] : fields)
    s.batchFields << report::BatchFieldSpec{QString::fromUtf8(label), QString::fromLatin1(field)};
  s.rows = {{column("거래구분", "GuBun", 10), column("구매정보번호", "GumaeNo", 14),
             column("주계약자 사업자번호", "MainSaupNo", 16), column("출금계좌번호", "OutBankNo", 14),
             column("입금계좌번호", "InBanKNo", 14), column("에러상태", "ErrorCode", 8)},
            {column("업 체 명", "EtcInfo", 24), column("부계약자 사업자번호", "SubSaupNo", 16),
             column("출 금 금 액", "OutWon", 14, true), column("입 금 금 액", "InWon", 14, true),
             column("수 수 료", "Commission", 10, true)}};
  return report::FullForm(s);
}

TradeTransferReportData::TradeTransferReportData(TFbDM& dm) : dm_(dm) {}

// The count and texts come from the rows the data module currently holds in TradeIcheSub, so those
// rows must be loaded for the batch before printing.
int TradeTransferReportData::rowCount() const { return dm_.table(QStringLiteral("TradeIcheSub")).rowCount(); }

QString TradeTransferReportData::lineText(int row, const QString& field) const {
  const DbTable& t = dm_.table(QStringLiteral("TradeIcheSub"));
  const int c = t.col(field);
  // An unknown field name prints as empty text rather than failing.
  return c < 0 ? QString() : t.displayText(row, c);
}

QString TradeTransferReportData::batchText(const QString& field) const {
  // The transfer batch's own fields first, then its trade batch's.
  for (const char* name : {"TradeIche", "Trade"}) {
    const DbTable& t = dm_.table(QString::fromLatin1(name));
    const int c = t.col(field);
    // A table with no current row is passed over, and a field found in both tables is taken from
    // TradeIche.
    if (c >= 0 && t.recNo() >= 0) return t.displayText(t.recNo(), c);
  }
  return {};
}

}  // namespace orvan
