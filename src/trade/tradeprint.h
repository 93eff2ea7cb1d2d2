#pragma once
// What trade-information batches print beside the shared dispatch: the
// report of the transfers and repayments the bank reported against a batch.
#include "reports/report.h"

namespace orvan {

class TFbDM;

// "자 금 이 체 / 상 환 거 래 내 역": the transfer batch current in TradeIche
// (of the trade batch current in Trade) and its lines.
report::Form TradeTransferReportForm();

class TradeTransferReportData : public report::ReportData {
 public:
  explicit TradeTransferReportData(TFbDM& dm);
  int rowCount() const override;
  QString lineText(int row, const QString& field) const override;
  QString batchText(const QString& field) const override;
  QString figure(const QString&) const override { return {}; }

 private:
  TFbDM& dm_;
};

}  // namespace orvan
