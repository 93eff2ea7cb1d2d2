/*
 * Implements the batch window every batch business shares. build() assembles the toolbar, the
 * header boxes from the subclass hooks and a grid over the batches table, then starts a timer that
 * re-reads the tables when the database's data version moves. Grid and table follow each other
 * through syncGridToTable(), with syncing_ stopping the grid from echoing a move made from the
 * table. setBrowse() and setEntry() switch which buttons and bound boxes are enabled: Insert and
 * Edit enter entry mode, and Save and Cancel leave it. Every command first asks on() about its
 * button, so keys, menus and direct calls obey one enabled state.
 */
#include "batches/batchwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "batches/batchwidgets.h"
#include "batches/formstorage.h"
#include "business/business.h"
#include "common/messages.h"
#include "common/userinput.h"
#include "common/wait.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "maint/TfmKiGwan.h"
#include "reports/TfmPrintOption.h"
#include "reports/printing.h"
#include "reports/reportpreview.h"
#include "widgets/celltips.h"

namespace orvan {
namespace {
// How often a shown batch window looks for commits of other programs: a
// pragma that reads one number, the tables only when it moved.
constexpr int kFollowIntervalMs = 1000;
}  // namespace

// The model is handed back through `model` and is parented to the grid. Widths apply by position,
// so spec.widths[i] sizes column i and the last column stretches. Example: fields {A,B,C} with
// widths {80,40} give A 80 and B 40, and C fills the rest.
QTableView* MakeGrid(QWidget* parent, DbTable& table, const GridSpec& spec, DbTableModel*& model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(spec.objectName);
  model = new DbTableModel(&table, spec.fields, spec.headings, grid);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setVisible(false);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->horizontalHeader()->setSectionsClickable(true);
  grid->horizontalHeader()->setSectionsMovable(true);
  grid->horizontalHeader()->setHighlightSections(false);
  for (int i = 0; i < spec.widths.size(); ++i) grid->setColumnWidth(i, spec.widths[i]);
  grid->horizontalHeader()->setStretchLastSection(true);
  ShowCutCellsAsToolTips(grid);
  return grid;
}

// batches_ is a reference taken from ops_, so ops_ must be built first; the header declares ops_
// before batches_, which keeps that order.
BatchWindow::BatchWindow(TFbDM& dm, const BusinessDescriptor& business, const BatchRules& rules, const QString& caption,
                         const QString& section, QWidget* parent)
    : TfmFB_Enter(parent), dm_(dm), ops_(dm, business, rules), batches_(ops_.batches()),
      institutionPart_(business.part), caption_(caption), section_(section) {
  setWindowTitle(caption);
}

// The callback set in build() captures this; clearing it stops the table from calling into a
// destroyed window.
BatchWindow::~BatchWindow() { batches_.onDataChange = nullptr; }

// Calls the virtual hooks addCopyCommands, addCommands, buildHeader and bankChanged. Called from
// the subclass constructor's body, these dispatch to the subclass's overrides.
void BatchWindow::build(const GridSpec& spec) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  bar_ = new CommandBar(this, this);
  bar_->add(QStringLiteral("BtnInsert"), QStringLiteral("입 력"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { BtnInsertClick(); });
  bar_->add(QStringLiteral("BtnEdit"), QStringLiteral("수 정"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { BtnEditClick(); });
  bar_->add(QStringLiteral("BtnDelete"), QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { BtnDeleteClick(); });
  addCopyCommands(*bar_);
  bar_->add(QStringLiteral("BtnYou"), QStringLiteral("거래인"), QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { BtnYouClick(); });
  // Qt::Key_Enter is the keypad Enter, a different key from Ctrl+Return. Going through trigger()
  // keeps the button's enabled state in charge.
  auto* padEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(padEnter, &QShortcut::activated, this, [this] { bar_->trigger(QStringLiteral("BtnYou")); });
  addCommands(*bar_);
  bar_->add(QStringLiteral("BtnFind"), QStringLiteral("검 색"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BtnFindClick(); });
  bar_->add(QStringLiteral("BtnResult"), QStringLiteral("결과보기"), {}, [this] { BtnResultClick(); });
  bar_->add(QStringLiteral("BtnPrint"), QStringLiteral("출 력"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { BtnPrintClick(); });
  QToolButton* save = bar_->add(QStringLiteral("BtnSave"), QStringLiteral("저 장"), {}, [this] { Save(true); });
  // Ctrl+S saves without what only the button does.
  auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  // A bare QShortcut does not pass through CommandBar, so the button's state is checked here.
  // Save() checks it again through on().
  connect(saveKey, &QShortcut::activated, this, [this, save] {
    if (save->isEnabled()) Save(false);
  });
  bar_->add(QStringLiteral("BtnCancel"), QStringLiteral("취 소"), QKeySequence(Qt::Key_Escape), [this] { BtnCancelClick(); });
  bar_->add(QStringLiteral("BtnExit"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { BtnExitClick(); });
  root->addWidget(bar_);

  auto* box = new QGroupBox(caption_, this);
  auto* g = new QGridLayout(box);
  g->setHorizontalSpacing(8);
  cbKiGwan_ = new QComboBox(box);
  cbKiGwan_->setObjectName(QStringLiteral("cbKiGwan"));
  cbKiGwan_->setMinimumWidth(180);
  edPass_ = new QLineEdit(box);
  edPass_->setObjectName(QStringLiteral("edPass"));
  edPass_->setEchoMode(QLineEdit::Password);
  edPass_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
  // Binding order is the order in which showBatch fills the boxes and Save writes them; the
  // institution and password come first.
  bind(cbKiGwan_, QStringLiteral("KiGwanID"));
  bind(edPass_, QStringLiteral("Pass"));
  buildHeader(*g, *box);
  root->addWidget(box);

  // The batch number closes every grid, so that the clerk reads the number
  // orvanctl and the logs speak of.
  GridSpec numbered = spec;
  // ID is appended only when the spec lacks it, together with a heading, a width of 60 and a
  // title-click order on ID, so the parallel lists stay aligned.
  if (!numbered.fields.contains(QStringLiteral("ID"))) {
    numbered.fields << QStringLiteral("ID");
    numbered.headings << QStringLiteral("번 호");
    numbered.widths << 60;
    numbered.orders.insert(QStringLiteral("ID"), QStringLiteral("ID"));
  }
  grid_ = MakeGrid(this, batches_, numbered, model_);
  orders_ = numbered.orders;
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &BatchWindow::TitleClick);
  connect(grid_, &QTableView::doubleClicked, this, [this] { GridDblClick(); });
  // A move in the grid (click, arrow keys) moves the table, whose change runs
  // the current-batch handlers; only the grid's own echo of a move made
  // from the table is ignored.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // Moves are ignored while a batch is entered, so the open row is never left.
    if (syncing_ || !i.isValid() || entering()) return;
    if (i.row() == batches_.recNo())
      syncGridToTable();  // the table raises nothing for the row it is on
    else
      batches_.moveTo(i.row());
  });
  // Moves of the table that the grid did not start reach the grid and the header through this
  // connection.
  connect(&batches_, &DbTable::currentChanged, this, [this] {
    if (!entering()) syncGridToTable();
  });
  root->addWidget(grid_, 1);

  // Built after all buttons are added, so the mirror holds an item for each of them.
  popup_ = bar_->buildContextMenu(this);
  if (ops_.rules().hasReceiveCancel()) {
    popup_->addSeparator();
    receiveCancel_ = popup_->addAction(QStringLiteral("수신 취소"));
    connect(receiveCancel_, &QAction::triggered, this, [this] { ReceiveCancelClick(); });
    // Enabled only while there is a batch. ReceiveCancelClick repeats the check because it can
    // also be called directly.
    connect(popup_, &QMenu::aboutToShow, this, [this] { receiveCancel_->setEnabled(!batches_.isEmpty()); });
  }
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });

  // Gives the code boxes the default bank "00" and then clears lastBank_. The first
  // syncGridToTable on a row therefore calls bankChanged again, even when that row's bank also
  // reads as "00".
  bankChanged(QStringLiteral("00"));
  lastBank_.clear();
  fillInstitutionBox();
  // The table passes itself in. While a batch is entered the call is ignored, so the boxes keep
  // what is being typed.
  batches_.onDataChange = [this](DbTable&) {
    if (!entering()) syncGridToTable();
  };
  // first() is silent when the table already stands on its first row; the
  // header, the code lists and the grid must show it all the same.
  if (!batches_.isEmpty()) batches_.first();
  RestoreGridLayout(grid_, section_);
  syncGridToTable();
  setBrowse();

  auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(refreshKey, &QShortcut::activated, this, [this] { RefreshClick(); });
  // Starts from the current version, so the first tick does not re-read what was just loaded.
  seenVersion_ = dm_.DataVersion();
  auto* follow = new QTimer(this);
  follow->setInterval(kFollowIntervalMs);
  // Hidden windows skip the check; followDatabase also declines during entry, bulk work and
  // dialogs.
  connect(follow, &QTimer::timeout, this, [this] {
    if (isVisible()) followDatabase();
  });
  follow->start();
}

