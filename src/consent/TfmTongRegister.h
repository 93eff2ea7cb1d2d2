#pragma once
// The consent register "출금동의 등록/해지": consents entered one by one,
// marked for registration or termination, followed through their states,
// with their evidence managed and uploaded. The rules are in
// consentregister.h; this window holds the grid and the edit panel.
#include <QDialog>
#include <memory>
#include <vector>

#include "consent/consentregister.h"
#include "widgets/fbenter.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace orvan {

class DbTable;
class DbTableModel;
class TFbDM;

class TfmTongRegister : public TfmFB_Enter {
  Q_OBJECT

 public:
  explicit TfmTongRegister(TFbDM& dm, QWidget* parent = nullptr);
  ~TfmTongRegister() override;

  DbTable& table() const { return *table_; }
  QTableView* grid() const { return grid_; }
  QLineEdit* bankBox() const { return edBank_; }
  QLineEdit* accountBox() const { return edBankNo_; }
  QLineEdit* nameBox() const { return edName_; }
  QComboBox* institutionBox() const { return cbGigan_; }
  QLineEdit* juminBox() const { return edJumin_; }
  QLineEdit* payerBox() const { return edNapbu_; }
  QLabel* countLabel() const { return lbCount_; }
  QCheckBox* allStates() const { return ckAll_; }
  QRadioButton* stateItem(int state) const;
  QPushButton* button(const QString& caption) const;  // by its caption
  bool editing() const;
  QWidget* focusedBox() const { return focused_; }

  // The toolbar and the buttons, as the user presses them.
  void BtnInsertClick();
  bool BtnSaveClick();
  void BtnCancelClick();
  void BtnDeleteClick();
  void setContinuous(bool on);
  void setSort(int kind);  // 0 none, 1 state+account, 2 state+send date
  void BtnRegisterClick();
  void BtnTerminateClick();
  void BtnSelectAllClick();
  void BtnResetClick();  // "대기상태로 전환", hidden
  void BtnJuminClick();
  void BtnEvidenceFilesClick();
  void BtnEvidenceUploadClick();
  void BtnFindClick();
  void BtnReadDataClick();  // "자료변환" > "데이타 읽기"
  // "자료변환" > "엑셀로 내보내기": the rows the register shows, as a new
  // workbook handed to the user. False when nothing was shown or saved.
  bool BtnExportClick();
  void chooseState(int state);  // -1: "전체"
  void CountByState();
  // Model rows selected in the grid, in order.
  std::vector<int> selectedRows() const;
  void selectRows(const std::vector<int>& rows);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  std::vector<ConsentRow> chosenRows(bool currentWhenNone) const;
  // A request over the chosen rows as one step, then the grid and counts.
  void changeStates(const QString& step, bool (*request)(TFbDM&, const std::vector<ConsentRow>&));
  void setIdle();
  void setEditing();
  void showCurrent();
  void updateCount();
  void focusBox(ConsentBox box);

  TFbDM& dm_;
  std::unique_ptr<DbTable> table_;
  DbTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit *edBank_ = nullptr, *edBankNo_ = nullptr, *edName_ = nullptr, *edGiganId_ = nullptr,
            *edJumin_ = nullptr, *edNapbu_ = nullptr;
  QComboBox *cbBank_ = nullptr, *cbGigan_ = nullptr;
  QDateEdit* edRequest_ = nullptr;
  QLineEdit *edSendDate_ = nullptr, *edState_ = nullptr, *edResult_ = nullptr, *edRecvDate_ = nullptr;
  QLabel* lbCount_ = nullptr;
  QCheckBox* ckAll_ = nullptr;
  QButtonGroup* states_ = nullptr;
  QToolButton* btnMode_ = nullptr;
  QList<QPushButton*> buttons_;
  QWidget* focused_ = nullptr;
  bool continuous_ = false;
  bool isNew_ = false;
};

// "검색": finds a consent by name, real-name number, account or payer number.
class TfmFindRegister : public QDialog {
  Q_OBJECT

 public:
  TfmFindRegister(DbTable& table, QTableView* grid, QWidget* parent = nullptr);
  QLineEdit* box(int i) const { return boxes_[i]; }  // 0 이름, 1 실명번호, 2 계좌번호, 3 납부자번호
  bool find(bool fromStart);

 private:
  DbTable& table_;
  QTableView* grid_;
  QLineEdit* boxes_[4] = {};
};

void ShowTongRegister(TFbDM& dm, QWidget* parent);

}  // namespace orvan
