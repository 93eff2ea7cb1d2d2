/*
 * Keeps the TongRegister table in a window with a grid over it and an edit panel below it; the
 * table adds four calculated display columns. The window switches between two modes: setIdle
 * unlocks the grid and the buttons and locks the panel, while setEditing, which BtnInsertClick
 * enters, locks the grid and every listed button except save and cancel, and unlocks the panel.
 * BtnSaveClick posts the row and returns to idle, and BtnCancelClick drops the row and does the
 * same. When the grid's current row changes, the table cursor moves and showCurrent refills the
 * panel. The state radio buttons filter the table by Status, and CountByState rewrites their
 * captions after each change. TfmFindRegister scans the same table that the grid shows.
 */
#include "consent/TfmTongRegister.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "batches/batchwidgets.h"
#include "common/files.h"
#include "common/messages.h"
#include "consent/TfmCatcTongRegister.h"
#include "consent/TfmEvidentialFile.h"
#include "consent/consentforms.h"
#include "consent/evidence.h"
#include "convert/sheetshow.h"
#include "convert/spreadsheet.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "platform/clock.h"
#include "widgets/businesswindows.h"
#include "widgets/celltips.h"

namespace orvan {
namespace {

// Used as the window title, and read back later through windowTitle() for the pre-save check and
// the bulk read.
const QString kCaption = QStringLiteral("출금동의 등록/해지");

// Creates a box the user can read but not type into: send date, state, result, receive date and
// the institution code that follows its combo.
QLineEdit* readOnlyBox(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setReadOnly(true);
  return e;
}

}  // namespace

TfmTongRegister::TfmTongRegister(TFbDM& dm, QWidget* parent) : TfmFB_Enter(parent, Qt::Window), dm_(dm) {
  setWindowTitle(kCaption);
  setObjectName(QStringLiteral("TfmTongRegister"));
  // The table is created before any widget because the grid model and LimitToColumn on the name
  // box both read it.
  table_ = std::make_unique<DbTable>(dm.db().connectionName(), QStringLiteral("TongRegister"));
  TFbDM* dmp = &dm_;
  // The list order fixes the indices used by cr.set: 0 is the state text, 1 the bank name, 2 the
  // hyphenated account and 3 the result text. The bank is passed to ConsentResultText because that
  // text depends on the bank.
  table_->setCalcFields({QStringLiteral("cStatus"), QStringLiteral("cBankName"), QStringLiteral("MBankNo"),
                         QStringLiteral("cResultCD")},
                        [dmp](CalcRow& cr) {
                          cr.set(0, RegisterStateText(cr.value(QStringLiteral("Status"))));
                          const QString bank = cr.value(QStringLiteral("Bankcd")).toString().trimmed();
                          cr.set(1, dmp->BankName(bank));
                          const QString account = cr.value(QStringLiteral("Bankno")).toString().trimmed();
                          // An empty account shows as an empty cell and is not sent through
                          // hyphenation.
                          cr.set(2, account.isEmpty() ? QString() : HyphenateAccountNo(bank, account));
                          cr.set(3, ConsentResultText(cr.value(QStringLiteral("ResultCD")).toString(), bank));
                        });

  auto* root = new QVBoxLayout(this);
  // Toolbar.
  auto* bar = new QHBoxLayout;
  btnMode_ = new QToolButton(this);
  btnMode_->setCheckable(true);
  btnMode_->setText(QStringLiteral("개별입력"));
  // In continuous mode, a successful save of a new row opens the next insert at once; see the end
  // of BtnSaveClick.
  connect(btnMode_, &QToolButton::toggled, this, [this](bool on) { setContinuous(on); });
  bar->addWidget(btnMode_);
  // Auto-default is turned off so that Enter in a panel box does not press a button. The shortcut
  // only clicks while the button is enabled, so shortcuts follow setIdle/setEditing too. Each
  // button goes into buttons_, which both modes toggle and button() searches by exact caption,
  // spaces included.
  auto addButton = [this](QBoxLayout* into, const QString& caption, std::function<void()> slot,
                          const QKeySequence& key = {}) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, std::move(slot));
    if (!key.isEmpty()) new QShortcut(key, this, [b] { if (b->isEnabled()) b->click(); });
    into->addWidget(b);
    buttons_ << b;
    return b;
  };
  addButton(bar, QStringLiteral("입 력"), [this] { BtnInsertClick(); }, QKeySequence(Qt::CTRL | Qt::Key_I));
  addButton(bar, QStringLiteral("삭 제"), [this] { BtnDeleteClick(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
  {
    // The drop-down of data conversions.
    auto* convert = new QPushButton(QStringLiteral("자료변환"), this);
    convert->setAutoDefault(false);
    auto* menu = new QMenu(convert);
    menu->addAction(QStringLiteral("데이타 읽기"), this, [this] { BtnReadDataClick(); });
    menu->addAction(QStringLiteral("엑셀로 내보내기"), this, [this] { BtnExportClick(); });
    convert->setMenu(menu);
    bar->addWidget(convert);
    buttons_ << convert;
  }
  addButton(bar, QStringLiteral("검 색"), [this] { BtnFindClick(); }, QKeySequence(Qt::CTRL | Qt::Key_F));
  auto* sort = new QToolButton(this);
  sort->setText(QStringLiteral("정 렬"));
  sort->setPopupMode(QToolButton::InstantPopup);
  auto* sortMenu = new QMenu(sort);
  auto* sortGroup = new QActionGroup(sortMenu);
  // The index of each entry is the kind passed to setSort. Inside the action group only one entry
  // stays checked; entry 0 starts checked because the table opens with no order.
  const QStringList sorts{QStringLiteral("정렬 안함"), QStringLiteral("상태+계좌번호"), QStringLiteral("상태+송신일")};
  for (int i = 0; i < sorts.size(); ++i) {
    QAction* a = sortMenu->addAction(sorts[i], this, [this, i] { setSort(i); });
    a->setCheckable(true);
    a->setChecked(i == 0);
    sortGroup->addAction(a);
  }
  sort->setMenu(sortMenu);
  bar->addWidget(sort);
  addButton(bar, QStringLiteral("저 장"), [this] { BtnSaveClick(); },
            QKeySequence(Qt::CTRL | Qt::Key_S));
  addButton(bar, QStringLiteral("취 소"), [this] { BtnCancelClick(); }, QKeySequence(Qt::Key_Escape));
  // Closing goes through closeEvent, which cancels an open edit. Escape is bound to cancel, not to
  // close.
  addButton(bar, QStringLiteral("닫 기"), [this] { close(); }, QKeySequence(Qt::CTRL | Qt::Key_F4));
  bar->addStretch();
  root->addLayout(bar);

  // State filter.
  auto* filter = new QGroupBox(
      QStringLiteral("상태별 검색 ( [대기] >> [은행송신:등록,해지 중] >> [은행수신:완료,오류] )"), this);
  auto* fl = new QHBoxLayout(filter);
  // There are eight radio buttons whose ids 0..7 are the Status values passed to chooseState.
  // Their captions are filled in by CountByState.
  states_ = new QButtonGroup(this);
  for (int s = 0; s < 8; ++s) {
    auto* r = new QRadioButton(filter);
    states_->addButton(r, s);
    fl->addWidget(r);
  }
  ckAll_ = new QCheckBox(filter);
  ckAll_->setChecked(true);
  fl->addWidget(ckAll_);
  connect(states_, &QButtonGroup::idClicked, this, [this](int id) { chooseState(id); });
  // Only ticking the all-states box acts. Unticking it changes nothing until a state is chosen.
  connect(ckAll_, &QCheckBox::clicked, this, [this](bool on) {
    if (on) chooseState(-1);
  });
  root->addWidget(filter);

  // Grid.
  grid_ = new QTableView(this);
  // The ten grid columns map to these table fields, with the calculated ones shown in place of raw
  // codes.
  model_ = new DbTableModel(table_.get(),
                            {QStringLiteral("cStatus"), QStringLiteral("NAME"), QStringLiteral("Giganid"),
                             QStringLiteral("cBankName"), QStringLiteral("MBankNo"), QStringLiteral("NapbuNO"),
                             QStringLiteral("JuminNO"), QStringLiteral("Senddate"), QStringLiteral("Receivedate"),
                             QStringLiteral("cResultCD")},
                            {QStringLiteral("상태"), QStringLiteral("성  명"), QStringLiteral("기관코드"),
                             QStringLiteral("은 행 명"), QStringLiteral("계 좌 번 호"), QStringLiteral("납부자번호"),
                             QStringLiteral("실명번호"), QStringLiteral("송신일"), QStringLiteral("수신일"),
                             QStringLiteral("오류코드")},
                            grid_);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->horizontalHeader()->setStretchLastSection(true);
  // These set widths for the first nine columns; the tenth, the error code, stretches to fill the
  // rest.
  const int widths[] = {70, 70, 90, 90, 130, 110, 100, 130, 130};
  for (int c = 0; c < 9; ++c) grid_->setColumnWidth(c, widths[c]);
  ShowCutCellsAsToolTips(grid_);
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCount(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // While an insert or edit is open the cursor is not moved, so the open row is never left.
    // showCurrent then returns early and keeps the typed values.
    if (i.isValid() && !editing()) table_->moveTo(i.row());
    showCurrent();
  });
  root->addWidget(grid_, 1);

  // Edit panel.
  auto* panel = new QGroupBox(this);
  auto* g = new QGridLayout(panel);
  edBank_ = new QLineEdit(panel);
  edBank_->setMaxLength(2);
  edBank_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edBank_));
  cbBank_ = new QComboBox(panel);
  QSqlQuery banks = ExecSql(dm.db(), QStringLiteral("SELECT ID, Name FROM BankCode ORDER BY ID"));
  // The blank first item with empty data is the fallback: a code that findData misses gives -1,
  // and qMax turns that into index 0.
  cbBank_->addItem(QString(), QString());
  while (banks.next()) cbBank_->addItem(banks.value(1).toString(), banks.value(0).toString().trimmed());
  // activated and textEdited fire only on user actions, so each box updates the other without the
  // two feeding back into each other.
  connect(cbBank_, &QComboBox::activated, this, [this](int i) { edBank_->setText(cbBank_->itemData(i).toString()); });
  connect(edBank_, &QLineEdit::textEdited, this,
          [this](const QString& t) { cbBank_->setCurrentIndex(qMax(0, cbBank_->findData(t.trimmed()))); });
  edBankNo_ = new QLineEdit(panel);
  edBankNo_->setMaxLength(16);
  edBankNo_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edBankNo_));
  edName_ = new QLineEdit(panel);
  LimitToColumn(edName_, *table_, QStringLiteral("NAME"));
  cbGigan_ = new QComboBox(panel);
  edGiganId_ = readOnlyBox(panel);
  cbGigan_->addItem(QString(), QString());
  // currentIndexChanged also fires on programmatic changes, so the code box follows the combo when
  // showCurrent or BtnInsertClick set it.
  for (const auto& [name, code] : EvidenceInstitutions(dm)) cbGigan_->addItem(name, code.trimmed());
  connect(cbGigan_, &QComboBox::currentIndexChanged, this,
          [this](int i) { edGiganId_->setText(cbGigan_->itemData(i).toString()); });
  edRequest_ = new QDateEdit(panel);
  edRequest_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edRequest_->setCalendarPopup(true);
  edJumin_ = new QLineEdit(panel);
  edJumin_->setMaxLength(13);
  edJumin_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edJumin_));
  edNapbu_ = new QLineEdit(panel);
  edNapbu_->setMaxLength(20);
  edNapbu_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edNapbu_));
  // The real-name check box is always disabled and is never read. The auto-payment day shows a
  // fixed 0, which matches the 0 written to Autoichedate on insert and save.
  auto* ckJumin = new QCheckBox(QStringLiteral("실명번호 검사"), panel);
  ckJumin->setEnabled(false);
  edSendDate_ = readOnlyBox(panel);
  edState_ = readOnlyBox(panel);
  edResult_ = readOnlyBox(panel);
  edRecvDate_ = readOnlyBox(panel);
  auto* autoDay = new QLineEdit(QStringLiteral("0"), panel);
  autoDay->setReadOnly(true);
  // r moves to the next grid row only after the last widget of each row.
  int r = 0;
  auto label = [panel](const QString& t) { return new QLabel(t, panel); };
  g->addWidget(label(QStringLiteral("은행코드")), r, 0);
  g->addWidget(edBank_, r, 1);
  g->addWidget(cbBank_, r, 2);
  g->addWidget(label(QStringLiteral("송신일자")), r, 3);
  g->addWidget(edSendDate_, r++, 4);
  g->addWidget(label(QStringLiteral("계좌번호")), r, 0);
  g->addWidget(edBankNo_, r, 1, 1, 2);
  g->addWidget(label(QStringLiteral("진행상태")), r, 3);
  g->addWidget(edState_, r++, 4);
  g->addWidget(label(QStringLiteral("성  명")), r, 0);
  g->addWidget(edName_, r, 1, 1, 2);
  g->addWidget(label(QStringLiteral("처리결과")), r, 3);
  g->addWidget(edResult_, r++, 4);
  g->addWidget(label(QStringLiteral("기관업체")), r, 0);
  g->addWidget(cbGigan_, r, 1);
  g->addWidget(edGiganId_, r, 2);
  g->addWidget(label(QStringLiteral("수신일자")), r, 3);
  g->addWidget(edRecvDate_, r++, 4);
  g->addWidget(label(QStringLiteral("신청일자(고객)")), r, 0);
  g->addWidget(edRequest_, r, 1);
  g->addWidget(ckJumin, r, 2);
  g->addWidget(label(QStringLiteral("자동납부일자")), r, 3);
  g->addWidget(autoDay, r++, 4);
  g->addWidget(label(QStringLiteral("실명번호")), r, 0);
  g->addWidget(edJumin_, r, 1, 1, 2);
  g->addWidget(label(QStringLiteral("사용안함(기본:0)")), r++, 3, 1, 2);
  g->addWidget(label(QStringLiteral("납부자번호")), r, 0);
  g->addWidget(edNapbu_, r, 1, 1, 2);
  auto* hint1 = label(QStringLiteral("국민:최대15자리 , 농협:최대13자리"));
  auto* hint2 = label(QStringLiteral("신한:최대20자리, 나머지: 은행에문의"));
  for (QLabel* h : {hint1, hint2}) h->setStyleSheet(QStringLiteral("color: red"));
  g->addWidget(hint1, r++, 3, 1, 2);
  g->addWidget(hint2, r++, 3, 1, 2);
  root->addWidget(panel);

  // Bottom buttons.
  auto* bottom = new QHBoxLayout;
  addButton(bottom, QStringLiteral("해지신청(해지대기)"), [this] { BtnTerminateClick(); });
  addButton(bottom, QStringLiteral("등록신청(등록대기)"), [this] { BtnRegisterClick(); });
  addButton(bottom, QStringLiteral("전체 선택/해제"), [this] { BtnSelectAllClick(); });
  // This button is hidden but still in buttons_, so BtnResetClick stays reachable only by calling
  // it directly.
  addButton(bottom, QStringLiteral("대기상태로 전환"), [this] { BtnResetClick(); })->hide();
  addButton(bottom, QStringLiteral("주민번호변경"), [this] { BtnJuminClick(); });
  addButton(bottom, QStringLiteral("증빙파일관리"), [this] { BtnEvidenceFilesClick(); });
  addButton(bottom, QStringLiteral("증빙파일전송"), [this] { BtnEvidenceUploadClick(); });
  root->addLayout(bottom);
  auto* info = new QHBoxLayout;
  lbCount_ = new QLabel(this);
  auto* hint = new QLabel(QStringLiteral("[선택은  CTRL + 마우스, SHIFT+방향키를 이용하세요]"), this);
  hint->setStyleSheet(QStringLiteral("color: red"));
  info->addWidget(lbCount_);
  info->addWidget(hint);
  info->addStretch();
  root->addLayout(info);
  resize(1180, 680);

  // The table is opened and positioned before setIdle, so showCurrent and the count label see the
  // first row.
  table_->open();
  table_->first();
  setIdle();
  CountByState();
  grid_->setFocus();
}

