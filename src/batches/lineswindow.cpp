/*
 * Implements the lines editor shared by the batch businesses. The constructor reads the current
 * batch's ID and bank once. A subclass then calls build, which lays out the toolbar, the header
 * boxes the subclass adds through addEdit, addDate, addBankBoxes and addCodeBoxes, the grid, and
 * the status panel. Browse and entry modes come from setBrowse and setEntry; entering() reads the
 * table's Edit or Insert state to tell which applies. syncGridToTable keeps the grid's current row
 * and the table's record in step, with syncing_ blocking the echo. Saving gathers the typed
 * values, runs checkLine, then sets, posts and flushes.
 */
#include "batches/lineswindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "batches/batchwidgets.h"
#include "batches/formstorage.h"
#include "business/business.h"
#include "common/conversions.h"
#include "common/messages.h"
#include "common/worklock.h"
#include "common/wait.h"
#include "convert/sheetshow.h"
#include "convert/spreadsheet.h"
#include "db/engine.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "platform/prompter.h"

namespace orvan {

namespace {

// Fills the line being entered and posts it; a failure is reported and the
// entry dropped.
template <typename F>
void postLine(DbTable& lines, F&& fill) {
  // On failure the pending append or edit is cancelled, so the table never stays in entry state.
  try {
    fill();
    lines.post();
  } catch (const DbError& e) {
    lines.cancel();
    ReportError(e);
  }
}

}  // namespace

LinesWindow::LinesWindow(TFbDM& dm, const BusinessDescriptor& business, const BatchRules& rules, const QString& caption,
                         const QString& section, QWidget* parent)
    : TfmFB_Enter(parent, Qt::Dialog), dm_(dm), ops_(dm, business, rules), lines_(ops_.lines()), caption_(caption),
      section_(section) {
  setWindowTitle(caption);
  DbTable& batch = ops_.batches();
  // Both values are read from the current batch record once; later moves in the batch table do not
  // change them.
  batchId_ = batch.toInt(QStringLiteral("ID"));
  batchBank_ = batch.text(QStringLiteral("BankID")).trimmed();
}

// The callback captures this, so it is cleared before the window is destroyed.
LinesWindow::~LinesWindow() { lines_.onDataChange = nullptr; }

void LinesWindow::build(const GridSpec& spec) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  bar_ = new CommandBar(this, this);
  // A checkable toggle with no action; BtnSaveClick reads its checked state.
  bar_->add(QStringLiteral("BtnContinue"), QStringLiteral("연속입력"), {}, nullptr, true);
  bar_->add(QStringLiteral("BtnInsert"), QStringLiteral("입 력"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { BtnInsertClick(); });
  bar_->add(QStringLiteral("BtnEdit"), QStringLiteral("수 정"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { BtnEditClick(); });
  bar_->add(QStringLiteral("BtnDelete"), QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { BtnDeleteClick(); });
  bar_->add(QStringLiteral("BtnCopy"), QStringLiteral("복 사"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { BtnCopyClick(); });
  // Business buttons land between "복 사" and "검 색".
  addCommands(*bar_);
  bar_->add(QStringLiteral("BtnFind"), QStringLiteral("검 색"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BtnFindClick(); });
  bar_->add(QStringLiteral("BtnErr"), QStringLiteral("미처리"), {}, [this] { BtnErrClick(); });
  bar_->add(QStringLiteral("BtnSave"), QStringLiteral("저 장"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { BtnSaveClick(); });
  bar_->add(QStringLiteral("BtnCancel"), QStringLiteral("취 소"), QKeySequence(Qt::Key_Escape), [this] { BtnCancelClick(); });
  bar_->add(QStringLiteral("BtnExit"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { BtnExitClick(); });
  root->addWidget(bar_);

  auto* box = new QGroupBox(caption_, this);
  auto* g = new QGridLayout(box);
  g->setHorizontalSpacing(8);
  buildHeader(*g, *box);
  root->addWidget(box);

  grid_ = MakeGrid(this, lines_, spec, model_);
  orders_ = spec.orders;
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &LinesWindow::TitleClick);
  connect(grid_, &QTableView::doubleClicked, this, [this] { GridDblClick(); });
  // As in the batch window: a move in the grid runs the current-line rules.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // syncing_ stops the echo of syncGridToTable's own setCurrentIndex. While entering, the
    // table's row must not move.
    if (syncing_ || !i.isValid() || entering()) return;
    // For the same row only the boxes and rules are refreshed. Any other row moves the table,
    // whose currentChanged leads back to syncGridToTable.
    if (i.row() == lines_.recNo())
      syncGridToTable();
    else
      lines_.moveTo(i.row());
  });
  connect(&lines_, &DbTable::currentChanged, this, [this] { syncGridToTable(); });
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { gridScrolled(); });
  root->addWidget(grid_, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusPanel"));
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setMinimumHeight(20);
  root->addWidget(status_);

  popup_ = bar_->buildContextMenu(this);
  addMenuItems(*popup_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });

  // Outside entry only, so a data change never overwrites text being typed.
  lines_.onDataChange = [this](DbTable&) {
    if (!entering()) showLine();
  };
  if (!lines_.isEmpty()) lines_.first();
  syncGridToTable();
  setBrowse();
  // Seeded from the batch's lines; counter_.next() then supplies the IDs of new and copied lines.
  counter_.seed(ops_, batchId_);
  // Runs after the grid is built so the header count can be compared with the stored layout.
  RestoreGridLayout(grid_, section_);
  resize(1120, 660);  // every column with a whole account number
}

QLineEdit* LinesWindow::addEdit(QWidget& parent, const QString& field, int limit, bool display) {
  auto* e = new QLineEdit(&parent);
  e->setObjectName(QStringLiteral("ed") + field);
  // Limited by what the column holds, not by characters: a Korean letter
  // takes two of its bytes.
  if (!display) LimitToColumn(e, lines_, field, limit, isMoney(field) ? badAmountText : QString());
  e->setReadOnly(display);
  if (display) {
    e->setFocusPolicy(Qt::NoFocus);
    // setBrowse and setEntry skip read-only boxes, so a display box stays disabled in both modes.
    e->setEnabled(false);  // shown, never typed into
  }
  if (isMoney(field)) e->setAlignment(Qt::AlignRight);
  edits_.insert(field, e);
  // focusField(editOrder_.value(0)) focuses the first box added here.
  editOrder_ << field;
  return e;
}

QLineEdit* LinesWindow::addDate(QWidget& parent, const QString& field) {
  auto* e = new DateBox(&parent);
  e->setObjectName(QStringLiteral("ed") + field);
  edits_.insert(field, e);
  editOrder_ << field;
  // Marks boxes that showLine and BtnSaveClick treat as DateBox.
  dateFields_.insert(field);
  return e;
}

namespace {
QWidget* pair(QWidget* a, QWidget* b) {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(a, 0);
  h->addWidget(b, 1);
  return w;
}
}  // namespace

QWidget* LinesWindow::addBankBoxes(QWidget& parent, const QString& field) {
  QLineEdit* code = addEdit(parent, field, 2);
  code->setMaximumWidth(40);
  bankField_ = field;
  bankNames_ = new QComboBox(&parent);
  bankNames_->setObjectName(QStringLiteral("cbBankName"));
  bankNames_->addItem(QString());
  QSqlQuery q(dm_.db());
  if (q.exec(QStringLiteral("SELECT Name FROM BankCode ORDER BY ID")))
    while (q.next()) bankNames_->addItem(q.value(0).toString());
  // Only a real name looks up its ID, by exact name; the blank entry at index 0 is ignored.
  connect(bankNames_, qOverload<int>(&QComboBox::activated), this, [this, code](int index) {
    if (index <= 0) return;
    try {
      QSqlQuery q = ExecSql(dm_.db(), QStringLiteral("SELECT ID FROM BankCode WHERE Name = ?"),
                            {bankNames_->itemText(index)});
      // When no bank has that name, the code box keeps its text.
      if (q.next()) code->setText(q.value(0).toString());
    } catch (const DbError& e) {
      ReportError(e);
    }
  });
  return pair(code, bankNames_);
}

QWidget* LinesWindow::addCodeBoxes(QWidget& parent, const QString& field, const QString& kind, ComboCodeBox** list) {
  QLineEdit* code = addEdit(parent, field, 4);
  code->setMaximumWidth(50);
  auto* combo = new ComboCodeBox(&parent);
  combo->setObjectName(QStringLiteral("cb") + field);
  // The list holds the codes of the kind given, for the batch's bank.
  dm_.FillCodeBox(batchBank_, kind, *combo);
  connect(combo, qOverload<int>(&QComboBox::activated), this, [code, combo] { code->setText(combo->code()); });
  // textEdited fires only on typing, not on setText, so the two connections never feed each other.
  connect(code, &QLineEdit::textEdited, this, [combo](const QString& t) { combo->setCode(t); });
  codeLists_ << qMakePair(combo, field);
  if (list) *list = combo;
  return pair(code, combo);
}

void LinesWindow::reformat(QLineEdit* box, std::function<QString(const QString&)> editing,
                           std::function<QString(const QString&)> done) {
  formats_.insert(box, qMakePair(std::move(editing), std::move(done)));
  // eventFilter swaps the text on FocusIn and FocusOut.
  box->installEventFilter(this);
}

void LinesWindow::place(QGridLayout& layout, int row, int column, const QString& caption, QWidget* box) {
  layout.addWidget(new QLabel(caption, layout.parentWidget()), row, column);
  layout.addWidget(box, row, column + 1);
}

bool LinesWindow::isMoney(const QString& field) const {
  const int c = lines_.col(field);
  // An unknown field has no valid column and so counts as not money.
  return c >= 0 && c < lines_.columnCount() && lines_.columns()[c].type == ColType::Money;
}

bool LinesWindow::entering() const { return lines_.state() == DbTable::Edit || lines_.state() == DbTable::Insert; }

// The button must exist, because it is dereferenced; enable, below, skips missing names such as
// BtnConvert in a business without it.
bool LinesWindow::on(const char* button) const { return bar_->button(QString::fromLatin1(button))->isEnabled(); }

void LinesWindow::enable(const QStringList& buttons, bool on) {
  for (const QString& b : buttons)
    if (QToolButton* t = bar_->button(b)) t->setEnabled(on);
}

void LinesWindow::setStatusText(const QString& text) { status_->setText(text); }

void LinesWindow::syncGridToTable() {
  if (syncing_) return;
  syncing_ = true;
  const int r = lines_.recNo();
  // With no current row (recNo -1) the grid's current index is left as it was.
  if (r >= 0 && r < model_->rowCount())
    grid_->selectionModel()->setCurrentIndex(model_->index(r, 0), QItemSelectionModel::NoUpdate);
  // Reset before showLine, so moves it causes are handled normally.
  syncing_ = false;
  if (!entering()) {
    showLine();
    applyLineRules();
  }
}

void LinesWindow::showLine() {
  // A current row or an unsaved new line has values to show; otherwise every box is blanked.
  const bool any = lines_.recNo() >= 0 || entering();
  for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
    QLineEdit* e = it.value();
    if (dateFields_.contains(it.key())) {
      static_cast<DateBox*>(e)->setDate(any ? lines_.value(it.key()).toDate() : QDate());
      continue;
    }
    if (!isMoney(it.key())) {
      e->setText(any ? lines_.text(it.key()) : QString());
      continue;
    }
    // An amount box takes its digits while typing and shows separators
    // otherwise; either way the whole stored amount, however long.
    const QVariant v = lines_.value(it.key());
    const bool has = any && v.isValid() && !v.isNull();
    const bool typing = entering() && !e->isReadOnly();
    // The amount 1234567 shows as "1234567" while typed, and in FormatMoney's form otherwise.
    e->setText(!has ? QString() : typing ? QString::number(v.toLongLong()) : FormatMoney(v.toLongLong()));
  }
  if (bankNames_)
    bankNames_->setCurrentIndex(std::max(0, bankNames_->findText(any ? lines_.text(QStringLiteral("BankName")) : QString())));
  for (const auto& [combo, field] : codeLists_) combo->setCode(any ? lines_.text(field) : QString());
}

