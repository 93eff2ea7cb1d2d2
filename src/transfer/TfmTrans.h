#pragma once
// The fund-transfer batch window ("자금 이체 - 의뢰인 정보"): the batches of
// Trans with their requester data, created, edited, deleted and copied here,
// built from saved groups, switched between not-to-be-sent and waiting, and
// opened into their lines window.
#include <QDialog>
#include <QMap>

#include "widgets/fbenter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

namespace orvan {

class CommandBar;
class ComboCodeBox;
class DateBox;
class DbTable;
class DbTableModel;
class TFbDM;

// The batch search ("검색").
class TfmFindTrs : public QDialog {
  Q_OBJECT

 public:
  TfmFindTrs(TFbDM& dm, DbTable& batches, QWidget* parent = nullptr);
  bool findFirst();
  bool findNext();
  QComboBox* kiGwanBox() const { return kigwan_; }
  QComboBox* bankBox() const { return bank_; }
  QComboBox* accountBox() const { return account_; }
  DateBox* dateBox(int which) const { return dates_[which]; }  // 0,1 이체일자; 2,3 수신일자

 private:
  void fillBanks();
  void fillAccounts();
  bool find(int from, bool fromStart);
  TFbDM& dm_;
  DbTable& batches_;
  QComboBox* kigwan_;
  QComboBox* bank_;
  QComboBox* account_;
  DateBox* dates_[4];
};

// The result view ("자금이체 결과 보기") of the current batch.
class TfmTransRes : public QDialog {
  Q_OBJECT

 public:
  TfmTransRes(TFbDM& dm, QWidget* parent = nullptr);
  // The figure shown in a row ("송 신 불 가" ... "미   처   리") and column (0 count, 1 amount) of a block.
  QString figure(int block, const QString& row, int column) const;

 private:
  QMap<QString, QLabel*> cells_;
};

class TfmTrans : public TfmFB_Enter {
  Q_OBJECT

 public:
  explicit TfmTrans(TFbDM& dm, QWidget* parent = nullptr);
  ~TfmTrans() override;

  // Commands; each does nothing while its button is disabled.
  void BtnInsertClick();
  void BtnEditClick();
  void BtnDeleteClick();
  void CopyAllClick();
  void CopyFailedClick();
  void JuminChangeClick();
  void BtnYouClick();
  void GroupClick(int groupId);
  void BtnFindClick();
  void BtnResultClick();
  void BtnPrintClick();
  // The Save button computes the verification code; Ctrl+S does not.
  bool Save(bool fromButton);
  void BtnCancelClick();
  void BtnExitClick();
  void ReceiveCancelClick();
  void GridDblClick();
  void TitleClick(int column);

  bool entering() const;
  CommandBar* commands() const { return bar_; }
  QTableView* grid() const { return grid_; }
  QMenu* contextMenu() const { return popup_; }
  QMenu* groupMenu() const { return groupMenu_; }
  QAction* receiveCancelItem() const { return receiveCancel_; }
  QComboBox* kiGwanBox() const { return cbKiGwan_; }
  QLineEdit* passBox() const { return edPass_; }
  DateBox* trsDateBox() const { return edTrsDate_; }
  DateBox* trsEndDateBox() const { return edTrsEndDate_; }
  ComboCodeBox* codeABox() const { return cbCodeA_; }
  ComboCodeBox* codeBBox() const { return cbCodeB_; }
  QLineEdit* commentBox() const { return edComment_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildUi();
  void buildGroupMenu();
  void setHeaderEnabled(bool on);
  void setBrowse();
  void setEntry();
  void applyRowRules();
  void showBatch();
  void refillCodes(const QString& bank);
  bool filterInstitutions();
  void fillInstitutionBox();
  void syncGridToTable();
  void enableBulk(bool on);
  void copy(bool failedOnly);
  void clearSelection();

  TFbDM& dm_;
  DbTable& batches_;
  QString lastBank_;
  bool syncing_ = false;

  CommandBar* bar_ = nullptr;
  QMenu* popup_ = nullptr;
  QMenu* groupMenu_ = nullptr;
  QMenu* copyMenu_ = nullptr;
  QAction* receiveCancel_ = nullptr;
  QTableView* grid_ = nullptr;
  DbTableModel* model_ = nullptr;
  QWidget* header_ = nullptr;
  QComboBox* cbKiGwan_ = nullptr;
  QLineEdit* edPass_ = nullptr;
  DateBox* edTrsDate_ = nullptr;
  DateBox* edTrsEndDate_ = nullptr;
  ComboCodeBox* cbCodeB_ = nullptr;
  ComboCodeBox* cbCodeA_ = nullptr;
  QLineEdit* edComment_ = nullptr;
};

}  // namespace orvan