TfmTongRegister::~TfmTongRegister() = default;

// Returns nullptr for a state outside 0..7, because the group has no button with that id.
QRadioButton* TfmTongRegister::stateItem(int state) const {
  return qobject_cast<QRadioButton*>(states_->button(state));
}

// Returns the first exact caption match, or nullptr. setIdle and setEditing use the result
// directly, so the captions they name must exist.
QPushButton* TfmTongRegister::button(const QString& caption) const {
  for (QPushButton* b : buttons_)
    if (b->text() == caption) return b;
  return nullptr;
}

// Covers both a new row and a changed existing row.
bool TfmTongRegister::editing() const {
  return table_->state() == DbTable::Edit || table_->state() == DbTable::Insert;
}

std::vector<int> TfmTongRegister::selectedRows() const { return SelectedRows(grid_); }

// Replaces the selection with whole rows. Rows the model does not have give invalid indexes, which
// select nothing.
void TfmTongRegister::selectRows(const std::vector<int>& rows) {
  grid_->clearSelection();
  for (int row : rows)
    grid_->selectionModel()->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  updateCount();
}

// Uses the grid's selected rows, or the current row when nothing is selected, currentWhenNone is
// set and the table has rows. Every caller here passes false. The model maps the rows to ids, and
// ConsentRowsById loads the rows from those ids.
std::vector<ConsentRow> TfmTongRegister::chosenRows(bool currentWhenNone) const {
  std::vector<int> rows = selectedRows();
  if (rows.empty() && currentWhenNone && !table_->isEmpty()) rows.push_back(table_->recNo());
  return ConsentRowsById(dm_, model_->rowIds(rows));
}

