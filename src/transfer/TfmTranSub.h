#pragma once
// The lines window of a fund-transfer batch ("자금 이체 - 거래인 정보"):
// payee lines entered one by one with their checks, copied, deleted,
// switched between not-to-be-sent and waiting, searched, and the consent
// check of withdrawal batches.
#include <QDialog>
#include <QMap>
#include <QPointer>

#include "widgets/fbenter.h"
#include "transfer/transrules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

namespace orvan {

class CommandBar;
class ComboCodeBox;
class DbTable;
class DbTableModel;
class TFbDM;

// The line search ("검색"): the first line from the start or after the
// current one that satisfies every given criterion becomes current.
class TfmFindTrsSub : public QDialog {
  Q_OBJECT

 public:
  TfmFindTrsSub(TFbDM& dm, DbTable& lines, QWidget* parent = nullptr);
  bool findFirst();
  bool findNext();
  QComboBox* bankBox() const { return bank_; }
  QLineEdit* accountBox() const { return account_; }
  QLineEdit* holderBox() const { return holder_; }
  QLineEdit* juminBox() const { return jumin_; }

 private:
  bool find(int from, bool fromStart);
  TFbDM& dm_;
  DbTable& lines_;
  QComboBox* bank_;
  QLineEdit* account_;
  QLineEdit* holder_;
  QLineEdit* jumin_;
};

class TfmTranSub : public TfmFB_Enter {
  Q_OBJECT

 public:
  // For the batch that is current in the batches table.
  explicit TfmTranSub(TFbDM& dm, QWidget* parent = nullptr);
  ~TfmTranSub() override;

  // What the window does once shown: the consent check's availability and
  // the offer to export received lines.
  void FormShow();

  // Commands; each does nothing while its button is disabled.
  void BtnInsertClick();
  void BtnEditClick();
  void BtnDeleteClick();
  void BtnCopyClick();
  void BtnFindClick();
  void BtnErrClick();
  bool BtnSaveClick();
  void BtnCancelClick();
  void BtnExitClick();
  void GridDblClick();
  void TitleClick(int column);
  void ConsentBoxClicked(bool checked);

  bool entering() const;
  const LineBatch& batch() const { return batch_; }
  int highestLineId() const { return counter_.highest(); }
  bool consentCheckAvailable() const { return consentAvailable_; }

  // Widgets, by the names of the fields they edit.
  QLineEdit* edit(const QString& field) const;
  ComboCodeBox* codeDBox() const { return cbCodeD_; }
  QComboBox* bankNameBox() const { return cbBankName_; }
  QCheckBox* consentBox() const { return chkConsent_; }
  QTableView* grid() const { return grid_; }
  CommandBar* commands() const { return bar_; }
  QLabel* statusPanel() const { return status_; }
  QMenu* contextMenu() const { return popup_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildUi();
  void setHeaderEnabled(bool on);
  void setBrowse();
  void setEntry();
  void applyLineRules();
  void showLine();
  void focusField(const QString& field);
  void syncGridToTable();
  void bankNameChosen(int index);
  void updateStatus();
  void startNewLine();

  TFbDM& dm_;
  DbTable& lines_;
  LineBatch batch_;
  LineNumberCounter counter_;
  bool consentAvailable_ = false;
  bool shownOnce_ = false;
  bool syncing_ = false;

  CommandBar* bar_ = nullptr;
  QMenu* popup_ = nullptr;
  QTableView* grid_ = nullptr;
  DbTableModel* model_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* header_ = nullptr;
  QMap<QString, QLineEdit*> edits_;
  QComboBox* cbBankName_ = nullptr;
  ComboCodeBox* cbCodeD_ = nullptr;
  QCheckBox* chkConsent_ = nullptr;
};

}  // namespace orvan
