#pragma once
// The lines window every batch business shares ("... - 거래인 정보"), modal
// over the batch that is current in its batch window: the toolbar and its
// right-click menu, boxes bound to the line's columns, browse and entry
// modes, continuous entry, delete of a selection (never of a sent line),
// copy of a line, the state switch on double click, the walk to the next
// unprocessed line, line search, title sorting and a status panel. The
// business supplies its boxes, grid columns and the checks of a line.
#include <QMap>
#include <QSet>
#include <QVariantHash>
#include <functional>
#include <memory>

#include "batches/batchops.h"
#include "batches/batchwindow.h"
#include "widgets/fbenter.h"

class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

namespace orvan {

class CommandBar;
class ComboCodeBox;
class DbTableModel;

class LinesWindow : public TfmFB_Enter {
  Q_OBJECT

 public:
  ~LinesWindow() override;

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
  // Writes the lines to a new workbook under the titles of the spreadsheet
  // export mode and shows it; false when nothing was shown.
  bool ExportLinesToSheet(int mode);

  bool entering() const;
  int batchId() const { return batchId_; }
  int highestLineId() const { return counter_.highest(); }
  // The box of a column.
  QLineEdit* edit(const QString& field) const { return edits_.value(field); }
  QComboBox* bankNameBox() const { return bankNames_; }
  QTableView* grid() const { return grid_; }
  CommandBar* commands() const { return bar_; }
  QLabel* statusPanel() const { return status_; }
  QMenu* contextMenu() const { return popup_; }

 protected:
  LinesWindow(TFbDM& dm, const BusinessDescriptor& business, const BatchRules& rules, const QString& caption,
              const QString& section, QWidget* parent);
  // Builds the window through the hooks below; the subclass's constructor
  // calls it once.
  void build(const GridSpec& grid);

  // Buttons of the business after "복 사".
  virtual void addCommands(CommandBar&) {}
  virtual void buildHeader(QGridLayout& layout, QWidget& box) = 0;
  // Items of the right-click menu after the toolbar's.
  virtual void addMenuItems(QMenu&) {}
  // A box bound to a column; a display box is never typed into. A typed box
  // holds what its column holds, at most `limit` bytes (digits for an
  // amount) when given. The first typed box takes the focus of a new or
  // edited line.
  QLineEdit* addEdit(QWidget& parent, const QString& field, int limit, bool display = false);
  // A date box bound to a date column: a blank box stores no date, an
  // impossible one is refused when the line is saved.
  QLineEdit* addDate(QWidget& parent, const QString& field);
  // The bank code box with the list of bank names that fills it.
  QWidget* addBankBoxes(QWidget& parent, const QString& field);
  // A code box with the list of the batch bank's codes of a kind that fills it.
  QWidget* addCodeBoxes(QWidget& parent, const QString& field, const QString& kind, ComboCodeBox** list);
  // What the box shows while its text is edited and after.
  void reformat(QLineEdit* box, std::function<QString(const QString&)> editing, std::function<QString(const QString&)> done);
  static void place(QGridLayout& layout, int row, int column, const QString& caption, QWidget* box);

  // What a refused amount is answered with.
  QString badAmountText = QStringLiteral("이체금액이 적절하지 않습니다.");

  virtual void newLineDefaults() {}
  // After the lines window's copy of a line took over the rules' columns.
  virtual void copiedLineDefaults() {}
  // The checks of a line being saved: the values of the typed boxes by
  // column (amounts read as amounts), normalised where a check says so.
  virtual EntryCheck checkLine(QVariantHash&) { return {}; }
  virtual std::unique_ptr<QDialog> searchDialog() = 0;
  virtual void firstShown() {}
  virtual void closing() {}
  virtual void gridScrolled() {}

  void setBrowse();
  void applyLineRules();
  // The batch's lines were added to outside the window (an import): read
  // them again and continue the numbering after them.
  void linesAdded();
  // Runs an import into the batch with the toolbar, the window and the
  // grid's display held still, then reads the lines again and flushes.
  void importLines(const std::function<void()>& run);
  void setStatusText(const QString& text);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

  TFbDM& dm_;
  BatchOperations ops_;
  DbTable& lines_;

 private:
  void setEntry();
  void showLine();
  void focusField(const QString& field);
  void syncGridToTable();
  void startNewLine();
  bool on(const char* button) const;
  void enable(const QStringList& buttons, bool on);
  bool isMoney(const QString& field) const;

  QString caption_, section_;
  int batchId_ = 0;
  QString batchBank_;
  LineNumberCounter counter_;
  bool shownOnce_ = false;
  bool syncing_ = false;
  QMap<QString, QString> orders_;
  QMap<QString, QLineEdit*> edits_;
  QSet<QString> dateFields_;
  QStringList editOrder_;
  QList<QPair<ComboCodeBox*, QString>> codeLists_;
  QMap<QObject*, QPair<std::function<QString(const QString&)>, std::function<QString(const QString&)>>> formats_;
  QComboBox* bankNames_ = nullptr;
  QString bankField_;

  CommandBar* bar_ = nullptr;
  QMenu* popup_ = nullptr;
  QTableView* grid_ = nullptr;
  DbTableModel* model_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace orvan
