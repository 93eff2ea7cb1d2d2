#pragma once
// The items of one post-audit request: the customer's application date,
// the evidence kind and file of each item, saved into AUTHFILE/.
#include <QDialog>

class QComboBox;
class QTableWidget;

namespace orvan {

class TFbDM;

class TfmSahooSub : public QDialog {
  Q_OBJECT

 public:
  enum Column {
    colSeq, colBankName, colCustNo, colAccount, colPayerNo, colGubn, colAuthDate, colKind, colFile, colFileCheck,
    colChanged, colReturn, columnCount
  };

  TfmSahooSub(TFbDM& dm, int requestId, QWidget* parent = nullptr);

  QComboBox* conditionCombo() const { return cbCondition_; }
  QTableWidget* grid() const { return grid_; }
  QComboBox* kindCombo() const { return cbKind_; }

  // "자료조회" (also on creation and when the condition changes).
  void loadList();
  void kindCellClick(int row);
  void kindChosen(int index);
  void fileCellDoubleClick(int row);
  // "변경자료저장".
  void btnSaveClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hideKindCombo();
  void setCell(int row, int column, const QString& text, bool editable = false);
  QString cell(int row, int column) const;

  TFbDM& dm_;
  int requestId_;
  QComboBox* cbCondition_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QComboBox* cbKind_ = nullptr;
  int kindRow_ = -1;
  bool loading_ = false;
};

}  // namespace orvan
