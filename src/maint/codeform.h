#pragma once
// The frame the code-table windows share: a toolbar and the same commands
// on the right-click menu, a read-only grid over a table object, entry boxes
// bound to the table's fields, and the two modes: browse (grid live, boxes
// off) and entry (one row being entered, grid off). A window in viewing mode
// never reaches entry mode.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "widgets/fbenter.h"
#include "db/schema.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QMenu;
class QTableView;
class QToolBar;
class QVBoxLayout;

namespace orvan {

class DbTable;
class DbTableModel;
class TFbDM;

class TCodeTableForm : public TfmFB_Enter {
  Q_OBJECT

 public:
  TCodeTableForm(TFbDM& dm, bool readOnly, QWidget* parent = nullptr);
  ~TCodeTableForm() override;

  // Shows the window application-modal and returns once it has closed.
  void ShowModal();
  // The menu commands: create the window, caption it (unless the caption is
  // empty), show it modally and free it; a table that cannot be read while
  // the window opens is reported.
  static void RunModal(const std::function<std::unique_ptr<TCodeTableForm>()>& create, const QString& caption);

  bool readOnly() const { return readOnly_; }
  bool entering() const { return entering_; }
  DbTable& table() const { return *table_; }
  QTableView* grid() const { return grid_; }
  QToolBar* toolBar() const { return toolBar_; }
  QMenu* popupMenu() const { return popup_; }
  QAction* btnNew() const { return btnNew_; }
  QAction* btnEdit() const { return btnEdit_; }
  QAction* btnDelete() const { return btnDelete_; }
  QAction* btnSave() const { return btnSave_; }
  QAction* btnCancel() const { return btnCancel_; }
  QAction* btnClose() const { return btnClose_; }
  // The entry boxes, enabled in entry mode only.
  const std::vector<QWidget*>& entryBoxes() const { return entries_; }

  // The commands; each does nothing while its button is disabled.
  void btnNewClick();
  void btnEditClick();
  void btnDeleteClick();
  void btnSaveClick();
  void btnCancelClick();

 Q_SIGNALS:
  void closed();

 protected:
  // The table the grid shows and the boxes edit, with the grid's columns.
  void setTable(DbTable* table, const QStringList& fields, const QStringList& headings);
  // The box panel goes between the toolbar and the grid.
  QVBoxLayout* body() const { return body_; }
  // A panel for the boxes and its grid; rows of caption and box into a
  // grid from a column on.
  QGridLayout* newPanel(QWidget** panel);
  static void addRows(QGridLayout* grid, const QList<QPair<QString, QWidget*>>& rows, int column = 0);
  // Widths of the grid's first columns; the last column takes the rest.
  void setColumnWidths(const std::vector<int>& widths);

  // Data-aware boxes: they show the current row (or the row being entered)
  // and write every change into it while a row is entered.
  void bindText(QLineEdit* box, const QString& field);
  void bindCheck(QCheckBox* box, const QString& field);
  void bindValue(QComboBox* box, const QString& field);     // the item data is stored
  void bindItemText(QComboBox* box, const QString& field);  // the item text is stored
  void addEntryBox(QWidget* box);
  // A text box takes at most this many CP949 bytes (bound boxes get their
  // column's size), so nothing typed is cut off when the row is stored.
  static void limitBytes(QLineEdit* box, int bytes);
  // Posts the row being entered; a refused post is shown by `refused` and
  // leaves the entry open (false).
  bool postRow(const std::function<void(DbError::Kind)>& refused);
  // Writes a value into the row being entered; false outside entry mode.
  bool store(const QString& field, const QVariant& value);
  bool loading() const { return loading_; }
  void loadBoxes();

  void BrowseMode();
  void EntryMode();

  // Steps of the commands, per window.
  virtual void newRow() = 0;      // appends and fills the defaults
  virtual void editRow() {}       // after the row went into edit state
  virtual bool saveRow() = 0;     // checks and posts; false keeps the entry open
  virtual void afterDelete() {}
  virtual void boxesLoaded() {}   // after the boxes show another row or state
  virtual void activated() {}     // first showing, before browse mode
  virtual void closing() {}       // the window closes (after a pending edit was cancelled)

  // Runs closing() once; windows call it from their destructor too, for the
  // case that the window is destroyed without being closed.
  void finishOnce();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  TFbDM& dm_;

 private:
  struct Binding {
    enum Kind { Text, Check, Value, ItemText } kind;
    QWidget* box;
    QString field;
  };
  QAction* command(const QString& name, const QString& caption, const QKeySequence& key,
                   void (TCodeTableForm::*handler)());
  // Runs a step that enters a row; a failure returns to browse mode.
  void enter(const std::function<void()>& step);
  void bind(Binding::Kind kind, QWidget* box, const QString& field);
  void storeBinding(const Binding& b);
  void syncGrid();
  void updateBrowseButtons();

  bool readOnly_ = false;
  bool entering_ = false;
  bool loading_ = false;
  bool shown_ = false;
  bool finished_ = false;
  bool syncing_ = false;
  DbTable* table_ = nullptr;
  DbTableModel* model_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QMenu* popup_ = nullptr;
  QTableView* grid_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QAction *btnNew_ = nullptr, *btnEdit_ = nullptr, *btnDelete_ = nullptr, *btnSave_ = nullptr,
          *btnCancel_ = nullptr, *btnClose_ = nullptr;
  std::vector<Binding> bindings_;
  std::vector<QWidget*> entries_;
};

}  // namespace orvan
