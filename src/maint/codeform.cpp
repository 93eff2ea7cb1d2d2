/*
 * Builds the window shared by the code-table forms and drives its two modes. The constructor lays
 * out the toolbar, popup menu and read-only grid. setTable wires a table object to the grid model
 * and to the bound boxes, and bind* registers boxes whose edits are written into the row being
 * entered. New and Edit go through enter(), which cancels and returns to browse mode on a database
 * error. Save writes every binding, asks the window's saveRow and flushes. The syncing_ and
 * loading_ flags keep grid-to-table and box-to-table updates from echoing back.
 */
#include "maint/codeform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

#include "common/messages.h"
#include "db/fbdm.h"
#include "db/tablemodel.h"
#include "platform/cp949.h"

namespace orvan {

namespace {
// True while the table holds an unposted row, in either edit or insert state; used to freeze grid
// moves and to refuse stores outside entry.
bool editing(const DbTable& t) { return t.state() == DbTable::Edit || t.state() == DbTable::Insert; }

// Refuses any text longer than the limit in CP949 bytes, not characters: with 10 bytes, five
// Hangul syllables (two bytes each) pass but a sixth is refused.
class ByteLimit : public QValidator {
 public:
  ByteLimit(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
  State validate(QString& input, int&) const override {
    return cp949::byteLength(input) <= bytes_ ? Acceptable : Invalid;
  }

 private:
  int bytes_;
};
}  // namespace

// The validator is parented to the box and dies with it. The character cap equals the byte count,
// so it never refuses text the validator accepts, because each character takes at least one byte.
void TCodeTableForm::limitBytes(QLineEdit* box, int bytes) {
  box->setValidator(new ByteLimit(bytes, box));
  box->setMaxLength(bytes);
}

TCodeTableForm::TCodeTableForm(TFbDM& dm, bool readOnly, QWidget* parent)
    : TfmFB_Enter(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      dm_(dm),
      readOnly_(readOnly) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolBar_->setMovable(false);
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu"));

  // Each command appears in this order on both the toolbar and the popup, with separators added to
  // both in step.
  btnNew_ = command(QStringLiteral("btnNew"), QStringLiteral("  입 력  "), QKeySequence(Qt::CTRL | Qt::Key_I),
                    &TCodeTableForm::btnNewClick);
  btnEdit_ = command(QStringLiteral("btnEdit"), QStringLiteral("수 정"), QKeySequence(Qt::CTRL | Qt::Key_E),
                     &TCodeTableForm::btnEditClick);
  btnDelete_ = command(QStringLiteral("btnDelete"), QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D),
                       &TCodeTableForm::btnDeleteClick);
  toolBar_->addSeparator();
  popup_->addSeparator();
  btnSave_ = command(QStringLiteral("btnSave"), QStringLiteral("저 장"), QKeySequence(Qt::CTRL | Qt::Key_S),
                     &TCodeTableForm::btnSaveClick);
  btnCancel_ = command(QStringLiteral("btnCancel"), QStringLiteral("취 소"), QKeySequence(Qt::Key_Escape),
                       &TCodeTableForm::btnCancelClick);
  toolBar_->addSeparator();
  popup_->addSeparator();
  // Close gets no member handler because close() returns bool and does not fit the handler type,
  // so a lambda triggers it instead.
  btnClose_ = command(QStringLiteral("btnClose"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4), nullptr);
  connect(btnClose_, &QAction::triggered, this, [this] { close(); });
  layout->addWidget(toolBar_);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  layout->addWidget(rule);

  // Holds the windows' panels; the grid is created below but only added to this layout, with
  // stretch, in setTable.
  auto* inner = new QWidget(this);
  body_ = new QVBoxLayout(inner);
  body_->setContentsMargins(8, 8, 8, 8);
  body_->setSpacing(8);
  layout->addWidget(inner, 1);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setAlternatingRowColors(true);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setHighlightSections(false);
  // The grid reports positions in its viewport's coordinates, so they are mapped from the viewport
  // before the popup is placed.
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { popup_->popup(mapToGlobal(p)); });
}

// Detaches the model so the grid stops referring to it while the window's children are destroyed.
TCodeTableForm::~TCodeTableForm() {
  if (grid_) grid_->setModel(nullptr);
}

