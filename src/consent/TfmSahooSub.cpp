/*
 * A modal window for the items of one post-audit request, whose id is fixed at construction. The
 * user types the customer application date, picks an evidence kind through a combo floated over
 * the kind cell, and double-clicks the file cell to attach a file. Each edit sets "1" in the
 * hidden colChanged column, and loading_ keeps the grid's own fill from setting it. Saving rejects
 * a malformed date, stores the marked items and reloads, which clears every mark.
 */
#include "consent/TfmSahooSub.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/files.h"
#include "common/messages.h"
#include "consent/evidence.h"
#include "consent/postaudit.h"
#include "db/schema.h"
#include "platform/prompter.h"
#include "widgets/celltips.h"

namespace orvan {

// Unlike TfmSahooMain, the list is loaded at the end of the constructor rather than on show.
TfmSahooSub::TfmSahooSub(TFbDM& dm, int requestId, QWidget* parent) : QDialog(parent), dm_(dm), requestId_(requestId) {
  setObjectName(QStringLiteral("fmSahooSub"));
  setWindowTitle(QStringLiteral("사후증빙파일관리"));
  setModal(true);

  cbCondition_ = new QComboBox(this);
  cbCondition_->setObjectName(QStringLiteral("cbCondition"));
  // Condition index 1 ("파일 미등록 자료") limits the list to items without a registered file.
  cbCondition_->addItems({QStringLiteral("전체 자료"), QStringLiteral("파일 미등록 자료")});
  auto* btnSearch = new QPushButton(QStringLiteral("자료조회"), this);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  connect(btnSearch, &QPushButton::clicked, this, &TfmSahooSub::loadList);

  grid_ = new QTableWidget(0, columnCount, this);
  grid_->setObjectName(QStringLiteral("grdSahooSub"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("처리순번"), QStringLiteral("은행명"), QStringLiteral("이용기관코드"),
                                    QStringLiteral("계좌번호"), QStringLiteral("납부자번호"), QStringLiteral("요청구분"),
                                    QStringLiteral("고객신청일"), QStringLiteral("증빙파일구분"),
                                    QStringLiteral("증빙파일명"), QStringLiteral("파일정상여부"),
                                    QStringLiteral("변경사항"), QStringLiteral("금결원응답")});
  grid_->setColumnHidden(colChanged, true);
  // Only the application date is typed; double-click or a key starts it.
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setStretchLastSection(true);
  ShowCutCellsAsToolTips(grid_);
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column == colKind) kindCellClick(row);
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (column == colFile) fileCellDoubleClick(row);
  });
  // itemChanged also fires for every setCell during a load and for the mark itself. The loading_
  // flag and the column check make only typed application dates mark a row.
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!loading_ && item->column() == colAuthDate) setCell(item->row(), colChanged, QStringLiteral("1"));
  });

  // The combo is a child of the viewport so that visualItemRect coordinates place it over the
  // cell. It only reacts to user activation, like the one in TfmEvidentialFile.
  cbKind_ = new QComboBox(grid_->viewport());
  cbKind_->setObjectName(QStringLiteral("cbKind"));
  for (const EvidenceKind& k : EvidenceKinds()) cbKind_->addItem(k.name);
  cbKind_->hide();
  cbKind_->installEventFilter(this);
  connect(cbKind_, &QComboBox::activated, this, &TfmSahooSub::kindChosen);
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (row != kindRow_ || column != colKind) hideKindCombo();
  });

  auto* btnSave = new QPushButton(QStringLiteral("변경자료저장"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  auto* btnClose = new QPushButton(QStringLiteral("닫기"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnSave, &QPushButton::clicked, this, &TfmSahooSub::btnSaveClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("조회 조건"), this));
  top->addWidget(cbCondition_);
  top->addStretch();
  top->addWidget(btnSearch);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("고객신청일은 YYYYMMDD로 입력하고, 증빙파일구분 칸을 눌러 종류를 고른 뒤 "
                                              "증빙파일명 칸을 두 번 눌러 파일을 등록합니다."),
                               this));
  bottom->addStretch();
  bottom->addWidget(btnSave);
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_);
  layout->addLayout(bottom);
  resize(1150, 480);

  // Files chosen earlier and never saved are dropped.
  if (QDir().mkpath(EvidenceTempDir()) && QDir().mkpath(EvidenceFilesDir())) ClearFolder(EvidenceTempDir());
  // The signal is connected after the temp folder is handled, and the first load follows directly.
  connect(cbCondition_, &QComboBox::currentIndexChanged, this, &TfmSahooSub::loadList);
  loadList();
}

// A focus loss caused by the combo's own popup list does not hide it; any other focus loss does.
bool TfmSahooSub::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbKind_ && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    hideKindCombo();
  return QDialog::eventFilter(watched, event);
}

void TfmSahooSub::hideKindCombo() {
  cbKind_->hide();
  kindRow_ = -1;
}

// Flags are set only when the item is created. Because loadList clears all rows first, every cell
// gets its flags there, and only colAuthDate is editable.
void TfmSahooSub::setCell(int row, int column, const QString& text, bool editable) {
  auto* item = grid_->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    grid_->setItem(row, column, item);
  }
  item->setText(text);
}

QString TfmSahooSub::cell(int row, int column) const {
  const auto* item = grid_->item(row, column);
  // Text is trimmed, so a date typed with spaces is checked and saved without them, and kind names
  // compare without stray blanks.
  return item ? item->text().trimmed() : QString();
}