// Refreshes the lines only when refreshing the batches did not already reload them, which the load
// count shows. Example: 5 before and still 5 after batches_.refresh() makes lines.refresh() run,
// while 6 means they were reloaded in between. The version is recorded afterwards, so the timer
// does not re-read the same commit.
void BatchWindow::reread() {
  try {
    DbTable& lines = ops_.lines();
    const quint64 linesLoaded = lines.loadCount();
    DbTable::noteExternalWrite();
    batches_.refresh();  // stays on the batch it stood on where it still exists
    if (lines.isOpen() && lines.loadCount() == linesLoaded) lines.refresh();
    seenVersion_ = dm_.DataVersion();
    applyRowRules();
    syncGridToTable();
  } catch (const DbError& e) {
    ReportError(e);
  }
}

// F5 does nothing while a batch is entered or while a bulk operation has the grid disabled.
void BatchWindow::RefreshClick() {
  if (entering() || !grid_->isEnabled()) return;
  reread();
}

bool BatchWindow::followDatabase() {
  // Nothing is read again under a dialog or a line being typed: a re-read
  // would drop what the user is entering.
  const DbTable::State lineState = ops_.lines().state();
  if (entering() || !grid_->isEnabled() || QApplication::activeModalWidget() || lineState == DbTable::Edit ||
      lineState == DbTable::Insert)
    return false;
  const qint64 version = dm_.DataVersion();
  // A negative version is ignored, and so is an unchanged one; the next tick asks again.
  if (version < 0 || version == seenVersion_) return false;
  reread();
  return true;
}

