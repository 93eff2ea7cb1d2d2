#pragma once
// The transfers and repayments the bank reported against the current trade
// batch ("외환매매정보 - 자금 이체/상환 내역"): the transfer batches above, the
// lines of the chosen one below, and the report of them.
#include <QDialog>

class QTableView;

namespace orvan {

class DbTableModel;
class TFbDM;

class TfmTradeIcheList : public QDialog {
  Q_OBJECT

 public:
  explicit TfmTradeIcheList(TFbDM& dm, QWidget* parent = nullptr);

  // "출 력": previews the report of the batch's transfers.
  void BtnPrintClick();

  QTableView* transfers() const { return transfers_; }
  QTableView* lines() const { return lines_; }

 private:
  TFbDM& dm_;
  QTableView* transfers_ = nullptr;
  QTableView* lines_ = nullptr;
  DbTableModel* transferModel_ = nullptr;
  DbTableModel* lineModel_ = nullptr;
};

}  // namespace orvan