void TfmTongRegister::setIdle() {
  const bool empty = table_->isEmpty();
  grid_->setEnabled(true);
  for (QPushButton* b : buttons_) b->setEnabled(true);
  // The order matters: every button is enabled first, then save and cancel are switched off, and
  // delete and find stay on only when the table has rows.
  button(QStringLiteral("저 장"))->setEnabled(false);
  button(QStringLiteral("취 소"))->setEnabled(false);
  button(QStringLiteral("삭 제"))->setEnabled(!empty);
  button(QStringLiteral("검 색"))->setEnabled(!empty);
  btnMode_->setEnabled(true);
  // The panel stays locked while idle, so typing cannot change a row except through insert.
  for (QWidget* w : std::initializer_list<QWidget*>{edBank_, cbBank_, edBankNo_, edName_, cbGigan_, edRequest_,
                                                    edJumin_, edNapbu_})
    w->setEnabled(false);
  showCurrent();
  updateCount();
}

void TfmTongRegister::setEditing() {
  grid_->setEnabled(false);
  for (QPushButton* b : buttons_) b->setEnabled(false);
  button(QStringLiteral("저 장"))->setEnabled(true);
  button(QStringLiteral("취 소"))->setEnabled(true);
  // The mode button stays usable during an edit only in continuous mode. Continuous entry can be
  // switched off in the middle of a run, but not switched on.
  btnMode_->setEnabled(continuous_);
  for (QWidget* w : std::initializer_list<QWidget*>{edBank_, cbBank_, edBankNo_, edName_, cbGigan_, edRequest_,
                                                    edJumin_, edNapbu_})
    w->setEnabled(true);
}