// bound_ keeps the boxes in call order; showBatch, Save, setBrowse and setEntry all walk this
// list.
void BatchWindow::bind(QWidget* box, const QString& column) {
  bound_ << qMakePair(box, column);
  // A Korean letter takes two of the column's bytes: the box counts bytes.
  if (auto* edit = qobject_cast<QLineEdit*>(box)) LimitToColumn(edit, batches_, column);
}

// The caption goes in `column` and the box in the next column, spanning `span` columns.
void BatchWindow::place(QGridLayout& layout, int row, int column, const QString& caption, QWidget* box, int span) {
  layout.addWidget(new QLabel(caption, box->parentWidget()), row, column);
  layout.addWidget(box, row, column + 1, 1, span);
}

bool BatchWindow::entering() const { return batches_.state() == DbTable::Edit || batches_.state() == DbTable::Insert; }

// This is the gate of every command, so a disabled button blocks its click, its keys, its menu
// item and a direct call alike.
bool BatchWindow::on(const char* button) const { return bar_->button(QString::fromLatin1(button))->isEnabled(); }

// Names that have no button are skipped.
void BatchWindow::enable(const QStringList& buttons, bool on) {
  for (const QString& b : buttons)
    if (QToolButton* t = bar_->button(b)) t->setEnabled(on);
}

