/*
 * Edits the named layouts kept in one business's layout table against a sample of a chosen file,
 * and starts a conversion. The constructor builds a command bar, two ruler lines, a five-line
 * sample box, the list of layout names and a grid of start and size per item, with each item's
 * cut-out text beside it. The widgets follow the table's state. Browse mode (setBrowse) applies
 * while the table is neither in Edit nor Insert. BtnNewClick and BtnEditClick switch to entry mode
 * (setEntry); BtnSaveClick posts the row and BtnCancelClick drops it, and either returns to
 * browse. filling_ keeps the grid and list signal handlers quiet while the code itself fills the
 * widgets.
 */
#include "convert/layoutdialog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "batches/batchwidgets.h"
#include "common/messages.h"
#include "convert/TfmCatcPreview.h"
#include "convert/workbook.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "db/schema.h"
#include "platform/cp949.h"
#include "platform/prompter.h"

namespace orvan {

namespace {

// Column indexes of the item grid; column 0 holds the item's title.
constexpr int kStart = 1, kSize = 2, kSample = 3;
// Shown in the sample column when start or size is not a number.
const QString kBadValue = QStringLiteral("설정값 오류 !!");

// With tens set, every tenth position shows its tens digit and the rest are blank; otherwise each
// position shows its units digit. For width 25 the two lines read "         1         2     " and
// "1234567890123456789012345"; position 100 shows "0" in the tens line.
QString ruler(bool tens, int width) {
  QString s;
  for (int i = 1; i <= width; ++i) s += tens ? (i % 10 == 0 ? QChar(u'0' + (i / 10) % 10) : QLatin1Char(' ')) : QChar(u'0' + i % 10);
  return s;
}

// Bytes of the CP949 form before character `chars` of the text.
int bytesBefore(const QString& text, int chars) { return cp949::byteLength(text.left(chars)); }
// Characters covering the first `bytes` bytes.
int charsWithin(const QString& text, int bytes) {
  // Whole characters are taken until their byte total reaches `bytes`, so a two-byte character
  // straddling the limit is counted. For "가AB", bytes 1 gives 1 and bytes 3 gives 2.
  int n = 0, used = 0;
  while (n < text.size() && used < bytes) used += cp949::byteLength(text.mid(n++, 1));
  return n;
}

// The data module's object of the layout table, or one of the dialog's own
// for a table the data module does not keep open.
DbTable& layoutTable(TFbDM& dm, const QString& name, QObject* owner) {
  // Table names match without regard to case.
  for (const auto& t : dm.tables())
    if (t->tableName().compare(name, Qt::CaseInsensitive) == 0) return *t;
  // Otherwise a new table object is made on the data module's connection, with the dialog passed
  // as its owner.
  return *new DbTable(dm.db().connectionName(), name, owner);
}

}  // namespace

LayoutDialog::LayoutDialog(TFbDM& dm, const LayoutKind& kind, QWidget* parent)
    : QDialog(parent), dm_(dm), kind_(kind), table_(layoutTable(dm, kind.table, this)) {
  setObjectName(kind.dialog);
  setWindowTitle(kind.caption);
  // The list and grid read rows from the table, so it must be open before they are filled.
  if (!table_.isOpen()) table_.open();
  auto* root = new QVBoxLayout(this);
  bar_ = new CommandBar(this, this);
  bar_->add(QStringLiteral("BtnNew"), QStringLiteral("입 력"), QKeySequence(QStringLiteral("Ctrl+I")), [this] { BtnNewClick(); });
  bar_->add(QStringLiteral("BtnEdit"), QStringLiteral("수 정"), QKeySequence(QStringLiteral("Ctrl+E")), [this] { BtnEditClick(); });
  bar_->add(QStringLiteral("BtnDelete"), QStringLiteral("삭 제"), QKeySequence(QStringLiteral("Ctrl+D")), [this] { BtnDeleteClick(); });
  bar_->add(QStringLiteral("BtnSave"), QStringLiteral("저 장"), QKeySequence(QStringLiteral("Ctrl+S")), [this] { BtnSaveClick(); });
  bar_->add(QStringLiteral("BtnCancel"), QStringLiteral("취 소"), QKeySequence(Qt::Key_Escape), [this] { BtnCancelClick(); });
  // For Accept::Custom, "화일선택" opens a menu that the derived window fills, rather than calling
  // chooseFile.
  if (kind.accept == LayoutKind::Accept::Custom) {
    fileMenu_ = new QMenu(this);
    bar_->addMenu(QStringLiteral("BtnFile"), QStringLiteral("화일선택"), fileMenu_, QKeySequence(QStringLiteral("Ctrl+F")));
  } else {
    bar_->add(QStringLiteral("BtnFile"), QStringLiteral("화일선택"), QKeySequence(QStringLiteral("Ctrl+F")), [this] { BtnFileClick(); });
  }
  bar_->add(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), QKeySequence(QStringLiteral("Ctrl+O")), [this] { BtnConvertClick(); });
  bar_->add(QStringLiteral("BtnClose"), QStringLiteral("닫 기"), QKeySequence(QStringLiteral("Ctrl+F4")), [this] { reject(); });
  root->addWidget(bar_);
  // A right click anywhere in the dialog shows the bar's popup menu at the clicked point.
  QMenu* popup = bar_->buildContextMenu(this);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& p) { popup->popup(mapToGlobal(p)); });

  // A Korean character takes two ruler positions only in a font that draws
  // it twice as wide as a digit.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // NanumGothicCoding is used when it is installed; otherwise the system's fixed font is used.
  if (QFontDatabase::families().contains(QStringLiteral("NanumGothicCoding")))
    fixed.setFamilies({QStringLiteral("NanumGothicCoding")});
  // Two ruler lines, tens above units, each kind.ruler positions wide.
  for (bool tens : {true, false}) {
    auto* r = new QLabel(ruler(tens, kind.ruler), this);
    r->setFont(fixed);
    r->setObjectName(tens ? QStringLiteral("RulerTens") : QStringLiteral("RulerUnits"));
    r->setContentsMargins(4, 0, 0, 0);
    root->addWidget(r);
  }
  sample_ = new QPlainTextEdit(this);
  sample_->setObjectName(QStringLiteral("MemoSample"));
  sample_->setFont(fixed);
  sample_->document()->setDefaultFont(fixed);
  sample_->setReadOnly(true);
  sample_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The height fits five lines plus margin, matching the five records that sampleRecords reads.
  sample_->setFixedHeight(QFontMetrics(fixed).lineSpacing() * 5 + 16);
  // The viewport filter catches Ctrl plus mouse release, which picks a span (see eventFilter).
  sample_->viewport()->installEventFilter(this);
  root->addWidget(sample_);

  auto* lower = new QGridLayout;
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("LayoutList"));
  lower->addWidget(list_, 0, 0, 3, 1);
  lower->addWidget(new QLabel(QStringLiteral("자  료  명  칭"), this), 0, 1);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("edName"));
  const int nameCol = LayoutNameColumn(table_);
  // The name's limit is the column's size, or 40 when the column reports none.
  name_->setMaxLength(table_.columns().at(nameCol).size > 0 ? table_.columns().at(nameCol).size : 40);
  lower->addWidget(name_, 0, 2);
  lower->addWidget(new QLabel(QStringLiteral("레코드 길이"), this), 0, 3);
  recLen_ = new QLineEdit(this);
  recLen_->setObjectName(QStringLiteral("edRecLen"));
  recLen_->setMaximumWidth(80);
  lower->addWidget(recLen_, 0, 4);
  // One grid row per item of the kind; grid row r is layout item r + 1 (see fillGrid).
  grid_ = new QTableWidget(static_cast<int>(kind.items.size()), 4, this);
  grid_->verticalHeader()->setDefaultSectionSize(22);  // one line of text, as in every other grid
  grid_->setObjectName(QStringLiteral("ItemGrid"));
  grid_->setHorizontalHeaderLabels(kind.columnTitles);
  grid_->verticalHeader()->hide();
  for (int r = 0; r < kind.items.size(); ++r) {
    auto* title = new QTableWidgetItem(kind.items.at(r));
    // Title and sample cells are enabled but not editable, so only start and size can be typed.
    title->setFlags(Qt::ItemIsEnabled);
    grid_->setItem(r, 0, title);
    for (int c : {kStart, kSize}) grid_->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
    auto* sample = new QTableWidgetItem;
    sample->setFlags(Qt::ItemIsEnabled);
    grid_->setItem(r, kSample, sample);
  }
  grid_->setColumnWidth(0, 130);
  grid_->setColumnWidth(kStart, 60);
  grid_->setColumnWidth(kSize, 60);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->installEventFilter(this);
  lower->addWidget(grid_, 1, 1, 2, 4);
  lower->setColumnStretch(2, 1);
  root->addLayout(lower, 1);

  // Moving to another cell re-highlights that row's span in the sample.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) { refreshRow(row); });
  // Typing a start or size refreshes that row's sample, but not while the code itself fills the
  // grid.
  connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int) {
    if (!filling_) refreshRow(row);
  });
  // List row r is table row r, because fillList adds names in table order. The handler ignores
  // programmatic fills and entry mode, and it also ignores row -1, which occurs when the list is
  // cleared.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || entering() || row < 0) return;
    table_.moveTo(row);
    fillGrid();
  });
  // The list comes first, then the grid from the table's current row, then the browse buttons.
  fillList();
  fillGrid();
  setBrowse();
  // A 100-position ruler needs the wider window.
  resize(kind.ruler > 80 ? 1000 : 900, 640);
}

