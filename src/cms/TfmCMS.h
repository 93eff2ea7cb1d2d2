#pragma once
// The CMS request batch window ("수납(CMS) 신청 - 의뢰인 정보"): the request
// batches of Cms, created, edited, deleted and copied here, switched between
// not-to-be-sent and waiting, and opened into their lines window. Only what
// differs from the shared batch window is here.
#include "batches/batchdialogs.h"
#include "batches/batchwindow.h"

namespace orvan {

class ComboCodeBox;
class DateBox;

// The batch search ("검색"): institution, bank and three date ranges.
class TfmFindCMS : public BatchSearchDialog {
  Q_OBJECT

 public:
  TfmFindCMS(TFbDM& dm, DbTable& batches, QWidget* parent = nullptr);
};

// The result view ("CMS신청 결과 보기") of the current batch.
class TfmCMSRes : public BatchResultView {
  Q_OBJECT

 public:
  explicit TfmCMSRes(TFbDM& dm, QWidget* parent = nullptr);
};

class TfmCMS : public BatchWindow {
  Q_OBJECT

 public:
  explicit TfmCMS(TFbDM& dm, QWidget* parent = nullptr);

  ComboCodeBox* codeBox(const QString& column) const;  // CodeA, CodeB, CodeC
  DateBox* dateBox(const QString& column) const;       // TrsDate, TrsStartDate, TrsEndDate
  QLineEdit* edit(const QString& column) const;        // GyRo, WillCnt, Comment

 protected:
  void buildHeader(QGridLayout& layout, QWidget& box) override;
  void bankChanged(const QString& bank) override;
  void newBatchDefaults(DbTable& batches) override;
  EntryCheck checkBatch() override;
  std::unique_ptr<QWidget> linesWindow() override;
  std::unique_ptr<QDialog> searchDialog() override;
  std::unique_ptr<QDialog> resultView() override;

 private:
  QMap<QString, QWidget*> boxes_;
};

}  // namespace orvan