// Keeps the chosen institution across the refill by its data; if it is gone, findData gives -1 and
// nothing is selected. The bank condition and its bind value are added together, so placeholders
// and values stay paired. A failed query leaves the box empty.
void BatchWindow::fillInstitutionBox() {
  const QVariant keep = cbKiGwan_->currentData();
  cbKiGwan_->clear();
  QSqlQuery q(dm_.db());
  q.prepare(QStringLiteral("SELECT KiGwanName, KiGwanID FROM KiGwan WHERE Part = ?%1 ORDER BY Part, KiGwanID")
                .arg(institutionBank.isEmpty() ? QString() : QStringLiteral(" AND BankID = ?")));
  q.addBindValue(institutionPart_);
  if (!institutionBank.isEmpty()) q.addBindValue(institutionBank);
  if (q.exec())
    while (q.next()) cbKiGwan_->addItem(q.value(0).toString(), q.value(1));
  cbKiGwan_->setCurrentIndex(cbKiGwan_->findData(keep));
}

// Returns whether any institution can be offered. When none exists, it offers the institution
// window and then filters and fills again.
bool BatchWindow::filterInstitutions() {
  DbTable& k = dm_.tblKiGwan();
  setInstitutionFilter();
  fillInstitutionBox();
  // Rows in either the filtered table or the box are enough to go on.
  if (!k.isEmpty() || cbKiGwan_->count() > 0) return true;
  // A new installation meets this first: lead the clerk to where it is set.
  if (!AskYesNo(QStringLiteral("기관 코드가 설정되어 있지 않습니다.\r\r기관 코드 설정을 지금 하시겠습니까 ?")))
    return false;
  k.clearFilter();  // the window shows every institution
  try {
    TfmKiGwan window(dm_, false, this);
    RunModal(window);
    dm_.ReloadInstitutionBankList();
  } catch (const DbError& e) {
    ReportError(e);
  }
  setInstitutionFilter();
  fillInstitutionBox();
  return cbKiGwan_->count() > 0;
}

// Uses the same Part and optional BankID conditions as the box's query, so the table and the box
// offer the same institutions.
void BatchWindow::setInstitutionFilter() {
  DbTable& k = dm_.tblKiGwan();
  if (institutionBank.isEmpty())
    k.setFilter(QStringLiteral("Part = ?"), {institutionPart_});
  else
    k.setFilter(QStringLiteral("Part = ? AND BankID = ?"), {institutionPart_, institutionBank});
  k.setFiltered(true);
}

// With no current row and no entry, every box is cleared: code boxes get an empty code, combos
// index -1 and dates an invalid date.
void BatchWindow::showBatch() {
  const bool any = batches_.recNo() >= 0 || entering();
  for (const auto& [box, column] : bound_) {
    const QVariant v = any ? batches_.value(column) : QVariant();
    // ComboCodeBox is tested before QComboBox because it is a QComboBox. The other way round, its
    // code would be looked up as item data.
    if (auto* code = qobject_cast<ComboCodeBox*>(box))
      code->setCode(v.toString());
    else if (auto* combo = qobject_cast<QComboBox*>(box))
      combo->setCurrentIndex(any ? combo->findData(v) : -1);
    else if (auto* date = qobject_cast<DateBox*>(box))
      date->setDate(v.toDate());
    else if (auto* edit = qobject_cast<QLineEdit*>(box))
      edit->setText(edit == edPass_ ? v.toString().trimmed() : v.toString());
  }
}

void BatchWindow::syncGridToTable() {
  if (syncing_) return;
  const QString bank = batches_.text(QStringLiteral("BankID")).trimmed();
  // An empty bank counts as "00", and bankChanged runs only when this normalized bank differs from
  // the last one. Example: a move from a row with bank "" to one with "00" calls nothing, while a
  // move to "11" calls bankChanged("11").
  if (batches_.recNo() >= 0 && (bank.isEmpty() ? QStringLiteral("00") : bank) != lastBank_) {
    lastBank_ = bank.isEmpty() ? QStringLiteral("00") : bank;
    bankChanged(lastBank_);
  }
  // syncing_ makes the currentRowChanged handler ignore the index set here. NoUpdate moves the
  // current row without touching the selection.
  syncing_ = true;
  const int r = batches_.recNo();
  if (r >= 0 && r < model_->rowCount())
    grid_->selectionModel()->setCurrentIndex(model_->index(r, 0), QItemSelectionModel::NoUpdate);
  syncing_ = false;
  showBatch();
  applyRowRules();
}