bool LayoutDialog::entering() const { return table_.state() == DbTable::Edit || table_.state() == DbTable::Insert; }

// setBrowse re-evaluates "자료변환" at once, so the flag takes effect immediately.
void LayoutDialog::setManagementOnly(bool on) {
  managementOnly_ = on;
  setBrowse();
}

void LayoutDialog::fillList() {
  // Without filling_, clear, addItem and setCurrentRow would fire the list handler and move the
  // table.
  filling_ = true;
  list_->clear();
  for (int r = 0; r < table_.rowCount(); ++r) list_->addItem(table_.valueAt(r, LayoutNameColumn(table_)).toString());
  // Selects the table's current record in the list.
  list_->setCurrentRow(table_.recNo());
  filling_ = false;
}

void LayoutDialog::fillGrid() {
  filling_ = true;
  const ConversionLayout l = LayoutOfCurrentRow(table_);
  name_->setText(l.name);
  // An empty table shows a blank record length rather than 0.
  recLen_->setText(table_.isEmpty() ? QString() : QString::number(l.recLen));
  for (int r = 0; r < grid_->rowCount(); ++r) {
    // Layout items are numbered from 1.
    const ItemSpan s = l.item(r + 1);
    grid_->item(r, kStart)->setText(QString::number(s.start));
    grid_->item(r, kSize)->setText(QString::number(s.size));
  }
  filling_ = false;
  // Recomputes every sample cell from the starts and sizes just written.
  refreshSampleColumn();
}