void TfmTongRegister::showCurrent() {
  // Skipped while editing, so moving the cursor never overwrites what is typed. An empty table
  // clears every box.
  if (editing()) return;
  const bool any = !table_->isEmpty();
  auto text = [&](const char* f) { return any ? table_->text(QString::fromLatin1(f)).trimmed() : QString(); };
  edBank_->setText(text("Bankcd"));
  cbBank_->setCurrentIndex(qMax(0, cbBank_->findData(text("Bankcd"))));
  edBankNo_->setText(text("Bankno"));
  edName_->setText(text("NAME"));
  cbGigan_->setCurrentIndex(qMax(0, cbGigan_->findData(text("Giganid"))));
  edGiganId_->setText(text("Giganid"));
  edJumin_->setText(text("JuminNO"));
  edNapbu_->setText(text("NapbuNO"));
  const QDate requested = any ? DateOf(table_->value(QStringLiteral("RequestDate"))) : QDate();
  // A row with no valid RequestDate shows today's date.
  edRequest_->setDate(requested.isValid() ? requested : Today());
  edSendDate_->setText(text("Senddate"));
  edRecvDate_->setText(text("Receivedate"));
  edState_->setText(text("cStatus"));
  edResult_->setText(text("cResultCD"));
}

void TfmTongRegister::updateCount() {
  // For example, 3 rows selected out of 120 reads "선택갯수:[3]/[120]".
  lbCount_->setText(QStringLiteral("선택갯수:[%1]/[%2]").arg(selectedRows().size()).arg(table_->rowCount()));
}

