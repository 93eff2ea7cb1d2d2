/*
 * A modal window that lists consent rows filtered by institution, registration state and a search
 * field. The user picks an evidence kind through a combo floated over the kind cell, and attaches
 * a file by double-clicking the file-name cell. Each edit puts "1" in the hidden colChanged
 * column. Saving collects only the marked rows, writes them and reloads through btnSearchClick,
 * which rebuilds every cell and so clears all marks. The temp folder is emptied each time the
 * window is built.
 */
#include "consent/TfmEvidentialFile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/files.h"
#include "common/messages.h"
#include "consent/evidence.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "platform/prompter.h"
#include "widgets/celltips.h"

namespace orvan {

TfmEvidentialFile::TfmEvidentialFile(TFbDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("fmEvidentialFile"));
  setWindowTitle(QStringLiteral("증빙파일관리"));
  setModal(true);
  // ShowEvidentialFile creates the window on the stack, so closing it must not also delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  cbKiGwan_ = new QComboBox(this);
  cbKiGwan_->setObjectName(QStringLiteral("cbKiGwan"));
  cbKiGwan_->setMinimumWidth(180);
  lbCorCode_ = new QLabel(this);
  lbCorCode_->setObjectName(QStringLiteral("lbCorCode"));
  lbCorCode_->setMinimumWidth(90);

  auto* registered = new QGroupBox(QStringLiteral("자료등록구분"), this);
  auto* regLayout = new QHBoxLayout(registered);
  // Button ids 0 to 2 equal the caption index and are passed on unchanged as
  // EvidenceFilter::registered.
  rgRegistered_ = new QButtonGroup(this);
  const QStringList regCaptions{QStringLiteral("전체명단"), QStringLiteral("자료 미등록자 명단"),
                                QStringLiteral("자료 등록자 명단")};
  for (int i = 0; i < regCaptions.size(); ++i) {
    auto* rb = new QRadioButton(regCaptions[i], registered);
    rgRegistered_->addButton(rb, i);
    regLayout->addWidget(rb);
  }
  // With button 0 checked, checkedId() is normally never -1; btnSearchClick still clamps it with
  // qMax.
  rgRegistered_->button(0)->setChecked(true);

  cbSearch_ = new QComboBox(this);
  cbSearch_->setObjectName(QStringLiteral("cbSearch"));
  // The index becomes EvidenceFilter::searchBy: 0 is name, 1 is payer number, 2 is account number.
  cbSearch_->addItems({QStringLiteral("이름"), QStringLiteral("납부자번호"), QStringLiteral("계좌번호")});
  cbSearch_->setCurrentIndex(0);
  edSearch_ = new QLineEdit(this);
  edSearch_->setObjectName(QStringLiteral("edSearch"));
  auto* btnSearch = new QPushButton(QStringLiteral("조회"), this);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  connect(btnSearch, &QPushButton::clicked, this, &TfmEvidentialFile::btnSearchClick);
  connect(edSearch_, &QLineEdit::returnPressed, this, &TfmEvidentialFile::btnSearchClick);