void LayoutDialog::setBrowse() {
  const bool any = !table_.isEmpty();
  auto set = [this](const char* b, bool on) { bar_->button(QLatin1String(b))->setEnabled(on); };
  set("BtnNew", true);
  set("BtnEdit", any);
  set("BtnDelete", any);
  set("BtnClose", true);
  // A window that chooses its own files (a spreadsheet needs no layout)
  // keeps its file menu.
  set("BtnFile", any || fileMenu_);
  set("BtnConvert", any && !managementOnly_);
  set("BtnSave", false);
  set("BtnCancel", false);
  // In browse mode the list stays usable while the name, length and grid are read-only.
  list_->setEnabled(true);
  name_->setEnabled(false);
  recLen_->setEnabled(false);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// In entry mode only Save and Cancel work. The list is disabled so that the current record cannot
// change during an entry.
void LayoutDialog::setEntry() {
  auto set = [this](const char* b, bool on) { bar_->button(QLatin1String(b))->setEnabled(on); };
  for (const char* b : {"BtnNew", "BtnEdit", "BtnDelete", "BtnClose", "BtnFile", "BtnConvert"}) set(b, false);
  set("BtnSave", true);
  set("BtnCancel", true);
  list_->setEnabled(false);
  name_->setEnabled(true);
  recLen_->setEnabled(true);
  grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

// " 12 " gives 12, an empty cell gives 0, and "1a" gives -1. A typed "-5" returns -5, which the
// callers' `< 0` checks treat like a non-number.
int LayoutDialog::cell(int row, int col) const {
  const QString t = grid_->item(row, col)->text().trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const int v = t.toInt(&ok);
  return ok ? v : -1;
}

void LayoutDialog::refreshRow(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  const int start = cell(row, kStart), size = cell(row, kSize);
  QTableWidgetItem* out = grid_->item(row, kSample);
  // Setting the sample cell's text emits cellChanged, which would re-enter refreshRow, so filling_
  // is held true. It is restored rather than cleared so that a surrounding fill keeps its guard.
  const bool was = filling_;
  filling_ = true;
  QTextCursor cursor(sample_->document());
  if (start < 0 || size < 0) {
    out->setText(kBadValue);
  } else if (start >= 1 && size >= 1) {
    out->setText(ItemText(firstRecord_, {start, size}));
    const QString first = sample_->document()->firstBlock().text();
    const int from = charsWithin(first, start - 1);
    // The end is clamped to the record's length so that the highlight stays inside the record.
    const int to = charsWithin(first, std::min<int>(start - 1 + size, static_cast<int>(firstRecord_.size())));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
  } else {
    out->setText(QString());
  }
  // Only the current row moves the visible selection.
  if (row == grid_->currentRow()) sample_->setTextCursor(cursor);
  filling_ = was;
}

void LayoutDialog::refreshSampleColumn() {
  for (int r = 0; r < grid_->rowCount(); ++r) refreshRow(r);
}

// After a SheetError is reported, records stays empty, so the sample box and firstRecord_ are
// cleared.
void LayoutDialog::LoadSample(const QString& fileName) {
  fileName_ = fileName;
  QList<QByteArray> records;
  try {
    records = sampleRecords(fileName);
  } catch (const SheetError& e) {
    ReportError(QString::fromStdString(e.what()));
  }
  // value(0) gives an empty array when there are no records.
  firstRecord_ = records.value(0);
  QStringList lines;
  for (const QByteArray& r : records) lines << cp949::decode(r);
  sample_->setPlainText(lines.join(QLatin1Char('\n')));
  refreshSampleColumn();
}

// The selection's offset counts from 0 while the grid's start counts from 1, so bytes 5 to 9
// become start 6, size 4. When no row is current, row 0 takes them.
void LayoutDialog::TakeSelection(int startByte, int byteCount) {
  if (!entering()) return;
  const int row = std::max(0, grid_->currentRow());
  grid_->item(row, kStart)->setText(QString::number(startByte + 1));
  grid_->item(row, kSize)->setText(QString::number(byteCount));
}

bool LayoutDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sample_->viewport() && event->type() == QEvent::MouseButtonRelease &&
      (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
    const QTextCursor c = sample_->textCursor();
    // c.block() is the block at the cursor's position. The `to` check below also keeps the
    // selection's end inside the first line.
    if (c.hasSelection() && c.block() == sample_->document()->firstBlock()) {
      const QString first = c.block().text();
      const int from = c.selectionStart(), to = c.selectionEnd();
      // Character positions are turned into CP949 byte offsets, because starts and sizes count
      // bytes.
      if (to <= first.size()) TakeSelection(bytesBefore(first, from), bytesBefore(first, to) - bytesBefore(first, from));
    }
  }
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && entering()) {
      // Enter walks start, size, next item's start, wrapping to the first.
      const int row = grid_->currentRow(), col = grid_->currentColumn();
      if (col == kStart) grid_->setCurrentCell(row, kSize);
      else grid_->setCurrentCell((row + 1) % grid_->rowCount(), kStart);
      // The key is consumed so the grid does not act on Enter itself.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LayoutDialog::reject() {
  // Esc and the window's close button end an entry first, never leaving a
  // half-entered layout behind in the table.
  if (entering()) {
    BtnCancelClick();
    return;
  }
  QDialog::reject();
}

void LayoutDialog::BtnNewClick() {
  // Each command checks its button, so shortcuts and direct calls do nothing while the button is
  // disabled.
  if (!bar_->button(QStringLiteral("BtnNew"))->isEnabled()) return;
  // append puts the table in Insert mode. The grid is zeroed under filling_ so that each cell
  // change does not refresh the sample separately.
  table_.append();
  filling_ = true;
  name_->clear();
  recLen_->setText(QStringLiteral("0"));
  for (int r = 0; r < grid_->rowCount(); ++r)
    for (int c : {kStart, kSize}) grid_->item(r, c)->setText(QStringLiteral("0"));
  filling_ = false;
  refreshSampleColumn();
  setEntry();
  name_->setFocus();
}

void LayoutDialog::BtnEditClick() {
  if (!bar_->button(QStringLiteral("BtnEdit"))->isEnabled()) return;
  table_.edit();
  setEntry();
  name_->setFocus();
}

// The checks run in order: item numbers, record length, required name, then unique name. The first
// failure warns, focuses the field and returns false, and the dialog stays in entry mode.
bool LayoutDialog::BtnSaveClick() {
  if (!bar_->button(QStringLiteral("BtnSave"))->isEnabled()) return false;
  std::vector<ItemSpan> items;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    for (int c : {kStart, kSize}) {
      // With lenientNumbers, a non-number passes and is stored as 0 through std::max below.
      if (cell(r, c) < 0 && !kind_.lenientNumbers) {
        // Spaces are removed for the message, so "은 행 코 드" reads "은행코드".
        QString item = kind_.items.at(r), column = grid_->horizontalHeaderItem(c)->text();
        item.remove(QLatin1Char(' '));
        column.remove(QLatin1Char(' '));
        WarnBox(QStringLiteral("\"%1\"의 \"%2\" 설정값이 적절하지 않습니다.").arg(item, column));
        grid_->setCurrentCell(r, c);
        return false;
      }
    }
    items.push_back({std::max(0, cell(r, kStart)), std::max(0, cell(r, kSize))});
  }
  bool ok = false;
  const QString lenText = recLen_->text().trimmed();
  // An empty text gives 0 but leaves ok false, which is why the next check also requires non-empty
  // text.
  int recLen = lenText.isEmpty() ? 0 : lenText.toInt(&ok);
  // In lenient mode, bad or negative lengths become 0.
  if (kind_.lenientNumbers && (!ok || recLen < 0)) recLen = 0, ok = true;
  if (!lenText.isEmpty() && (!ok || recLen < 0)) {
    WarnBox(QStringLiteral("\"레코드길이\"의 설정값이 적절하지 않습니다."));
    recLen_->setFocus();
    return false;
  }
  const int nameCol = LayoutNameColumn(table_);
  const QString name = name_->text().trimmed();
  if (name.isEmpty() && table_.columns().at(nameCol).required) {
    WarnBox(QStringLiteral("필수항목이 누락되었습니다."));
    name_->setFocus();
    return false;
  }
  if (kind_.uniqueNames) {
    for (int r = 0; r < table_.rowCount(); ++r) {
      // In Edit mode the row being edited is skipped, so keeping its own name is no duplicate. In
      // Insert mode every row is compared: trimmed and case-sensitive.
      const bool itself = table_.state() == DbTable::Edit && r == table_.recNo();
      if (itself || table_.valueAt(r, nameCol).toString().trimmed() != name) continue;
      WarnBox(QStringLiteral("자료명칭이 중복됩니다."));
      name_->setFocus();
      return false;
    }
  }
  try {
    table_.setTypedValue(table_.fieldName(nameCol), name_->text());
    // The record length goes in the column right after the name.
    table_.setValue(nameCol + 1, recLen);
    SetLayoutItems(table_, items);
    table_.post();
  } catch (const DbError& e) {
    ReportError(e);
    return false;
  }
  dm_.FlushAllTables();
  fillList();
  setBrowse();
  afterSave();
  return true;
}