void LinesWindow::setBrowse() {
  // The boxes, not the panel: captions stay readable in browse mode.
  for (QLineEdit* e : edits_)
    if (!e->isReadOnly()) e->setEnabled(false);
  if (bankNames_) bankNames_->setEnabled(false);
  for (const auto& [combo, field] : codeLists_) combo->setEnabled(false);
  // All browse buttons are turned on first; applyLineRules then narrows them by the line's state.
  enable({QStringLiteral("BtnInsert"), QStringLiteral("BtnEdit"), QStringLiteral("BtnDelete"), QStringLiteral("BtnFind"),
          QStringLiteral("BtnConvert"), QStringLiteral("BtnCopy"), QStringLiteral("BtnErr"), QStringLiteral("BtnExit")},
         true);
  enable({QStringLiteral("BtnSave"), QStringLiteral("BtnCancel")}, false);
  grid_->setEnabled(true);
  showLine();
  applyLineRules();
}

void LinesWindow::applyLineRules() {
  // A sent or received line is neither changed nor joined by new ones.
  if (entering()) return;
  // A State of 2 or more counts as sent; with no current row nothing is sent.
  const bool sent = lines_.recNo() >= 0 && lines_.toInt(QStringLiteral("State")) >= 2;
  const bool none = lines_.isEmpty();
  // For a line with State 2 in a non-empty table, only Find, Err and Exit stay enabled.
  enable({QStringLiteral("BtnInsert"), QStringLiteral("BtnConvert")}, !sent);
  enable({QStringLiteral("BtnEdit"), QStringLiteral("BtnDelete"), QStringLiteral("BtnCopy")}, !sent && !none);
  enable({QStringLiteral("BtnFind"), QStringLiteral("BtnErr")}, !none);
}