// Each action is also added to the window itself, so its window-wide shortcut fires wherever the
// focus is, not only through the toolbar.
QAction* TCodeTableForm::command(const QString& name, const QString& caption, const QKeySequence& key,
                                 void (TCodeTableForm::*handler)()) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setShortcut(key);
  a->setShortcutContext(Qt::WindowShortcut);
  if (handler) connect(a, &QAction::triggered, this, handler);
  toolBar_->addAction(a);
  popup_->addAction(a);
  addAction(a);
  return a;
}

// Row r gets its caption in `column` and its box, left-aligned, in `column + 1`; the label shares
// the box's parent widget.
void TCodeTableForm::addRows(QGridLayout* grid, const QList<QPair<QString, QWidget*>>& rows, int column) {
  for (int r = 0; r < rows.size(); ++r) {
    grid->addWidget(new QLabel(rows[r].first, rows[r].second->parentWidget()), r, column);
    grid->addWidget(rows[r].second, r, column + 1, Qt::AlignLeft);
  }
}

// Hands the new panel back through `panel` and returns its margin-free grid layout.
QGridLayout* TCodeTableForm::newPanel(QWidget** panel) {
  *panel = new QWidget(this);
  auto* g = new QGridLayout(*panel);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(10);
  return g;
}

// If `widths` also covers the last column, that width is overridden by the stretch.
void TCodeTableForm::setColumnWidths(const std::vector<int>& widths) {
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) grid_->setColumnWidth(i, widths[i]);
  grid_->horizontalHeader()->setStretchLastSection(true);
}

// The unique_ptr frees the window once ShowModal returns; a DbError thrown while creating or
// showing it is reported, and other exceptions pass through.
void TCodeTableForm::RunModal(const std::function<std::unique_ptr<TCodeTableForm>()>& create, const QString& caption) {
  try {
    std::unique_ptr<TCodeTableForm> w = create();
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    w->ShowModal();
  } catch (const DbError& e) {
    ReportError(e);
  }
}

// Must run before the boxes are bound, since bind reads table_ to size text boxes.
void TCodeTableForm::setTable(DbTable* table, const QStringList& fields, const QStringList& headings) {
  table_ = table;
  model_ = new DbTableModel(table, fields, headings, this);
  grid_->setModel(model_);
  body_->addWidget(grid_, 1);
  // Clicking row 3 while the table is on row 1 calls moveTo(3). The table's currentChanged then
  // runs syncGrid, whose own selection change is ignored because syncing_ is set. Clicks are also
  // ignored while a row is entered.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    if (syncing_ || !current.isValid() || editing(*table_)) return;
    if (current.row() != table_->recNo()) table_->moveTo(current.row());
  });
  connect(table_, &DbTable::currentChanged, this, [this] {
    syncGrid();
    loadBoxes();
  });
  connect(table_, &DbTable::stateChanged, this, [this] { loadBoxes(); });
  connect(table_, &DbTable::wasReset, this, [this] {
    syncGrid();
    loadBoxes();
    // Button states are left alone during entry, where EntryMode has disabled them.
    if (!entering_) updateBrowseButtons();
  });
  connect(table_, &DbTable::rowRemoved, this, [this] {
    if (!entering_) updateBrowseButtons();
  });
  connect(table_, &DbTable::rowInserted, this, [this] {
    if (!entering_) updateBrowseButtons();
  });
}