void LayoutDialog::BtnCancelClick() {
  if (!bar_->button(QStringLiteral("BtnCancel"))->isEnabled()) return;
  // The grid is refilled from the current record so that the typed values disappear.
  table_.cancel();
  fillGrid();
  setBrowse();
}

void LayoutDialog::BtnDeleteClick() {
  if (!bar_->button(QStringLiteral("BtnDelete"))->isEnabled() || table_.isEmpty()) return;
  if (!AskYesNo(kind_.deleteQuestion)) return;
  try {
    // The list and grid are reloaded even when remove throws.
    table_.remove();
  } catch (const DbError& e) {
    ReportError(e);
  }
  dm_.FlushAllTables();
  fillList();
  fillGrid();
  setBrowse();
}

// The dialog opens at the last file. A chosen file is loaded as the sample; false means the user
// cancelled.
bool LayoutDialog::chooseFile() {
  FileRequest request;
  request.caption = QStringLiteral("화일선택");
  request.filter = QStringLiteral("*.* (*)");
  request.fileName = fileName_;
  const std::optional<QString> f = prompter().chooseFile(request);
  if (f) LoadSample(*f);
  return f.has_value();
}

void LayoutDialog::BtnFileClick() {
  if (!bar_->button(QStringLiteral("BtnFile"))->isEnabled()) return;
  if (fileMenu_) {
    // The menu opens just below the bar, at the button's left edge.
    fileMenu_->popup(bar_->button(QStringLiteral("BtnFile"))->mapToGlobal(QPoint(0, bar_->height())));
    return;
  }
  chooseFile();
}

