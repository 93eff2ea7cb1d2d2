#pragma once
// The lines window of a CMS request batch ("수납(CMS) 신청 - 거래인 정보"):
// payer accounts entered one by one with their checks, copied, deleted,
// switched between not-to-be-sent and waiting and searched. Only what
// differs from the shared lines window is here.
#include "batches/lineswindow.h"
#include "cms/cmsops.h"

namespace orvan {

class TfmCMSSub : public LinesWindow {
  Q_OBJECT

 public:
  // For the batch that is current in the batches table.
  explicit TfmCMSSub(TFbDM& dm, QWidget* parent = nullptr);

  // "자료변환": the CMS line import.
  void BtnConvertClick();

  ComboCodeBox* codeFBox() const { return cbCodeF_; }
  ComboCodeBox* codeDBox() const { return cbCodeD_; }

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newLineDefaults() override;
  void copiedLineDefaults() override;
  EntryCheck checkLine(QVariantHash& values) override;
  std::unique_ptr<QDialog> searchDialog() override;

 private:
  CmsLineBatch batch_;
  ComboCodeBox* cbCodeF_ = nullptr;
  ComboCodeBox* cbCodeD_ = nullptr;
};

}  // namespace orvan