void TfmTongRegister::focusBox(ConsentBox box) {
  QWidget* w = nullptr;
  switch (box) {
    case ConsentBox::Bank: w = edBank_; break;
    case ConsentBox::Account: w = edBankNo_; break;
    case ConsentBox::Jumin: w = edJumin_; break;
    case ConsentBox::Payer: w = edNapbu_; break;
    case ConsentBox::Institution: w = cbGigan_; break;
    case ConsentBox::None: break;
  }
  // focused_ records the box the save check pointed at; ConsentBox::None leaves it null and moves
  // no focus.
  focused_ = w;
  if (w) w->setFocus();
}

void TfmTongRegister::setContinuous(bool on) {
  continuous_ = on;
  // Setting the button to the state it already has emits no toggled signal, so a call from the
  // toggle handler does not recurse.
  btnMode_->setChecked(on);
  btnMode_->setText(on ? QStringLiteral("연속입력") : QStringLiteral("개별입력"));
}

void TfmTongRegister::BtnInsertClick() {
  std::vector<ConsentRow> chosen;
  if (!RunStep(QStringLiteral("선택 자료 확인"), [&] { chosen = chosenRows(false); })) return;
  // The insert is refused if any selected row has status 1 or 5. Only the first such row is named,
  // and nothing is appended.
  for (const ConsentRow& r : chosen)
    if (r.status == 1 || r.status == 5) {
      InfoBox(r.name + QStringLiteral(":상태가 '등록중/해지중' 데이타 입니다."));
      return;
    }
  // The selection is cleared before appending so that chosenRows does not act on stale rows during
  // the edit.
  grid_->clearSelection();
  isNew_ = true;
  table_->append();
  // New rows start with status 0 and an auto-payment day of 0. RequestDate is set here and then
  // overwritten from the date box on save.
  table_->setValue(QStringLiteral("RequestDate"), Now());
  table_->setValue(QStringLiteral("Status"), 0);
  table_->setValue(QStringLiteral("Autoichedate"), 0);
  for (QLineEdit* e : {edBank_, edBankNo_, edName_, edGiganId_, edJumin_, edNapbu_, edSendDate_, edState_, edResult_,
                       edRecvDate_})
    e->clear();
  cbBank_->setCurrentIndex(0);
  cbGigan_->setCurrentIndex(0);
  edRequest_->setDate(Today());
  setEditing();
  edName_->setFocus();
  edName_->selectAll();
}

