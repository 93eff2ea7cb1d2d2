#pragma once
// The card batch window, one class for both kinds ("기업 구매카드 - 의뢰인정보"
// and "기업 역구매카드 - 의뢰인정보"): the batches of Purchase of its kind
// only, with the institutions of that kind, created, edited, copied (never
// while the lines hold resident numbers the bank no longer takes), their
// resident numbers shortened to birth dates, their receipt cancelled, opened
// into their lines window. Only what differs from the shared batch window is
// here.
#include "batches/batchdialogs.h"
#include "batches/batchwindow.h"
#include "batches/fieldsearch.h"
#include "purchase/purchaseops.h"

namespace orvan {

class DateBox;

// The batch search ("검색").
class TfmFindPrc : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindPrc(TFbDM& dm, DbTable& batches, const QString& part, QWidget* parent = nullptr);
};

// The result view ("자금이체 결과 보기") of the current batch.
class TfmPurchaseRes : public BatchResultView {
  Q_OBJECT

 public:
  explicit TfmPurchaseRes(TFbDM& dm, QWidget* parent = nullptr);
};

class TfmPurchase : public BatchWindow {
  Q_OBJECT

 public:
  // `gubun` "1" purchase, "2" reverse purchase.
  TfmPurchase(TFbDM& dm, const QString& gubun, QWidget* parent = nullptr);

  const PurchaseKind& kind() const { return kind_; }
  DateBox* dateBox(const QString& column) const;  // InfoDate, ProcDate
  QLineEdit* commentBox() const;

 protected:
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newBatchDefaults(DbTable& batches) override;
  EntryCheck checkBatch() override;
  std::unique_ptr<QWidget> linesWindow() override;
  std::unique_ptr<QDialog> searchDialog() override;
  std::unique_ptr<QDialog> resultView() override;
  // The table shows every batch again once the window is closed; the
  // window that follows sets its own kind (it may exist before this one is
  // freed, so the destructor must not touch the filter).
  void closeEvent(QCloseEvent* event) override;

 private:
  const PurchaseKind& kind_;
  QMap<QString, QWidget*> boxes_;
};

}  // namespace orvan
