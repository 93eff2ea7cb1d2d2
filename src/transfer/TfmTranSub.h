#pragma once
// The lines window of a fund-transfer batch ("자금 이체 - 거래인 정보"):
// payee lines entered one by one with their checks, copied, deleted,
// switched between not-to-be-sent and waiting, searched, and the consent
// check of withdrawal batches.
#include "batches/batchdialogs.h"
#include "batches/lineswindow.h"
#include "transfer/transrules.h"

class QCheckBox;

namespace orvan {

// The line search ("검색").
class TfmFindTrsSub : public LineSearchDialog {
  Q_OBJECT

 public:
  TfmFindTrsSub(TFbDM& dm, DbTable& lines, QWidget* parent = nullptr);
};

class TfmTranSub : public LinesWindow {
  Q_OBJECT

 public:
  // For the batch that is current in the batches table.
  explicit TfmTranSub(TFbDM& dm, QWidget* parent = nullptr);
  ~TfmTranSub() override;

  // What the window does once shown: the consent check's availability and
  // the offer to export received lines.
  void FormShow();
  void ConsentBoxClicked(bool checked);
  // "데이타 읽기(*.prn)": the layout dialog, then the import of the chosen
  // file into this batch.
  void ConvertLines();

  const LineBatch& batch() const { return batch_; }
  bool consentCheckAvailable() const { return consentAvailable_; }
  ComboCodeBox* codeDBox() const { return cbCodeD_; }
  QCheckBox* consentBox() const { return chkConsent_; }

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void addMenuItems(QMenu& menu) override;
  EntryCheck checkLine(QVariantHash& values) override;
  std::unique_ptr<QDialog> searchDialog() override;
  void firstShown() override { FormShow(); }
  void closing() override;
  void gridScrolled() override { updateStatus(); }

 private:
  void updateStatus();

  LineBatch batch_;
  bool consentAvailable_ = false;
  ComboCodeBox* cbCodeD_ = nullptr;
  QCheckBox* chkConsent_ = nullptr;
};

}  // namespace orvan