bool TfmTongRegister::BtnSaveClick() {
  // Returns false with no effect when no edit is open.
  if (!editing()) return false;
  ConsentEntry e{edBank_->text(), edBankNo_->text(), edName_->text(), edGiganId_->text(), edJumin_->text(),
                 edNapbu_->text()};
  ConsentBox focus = ConsentBox::None;
  bool passed = false;
  // The entry stays open whatever the checks met, so nothing typed is lost.
  if (!RunStep(QStringLiteral("저장 전 검사"),
               [&] { passed = CheckConsentBeforeSave(dm_, e, isNew_, windowTitle(), &focus); }))
    return false;
  if (!passed) {
    focusBox(focus);
    return false;
  }
  const QString bank = e.bank.trimmed();
  // For example, a typed "123-456-78" is stored in Bankno as "12345678", while DisplayBankno keeps
  // the form that HyphenateAccountNo gives for that bank.
  const QString account = StripHyphens(e.account.trimmed());
  table_->setValue(QStringLiteral("Bankcd"), bank);
  table_->setValue(QStringLiteral("Bankno"), account);
  table_->setValue(QStringLiteral("NAME"), e.name.trimmed());
  table_->setValue(QStringLiteral("Giganid"), e.institution.trimmed());
  table_->setValue(QStringLiteral("JuminNO"), e.jumin.trimmed());
  // The payer box also accepts lowercase letters, so the value is stored in uppercase.
  table_->setValue(QStringLiteral("NapbuNO"), e.payer.trimmed().toUpper());
  // Only the date is kept; the time is always midnight.
  table_->setValue(QStringLiteral("RequestDate"), QDateTime(edRequest_->date(), QTime(0, 0)));
  table_->setValue(QStringLiteral("DisplayBankno"), HyphenateAccountNo(bank, account));
  table_->setValue(QStringLiteral("Autoichedate"), 0);
  try {
    table_->post();
  } catch (const DbError& err) {
    // A duplicate key or a missing required field gets a plain message; any other database error
    // is reported as a failed step. Either way the row stays open for correction.
    if (err.kind() == DbError::KeyViolation)
      InfoBox(QStringLiteral("코드가 중복됩니다."));
    else if (err.kind() == DbError::RequiredMissing)
      InfoBox(QStringLiteral("필수항목(노란색)이 누락되었습니다."));
    else
      ReportFailedStep(QStringLiteral("저장"), err);
    return false;
  }
  // isNew_ is read before it is cleared, so continuous mode chains the next insert only after
  // saving a new row, never after changing an existing one.
  const bool wasNew = isNew_;
  isNew_ = false;
  setIdle();
  CountByState();
  if (continuous_ && wasNew) BtnInsertClick();
  return true;
}

