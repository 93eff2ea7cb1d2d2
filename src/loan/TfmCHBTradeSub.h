#pragma once
// The lines window of a purchase-fund loan batch ("기업구매자금대출 정보 -
// 거래인 정보"): invoices entered one by one with their checks in order, the
// approval list opening the loan boxes or the refusal reasons, accounts
// shown with the bank's hyphens, copied, deleted, searched and walked to the
// next unprocessed one. Only what differs from the shared lines window is here.
#include "batches/fieldsearch.h"
#include "batches/lineswindow.h"

class QComboBox;

namespace orvan {

// The line search ("검색").
class TfmFindCHBTradeSub : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindCHBTradeSub(TFbDM& dm, DbTable& lines, QWidget* parent = nullptr);
};

class TfmCHBTradeSub : public LinesWindow {
  Q_OBJECT

 public:
  // For the batch that is current in the batches table.
  explicit TfmCHBTradeSub(TFbDM& dm, QWidget* parent = nullptr);

  // "자료변환": the import of lines from a company's own file.
  void BtnConvertClick();

  QComboBox* invoiceKindList() const { return taxKinds_; }  // "세금계산서 구분"
  QComboBox* approvalList() const { return approvals_; }    // "승인 구분"
  QComboBox* refusalList() const { return refusals_; }      // "거절사유코드"

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newLineDefaults() override;
  EntryCheck checkLine(QVariantHash& values) override;
  std::unique_ptr<QDialog> searchDialog() override;

 private:
  // The loan boxes, the refusal list and its text open by the approval.
  void applyApproval();
  QComboBox* list(QWidget& box, const QString& field, const QList<QPair<QString, QString>>& items);

  QString lastMainNo_;
  QComboBox* taxKinds_ = nullptr;
  QComboBox* approvals_ = nullptr;
  QComboBox* refusals_ = nullptr;
};

}  // namespace orvan
