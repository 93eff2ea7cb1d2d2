#pragma once
// The e-receivable batch window ("조흥전자외상매출"): the claim batches of
// CTrade settled through the bank, created, edited, deleted and copied here,
// switched between not-to-be-sent and waiting, searched, and opened into
// their lines window. Only what differs from the shared batch window is here.
#include "batches/batchwindow.h"
#include "batches/fieldsearch.h"

namespace orvan {

class DateBox;

// The batch search ("검색"), as its twins': institution and the three dates.
class TfmFindCTrade : public FieldSearchDialog {
  Q_OBJECT

 public:
  TfmFindCTrade(TFbDM& dm, DbTable& batches, QWidget* parent = nullptr);
};

class TfmCTrade : public BatchWindow {
  Q_OBJECT

 public:
  explicit TfmCTrade(TFbDM& dm, QWidget* parent = nullptr);

  DateBox* dateBox(const QString& column) const;  // InfoDate, ProcDate
  QLineEdit* commentBox() const;

 protected:
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void newBatchDefaults(DbTable& batches) override;
  EntryCheck checkBatch() override;
  std::unique_ptr<QWidget> linesWindow() override;
  std::unique_ptr<QDialog> searchDialog() override;
  std::unique_ptr<QDialog> resultView() override;

 private:
  QMap<QString, QWidget*> boxes_;
};

}  // namespace orvan