void LinesWindow::setEntry() {
  for (QLineEdit* e : edits_)
    if (!e->isReadOnly()) e->setEnabled(true);
  if (bankNames_) bankNames_->setEnabled(true);
  for (const auto& [combo, field] : codeLists_) combo->setEnabled(true);
  enable({QStringLiteral("BtnInsert"), QStringLiteral("BtnEdit"), QStringLiteral("BtnDelete"), QStringLiteral("BtnFind"),
          QStringLiteral("BtnConvert"), QStringLiteral("BtnCopy"), QStringLiteral("BtnErr"), QStringLiteral("BtnExit")},
         false);
  enable({QStringLiteral("BtnSave"), QStringLiteral("BtnCancel")}, true);
  // A disabled grid keeps the row from moving during entry.
  grid_->setEnabled(false);
}

void LinesWindow::focusField(const QString& field) {
  if (QLineEdit* e = edits_.value(field)) e->setFocus();
}

void LinesWindow::startNewLine() {
  lines_.append();
  lines_.setValue(ops_.business().linkColumn, batchId_);
  lines_.setValue(QStringLiteral("ID"), counter_.next());
  lines_.setValue(QStringLiteral("State"), 1);
  // The link, ID and State 1 are set before the subclass defaults, so those defaults may override
  // them.
  newLineDefaults();
  setEntry();
  showLine();
  if (bankNames_) bankNames_->setCurrentIndex(0);
  focusField(editOrder_.value(0));
}