// Keeps the grid's current column. A record number outside the model's rows, such as -1 on an
// empty table, clears the selection instead.
void TCodeTableForm::syncGrid() {
  if (!table_ || !grid_->selectionModel()) return;
  syncing_ = true;
  const int row = table_->recNo();
  if (row >= 0 && row < model_->rowCount()) {
    grid_->selectionModel()->setCurrentIndex(model_->index(row, std::max(0, grid_->currentIndex().column())),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid_->scrollTo(model_->index(row, 0));
  } else {
    grid_->selectionModel()->clear();
  }
  syncing_ = false;
}

// Only text boxes bound to a text column with a positive size get a byte limit.
void TCodeTableForm::bind(Binding::Kind kind, QWidget* box, const QString& field) {
  bindings_.push_back(Binding{kind, box, field});
  if (kind == Binding::Text && table_)
    if (const TableDef* def = FindTableDef(table_->tableName()))
      if (const Column* c = def->column(field); c && c->type == ColType::Text && c->size > 0)
        limitBytes(static_cast<QLineEdit*>(box), c->size);
  addEntryBox(box);
  // A copy, not a reference, is captured because a later push_back may reallocate bindings_.
  const Binding b = bindings_.back();
  auto changed = [this, b] {
    if (!loading_) storeBinding(b);
  };
  switch (kind) {
    case Binding::Text: connect(static_cast<QLineEdit*>(box), &QLineEdit::textChanged, this, changed); break;
    case Binding::Check: connect(static_cast<QCheckBox*>(box), &QCheckBox::toggled, this, changed); break;
    case Binding::Value:
    case Binding::ItemText:
      connect(static_cast<QComboBox*>(box), &QComboBox::currentIndexChanged, this, changed);
      break;
  }
}

void TCodeTableForm::bindText(QLineEdit* box, const QString& field) { bind(Binding::Text, box, field); }
void TCodeTableForm::bindCheck(QCheckBox* box, const QString& field) { bind(Binding::Check, box, field); }
void TCodeTableForm::bindValue(QComboBox* box, const QString& field) { bind(Binding::Value, box, field); }
void TCodeTableForm::bindItemText(QComboBox* box, const QString& field) { bind(Binding::ItemText, box, field); }

// A box added twice is listed once; its enabled state follows the current mode at once.
void TCodeTableForm::addEntryBox(QWidget* box) {
  if (std::find(entries_.begin(), entries_.end(), box) == entries_.end()) entries_.push_back(box);
  box->setEnabled(entering_ && !readOnly_);
}

// A value the table refuses is dropped here and only reported as false.
bool TCodeTableForm::store(const QString& field, const QVariant& value) {
  if (!table_ || !editing(*table_)) return false;
  try {
    table_->setValue(field, value);
    return true;
  } catch (const DbError&) {
    // A value the column cannot hold is refused when the row is posted.
    return false;
  }
}

// `refused` receives the error's kind; the table stays in its editing state.
bool TCodeTableForm::postRow(const std::function<void(DbError::Kind)>& refused) {
  try {
    table_->post();
    return true;
  } catch (const DbError& e) {
    refused(e.kind());
    return false;
  }
}

// A combo box with no item selected stores an empty string.
void TCodeTableForm::storeBinding(const Binding& b) {
  switch (b.kind) {
    case Binding::Text: store(b.field, static_cast<QLineEdit*>(b.box)->text()); break;
    case Binding::Check: store(b.field, static_cast<QCheckBox*>(b.box)->isChecked()); break;
    case Binding::Value: {
      auto* c = static_cast<QComboBox*>(b.box);
      store(b.field, c->currentIndex() < 0 ? QString() : c->currentData().toString());
      break;
    }
    case Binding::ItemText: {
      auto* c = static_cast<QComboBox*>(b.box);
      store(b.field, c->currentIndex() < 0 ? QString() : c->currentText());
      break;
    }
  }
}

// Without an open table positioned on a row or entering one, every box is cleared. loading_ stops
// the change handlers from writing these values back into the row.
void TCodeTableForm::loadBoxes() {
  if (!table_) return;
  const bool hasRow = table_->isOpen() && (editing(*table_) || table_->recNo() >= 0);
  loading_ = true;
  for (const Binding& b : bindings_) {
    const QVariant v = hasRow ? table_->value(b.field) : QVariant();
    switch (b.kind) {
      case Binding::Text: static_cast<QLineEdit*>(b.box)->setText(v.toString()); break;
      case Binding::Check: static_cast<QCheckBox*>(b.box)->setChecked(v.toBool()); break;
      case Binding::Value: {
        auto* c = static_cast<QComboBox*>(b.box);
        // An empty value, or one matching no item, leaves the combo box with no item selected
        // (index -1).
        c->setCurrentIndex(v.toString().trimmed().isEmpty() ? -1 : c->findData(v.toString().trimmed()));
        break;
      }
      case Binding::ItemText: {
        auto* c = static_cast<QComboBox*>(b.box);
        c->setCurrentIndex(v.toString().isEmpty() ? -1 : c->findText(v.toString().trimmed()));
        break;
      }
    }
  }
  loading_ = false;
  boxesLoaded();
}

// New stays available on an empty table; Edit and Delete need a row.
void TCodeTableForm::updateBrowseButtons() {
  const bool rows = table_ && table_->isOpen() && !table_->isEmpty();
  btnNew_->setEnabled(!readOnly_);
  btnEdit_->setEnabled(!readOnly_ && rows);
  btnDelete_->setEnabled(!readOnly_ && rows);
}

void TCodeTableForm::BrowseMode() {
  entering_ = false;
  updateBrowseButtons();
  btnSave_->setEnabled(false);
  btnCancel_->setEnabled(false);
  for (QWidget* w : entries_) w->setEnabled(false);
  grid_->setEnabled(true);
  grid_->setFocus();
  loadBoxes();
}

// In a read-only window Save, Cancel and the boxes stay disabled, so no entry can be completed.
void TCodeTableForm::EntryMode() {
  entering_ = true;
  btnNew_->setEnabled(false);
  btnEdit_->setEnabled(false);
  btnDelete_->setEnabled(false);
  grid_->setEnabled(false);
  btnSave_->setEnabled(!readOnly_);
  btnCancel_->setEnabled(!readOnly_);
  for (QWidget* w : entries_) w->setEnabled(!readOnly_);
}

// Any DbError from the step cancels the row, restores browse mode and is then reported.
void TCodeTableForm::enter(const std::function<void()>& step) {
  try {
    step();
  } catch (const DbError& e) {
    table_->cancel();
    BrowseMode();
    ReportError(e);
  }
}

void TCodeTableForm::btnNewClick() {
  if (!btnNew_->isEnabled() || !table_) return;
  enter([this] {
    EntryMode();
    newRow();
  });
}

void TCodeTableForm::btnEditClick() {
  if (!btnEdit_->isEnabled() || !table_) return;
  enter([this] {
    // The row goes into edit state before the grid and buttons are switched, so a refused edit
    // fails before entry mode begins.
    table_->edit();
    EntryMode();
    editRow();
  });
}

void TCodeTableForm::btnDeleteClick() {
  if (!btnDelete_->isEnabled() || !table_ || table_->recNo() < 0) return;
  if (!AskYesNo(QStringLiteral("삭제하시겠습니까?"))) return;
  try {
    table_->remove();
  } catch (const DbError& e) {
    // One statement: the row is still there when it failed.
    ReportError(e);
    return;
  }
  // Runs only after the remove succeeded; afterDelete sees the table already without the row.
  dm_.FlushAllTables();
  afterDelete();
  BrowseMode();
}

void TCodeTableForm::btnSaveClick() {
  if (!btnSave_->isEnabled() || !table_) return;
  // Writes every box into the row again before the window's checks run. A false saveRow keeps
  // entry mode.
  for (const Binding& b : bindings_) storeBinding(b);
  if (!saveRow()) return;
  dm_.FlushAllTables();
  BrowseMode();
}

void TCodeTableForm::btnCancelClick() {
  if (!btnCancel_->isEnabled() || !table_) return;
  table_->cancel();
  BrowseMode();
}

// Centres on the owner and clamps into its screen. With a screen spanning 0..1919, a window 800
// wide centred at left 1500 moves to 1119. std::max keeps the upper bound no smaller than the
// lower bound when the window is wider than the screen.
void TCodeTableForm::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  // Centred over the main window, as dialogs are, and kept on its screen.
  if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
    QRect r(QPoint(), size());
    r.moveCenter(owner->frameGeometry().center());
    if (QScreen* screen = owner->screen()) {
      const QRect avail = screen->availableGeometry();
      r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width())));
      r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height())));
    }
    move(r.topLeft());
  }
  QEventLoop loop;
  connect(this, &TCodeTableForm::closed, &loop, &QEventLoop::quit);
  show();
  // If the window already closed while being shown, closed was emitted before the loop existed, so
  // running it would never end.
  if (!finished_) loop.exec(QEventLoop::DialogExec);
}

// Runs its set-up only on the first showing: activated, then grid sync, then browse mode.
void TCodeTableForm::showEvent(QShowEvent* event) {
  TfmFB_Enter::showEvent(event);
  if (shown_) return;
  shown_ = true;
  activated();
  syncGrid();
  BrowseMode();
}

// Guards closing() against running twice, once from closeEvent and once from a destructor; any
// pending row is cancelled first.
void TCodeTableForm::finishOnce() {
  if (finished_) return;
  finished_ = true;
  if (table_ && editing(*table_)) table_->cancel();
  closing();
}

// Emitting closed ends ShowModal's event loop.
void TCodeTableForm::closeEvent(QCloseEvent* event) {
  finishOnce();
  event->accept();
  Q_EMIT closed();
}

}  // namespace orvan