// Turns the browse set on, then takes back what the row forbids. With no row, every row-dependent
// button goes off again; otherwise Result follows State != -1, and Edit and Delete follow State <
// 2.
void BatchWindow::setBrowse() {
  // The boxes, not the panel: captions stay readable in browse mode.
  for (const auto& [box, column] : bound_) box->setEnabled(false);
  enable({QStringLiteral("BtnSave"), QStringLiteral("BtnCancel")}, false);
  grid_->setEnabled(true);
  enable(QStringList{QStringLiteral("BtnInsert"), QStringLiteral("BtnFind"), QStringLiteral("BtnYou"),
                     QStringLiteral("BtnCopy"), QStringLiteral("BtnPrint")} + browseButtons,
         true);
  if (batches_.recNo() < 0) {
    enable({QStringLiteral("BtnEdit"), QStringLiteral("BtnDelete"), QStringLiteral("BtnPrint"), QStringLiteral("BtnFind"),
            QStringLiteral("BtnYou"), QStringLiteral("BtnCopy"), QStringLiteral("BtnResult")},
           false);
  } else {
    // Example: State 2 leaves Result on and turns Edit and Delete off; State -1 turns Result off.
    const int state = batches_.toInt(QStringLiteral("State"));
    enable({QStringLiteral("BtnResult")}, state != -1);
    enable({QStringLiteral("BtnEdit"), QStringLiteral("BtnDelete")}, state < 2);
  }
  showBatch();
}

void BatchWindow::applyRowRules() {
  // Moving through the grid: any batch may be deleted, only unsent ones edited.
  if (entering() || batches_.recNo() < 0) return;
  // Example: State 3 turns Edit off and leaves Delete on, unlike setBrowse.
  const int state = batches_.toInt(QStringLiteral("State"));
  enable({QStringLiteral("BtnResult")}, state != -1);
  enable({QStringLiteral("BtnEdit")}, state < 2);
  enable({QStringLiteral("BtnDelete")}, true);
}

// Only Save, Cancel and the trader button stay usable. The grid is disabled, so clicks cannot move
// the table while a row is open.
void BatchWindow::setEntry() {
  enable(QStringList{QStringLiteral("BtnInsert"), QStringLiteral("BtnEdit"), QStringLiteral("BtnDelete"),
                     QStringLiteral("BtnPrint"), QStringLiteral("BtnFind"), QStringLiteral("BtnCopy"),
                     QStringLiteral("BtnResult")} + browseButtons,
         false);
  grid_->setEnabled(false);
  for (const auto& [box, column] : bound_) box->setEnabled(true);
  enable({QStringLiteral("BtnSave"), QStringLiteral("BtnCancel"), QStringLiteral("BtnYou")}, true);
  cbKiGwan_->setFocus();
}

void BatchWindow::enableBulk(bool on) {
  grid_->setEnabled(on);
  bar_->setEnabled(on);
}

// The first institution of the filtered table supplies the new batch's institution and bank. With
// an empty table, the box's first item is used and the bank falls back to "00".
void BatchWindow::BtnInsertClick() {
  if (!on("BtnInsert") || !filterInstitutions()) return;
  DbTable& k = dm_.tblKiGwan();
  k.first();
  const QVariant kigwan = k.isEmpty() ? cbKiGwan_->itemData(0) : k.value(QStringLiteral("KiGwanID"));
  const QString bank = k.isEmpty() ? QString() : k.text(QStringLiteral("BankID")).trimmed();
  lastBank_ = bank.isEmpty() ? QStringLiteral("00") : bank;
  bankChanged(lastBank_);
  try {
    batches_.append();
    // A key generator in the rules takes precedence over the business's key sequence.
    batches_.setValue(QStringLiteral("ID"), ops_.rules().newKey ? ops_.rules().newKey(dm_)
                                                                 : dm_.NextKey(ops_.business().keySequence));
    batches_.setValue(QStringLiteral("KiGwanID"), kigwan);
    // New batches start at State -1, which keeps Result off in browse mode.
    batches_.setValue(QStringLiteral("State"), -1);
    newBatchDefaults(batches_);
  } catch (const DbError& e) {
    // The append is cancelled, so the table is not left in Insert.
    batches_.cancel();
    ReportError(e);
    return;
  }
  showBatch();
  setEntry();
}