void LayoutDialog::BtnConvertClick() {
  if (!bar_->button(QStringLiteral("BtnConvert"))->isEnabled()) return;
  if (kind_.accept == LayoutKind::Accept::Custom) {
    convertCustom();
    return;
  }
  // A file is asked for only when none is loaded yet; cancelling it stops the conversion.
  if (fileName_.isEmpty() && !chooseFile()) return;
  if (kind_.accept == LayoutKind::Accept::Preview) {
    // The preview uses the grid's spans, including any that are not saved yet; only "적용" lets the
    // conversion go on.
    TfmCatcPreview preview(2, fileName_, kind_.items, layout().items, this);
    RunModal(preview);
    if (preview.result() != QDialog::Accepted) return;
  }
  // The caller reads tag_ through resultTag after the dialog closes.
  tag_ = 1;
  accept();
}

QList<QByteArray> LayoutDialog::sampleRecords(const QString& fileName) const {
  // A non-numeric or empty length becomes 0.
  const int recLen = recLen_->text().trimmed().toInt();
  QList<QByteArray> records;
  if (kind_.sampleAfterTitle && recLen <= 0) {
    // The sample starts after the title line among the first ten lines,
    // and stays empty when there is none.
    const QList<QByteArray> head = SampleRecords(fileName, 0, 15);
    // Reads 15 lines and looks for the "이름" title in the first ten. Up to five lines after it
    // become the sample.
    for (int i = 0; i < std::min<int>(10, static_cast<int>(head.size())); ++i) {
      if (cp949::decode(head.at(i)).startsWith(QStringLiteral("이름"))) {
        records = head.mid(i + 1, 5);
        break;
      }
    }
  } else {
    records = SampleRecords(fileName, recLen, 5);
  }
  // Each record is cut or space-padded to exactly sampleWidth, so with width 100 a 60-byte record
  // gains 40 spaces.
  if (kind_.sampleWidth > 0) {
    for (QByteArray& r : records) {
      r = r.left(kind_.sampleWidth);
      if (r.size() < kind_.sampleWidth) r.append(QByteArray(kind_.sampleWidth - r.size(), ' '));
    }
  }
  return records;
}

// The name and record length come from the stored row, and the items come from the grid, with
// negative or non-numeric cells read as 0.
ConversionLayout LayoutDialog::layout() const {
  ConversionLayout l = LayoutOfCurrentRow(table_);
  l.items.clear();
  for (int r = 0; r < grid_->rowCount(); ++r) l.items.push_back({std::max(0, cell(r, kStart)), std::max(0, cell(r, kSize))});
  return l;
}

}  // namespace orvan