void TfmSahooSub::loadList() {
  hideKindCombo();
  std::vector<PostAuditItem> items;
  try {
    items = ListPostAuditItems(dm_, requestId_, cbCondition_->currentIndex() == 1);
  } catch (const DbError& e) {
    ReportError(e);
    return;
  }
  // loading_ is set only after the query succeeds, so the early return on error never leaves it
  // true.
  loading_ = true;
  grid_->setRowCount(0);
  grid_->setRowCount(int(items.size()));
  for (int r = 0; r < int(items.size()); ++r) {
    const PostAuditItem& i = items[size_t(r)];
    const EvidenceKind* kind = EvidenceKindByCode(i.authType);
    const QString values[columnCount] = {QString::number(i.seq), i.bankName.isEmpty() ? i.bank : i.bankName,
                                         i.custNo, i.account, i.payerNo, PostAuditGubnText(i.gubn), i.authDate,
                                         kind ? kind->name : QString(), i.authFile, EvidenceFileCheck(i.authFile),
                                         QString(), PostAuditReturnText(i.returnCode)};
    for (int c = 0; c < columnCount; ++c) setCell(r, c, values[c], c == colAuthDate);
    // The bank code is kept in UserRole because the visible text may be the bank name.
    // fileCellDoubleClick reads the code from here.
    grid_->item(r, colBankName)->setData(Qt::UserRole, i.bank);
  }
  loading_ = false;
  grid_->resizeColumnsToContents();
  // Room for what is typed or chosen later, not only for what is there now.
  const QFontMetrics fm = grid_->fontMetrics();
  // Each column is widened to at least its sample text plus 16 pixels of padding. An empty column
  // still fits a full date, the longest kind name, a full file name or its header.
  const std::pair<int, const char*> room[] = {{colAuthDate, "20261231"}, {colKind, "기타전자문서"},
                                              {colFile, "S0000-000_XXXXXXXXXX_00_XXXXXXXXX.jpg"},
                                              {colFileCheck, "파일정상여부"}};
  for (const auto& [column, sample] : room)
    grid_->setColumnWidth(column, qMax(grid_->columnWidth(column), fm.horizontalAdvance(QString::fromUtf8(sample)) + 16));
}

void TfmSahooSub::kindCellClick(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  kindRow_ = row;
  cbKind_->setGeometry(grid_->visualItemRect(grid_->item(row, colKind)));
  // An empty or unknown kind gives index -1, and the combo shows with no selection.
  cbKind_->setCurrentIndex(cbKind_->findText(cell(row, colKind)));
  cbKind_->show();
  cbKind_->setFocus();
}

void TfmSahooSub::kindChosen(int index) {
  if (kindRow_ < 0 || index < 0) return;
  const QString name = cbKind_->itemText(index);
  // The row is marked only when the kind actually changes; the mark stays if set earlier.
  if (name != cell(kindRow_, colKind)) setCell(kindRow_, colChanged, QStringLiteral("1"));
  setCell(kindRow_, colKind, name);
  hideKindCombo();
}

void TfmSahooSub::fileCellDoubleClick(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  const std::optional<ChosenEvidence> chosen = ChooseEvidenceFile(cell(row, colKind));
  if (!chosen) return;
  PostAuditItem item;
  item.id = requestId_;
  // The key is the request id plus the row's sequence number, read back from the colSeq text.
  item.seq = cell(row, colSeq).toInt();
  item.custNo = cell(row, colCustNo);
  // The item exists because loadList fills every cell of every row.
  item.bank = grid_->item(row, colBankName)->data(Qt::UserRole).toString();
  item.payerNo = cell(row, colPayerNo);
  // An empty returned name means nothing was attached, so the row is left unchanged.
  const QString name = AttachPostAuditFile(*chosen->kind, chosen->path, item);
  if (name.isEmpty()) return;
  setCell(row, colFile, name);
  setCell(row, colChanged, QStringLiteral("1"));
}

void TfmSahooSub::btnSaveClick() {
  // The combo is hidden first so that a half-made choice cannot act on rows rebuilt by the reload
  // below.
  hideKindCombo();
  std::vector<PostAuditItem> changed;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    if (cell(r, colChanged) != QLatin1String("1")) continue;
    PostAuditItem i;
    i.id = requestId_;
    i.seq = cell(r, colSeq).toInt();
    i.authDate = cell(r, colAuthDate);
    // A date the answer could not carry is not stored.
    if (!i.authDate.isEmpty() &&
        (i.authDate.size() != 8 || !QDate::fromString(i.authDate, QStringLiteral("yyyyMMdd")).isValid())) {
      // The first bad date stops the whole save before anything is stored, and the message names
      // that row's sequence number. For example, "2024131" fails the length check and "20240231"
      // fails QDate. An empty date passes.
      PlainBox(QStringLiteral("고객신청일은 YYYYMMDD 형식의 날짜로 입력하여 주십시오.\r\n처리순번 ") + cell(r, colSeq));
      return;
    }
    const EvidenceKind* kind = EvidenceKindByName(cell(r, colKind));
    i.authType = kind ? kind->code : QString();
    i.authFile = cell(r, colFile);
    changed.push_back(i);
  }
  int saved = 0;
  try {
    // SavePostAuditItems returns the number of items it stored. On an error the reload drops every
    // unsaved mark.
    saved = SavePostAuditItems(dm_, changed);
  } catch (const DbError& e) {
    ReportError(e);
    loadList();
    return;
  }
  // The message appears only when every marked item was stored. Either way the reload resets all
  // marks.
  if (saved == int(changed.size())) PlainBox(QStringLiteral("증빙 자료 등록이 완료 되었습니다."));
  loadList();
}

}  // namespace orvan