void TfmTongRegister::BtnCancelClick() {
  // Cancelling drops the appended or changed row, and isNew_ is cleared even when no edit was
  // open.
  if (editing()) table_->cancel();
  isNew_ = false;
  setIdle();
}

void TfmTongRegister::BtnDeleteClick() {
  // After the delete, the buttons and state counts are refreshed to the new row count.
  DeleteSelectedRows(*table_, grid_);
  setIdle();
  CountByState();
}

void TfmTongRegister::setSort(int kind) {
  static const QStringList orders[] = {{},
                                       {QStringLiteral("Status"), QStringLiteral("Bankcd"), QStringLiteral("Bankno")},
                                       {QStringLiteral("Status"), QStringLiteral("Senddate")}};
  // The kind is clamped, so 5 sorts as 2 and -1 as 0. Entry 0 is an empty order, which means the
  // table's natural order.
  table_->setOrder(orders[qBound(0, kind, 2)]);
  RunStep(QStringLiteral("자료 정렬"), [this] { table_->refresh(); });
  setIdle();
}

void TfmTongRegister::changeStates(const QString& step,
                                   bool (*request)(TFbDM&, const std::vector<ConsentRow>&)) {
  // A request that returns false leaves the table and selection as they were, so the user can
  // adjust the choice. The idle state and the counts are restored even when the step fails.
  RunStep(step, [&] {
    if (request(dm_, chosenRows(false))) {
      table_->refresh();
      grid_->clearSelection();
    }
  });
  setIdle();
  CountByState();
}

void TfmTongRegister::BtnRegisterClick() { changeStates(QStringLiteral("등록신청"), RequestRegistration); }

void TfmTongRegister::BtnTerminateClick() { changeStates(QStringLiteral("해지신청"), RequestTermination); }

void TfmTongRegister::BtnResetClick() { changeStates(QStringLiteral("대기상태로 전환"), ResetToWaiting); }

void TfmTongRegister::BtnSelectAllClick() {
  // With 120 of 120 rows selected the selection is cleared, and otherwise everything is selected.
  // An empty table compares 0 with 0 and clears.
  if (static_cast<int>(selectedRows().size()) < table_->rowCount()) {
    grid_->selectAll();
  } else {
    grid_->clearSelection();
  }
  updateCount();
}

void TfmTongRegister::BtnJuminClick() {
  bool changed = false;
  RunStep(QStringLiteral("주민번호변경"), [&] { changed = ChangeResidentNumbers(dm_); });
  // Only a reported change clears the filter and reloads every state.
  if (changed) chooseState(-1);
}

void TfmTongRegister::BtnEvidenceFilesClick() { ShowEvidentialFile(dm_, this); }

void TfmTongRegister::BtnEvidenceUploadClick() {
  std::vector<SelectedConsent> selected;
  if (!RunStep(QStringLiteral("선택 자료 확인"), [&] {
        // Only the selected rows are used; with no selection nothing falls back to the current
        // row, and the user is told how to select.
        for (const ConsentRow& r : chosenRows(false))
          selected.push_back({r.institution, r.bank, r.account, r.payer, r.jumin});
      }))
    return;
  if (selected.empty()) {
    InfoBox(QStringLiteral("키보드(Shift)+방향키, 마우스+키보드(CTRL)키를 이용하여 선택하세요"));
    return;
  }
  RunStep(QStringLiteral("증빙파일전송"), [&] {
    UploadSelectedEvidence(dm_, selected);
    table_->refresh();
  });
  setIdle();
}

void TfmTongRegister::BtnReadDataClick() {
  // An open edit is cancelled before the read, and the counts are refreshed whether or not the
  // read succeeded. A successful read switches the filter to state 0.
  if (editing()) BtnCancelClick();
  bool read = false;
  RunStep(QStringLiteral("자료변환"), [&] { read = RunBulkConsentRegistration(dm_, windowTitle(), this); });
  if (read) chooseState(0);
  CountByState();
}

bool TfmTongRegister::BtnExportClick() {
  // An unsaved edit would be exported half-typed.
  if (editing()) return false;
  // WriteAndShowWorkbook writes the file through the callback; the table exported is the one open
  // in the grid, with the current filter and order.
  return WriteAndShowWorkbook(QStringLiteral("출금동의"), [this](const QString& path) { ExportTable(1, *table_, path); });
}