void LinesWindow::BtnInsertClick() {
  if (!on("BtnInsert")) return;
  try {
    startNewLine();
  } catch (const DbError& e) {
    ReportError(e);
  }
}

void LinesWindow::BtnEditClick() {
  if (!on("BtnEdit") || lines_.isEmpty()) return;
  // showLine runs after edit so that amounts show plain digits for typing.
  lines_.edit();
  setEntry();
  showLine();
  focusField(editOrder_.value(0));
}

bool LinesWindow::BtnSaveClick() {
  if (!on("BtnSave") || !entering()) return false;
  // The FocusOut this causes runs the box's reformat conversion before the texts are read.
  if (QWidget* f = focusWidget()) f->clearFocus();  // the active box gives up its text
  // Every value is gathered and checked before any is set, so a refusal leaves the row untouched.
  QVariantHash values;
  for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
    if (it.value()->isReadOnly()) continue;
    if (dateFields_.contains(it.key())) {
      // An impossible date goes on as typed, so that storing it is refused
      // rather than leaving the line without a date.
      const auto* box = static_cast<const DateBox*>(it.value());
      const QDate date = box->date();
      // A blank box stores an invalid QDate. Text that parses to no date, such as a day past the
      // month's end, stays a string.
      values.insert(it.key(), date.isValid() || box->isBlank() ? QVariant(date) : QVariant(box->text()));
      continue;
    }
    if (!isMoney(it.key())) {
      values.insert(it.key(), it.value()->text());
      continue;
    }
    // Letters, fractions and what no amount holds are refused, not read
    // as 0 or rounded.
    const std::optional<qint64> amount = EnteredAmount(it.value()->text());
    if (!amount) {
      InfoBox(badAmountText);
      focusField(it.key());
      return false;
    }
    values.insert(it.key(), *amount);
  }
  // checkLine may rewrite values. An empty message refuses silently and only moves the focus.
  const EntryCheck check = checkLine(values);
  if (!check.ok()) {
    if (!check.message.isEmpty()) InfoBox(check.message);
    focusField(check.field);
    return false;
  }
  // Taken before post, which ends the Insert state.
  const bool wasNew = lines_.state() == DbTable::Insert;
  QString field;
  try {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      // field names the column being set, so a TooLong error can focus it. It is cleared before
      // post, so errors raised by post focus nothing.
      field = it.key();
      lines_.setTypedValue(it.key(), it.value());
    }
    field.clear();
    lines_.post();
  } catch (const DbError& e) {
    InfoBox(e.kind() == DbError::TooLong           ? e.text()
            : e.kind() == DbError::RequiredMissing ? QStringLiteral("필수 입력 항목을 입력하지 않았습니다.")
                                                   : QStringLiteral("잘못 입력하셨습니다\r입력한 데이타를 확인하여 주십시오."));
    if (e.kind() == DbError::TooLong) focusField(field);
    return false;
  }
  dm_.FlushAllTables();
  // Continuous entry follows only a new line; a saved edit always returns to browse.
  if (bar_->button(QStringLiteral("BtnContinue"))->isChecked() && wasNew) {
    startNewLine();
  } else {
    setBrowse();
    grid_->setFocus();
  }
  return true;
}

