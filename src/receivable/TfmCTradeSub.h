#pragma once
// The lines window of an e-receivable batch ("전자외상매출상세화면"): claims
// entered one by one with their checks, copied, deleted, searched and
// walked to the next unprocessed one. Only what differs from the shared
// lines window is here.
#include "batches/fieldsearch.h"
#include "batches/lineswindow.h"

class QComboBox;

namespace orvan {

// The line search ("검색"), as its twins': number, account and due date.
class TfmFindCTradeSub : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindCTradeSub(TFbDM& dm, DbTable& lines, QWidget* parent = nullptr);
};

class TfmCTradeSub : public LinesWindow {
  Q_OBJECT

 public:
  // For the batch that is current in the batches table.
  explicit TfmCTradeSub(TFbDM& dm, QWidget* parent = nullptr);

  // "자료변환": the import of lines from a company's own file.
  void BtnConvertClick();

  QComboBox* kindList() const { return kinds_; }  // "구   분"

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  EntryCheck checkLine(QVariantHash& values) override;
  std::unique_ptr<QDialog> searchDialog() override;

 private:
  QComboBox* kinds_ = nullptr;
};

}  // namespace orvan
