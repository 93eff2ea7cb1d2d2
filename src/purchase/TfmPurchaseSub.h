#pragma once
// The lines window of a card batch ("기업 구매/역구매카드 자금이체 - 거래인
// 정보"): the transfers to card-member companies, filled from the company
// information by real-name number, checked, copied, deleted, switched
// between not-to-be-sent and waiting and searched. Only what differs from
// the shared lines window is here.
#include "batches/fieldsearch.h"
#include "batches/lineswindow.h"
#include "purchase/purchaseops.h"

namespace orvan {

// The line search ("검색").
class TfmFindPrcSub : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindPrcSub(TFbDM& dm, DbTable& lines, const QString& part, QWidget* parent = nullptr);
};

class TfmPurchaseSub : public LinesWindow {
  Q_OBJECT

 public:
  // For the batch that is current in the batches table.
  TfmPurchaseSub(TFbDM& dm, const PurchaseKind& kind, QWidget* parent = nullptr);

  // The company of the typed real-name number fills the line; false when
  // none is stored.
  bool LookUpCompany();
  // "자료변환": the card line import.
  void BtnConvertClick();

 protected:
  void addCommands(CommandBar& bar) override;
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newLineDefaults() override;
  EntryCheck checkLine(QVariantHash& values) override;
  std::unique_ptr<QDialog> searchDialog() override;

 private:
  const PurchaseKind& kind_;
  QString batchBank_;
};

}  // namespace orvan