void BatchWindow::BtnEditClick() {
  if (!on("BtnEdit") || batches_.recNo() < 0 || !filterInstitutions()) return;
  batches_.edit();
  // The password is typed again for every change.
  batches_.setValue(QStringLiteral("Pass"), QString());
  showBatch();
  setEntry();
}

// Returns true only when the batch was posted. The steps run in this order: focus is cleared, the
// password is checked against the chosen institution, the business checks run, the boxes are
// written, the institution columns are copied, the row is posted, saved() is called, the tables
// are flushed and browse mode returns.
bool BatchWindow::Save(bool fromButton) {
  if (!on("BtnSave") || !entering()) return false;
  if (QWidget* f = focusWidget()) f->clearFocus();  // the active box gives up its text
  const QStringList& copied = ops_.rules().institutionColumns;
  QStringList columns{QStringLiteral("Pass")};
  // Institution columns are quoted as identifiers and follow Pass, so rule column i is result i+1.
  // Example: institutionColumns {A,B} select Pass, "A", "B", and A then receives
  // institution.value(1).
  for (const QString& c : copied) columns << QLatin1Char('"') + c + QLatin1Char('"');
  QSqlQuery k(dm_.db());
  k.prepare(QStringLiteral("SELECT %1 FROM KiGwan WHERE KiGwanID = ? AND Part = ?").arg(columns.join(QStringLiteral(", "))));
  k.addBindValue(cbKiGwan_->currentData());
  k.addBindValue(institutionPart_);
  // A missing institution row or a failed query is treated as a wrong password.
  const bool found = k.exec() && k.next();
  QVariantList institution;
  for (int i = 0; found && i < columns.size(); ++i) institution << k.value(i);
  k.finish();  // no statement may stay open over the flush below
  if (!found || edPass_->text().trimmed() != institution.value(0).toString().trimmed()) {
    InfoBox(QStringLiteral("비밀번호가 틀립니다."));
    edPass_->setFocus();
    return false;
  }
  const EntryCheck check = checkBatch();
  if (!check.ok()) {
    InfoBox(check.message);
    // Focus goes to the bound box of the failing column, if there is one.
    for (const auto& [box, column] : bound_)
      if (column == check.field) box->setFocus();
    return false;
  }
  // current remembers which box was being written, so a too-long value can send the focus back to
  // that box.
  QWidget* current = nullptr;
  try {
    for (const auto& [box, column] : bound_) {
      current = box;
      if (auto* code = qobject_cast<ComboCodeBox*>(box))
        batches_.setTypedValue(column, code->code());
      else if (auto* combo = qobject_cast<QComboBox*>(box))
        batches_.setTypedValue(column, combo->currentData());
      else if (auto* date = qobject_cast<DateBox*>(box))
        batches_.setTypedValue(column, date->date());
      else if (auto* edit = qobject_cast<QLineEdit*>(box))
        batches_.setTypedValue(column, edit->text());
    }
    current = nullptr;
    for (int i = 0; i < copied.size(); ++i) batches_.setValue(copied[i], institution.value(i + 1));
    batches_.post();
  } catch (const DbError& e) {
    // A too-long value shows the error's own text, a missing required field shows a fixed message,
    // and any other error shows a general one.
    InfoBox(e.kind() == DbError::TooLong           ? e.text()
            : e.kind() == DbError::RequiredMissing ? QStringLiteral("필수 입력 항목을 입력하지 않았습니다.")
                                                   : QStringLiteral("잘못 입력하셨습니다\r입력한 데이타를 확인하여 주십시오."));
    if (e.kind() == DbError::TooLong && current) current->setFocus();
    return false;
  }
  saved(fromButton);
  dm_.FlushAllTables();
  // The grid's row rules first: browse mode then decides Delete by state.
  syncGridToTable();
  setBrowse();
  grid_->setFocus();
  return true;
}

void BatchWindow::BtnCancelClick() {
  if (!on("BtnCancel")) return;
  batches_.cancel();
  syncGridToTable();
  setBrowse();
}

