#pragma once
// The evidence window: attaches a file of one of the evidence kinds to each
// consent and saves them into AUTHFILE/ with their evidence rows.
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvan {

class TFbDM;

class TfmEvidentialFile : public QDialog {
  Q_OBJECT

 public:
  enum Column {
    colName, colInstitution, colBank, colBankName, colAccount, colPayerNo, colJuminNo, colKind, colFile,
    colSendDate, colChanged, colState, colFileCheck, columnCount
  };

  explicit TfmEvidentialFile(TFbDM& dm, QWidget* parent = nullptr);

  QComboBox* institutionCombo() const { return cbKiGwan_; }
  QLabel* corCodeLabel() const { return lbCorCode_; }
  QButtonGroup* registeredGroup() const { return rgRegistered_; }
  QComboBox* searchCombo() const { return cbSearch_; }
  QLineEdit* searchEdit() const { return edSearch_; }
  QTableWidget* grid() const { return grid_; }
  QComboBox* kindCombo() const { return cbKind_; }

  // "조회".
  void btnSearchClick();
  // A click on a kind cell: the kind combo over it.
  void kindCellClick(int row);
  // Choosing in the kind combo.
  void kindChosen(int index);
  // A double-click on a file-name cell: the file chooser.
  void fileCellDoubleClick(int row);
  // "저장".
  void btnSaveClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void institutionChanged(int index);
  void cellClicked(int row, int column);
  void cellDoubleClicked(int row, int column);
  void hideKindCombo();
  void setCell(int row, int column, const QString& text);
  QString cell(int row, int column) const;

  TFbDM& dm_;
  QStringList corCodes_;  // per institution combo entry; "" for "전부"
  QComboBox* cbKiGwan_ = nullptr;
  QLabel* lbCorCode_ = nullptr;
  QButtonGroup* rgRegistered_ = nullptr;
  QComboBox* cbSearch_ = nullptr;
  QLineEdit* edSearch_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QComboBox* cbKind_ = nullptr;
  int kindRow_ = -1;
};

// Opens the window modally (the consent register's "증빙파일관리").
void ShowEvidentialFile(TFbDM& dm, QWidget* parent);

}  // namespace orvan