bool LinesWindow::ExportLinesToSheet(int mode) {
  if (entering()) return false;
  return WriteAndShowWorkbook(QStringLiteral("Lines-%1").arg(batchId_),
                              [&](const QString& path) { ExportTable(mode, lines_, path); });
}

void LinesWindow::linesAdded() {
  // Reread the lines, then reseed the counter so new IDs follow the imported ones.
  lines_.refresh();
  if (!lines_.isEmpty()) lines_.first();
  syncGridToTable();
  counter_.seed(ops_, batchId_);
  setBrowse();
}

void LinesWindow::importLines(const std::function<void()>& run) {
  // Not while a reorganise or restore is about to swap the database file.
  WorkLock lock(QStringLiteral("자료 가져오기"));
  QString holder;
  // When another task holds the lock, the user is warned with the holder's name and nothing runs.
  if (!lock.tryLock(&holder)) {
    WarnBox(WorkLockBusyText(holder));
    return;
  }
  commands()->setEnabled(false);
  grid()->setUpdatesEnabled(false);
  setEnabled(false);
  run();
  linesAdded();
  grid()->setUpdatesEnabled(true);
  setEnabled(true);
  commands()->setEnabled(true);
  dm_.FlushAllTables();
}

void LinesWindow::BtnCancelClick() {
  if (!on("BtnCancel")) return;
  // The counter is reseeded because startNewLine already took an ID that now goes unused.
  lines_.cancel();
  setBrowse();
  grid_->setFocus();
  counter_.seed(ops_, batchId_);
}

void LinesWindow::BtnDeleteClick() {
  if (!on("BtnDelete") || lines_.isEmpty()) return;
  // Deletes the selected rows, or the current row when nothing is selected.
  std::vector<int> rows = SelectedRows(grid_);
  if (rows.empty()) rows.push_back(lines_.recNo());
  if (!AskYesNo(QStringLiteral("선택한 %1 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r")
                    .arg(rows.size())))
    return;
  setEnabled(false);
  ShowProgress(QStringLiteral("삭제 가능여부 검사중..."), 0, static_cast<int>(rows.size()));
  for (int r : rows) {
    // Every row is checked before any is removed; one row with State 2 aborts the whole delete.
    if (lines_.valueAt(r, QStringLiteral("State")).toInt() == 2) {
      InfoBox(QStringLiteral("수신 대기중인 자료는 삭제할 수 없습니다."));
      setEnabled(true);
      return;
    }
    StepProgress();
  }
  ShowProgress(QStringLiteral("선택된 자료 삭제중..."), 0, static_cast<int>(rows.size()));
  try {
    lines_.removeRows(rows, [] { StepProgress(); });
  } catch (const DbError& e) {
    // On failure the table is read again so it matches the database.
    lines_.refresh();
    CloseWait();
    ReportError(e);
  }
  dm_.FlushAllTables();
  CloseWait();
  setEnabled(true);
  grid_->clearSelection();
  setBrowse();
}

