#pragma once
// The batch window every batch business shares ("... - 의뢰인 정보"): the
// toolbar and its right-click menu, the grid of batches with its remembered
// layout, browse and entry modes, new and edited batches checked against
// the password of their institution (offered from the business's work kind)
// and given the institution's data on save, delete, copy, the state switch
// on double click, receive cancel, search, result view and print. The
// business supplies its header boxes, grid columns, defaults and checks.
#include <QMap>
#include <QStringList>
#include <memory>

#include "batches/batchops.h"
#include "widgets/fbenter.h"

class QComboBox;
class QDialog;
class QGridLayout;
class QLineEdit;
class QMenu;
class QTableView;

namespace orvan {

class CommandBar;
class DbTableModel;

// The grid of a batch or lines window.
struct GridSpec {
  QString objectName;
  QStringList fields, headings;
  QList<int> widths;
  QMap<QString, QString> orders;  // field -> the column a title click orders by
};
// A read-only grid over the table with whole-row, multi-row selection and
// movable, clickable titles.
QTableView* MakeGrid(QWidget* parent, DbTable& table, const GridSpec& spec, DbTableModel*& model);

class BatchWindow : public TfmFB_Enter {
  Q_OBJECT

 public:
  ~BatchWindow() override;

  // Commands; each does nothing while its button is disabled.
  void BtnInsertClick();
  void BtnEditClick();
  void BtnDeleteClick();
  void CopyAllClick();
  void CopyFailedClick();
  void JuminChangeClick();
  void BtnYouClick();
  void BtnFindClick();
  void BtnResultClick();
  void BtnPrintClick();
  bool Save(bool fromButton);
  void BtnCancelClick();
  void BtnExitClick();
  void ReceiveCancelClick();
  void GridDblClick();
  void TitleClick(int column);
  // F5: the batches and their lines read again, on the same batch.
  void RefreshClick();
  // Reads the tables again when another program (orvanctl, the scheduled
  // exchange) committed since the window last looked; true when it did.
  // A timer asks while the window is shown and no batch is being entered.
  bool followDatabase();

  bool entering() const;
  CommandBar* commands() const { return bar_; }
  QTableView* grid() const { return grid_; }
  QMenu* contextMenu() const { return popup_; }
  QAction* receiveCancelItem() const { return receiveCancel_; }  // null without receive cancel
  QComboBox* kiGwanBox() const { return cbKiGwan_; }
  QLineEdit* passBox() const { return edPass_; }

 protected:
  // `section` names the remembered grid layout.
  BatchWindow(TFbDM& dm, const BusinessDescriptor& business, const BatchRules& rules, const QString& caption,
              const QString& section, QWidget* parent);
  // Builds the window through the hooks below; the subclass's constructor
  // calls it once.
  void build(const GridSpec& grid);

  // Buttons of the business after "거래인"; those named in browseButtons
  // are enabled in browse mode and disabled while a batch is entered.
  virtual void addCommands(CommandBar&) {}
  QStringList browseButtons;
  // The bank of the institutions offered, for a business of one bank within
  // a work kind it shares; empty: every bank of the work kind.
  QString institutionBank;
  // Places the institution and password boxes and the business's own; boxes
  // bound with bind() show the current batch and are written on save.
  virtual void buildHeader(QGridLayout& layout, QWidget& box) = 0;
  void bind(QWidget* box, const QString& column);
  static void place(QGridLayout& layout, int row, int column, const QString& caption, QWidget* box, int span = 1);
  // The current batch's bank changed: code boxes follow it.
  virtual void bankChanged(const QString&) {}
  virtual void newBatchDefaults(DbTable& batches) = 0;
  // The checks of a batch being saved, after the password's.
  virtual EntryCheck checkBatch() { return {}; }
  // After the batch was posted.
  virtual void saved(bool) {}
  virtual std::unique_ptr<QWidget> linesWindow() = 0;
  virtual std::unique_ptr<QDialog> searchDialog() = 0;
  virtual std::unique_ptr<QDialog> resultView() = 0;
  // The "복 사" button: by default a drop-down of the copy of all lines
  // (Ctrl+T), of the failed lines (Ctrl+Y) and, where the rules name a
  // resident-number column, "주민번호변경".
  virtual void addCopyCommands(CommandBar& bar);
  // The copy of a batch ("복 사"); a business whose copies take more than
  // the rules say (a new name) does its own.
  virtual void copyBatch(int batchId, bool failedOnly) { ops_.copy(batchId, failedOnly); }
  // The options dialog, then the business's report previewed or its lines
  // written to a text file; a business without a print does nothing.
  virtual void print();

  void setBrowse();
  // Grid and toolbar off during a bulk operation.
  void enableBulk(bool on);

  void closeEvent(QCloseEvent* event) override;

  TFbDM& dm_;
  BatchOperations ops_;
  DbTable& batches_;
  // The work kind of the institutions offered and checked: the business's,
  // unless one window serves several kinds.
  QString institutionPart_;

 private:
  void setEntry();
  void applyRowRules();
  void showBatch();
  bool filterInstitutions();
  void fillInstitutionBox();
  void setInstitutionFilter();
  void syncGridToTable();
  void copy(bool failedOnly);
  bool on(const char* button) const;
  void enable(const QStringList& buttons, bool on);

  void reread();

  QString caption_, section_;
  QString lastBank_;
  qint64 seenVersion_ = -1;
  bool syncing_ = false;
  QList<QPair<QWidget*, QString>> bound_;
  QMap<QString, QString> orders_;

  CommandBar* bar_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* receiveCancel_ = nullptr;
  QTableView* grid_ = nullptr;
  DbTableModel* model_ = nullptr;
  QComboBox* cbKiGwan_ = nullptr;
  QLineEdit* edPass_ = nullptr;
};

}  // namespace orvan
