#pragma once
// The trade-information batch window ("매매 정보 - 의뢰인 정보"): the invoice
// batches of Trade reported to the bank, created, edited, deleted and
// copied here, switched between not-to-be-sent and waiting, opened into their
// lines window, and their transfers and repayments listed. Only what differs
// from the shared batch window is here.
#include "batches/batchdialogs.h"
#include "batches/batchwindow.h"
#include "batches/fieldsearch.h"

namespace orvan {

class ComboCodeBox;
class DateBox;

// The batch search ("검색").
class TfmFindTrade : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindTrade(TFbDM& dm, DbTable& batches, QWidget* parent = nullptr);
};

// The result view ("매매정보 결과 보기") of the current batch.
class TfmTradeRes : public BatchResultView {
  Q_OBJECT

 public:
  explicit TfmTradeRes(TFbDM& dm, QWidget* parent = nullptr);
};

class TfmTrade : public BatchWindow {
  Q_OBJECT

 public:
  explicit TfmTrade(TFbDM& dm, QWidget* parent = nullptr);

  // "거래내역": the transfers and repayments of the current batch.
  void BtnResultListClick();

  DateBox* dateBox(const QString& column) const;  // InfoDate, ProcDate
  QLineEdit* edit(const QString& column) const;   // CorNo, ContractNo, Comment
  ComboCodeBox* kindBox() const;                  // Gubun

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newBatchDefaults(DbTable& batches) override;
  EntryCheck checkBatch() override;
  void saved(bool) override;
  std::unique_ptr<QWidget> linesWindow() override;
  std::unique_ptr<QDialog> searchDialog() override;
  std::unique_ptr<QDialog> resultView() override;

 private:
  void followTransfers();

  QMap<QString, QWidget*> boxes_;
};

}  // namespace orvan
