#pragma once
// The fund-transfer batch window ("자금 이체 - 의뢰인 정보"): the batches of
// Trans with their requester data, created, edited, deleted and copied here,
// built from saved groups, switched between not-to-be-sent and waiting, and
// opened into their lines window.
#include "batches/batchdialogs.h"
#include "batches/batchwindow.h"

namespace orvan {

class ComboCodeBox;
class DateBox;

// The batch search ("검색").
class TfmFindTrs : public BatchSearchDialog {
  Q_OBJECT

 public:
  TfmFindTrs(TFbDM& dm, DbTable& batches, QWidget* parent = nullptr);
};

// The result view ("자금이체 결과 보기") of the current batch.
class TfmTransRes : public BatchResultView {
  Q_OBJECT

 public:
  explicit TfmTransRes(TFbDM& dm, QWidget* parent = nullptr);
};

class TfmTrans : public BatchWindow {
  Q_OBJECT

 public:
  explicit TfmTrans(TFbDM& dm, QWidget* parent = nullptr);

  void GroupClick(int groupId);

  QMenu* groupMenu() const { return groupMenu_; }
  DateBox* trsDateBox() const { return edTrsDate_; }
  DateBox* trsEndDateBox() const { return edTrsEndDate_; }
  ComboCodeBox* codeABox() const { return cbCodeA_; }
  ComboCodeBox* codeBBox() const { return cbCodeB_; }
  QLineEdit* commentBox() const { return edComment_; }

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void bankChanged(const QString& bank) override;
  void newBatchDefaults(DbTable& batches) override;
  EntryCheck checkBatch() override;
  void saved(bool fromButton) override;
  std::unique_ptr<QWidget> linesWindow() override;
  std::unique_ptr<QDialog> searchDialog() override;
  std::unique_ptr<QDialog> resultView() override;

 private:
  void buildGroupMenu();

  QMenu* groupMenu_ = nullptr;
  DateBox* edTrsDate_ = nullptr;
  DateBox* edTrsEndDate_ = nullptr;
  ComboCodeBox* cbCodeB_ = nullptr;
  ComboCodeBox* cbCodeA_ = nullptr;
  QLineEdit* edComment_ = nullptr;
};

}  // namespace orvan