// An open entry is saved first, and a failed save stops here.
void BatchWindow::BtnYouClick() {
  if (!on("BtnYou")) return;
  if (entering() && !Save(false)) return;
  if (batches_.recNo() < 0) return;
  bar_->setEnabled(false);
  // Whatever fails while the lines are kept or counted, the toolbar and the
  // wait window must not stay as they were left.
  struct Restore {
    BatchWindow* w;
    bool waiting = false;
    ~Restore() {
      if (waiting) CloseWait();
      w->bar_->setEnabled(true);
      w->setBrowse();
    }
  } restore{this};
  {
    // The lines window is destroyed before the wait box appears.
    std::unique_ptr<QWidget> lines = linesWindow();
    RunModal(*lines);
  }
  ShowWait(QStringLiteral("자료 집계 처리중..."));
  restore.waiting = true;
  // If recount throws, Restore still closes the wait box and restores the toolbar and browse mode
  // as the exception leaves.
  ops_.recount(batches_.toInt(QStringLiteral("ID")));
}

// Deletes the selected rows, or the current row when nothing is selected. IDs are read by row
// before anything is deleted.
void BatchWindow::BtnDeleteClick() {
  if (!on("BtnDelete") || batches_.recNo() < 0) return;
  std::vector<int> rows = SelectedRows(grid_);
  if (rows.empty()) rows.push_back(batches_.recNo());
  if (!AskYesNo(QStringLiteral("선택한 %1 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r")
                    .arg(rows.size())))
    return;
  std::vector<int> ids;
  for (int r : rows) ids.push_back(batches_.valueAt(r, QStringLiteral("ID")).toInt());
  // The grid and toolbar stay disabled for the whole deletion.
  enableBulk(false);
  ops_.deleteBatches(ids);
  enableBulk(true);
  grid_->clearSelection();
  setBrowse();
}

void BatchWindow::copy(bool failedOnly) {
  if (!on("BtnCopy") || batches_.recNo() < 0) return;
  enableBulk(false);
  copyBatch(batches_.toInt(QStringLiteral("ID")), failedOnly);
  enableBulk(true);
  grid_->clearSelection();
  setBrowse();
}