void TfmTongRegister::BtnFindClick() {
  // The dialog moves the shared table's cursor itself, so the panel is refilled once it closes.
  TfmFindRegister find(*table_, grid_, this);
  RunModal(find);
  showCurrent();
}

void TfmTongRegister::chooseState(int state) {
  if (state < 0) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is turned
    // off while every state is cleared.
    states_->setExclusive(false);
    for (QAbstractButton* b : states_->buttons()) b->setChecked(false);
    states_->setExclusive(true);
    ckAll_->setChecked(true);
    table_->clearFilter();
  } else {
    // The state must be 0..7; any other value gets no button from the group. The filter is applied
    // with the refresh below.
    states_->button(state)->setChecked(true);
    ckAll_->setChecked(false);
    table_->setFilter(QStringLiteral("Status = ?"), {state});
    table_->setFiltered(true);
  }
  RunStep(QStringLiteral("자료 조회"), [this] {
    table_->refresh();
    table_->first();
  });
  setIdle();
}

void TfmTongRegister::CountByState() {
  // A count that cannot be read leaves the labels as they were.
  ConsentCounts c;
  // The call is qualified because this member hides the free CountByState; without the
  // qualification it would call itself.
  if (!RunStep(QStringLiteral("상태별 건수 조회"), [&] { c = orvan::CountByState(dm_); })) return;
  for (int s = 0; s < 8; ++s) states_->button(s)->setText(StateFilterLabel(s, c));
  ckAll_->setText(AllStatesLabel(c));
}

void TfmTongRegister::closeEvent(QCloseEvent* e) {
  // An open edit is cancelled before closing, so half-typed values are never posted.
  if (editing()) table_->cancel();
  table_->close();
  e->accept();
}

TfmFindRegister::TfmFindRegister(DbTable& table, QTableView* grid, QWidget* parent)
    : QDialog(parent), table_(table), grid_(grid) {
  setWindowTitle(QStringLiteral("검색"));
  auto* root = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  const QStringList labels{QStringLiteral("이름"), QStringLiteral("실명번호"), QStringLiteral("계좌번호"),
                           QStringLiteral("납부자번호")};
  // The box order must match the field list in find: name, real-name number, account, payer
  // number.
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QLineEdit(this);
    form->addWidget(new QLabel(labels[i], this), i, 0);
    form->addWidget(boxes_[i], i, 1);
  }
  root->addLayout(form);
  AddFindButtons(this, root, [this] { find(true); }, [this] { find(false); });
}

bool TfmFindRegister::find(bool fromStart) {
  if (grid_) grid_->clearSelection();
  static const char* const fields[] = {"NAME", "JuminNO", "Bankno", "NapbuNO"};
  // Searching again starts at the row after the current one; starting from the start begins at row
  // 0.
  const int start = fromStart ? 0 : table_.recNo() + 1;
  for (int row = start; row < table_.rowCount(); ++row) {
    bool match = true;
    for (int i = 0; i < 4 && match; ++i) {
      // A row matches when every non-empty box equals that trimmed field exactly. Empty boxes are
      // ignored, so with all four empty the first row scanned matches.
      const QString want = boxes_[i]->text().trimmed();
      if (!want.isEmpty() && table_.valueAt(row, QString::fromLatin1(fields[i])).toString().trimmed() != want)
        match = false;
    }
    if (match) {
      table_.moveTo(row);
      // The grid's current index is set as well, which moves the table through the grid's
      // row-change handler too.
      if (grid_) grid_->setCurrentIndex(grid_->model()->index(row, 0));
      return true;
    }
  }
  // The message depends on whether the search began at the first row or after the current one.
  InfoBox(fromStart ? QStringLiteral("조건에 해당하는 자료가 없습니다.")
                    : QStringLiteral("더이상 조건에 해당하는 자료가 없습니다."));
  return false;
}

void ShowTongRegister(TFbDM& dm, QWidget* parent) {
  // The window lives on the stack and is application-modal, so RunModal returns before it is
  // destroyed.
  TfmTongRegister w(dm, parent);
  w.setWindowModality(Qt::ApplicationModal);
  RunModal(w);
}

namespace {
// Registers the window under "TongRegister"; without a data module the factory returns nullptr.
const BusinessWindowRegistration windowRegistration("TongRegister", [](TFbDM* dm, QWidget* parent) -> QWidget* {
  return dm ? new TfmTongRegister(*dm, parent) : nullptr;
});
}  // namespace

}  // namespace orvan