  grid_ = new QTableWidget(0, columnCount, this);
  grid_->setObjectName(QStringLiteral("grdEvidence"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("성명"), QStringLiteral("기관코드"), QStringLiteral("은행코드"),
                                    QStringLiteral("은행명"), QStringLiteral("계좌번호"), QStringLiteral("납부자번호"),
                                    QStringLiteral("실명번호"), QStringLiteral("증빙파일종류"),
                                    QStringLiteral("증빙파일명"), QStringLiteral("최근전송일"),
                                    QStringLiteral("변경사항"), QStringLiteral("파일전송상태"),
                                    QStringLiteral("파일정상여부")});
  // colChanged holds "1" for a row edited since the last load and stays hidden; btnSaveClick reads
  // it.
  grid_->setColumnHidden(colChanged, true);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setStretchLastSection(true);
  ShowCutCellsAsToolTips(grid_);
  connect(grid_, &QTableWidget::cellClicked, this, &TfmEvidentialFile::cellClicked);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, &TfmEvidentialFile::cellDoubleClicked);

  // As a child of the viewport, the combo shares the viewport's coordinates, so the rectangle from
  // visualItemRect places it exactly over the cell.
  cbKind_ = new QComboBox(grid_->viewport());
  cbKind_->setObjectName(QStringLiteral("cbKind"));
  for (const EvidenceKind& k : EvidenceKinds()) cbKind_->addItem(k.name);
  cbKind_->hide();
  cbKind_->installEventFilter(this);
  // activated fires only on a user choice, including a re-choice of the shown item. The
  // programmatic setCurrentIndex in kindCellClick therefore never reaches kindChosen.
  connect(cbKind_, &QComboBox::activated, this, &TfmEvidentialFile::kindChosen);
  // Leaving the combo, for another cell or anywhere else, hides it.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // Moving to another cell hides the combo. Moving within the kind cell it covers does not.
    if (row != kindRow_ || column != colKind) hideKindCombo();
  });

  auto* btnSave = new QPushButton(QStringLiteral("저장"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  auto* btnClose = new QPushButton(QStringLiteral("닫기"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnSave, &QPushButton::clicked, this, &TfmEvidentialFile::btnSaveClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("기관"), this));
  top->addWidget(cbKiGwan_);
  top->addWidget(lbCorCode_);
  top->addWidget(registered);
  top->addStretch();
  top->addWidget(cbSearch_);
  top->addWidget(edSearch_);
  top->addWidget(btnSearch);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("증빙파일종류 칸을 눌러 종류를 고르고, 증빙파일명 칸을 두 번 눌러 파일을 "
                                              "등록합니다."),
                               this));
  bottom->addStretch();
  bottom->addWidget(btnSave);
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_);
  layout->addLayout(bottom);
  resize(1100, 520);

  // The "전부" entry is paired with an empty code so that corCodes_ stays index-aligned with the
  // combo. For example, combo index 2 maps to the second institution's code.
  cbKiGwan_->addItem(QStringLiteral("전부"));
  corCodes_ << QString();
  try {
    for (const auto& [name, corCode] : EvidenceInstitutions(dm_)) {
      cbKiGwan_->addItem(name);
      corCodes_ << corCode;
    }
  } catch (const DbError& e) {
    // On a read error the combo keeps only "전부" and the window still opens.
    ReportError(e);
  }
  cbKiGwan_->setCurrentIndex(0);
  // The signal is connected after setCurrentIndex(0), so the initial selection does not fire
  // institutionChanged. Temp files are cleared only when both the temp folder and the files folder
  // exist or could be created.
  connect(cbKiGwan_, &QComboBox::currentIndexChanged, this, &TfmEvidentialFile::institutionChanged);

  // Files chosen earlier and never saved are dropped.
  if (QDir().mkpath(EvidenceTempDir()) && QDir().mkpath(EvidenceFilesDir())) ClearFolder(EvidenceTempDir());
}

// The kind combo hides on any focus loss except one caused by its own popup list opening.
bool TfmEvidentialFile::eventFilter(QObject* watched, QEvent* event) {
  // Its own list taking the focus is no leaving.
  if (watched == cbKind_ && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    hideKindCombo();
  // The event is never consumed here; it always goes on to the base filter.
  return QDialog::eventFilter(watched, event);
}

// Resetting kindRow_ to -1 makes any later activation of the hidden combo a no-op in kindChosen.
void TfmEvidentialFile::hideKindCombo() {
  cbKind_->hide();
  kindRow_ = -1;
}

void TfmEvidentialFile::institutionChanged(int index) {
  // The "전부" entry (index 0) and any out-of-range index both show an empty label, because value()
  // returns an empty string when the index is out of range.
  lbCorCode_->setText(index > 0 ? corCodes_.value(index) : QString());
}

// After setRowCount the new rows have no items, so a missing item is created here rather than
// dereferenced.
void TfmEvidentialFile::setCell(int row, int column, const QString& text) {
  auto* item = grid_->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid_->setItem(row, column, item);
  }
  item->setText(text);
}

// A missing item reads as an empty string, so callers can compare the result without a null check.
QString TfmEvidentialFile::cell(int row, int column) const {
  const auto* item = grid_->item(row, column);
  return item ? item->text() : QString();
}