void BatchWindow::addCopyCommands(CommandBar& bar) {
  auto* copyMenu = new QMenu(QStringLiteral("복 사"), this);
  QToolButton* copy = bar.addMenu(QStringLiteral("BtnCopy"), QStringLiteral("복 사"), copyMenu);
  bar.addMenuItem(copy, copyMenu, QStringLiteral("전 체 자 료"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] { CopyAllClick(); });
  bar.addMenuItem(copy, copyMenu, QStringLiteral("불 능 자 료"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { CopyFailedClick(); });
  // The item exists only when the rules name a resident column; JuminChangeClick checks the same
  // condition.
  if (!ops_.rules().residentColumn.isEmpty())
    bar.addMenuItem(copy, copyMenu, QStringLiteral("주민번호변경"), {}, [this] { JuminChangeClick(); });
}

void BatchWindow::CopyAllClick() { copy(false); }
void BatchWindow::CopyFailedClick() { copy(true); }

void BatchWindow::JuminChangeClick() {
  // Gated by the copy button, since this command is an item of its drop-down.
  if (!on("BtnCopy") || batches_.recNo() < 0 || ops_.rules().residentColumn.isEmpty()) return;
  if (AskYesNo(QStringLiteral("선택한 자료의 주민등록번호를 생년월일로 변경하시겠습니까?\r\n변경한 자료는 다시 복구할 수 없습니다.")))
    ops_.residentNumbersToBirthDates(batches_.toInt(QStringLiteral("ID")));
}

void BatchWindow::BtnFindClick() {
  if (!on("BtnFind")) return;
  std::unique_ptr<QDialog> dialog = searchDialog();
  RunModal(*dialog);
}

// The wait box covers only the building of the view and is closed before the view runs modally.
void BatchWindow::BtnResultClick() {
  if (!on("BtnResult")) return;
  ShowWait(QStringLiteral("자료 집계 처리중입니다."));
  std::unique_ptr<QDialog> view = resultView();
  CloseWait();
  RunModal(*view);
}

void BatchWindow::BtnPrintClick() {
  if (on("BtnPrint")) print();
}

// Nothing happens when the business has no print or the options dialog is declined. The preview
// uses the printer chosen in the options.
void BatchWindow::print() {
  if (!BatchPrintOf(ops_.business().key) || !ShowPrintOptions()) return;
  PrintCurrentBatch(dm_, ops_.business(), PrintOptions(),
                    [this](const report::Form& form, const report::ReportData& data) {
                      return PreviewReport(form, data, this, PrintOptions().printer);
                    });
}

// Inside an MDI area the sub-window is closed; otherwise the window itself is.
void BatchWindow::BtnExitClick() {
  if (!on("BtnExit")) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

// Runs the confirmation, then the state check, then the program password. Example: a batch in
// State 2 gets the "not received" message after the question and before any password is asked.
void BatchWindow::ReceiveCancelClick() {
  if (!receiveCancel_ || batches_.isEmpty() || entering()) return;
  if (!AskYesNo(QStringLiteral("이 기능은 수신완료된 자료를 재수신하기 위하여 수신처리 이전의 상태로 되돌리는 기능입니다.\r"
                               "부득이한 경우 이외에는 사용하지 마십시오.\r\r계속 진행하시겠습니까 ?\r")))
    return;
  if (batches_.toInt(QStringLiteral("State")) != 3) {
    InfoBox(QStringLiteral("수신처리된 자료가 아닙니다."));
    return;
  }
  if (!ConfirmProgramPassword()) return;
  ops_.receiveCancel(batches_.toInt(QStringLiteral("ID")));
  setBrowse();
}

void BatchWindow::GridDblClick() {
  if (entering() || !grid_->isEnabled() || batches_.recNo() < 0) return;
  const int id = batches_.toInt(QStringLiteral("ID"));
  const int state = batches_.toInt(QStringLiteral("State"));
  // Another program (a scheduled exchange) may have moved the batch on
  // since the grid was read: the question must be about what is stored.
  auto movedOn = [&] {
    int stored = state;
    try {
      stored = ops_.storedState(id);
    } catch (const DbError& e) {
      ReportError(e);
      return true;
    }
    if (stored == state) return false;
    reread();
    auto text = [&](int s) { return ops_.business().stateText ? ops_.business().stateText(s) : QString::number(s); };
    // A negative stored state is reported as a deletion.
    InfoBox(stored < 0 ? QStringLiteral("이 자료는 다른 작업에서 삭제되었습니다.")
                       : QStringLiteral("이 자료의 상태가 다른 작업에서 \"%1\"에서 \"%2\"(으)로 바뀌었습니다.")
                             .arg(text(state), text(stored)));
    return true;
  };
  // Only States 0 and 1 switch; any other state returns silently.
  if (state != 0 && state != 1) return;
  if (movedOn()) return;
  if (!AskYesNo(state == 0 ? QStringLiteral("\"송신불가\"를 \"송신대기\"로 변환하시겠습니까 ?")
                           : QStringLiteral("\"송신대기\"를 \"송신불가\"로 변환하시겠습니까 ?")))
    return;
  // When toggleReady fails, the stored state is checked again. If it has not moved, the row rules
  // are still applied.
  if (!ops_.toggleReady(id) && movedOn()) return;
  applyRowRules();
}

// sectionClicked gives the logical index, so the column matches the model's fields even after the
// user moves columns. Fields without an order do nothing.
void BatchWindow::TitleClick(int column) {
  if (entering() || column < 0 || column >= model_->fields().size()) return;
  const QString by = orders_.value(model_->fields().at(column));
  if (!by.isEmpty()) batches_.setOrder({by});
}

// An open entry is dropped without saving, the table callback is cleared, the KiGwan filter this
// window set is removed, and the grid layout is saved under section_.
void BatchWindow::closeEvent(QCloseEvent* event) {
  if (entering()) batches_.cancel();
  batches_.onDataChange = nullptr;
  dm_.tblKiGwan().clearFilter();
  SaveGridLayout(grid_, section_);
  event->accept();
}

}  // namespace orvan
