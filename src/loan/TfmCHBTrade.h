#pragma once
// The purchase-fund loan batch window ("기업구매자금 대출 정보 - 의뢰인 정보"):
// the invoice batches of CHBTrade financed through the bank, created,
// edited, deleted and copied here, switched between not-to-be-sent and
// waiting, searched, and opened into their lines window. Only what differs
// from the shared batch window is here.
#include "batches/batchdialogs.h"
#include "batches/batchwindow.h"
#include "batches/fieldsearch.h"

namespace orvan {

class DateBox;

// The batch search ("검색").
class TfmFindCHBTrade : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindCHBTrade(TFbDM& dm, DbTable& batches, QWidget* parent = nullptr);
};

// The result view ("구매자금대출 결과 보기") of the current batch.
class TfmCHBTradeRes : public BatchResultView {
  Q_OBJECT

 public:
  explicit TfmCHBTradeRes(TFbDM& dm, QWidget* parent = nullptr);
};

class TfmCHBTrade : public BatchWindow {
  Q_OBJECT

 public:
  explicit TfmCHBTrade(TFbDM& dm, QWidget* parent = nullptr);

  DateBox* dateBox(const QString& column) const;  // InfoDate, ProcDate

 protected:
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newBatchDefaults(DbTable& batches) override;
  EntryCheck checkBatch() override;
  void saved(bool) override;
  std::unique_ptr<QWidget> linesWindow() override;
  std::unique_ptr<QDialog> searchDialog() override;
  std::unique_ptr<QDialog> resultView() override;

 private:
  QMap<QString, DateBox*> dates_;
};

}  // namespace orvan
