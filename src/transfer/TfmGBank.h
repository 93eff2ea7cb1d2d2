#pragma once
// The group windows ("자금 이체 그룹 관리"): saved groups of fund-transfer
// lines, created, edited, copied under a new name and deleted here; the
// transfer window builds batches from them. Never printed or sent.
#include "batches/batchdialogs.h"
#include "batches/batchwindow.h"
#include "batches/lineswindow.h"

namespace orvan {

class ComboCodeBox;

class TfmFindGBank : public BatchSearchDialog {
  Q_OBJECT

 public:
  TfmFindGBank(TFbDM& dm, DbTable& groups, QWidget* parent = nullptr);
};

class TfmGBankRes : public BatchResultView {
  Q_OBJECT

 public:
  explicit TfmGBankRes(TFbDM& dm, QWidget* parent = nullptr);
};

class TfmGBank : public BatchWindow {
  Q_OBJECT

 public:
  explicit TfmGBank(TFbDM& dm, QWidget* parent = nullptr);

  QLineEdit* nameBox() const { return edGName_; }
  ComboCodeBox* codeABox() const { return cbCodeA_; }
  ComboCodeBox* codeBBox() const { return cbCodeB_; }

 protected:
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void bankChanged(const QString& bank) override;
  void newBatchDefaults(DbTable& groups) override;
  EntryCheck checkBatch() override;
  void addCopyCommands(CommandBar& bar) override;
  void copyBatch(int groupId, bool failedOnly) override;
  void print() override {}
  std::unique_ptr<QWidget> linesWindow() override;
  std::unique_ptr<QDialog> searchDialog() override;
  std::unique_ptr<QDialog> resultView() override;

 private:
  QLineEdit* edGName_ = nullptr;
  ComboCodeBox* cbCodeA_ = nullptr;
  ComboCodeBox* cbCodeB_ = nullptr;
};

// The lines of a group ("자금 이체 그룹 관리 - 거래인 정보").
class TfmGBankSub : public LinesWindow {
  Q_OBJECT

 public:
  explicit TfmGBankSub(TFbDM& dm, QWidget* parent = nullptr);
  ~TfmGBankSub() override;

  // "데이타 읽기(*.prn)": the fund-transfer layout dialog, then the lines of
  // the chosen file into this group, each through the group's own checks.
  void ConvertLines();

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  EntryCheck checkLine(QVariantHash& values) override;
  std::unique_ptr<QDialog> searchDialog() override;

 private:
  QString bank_;  // the group's bank
  QString codeA_;
  ComboCodeBox* cbCodeD_ = nullptr;
};

}  // namespace orvan