void TfmEvidentialFile::btnSearchClick() {
  // The rows are about to be rebuilt, so an open combo would otherwise point at a stale row.
  hideKindCombo();
  EvidenceFilter f;
  // An empty combo (index -1) and the "전부" entry both give an empty institution filter through
  // value().
  f.institution = corCodes_.value(cbKiGwan_->currentIndex());
  f.registered = qMax(0, rgRegistered_->checkedId());
  f.searchBy = cbSearch_->currentIndex();
  f.text = edSearch_->text();
  std::vector<EvidenceRow> rows;
  try {
    // On failure the old rows remain shown untouched.
    rows = SearchEvidenceRows(dm_, f);
  } catch (const DbError& e) {
    ReportError(e);
    return;
  }
  // Clearing to zero before resizing discards every old item, so each cell is recreated and
  // colChanged starts empty.
  grid_->setRowCount(0);
  grid_->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const EvidenceRow& e = rows[size_t(r)];
    const EvidenceKind* kind = EvidenceKindByCode(e.kindCode);
    // The array order must match the Column enum. colChanged gets an empty string, and an unknown
    // kind code shows as an empty kind name.
    const QString values[columnCount] = {e.name,      e.institution, e.bank,       e.bankName,
                                         e.account,   e.payerNo,     e.juminNo,    kind ? kind->name : QString(),
                                         e.fileName,  e.sendDate,    QString(),    EvidenceStateText(e.sendState, e.sendDate),
                                         EvidenceFileCheck(e.fileName)};
    for (int c = 0; c < columnCount; ++c) setCell(r, c, values[c]);
  }
  grid_->resizeColumnsToContents();
}

void TfmEvidentialFile::cellClicked(int row, int column) {
  if (column == colKind) kindCellClick(row);
}

void TfmEvidentialFile::cellDoubleClicked(int row, int column) {
  if (column == colFile) fileCellDoubleClick(row);
}

void TfmEvidentialFile::kindCellClick(int row) {
  // This guards against the -1 row that Qt passes when no cell is involved.
  if (row < 0 || row >= grid_->rowCount()) return;
  kindRow_ = row;
  // The item exists because btnSearchClick fills every cell of every row.
  const QRect r = grid_->visualItemRect(grid_->item(row, colKind));
  cbKind_->setGeometry(r);
  // An empty or unknown kind gives -1, which shows the combo with no selection.
  const int index = cbKind_->findText(cell(row, colKind));
  cbKind_->setCurrentIndex(index);
  cbKind_->show();
  // Focus is required so that the focus-out filter can later hide the combo.
  cbKind_->setFocus();
}

void TfmEvidentialFile::kindChosen(int index) {
  if (kindRow_ < 0 || index < 0) return;
  const QString name = cbKind_->itemText(index);
  // Re-choosing the same kind leaves the mark as it was. A different kind marks the row even if
  // the user later switches back.
  if (name != cell(kindRow_, colKind)) setCell(kindRow_, colChanged, QStringLiteral("1"));
  setCell(kindRow_, colKind, name);
  hideKindCombo();
}

void TfmEvidentialFile::fileCellDoubleClick(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  // The chooser receives the row's current kind name. When it yields no file, the row stays
  // unchanged.
  const std::optional<ChosenEvidence> chosen = ChooseEvidenceFile(cell(row, colKind));
  if (!chosen) return;
  // The file is attached using the row's institution, bank and payer number. An empty returned
  // name leaves both the file cell and the mark unchanged.
  const QString name = AttachEvidenceFile(*chosen->kind, chosen->path, cell(row, colInstitution), cell(row, colBank),
                                          cell(row, colPayerNo));
  if (name.isEmpty()) return;
  setCell(row, colFile, name);
  setCell(row, colChanged, QStringLiteral("1"));
}

// Only marked rows are sent. A kind name not found by EvidenceKindByName is saved with an empty
// kind code.
void TfmEvidentialFile::btnSaveClick() {
  std::vector<EvidenceRow> changed;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    if (cell(r, colChanged) != QLatin1String("1")) continue;
    EvidenceRow e;
    e.institution = cell(r, colInstitution);
    e.bank = cell(r, colBank);
    e.account = cell(r, colAccount);
    e.payerNo = cell(r, colPayerNo);
    const EvidenceKind* kind = EvidenceKindByName(cell(r, colKind));
    e.kindCode = kind ? kind->code : QString();
    e.fileName = cell(r, colFile);
    changed.push_back(e);
  }
  int saved = 0;
  try {
    // SaveEvidenceRows returns how many rows it stored. On an error the list is reloaded anyway,
    // which drops every unsaved mark and unstored file name from the grid.
    saved = SaveEvidenceRows(dm_, changed);
  } catch (const DbError& e) {
    ReportError(e);
    btnSearchClick();
    return;
  }
  // The completion message appears only when the stored count equals the number of marked rows. A
  // partial save reloads silently.
  if (saved == int(changed.size())) PlainBox(QStringLiteral("증빙 자료 등록이 완료 되었습니다."));
  // Reloading rebuilds every row from the database, so all change marks are cleared.
  btnSearchClick();
}

void ShowEvidentialFile(TFbDM& dm, QWidget* parent) {
  // The window lives on the stack; exec() returns when it closes.
  TfmEvidentialFile w(dm, parent);
  w.exec();
}

}  // namespace orvan