void LinesWindow::BtnCopyClick() {
  if (!on("BtnCopy") || lines_.isEmpty()) return;
  const QStringList& columns = ops_.rules().lineCopyColumns;
  QStringList quoted;
  for (const QString& c : columns) quoted << QLatin1Char('"') + c + QLatin1Char('"');
  QSqlQuery q(dm_.db());
  // The source row is read from the database by ID and batch link, so columns outside the grid are
  // copied too.
  q.prepare(EngineSql(dm_.db(), QStringLiteral("SELECT State, %1 FROM \"%2\" WHERE ID = ? AND \"%3\" = ?")
                                    .arg(quoted.join(QStringLiteral(", ")), ops_.business().lineTable,
                                         ops_.business().linkColumn)));
  q.addBindValue(lines_.value(QStringLiteral("ID")));
  q.addBindValue(batchId_);
  if (!q.exec() || !q.next()) return;
  QVariantList source;
  // Index 0 is State and indexes 1..n are the copied columns, hence <=.
  for (int i = 0; i <= columns.size(); ++i) source << q.value(i);
  q.finish();  // no statement may stay open over the flush below
  postLine(lines_, [&] {
    lines_.append();
    lines_.setValue(ops_.business().linkColumn, batchId_);
    lines_.setValue(QStringLiteral("ID"), counter_.next());
    for (int i = 0; i < columns.size(); ++i)
      if (!source[i + 1].isNull()) lines_.setValue(columns[i], source[i + 1]);
    const int state = source[0].toInt();
    // State 0 stays 0 and 1 stays 1; 2, 3 and above become 1.
    lines_.setValue(QStringLiteral("State"), state < 2 ? state : 1);
    copiedLineDefaults();
  });
  dm_.FlushAllTables();
  setBrowse();
}

void LinesWindow::GridDblClick() {
  if (entering() || lines_.recNo() < 0) return;
  const int state = lines_.toInt(QStringLiteral("State"));
  // Only states 0 and 1 switch. Leaving 1 asks first; leaving 0 does not.
  if (state != 0 && state != 1) return;
  if (state == 1 && prompter().message(MsgKind::Question, QStringLiteral("송신불가"),
                                       QStringLiteral("송신불가로 변경하시겠습니까?"), Yes | No, No) != Yes)
    return;
  postLine(lines_, [&] {
    lines_.edit();
    // 1 - state swaps 0 and 1.
    lines_.setValue(QStringLiteral("State"), 1 - state);
  });
  dm_.FlushAllTables();
  applyLineRules();
}

void LinesWindow::BtnErrClick() {
  if (!on("BtnErr")) return;
  // The search starts from the current row; a negative result means none was found.
  const int row = FindUnprocessedLine(lines_, ops_.rules(), lines_.recNo());
  if (row < 0)
    InfoBox(QStringLiteral("미처리된 자료가 없습니다."));
  else
    lines_.moveTo(row);
}

void LinesWindow::BtnFindClick() {
  if (!on("BtnFind")) return;
  std::unique_ptr<QDialog> dialog = searchDialog();
  RunModal(*dialog);
}

void LinesWindow::BtnExitClick() {
  if (on("BtnExit")) close();
}

void LinesWindow::TitleClick(int column) {
  // Sorting applies only to fields listed in orders_, always by batch link first and then by that
  // order.
  if (entering() || column < 0 || column >= model_->fields().size()) return;
  const QString by = orders_.value(model_->fields().at(column));
  if (!by.isEmpty()) lines_.setOrder({ops_.business().linkColumn, by});
}

bool LinesWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only boxes registered through reformat are rewritten; the event is still passed on, not
  // consumed.
  if (auto it = formats_.constFind(watched); it != formats_.cend()) {
    auto* box = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn)
      box->setText(it.value().first(box->text()));
    else if (event->type() == QEvent::FocusOut)
      box->setText(it.value().second(box->text()));
  }
  return TfmFB_Enter::eventFilter(watched, event);
}

void LinesWindow::showEvent(QShowEvent* event) {
  TfmFB_Enter::showEvent(event);
  // firstShown runs once per window, not on every show.
  if (shownOnce_) return;
  shownOnce_ = true;
  firstShown();
}

void LinesWindow::closeEvent(QCloseEvent* event) {
  // A pending entry is discarded without asking, before the callback is cleared and the layout
  // saved.
  if (entering()) lines_.cancel();
  lines_.onDataChange = nullptr;
  closing();
  SaveGridLayout(grid_, section_);
  event->accept();
}

}  // namespace orvan
