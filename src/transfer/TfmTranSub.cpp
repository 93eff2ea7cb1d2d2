#include "transfer/TfmTranSub.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/conversions.h"
#include "common/messages.h"
#include "common/wait.h"
#include "batches/batchwidgets.h"
#include "batches/formstorage.h"
#include "transfer/transops.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "platform/prompter.h"

namespace orvan {

namespace {

const QString kPostEngine = QStringLiteral("잘못 입력하셨습니다\r입력한 데이타를 확인하여 주십시오.");
const QString kPostRequired = QStringLiteral("필수 입력 항목을 입력하지 않았습니다.");

void showPostError(const DbError& e) { InfoBox(e.kind() == DbError::RequiredMissing ? kPostRequired : kPostEngine); }

// Fills the line being entered and posts it; a failure is reported and the
// entry dropped.
template <typename F>
void postLine(DbTable& lines, F&& fill) {
  try {
    fill();
    lines.post();
  } catch (const DbError& e) {
    lines.cancel();
    ReportError(e);
  }
}

}  // namespace

// ---------------------------------------------------------------- line search

TfmFindTrsSub::TfmFindTrsSub(TFbDM& dm, DbTable& lines, QWidget* parent) : QDialog(parent), dm_(dm), lines_(lines) {
  setObjectName(QStringLiteral("TfmFindTrsSub"));
  setWindowTitle(QStringLiteral("검색"));
  auto* form = new QGridLayout;
  bank_ = new QComboBox(this);
  bank_->addItem(QString());
  QSqlQuery q(dm.db());
  if (q.exec(QStringLiteral("SELECT Name FROM BankCode ORDER BY ID")))
    while (q.next()) bank_->addItem(q.value(0).toString());
  account_ = new QLineEdit(this);
  holder_ = new QLineEdit(this);
  jumin_ = new QLineEdit(this);
  form->addWidget(new QLabel(QStringLiteral("은  행  명"), this), 0, 0);
  form->addWidget(bank_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("계 좌 번 호"), this), 1, 0);
  form->addWidget(account_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("예 금 주 명"), this), 2, 0);
  form->addWidget(holder_, 2, 1);
  form->addWidget(new QLabel(QStringLiteral("납부자 / 실명번호"), this), 3, 0);
  form->addWidget(jumin_, 3, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  AddFindButtons(this, v, [this] { findFirst(); }, [this] { findNext(); });
}

bool TfmFindTrsSub::find(int from, bool fromStart) {
  LineCriteria c;
  if (!bank_->currentText().isEmpty()) {
    QSqlQuery q(dm_.db());
    q.prepare(QStringLiteral("SELECT ID FROM BankCode WHERE Name = ?"));
    q.addBindValue(bank_->currentText());
    c.bank = q.exec() && q.next() ? q.value(0).toString().trimmed() : QStringLiteral("\x01");
  }
  c.account = account_->text();
  c.holder = holder_->text();
  c.jumin = jumin_->text();
  return ShowFound(lines_, FindLineRow(lines_, c, from), fromStart);
}

bool TfmFindTrsSub::findFirst() { return find(0, true); }
bool TfmFindTrsSub::findNext() { return find(lines_.recNo() + 1, false); }

// ---------------------------------------------------------------- lines window

TfmTranSub::TfmTranSub(TFbDM& dm, QWidget* parent)
    : TfmFB_Enter(parent, Qt::Dialog), dm_(dm), lines_(dm.tblTranSub()) {
  setObjectName(QStringLiteral("TfmTranSub"));
  setWindowTitle(QStringLiteral("자금 이체 - 거래인 정보"));
  DbTable& b = dm.tblTrans();
  batch_.id = b.toInt(QStringLiteral("ID"));
  batch_.bank = b.text(QStringLiteral("BankID")).trimmed();
  batch_.date8 = b.value(QStringLiteral("TrsDate")).toDate().toString(QStringLiteral("yyyyMMdd"));
  batch_.codeA = b.text(QStringLiteral("CodeA")).trimmed();
  buildUi();
  dm_.FillCodeBox(batch_.bank, QStringLiteral("D"), *cbCodeD_);
  lines_.onDataChange = [this](DbTable&) {
    if (!entering()) showLine();
  };
  if (!lines_.isEmpty()) lines_.first();
  setBrowse();
  counter_.seed(dm_.db(), batch_.id);
  RestoreGridLayout(grid_, QStringLiteral("TranSub"));
  resize(1040, 660);
}

TfmTranSub::~TfmTranSub() {
  lines_.onDataChange = nullptr;
  dm_.ShowConsentStatus = false;
  dm_.ConsentCheckApplies = false;
}

void TfmTranSub::buildUi() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  bar_ = new CommandBar(this, this);
  bar_->add(QStringLiteral("BtnContinue"), QStringLiteral("연속입력"), {}, nullptr, true);
  bar_->add(QStringLiteral("BtnInsert"), QStringLiteral("입 력"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { BtnInsertClick(); });
  bar_->add(QStringLiteral("BtnEdit"), QStringLiteral("수 정"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { BtnEditClick(); });
  bar_->add(QStringLiteral("BtnDelete"), QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { BtnDeleteClick(); });
  bar_->add(QStringLiteral("BtnCopy"), QStringLiteral("복 사"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { BtnCopyClick(); });
  auto* convert = new QMenu(this);
  QToolButton* btnConvert = bar_->addMenu(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), convert);
  // Import and spreadsheet export are wired by the conversion subsystem.
  bar_->addMenuItem(btnConvert, convert, QStringLiteral("데이타 읽기(*.prn)"), {}, [] {});
  bar_->addMenuItem(btnConvert, convert, QStringLiteral("엑셀로 내보내기"), {}, [] {});
  bar_->add(QStringLiteral("BtnFind"), QStringLiteral("검 색"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BtnFindClick(); });
  bar_->add(QStringLiteral("BtnErr"), QStringLiteral("미처리"), {}, [this] { BtnErrClick(); });
  bar_->add(QStringLiteral("BtnSave"), QStringLiteral("저 장"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { BtnSaveClick(); });
  bar_->add(QStringLiteral("BtnCancel"), QStringLiteral("취 소"), QKeySequence(Qt::Key_Escape), [this] { BtnCancelClick(); });
  bar_->add(QStringLiteral("BtnExit"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { BtnExitClick(); });
  root->addWidget(bar_);

  auto* box = new QGroupBox(QStringLiteral("자금 이체 - 거래인 정보"), this);
  header_ = box;
  auto* g = new QGridLayout(box);
  g->setHorizontalSpacing(8);
  auto line = [this, box](const QString& field, int maxLength, bool display = false) {
    auto* e = new QLineEdit(box);
    e->setObjectName(QStringLiteral("ed") + field);
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setReadOnly(display);
    if (display) {
      e->setFocusPolicy(Qt::NoFocus);
      e->setEnabled(false);  // shown, never typed into
    }
    edits_.insert(field, e);
    return e;
  };
  auto label = [box](const QString& text) { return new QLabel(text, box); };
  auto pair = [](QWidget* a, QWidget* b, int stretchA = 0) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(a, stretchA);
    h->addWidget(b, 1);
    return w;
  };
  QLineEdit* bankId = line(QStringLiteral("BankId"), 2);
  bankId->setMaximumWidth(40);
  cbBankName_ = new QComboBox(box);
  cbBankName_->setObjectName(QStringLiteral("cbBankName"));
  cbBankName_->addItem(QString());
  {
    QSqlQuery q(dm_.db());
    if (q.exec(QStringLiteral("SELECT Name FROM BankCode ORDER BY ID")))
      while (q.next()) cbBankName_->addItem(q.value(0).toString());
  }
  connect(cbBankName_, qOverload<int>(&QComboBox::activated), this, &TfmTranSub::bankNameChosen);
  QLineEdit* codeD = line(QStringLiteral("CodeD"), 4);
  codeD->setMaximumWidth(50);
  cbCodeD_ = new ComboCodeBox(box);
  cbCodeD_->setObjectName(QStringLiteral("cbCodeD"));
  connect(cbCodeD_, qOverload<int>(&QComboBox::activated), this, [this] { edits_[QStringLiteral("CodeD")]->setText(cbCodeD_->code()); });
  connect(codeD, &QLineEdit::textEdited, this, [this](const QString& t) { cbCodeD_->setCode(t); });

  g->addWidget(label(QStringLiteral("은 행 코 드")), 0, 0);
  g->addWidget(pair(bankId, cbBankName_), 0, 1);
  g->addWidget(label(QStringLiteral("계 좌 번 호")), 0, 2);
  g->addWidget(line(QStringLiteral("BankNo"), 20), 0, 3);
  g->addWidget(label(QStringLiteral("실명번호")), 0, 4);
  g->addWidget(line(QStringLiteral("Jumin"), 24), 0, 5);
  g->addWidget(label(QStringLiteral("이  체  일")), 1, 0);
  QLineEdit* day = line(QStringLiteral("TrsDate"), 2);
  day->setMaximumWidth(50);
  g->addWidget(day, 1, 1, Qt::AlignLeft);
  g->addWidget(label(QStringLiteral("인 자 내 역")), 1, 2);
  g->addWidget(line(QStringLiteral("Ninja"), 12), 1, 3);
  g->addWidget(label(QStringLiteral("처 리 여 부")), 1, 4);
  g->addWidget(line(QStringLiteral("GName"), 0, true), 1, 5);
  g->addWidget(label(QStringLiteral("이 체 금 액")), 2, 0);
  g->addWidget(line(QStringLiteral("TrsWon"), 10), 2, 1);
  g->addWidget(label(QStringLiteral("미처리 금액")), 2, 2);
  g->addWidget(line(QStringLiteral("MiWon"), 0, true), 2, 3);
  g->addWidget(label(QStringLiteral("거 래 구 분")), 2, 4);
  g->addWidget(pair(codeD, cbCodeD_), 2, 5);
  g->addWidget(label(QStringLiteral("구  분  자")), 3, 0);
  g->addWidget(line(QStringLiteral("GuBunJa"), 16), 3, 1);
  g->addWidget(label(QStringLiteral("불 능 사 유")), 3, 2);
  g->addWidget(line(QStringLiteral("HName"), 0, true), 3, 3);
  g->addWidget(label(QStringLiteral("예 금 주 명")), 3, 4);
  g->addWidget(line(QStringLiteral("ExName"), 10), 3, 5);
  g->addWidget(label(QStringLiteral("납부자 번호")), 4, 0);
  g->addWidget(line(QStringLiteral("NapbuNo"), 24), 4, 1);
  chkConsent_ = new QCheckBox(QStringLiteral("출금 동의 등록여부 검사 "), box);
  chkConsent_->setObjectName(QStringLiteral("chkConsent"));
  chkConsent_->setVisible(false);
  connect(chkConsent_, &QCheckBox::clicked, this, &TfmTranSub::ConsentBoxClicked);
  g->addWidget(chkConsent_, 4, 2, 1, 2);
  for (int c : {1, 3, 5}) g->setColumnStretch(c, 1);
  root->addWidget(box);

  // Editing the account and the resident number shows them without "-".
  edits_[QStringLiteral("BankNo")]->installEventFilter(this);
  edits_[QStringLiteral("Jumin")]->installEventFilter(this);
  edits_[QStringLiteral("TrsWon")]->setAlignment(Qt::AlignRight);
  edits_[QStringLiteral("MiWon")]->setAlignment(Qt::AlignRight);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("GridTranSub"));
  model_ = new DbTableModel(&lines_,
                            {QStringLiteral("cStatus"), QStringLiteral("Stat"), QStringLiteral("BankName"),
                             QStringLiteral("BankNo"), QStringLiteral("ExName"), QStringLiteral("NapbuNo"),
                             QStringLiteral("Jumin"), QStringLiteral("TrsWon"), QStringLiteral("RecvDate"),
                             QStringLiteral("GuBunJa"), QStringLiteral("HName")},
                            {QStringLiteral("출금동의"), QStringLiteral("상 태"), QStringLiteral("은 행 명"),
                             QStringLiteral("계 좌 번 호"), QStringLiteral("예금주명"), QStringLiteral("납부자"),
                             QStringLiteral("실명번호"), QStringLiteral("이체금액"), QStringLiteral("수신일자"),
                             QStringLiteral("구분자"), QStringLiteral("불능사유")},
                            grid_);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->verticalHeader()->setVisible(false);
  grid_->horizontalHeader()->setSectionsClickable(true);
  grid_->horizontalHeader()->setSectionsMovable(true);
  grid_->horizontalHeader()->setHighlightSections(false);
  const int widths[] = {60, 60, 100, 124, 80, 100, 110, 110, 84, 80, 120};
  for (int i = 0; i < 11; ++i) grid_->setColumnWidth(i, widths[i]);
  grid_->horizontalHeader()->setStretchLastSection(true);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmTranSub::TitleClick);
  connect(grid_, &QTableView::doubleClicked, this, [this] { GridDblClick(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (syncing_ || !i.isValid() || entering()) return;
    syncing_ = true;
    lines_.moveTo(i.row());
    syncing_ = false;
  });
  connect(&lines_, &DbTable::currentChanged, this, [this] { syncGridToTable(); });
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateStatus(); });
  root->addWidget(grid_, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusPanel"));
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setMinimumHeight(20);
  root->addWidget(status_);

  popup_ = bar_->buildContextMenu(this);
  popup_->addSeparator();
  QAction* exportItem = popup_->addAction(QStringLiteral("엑셀로 내보내기"));
  connect(popup_, &QMenu::aboutToShow, this, [this, exportItem] { exportItem->setEnabled(!entering()); });
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
}

QLineEdit* TfmTranSub::edit(const QString& field) const { return edits_.value(field); }

bool TfmTranSub::entering() const {
  return lines_.state() == DbTable::Edit || lines_.state() == DbTable::Insert;
}

void TfmTranSub::syncGridToTable() {
  if (syncing_) return;
  syncing_ = true;
  const int r = lines_.recNo();
  if (r >= 0 && r < model_->rowCount())
    grid_->selectionModel()->setCurrentIndex(model_->index(r, 0), QItemSelectionModel::NoUpdate);
  syncing_ = false;
  if (!entering()) {
    showLine();
    applyLineRules();
  }
}

void TfmTranSub::showLine() {
  auto set = [this](const char* field, const QString& text) { edits_[QString::fromLatin1(field)]->setText(text); };
  const bool any = lines_.recNo() >= 0 || entering();
  for (const char* f : {"BankId", "BankNo", "Jumin", "TrsDate", "Ninja", "CodeD", "GuBunJa", "ExName", "NapbuNo",
                        "GName", "HName"})
    set(f, any ? lines_.text(QString::fromLatin1(f)) : QString());
  // The box takes ten digits while typing; shown with separators it would be
  // cut to fit and a later save would store a tenth of the amount.
  const QVariant won = lines_.value(QStringLiteral("TrsWon"));
  const bool hasWon = any && won.isValid() && !won.isNull();
  QLineEdit* wonBox = edits_[QStringLiteral("TrsWon")];
  wonBox->setMaxLength(entering() ? 10 : 32767);
  wonBox->setText(!hasWon ? QString() : entering() ? QString::number(won.toLongLong()) : FormatMoney(won.toLongLong()));
  const QVariant mi = lines_.value(QStringLiteral("MiWon"));
  set("MiWon", any && mi.isValid() && !mi.isNull() ? FormatMoney(mi.toLongLong()) : QString());
  const QString bank = any ? lines_.text(QStringLiteral("BankName")) : QString();
  cbBankName_->setCurrentIndex(std::max(0, cbBankName_->findText(bank)));
  cbCodeD_->setCode(any ? lines_.text(QStringLiteral("CodeD")) : QString());
}

void TfmTranSub::setHeaderEnabled(bool on) {
  // The boxes, not the panel: captions stay readable in browse mode.
  for (auto it = edits_.cbegin(); it != edits_.cend(); ++it)
    if (!it.value()->isReadOnly()) it.value()->setEnabled(on);
  cbBankName_->setEnabled(on);
  cbCodeD_->setEnabled(on);
}

void TfmTranSub::setBrowse() {
  setHeaderEnabled(false);
  for (const char* b : {"BtnInsert", "BtnEdit", "BtnDelete", "BtnFind", "BtnConvert", "BtnCopy", "BtnErr", "BtnExit"})
    bar_->button(QString::fromLatin1(b))->setEnabled(true);
  bar_->button(QStringLiteral("BtnSave"))->setEnabled(false);
  bar_->button(QStringLiteral("BtnCancel"))->setEnabled(false);
  grid_->setEnabled(true);
  showLine();
  applyLineRules();
}

void TfmTranSub::applyLineRules() {
  if (entering()) return;
  const bool sent = lines_.recNo() >= 0 && lines_.toInt(QStringLiteral("State")) >= 2;
  const bool none = lines_.isEmpty();
  bar_->button(QStringLiteral("BtnInsert"))->setEnabled(!sent);
  bar_->button(QStringLiteral("BtnConvert"))->setEnabled(!sent);
  bar_->button(QStringLiteral("BtnEdit"))->setEnabled(!sent && !none);
  bar_->button(QStringLiteral("BtnDelete"))->setEnabled(!sent && !none);
  bar_->button(QStringLiteral("BtnCopy"))->setEnabled(!sent && !none);
  bar_->button(QStringLiteral("BtnFind"))->setEnabled(!none);
  bar_->button(QStringLiteral("BtnErr"))->setEnabled(!none);
}

void TfmTranSub::setEntry() {
  setHeaderEnabled(true);
  for (const char* b : {"BtnInsert", "BtnEdit", "BtnDelete", "BtnFind", "BtnConvert", "BtnCopy", "BtnErr", "BtnExit"})
    bar_->button(QString::fromLatin1(b))->setEnabled(false);
  bar_->button(QStringLiteral("BtnSave"))->setEnabled(true);
  bar_->button(QStringLiteral("BtnCancel"))->setEnabled(true);
  grid_->setEnabled(false);
}

void TfmTranSub::focusField(const QString& field) {
  if (QLineEdit* e = edits_.value(field)) e->setFocus();
}

void TfmTranSub::FormShow() {
  if (batch_.codeA == QLatin1String("B")) {
    QSqlQuery q(dm_.db());
    q.prepare(QStringLiteral("SELECT SENDVERSION FROM BANKCODE WHERE ID = ?"));
    q.addBindValue(batch_.bank);
    int version = 0;
    if (q.exec())
      while (q.next()) version = q.value(0).toString().trimmed().toInt();
    consentAvailable_ = version == 1;
    chkConsent_->setVisible(consentAvailable_);
    dm_.ConsentCheckApplies = consentAvailable_;
  }
  if (dm_.tblTrans().text(QStringLiteral("Stat")) == QLatin1String("수신완료")) {
    // The spreadsheet export is wired by the conversion subsystem; the offer
    // is made all the same.
    prompter().message(MsgKind::Question, QStringLiteral("엑셀로 확인"), QStringLiteral("수신자료를 엑셀로 내보내시겠습니까?"),
                       Yes | No, No);
  }
}

void TfmTranSub::showEvent(QShowEvent* event) {
  TfmFB_Enter::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfmTranSub::startNewLine() {
  lines_.append();
  lines_.setValue(QStringLiteral("TransID"), batch_.id);
  lines_.setValue(QStringLiteral("ID"), counter_.next());
  lines_.setValue(QStringLiteral("State"), 1);
  setEntry();
  showLine();
  cbBankName_->setCurrentIndex(0);
  focusField(QStringLiteral("BankId"));
}

void TfmTranSub::BtnInsertClick() {
  if (!bar_->button(QStringLiteral("BtnInsert"))->isEnabled()) return;
  try {
    startNewLine();
  } catch (const DbError& e) {
    ReportError(e);
  }
}

void TfmTranSub::BtnEditClick() {
  if (!bar_->button(QStringLiteral("BtnEdit"))->isEnabled() || lines_.isEmpty()) return;
  lines_.edit();
  setEntry();
  showLine();
  focusField(QStringLiteral("BankId"));
}

bool TfmTranSub::BtnSaveClick() {
  if (!bar_->button(QStringLiteral("BtnSave"))->isEnabled() || !entering()) return false;
  if (QWidget* f = focusWidget()) f->clearFocus();  // the active box gives up its text
  LineEntry e;
  e.bank = edits_[QStringLiteral("BankId")]->text();
  e.account = edits_[QStringLiteral("BankNo")]->text();
  e.jumin = edits_[QStringLiteral("Jumin")]->text();
  e.day = edits_[QStringLiteral("TrsDate")]->text();
  e.codeD = edits_[QStringLiteral("CodeD")]->text();
  e.napbuNo = edits_[QStringLiteral("NapbuNo")]->text();
  e.amount = TextToAmount(edits_[QStringLiteral("TrsWon")]->text());
  const EntryCheck check = CheckLineEntry(dm_, batch_, e);
  edits_[QStringLiteral("BankId")]->setText(e.bank);
  edits_[QStringLiteral("BankNo")]->setText(e.account);
  if (!check.ok()) {
    if (!check.message.isEmpty()) InfoBox(check.message);
    focusField(check.field);
    return false;
  }
  const bool wasNew = lines_.state() == DbTable::Insert;
  try {
    lines_.setValue(QStringLiteral("BankId"), e.bank);
    lines_.setValue(QStringLiteral("BankNo"), e.account);
    lines_.setValue(QStringLiteral("Jumin"), e.jumin);
    lines_.setValue(QStringLiteral("TrsDate"), e.day.trimmed());
    lines_.setValue(QStringLiteral("CodeD"), e.codeD.trimmed());
    lines_.setValue(QStringLiteral("NapbuNo"), e.napbuNo);
    lines_.setValue(QStringLiteral("TrsWon"), e.amount);
    for (const char* f : {"Ninja", "GuBunJa", "ExName"})
      lines_.setValue(QString::fromLatin1(f), edits_[QString::fromLatin1(f)]->text());
    lines_.post();
  } catch (const DbError& err) {
    showPostError(err);
    return false;
  }
  dm_.FlushAllTables();
  if (bar_->button(QStringLiteral("BtnContinue"))->isChecked() && wasNew) {
    startNewLine();
  } else {
    setBrowse();
    grid_->setFocus();
  }
  return true;
}

void TfmTranSub::BtnCancelClick() {
  if (!bar_->button(QStringLiteral("BtnCancel"))->isEnabled()) return;
  lines_.cancel();
  setBrowse();
  grid_->setFocus();
  counter_.seed(dm_.db(), batch_.id);
}

void TfmTranSub::BtnDeleteClick() {
  if (!bar_->button(QStringLiteral("BtnDelete"))->isEnabled() || lines_.isEmpty()) return;
  std::vector<int> rows = SelectedRows(grid_);
  if (rows.empty()) rows.push_back(lines_.recNo());
  if (!AskYesNo(QStringLiteral("선택한 %1 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r")
                    .arg(rows.size())))
    return;
  setEnabled(false);
  ShowProgress(QStringLiteral("삭제 가능여부 검사중..."), 0, static_cast<int>(rows.size()));
  bool blocked = false;
  const int state = lines_.col(QStringLiteral("State"));
  for (int r : rows) {
    if (lines_.valueAt(r, state).toInt() == 2) {
      blocked = true;
      break;
    }
    StepProgress();
  }
  if (blocked) {
    InfoBox(QStringLiteral("수신 대기중인 자료는 삭제할 수 없습니다."));
    setEnabled(true);
    return;
  }
  ShowProgress(QStringLiteral("선택된 자료 삭제중..."), 0, static_cast<int>(rows.size()));
  try {
    lines_.removeRows(rows, [] { StepProgress(); });
  } catch (const DbError& e) {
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

void TfmTranSub::BtnCopyClick() {
  if (!bar_->button(QStringLiteral("BtnCopy"))->isEnabled() || lines_.isEmpty()) return;
  QSqlQuery q(dm_.db());
  q.prepare(QStringLiteral("SELECT BankId, BankNo, CodeD, TrsWon, TrsDate, ExName, Jumin, Ninja, GuBunJa, State "
                           "FROM TranSub WHERE ID = ? AND TransID = ?"));
  q.addBindValue(lines_.value(QStringLiteral("ID")));
  q.addBindValue(batch_.id);
  if (!q.exec() || !q.next()) return;
  QVariantList source;
  for (int i = 0; i < 10; ++i) source << q.value(i);
  q.finish();  // no statement may stay open over the flush below
  postLine(lines_, [&] {
    lines_.append();
    lines_.setValue(QStringLiteral("TransID"), batch_.id);
    lines_.setValue(QStringLiteral("ID"), counter_.next());
    const char* fields[] = {"BankId", "BankNo", "CodeD", "TrsWon", "TrsDate", "ExName", "Jumin", "Ninja", "GuBunJa"};
    for (int i = 0; i < 9; ++i)
      if (!source[i].isNull()) lines_.setValue(QString::fromLatin1(fields[i]), source[i]);
    const int state = source[9].toInt();
    lines_.setValue(QStringLiteral("State"), state < 2 ? state : 1);
  });
  dm_.FlushAllTables();
  setBrowse();
}

void TfmTranSub::GridDblClick() {
  if (entering() || lines_.recNo() < 0) return;
  const int state = lines_.toInt(QStringLiteral("State"));
  if (state != 0 && state != 1) return;
  if (state == 1 && prompter().message(MsgKind::Question, QStringLiteral("송신불가"),
                                       QStringLiteral("송신불가로 변경하시겠습니까?"), Yes | No, No) != Yes)
    return;
  postLine(lines_, [&] {
    lines_.edit();
    lines_.setValue(QStringLiteral("State"), 1 - state);
  });
  dm_.FlushAllTables();
  applyLineRules();
}

void TfmTranSub::BtnErrClick() {
  if (!bar_->button(QStringLiteral("BtnErr"))->isEnabled()) return;
  const int row = FindUnprocessedLine(lines_, lines_.recNo());
  if (row < 0)
    InfoBox(QStringLiteral("미처리된 자료가 없습니다."));
  else
    lines_.moveTo(row);
}

void TfmTranSub::BtnFindClick() {
  if (!bar_->button(QStringLiteral("BtnFind"))->isEnabled()) return;
  TfmFindTrsSub dlg(dm_, lines_, this);
  RunModal(dlg);
}

void TfmTranSub::BtnExitClick() {
  if (!bar_->button(QStringLiteral("BtnExit"))->isEnabled()) return;
  close();
}

void TfmTranSub::TitleClick(int column) {
  static const QMap<QString, QString> orders = {{QStringLiteral("BankName"), QStringLiteral("BankID")},
                                                {QStringLiteral("TrsWon"), QStringLiteral("TrsWon")},
                                                {QStringLiteral("RecvDate"), QStringLiteral("RecvDate")},
                                                {QStringLiteral("Stat"), QStringLiteral("State")},
                                                {QStringLiteral("GuBunJa"), QStringLiteral("Gubunja")}};
  if (entering() || column < 0 || column >= model_->fields().size()) return;
  const QString by = orders.value(model_->fields().at(column));
  if (by.isEmpty()) return;
  lines_.setOrder({QStringLiteral("TransID"), by});
}

void TfmTranSub::ConsentBoxClicked(bool checked) {
  if (!consentAvailable_) return;
  dm_.ConsentWarning.clear();
  if (checked) {
    if (prompter().message(MsgKind::Question, QStringLiteral("검사"), QStringLiteral("출금동의 등록여부를 검사하시겠습니까?"),
                           Yes | No, No) == Yes) {
      dm_.ShowConsentStatus = true;
      dm_.ResetConsentCounters();
      lines_.invalidateDisplayFields();
      lines_.refresh();
      dm_.CheckUnconsentedLines();
    } else {
      chkConsent_->setChecked(false);
    }
  }
  updateStatus();
}

void TfmTranSub::updateStatus() {
  if (dm_.ShowConsentStatus) {
    // The visible rows compute their status as they are drawn.
    const int top = grid_->rowAt(0), bottom = grid_->rowAt(grid_->viewport()->height() - 1);
    const int last = bottom < 0 ? model_->rowCount() - 1 : bottom;
    const int status = lines_.col(QStringLiteral("cStatus"));
    for (int r = std::max(0, top); r <= last && r < lines_.rowCount(); ++r) lines_.valueAt(r, status);
  }
  status_->setText(dm_.ConsentWarning);
}

void TfmTranSub::bankNameChosen(int index) {
  if (index <= 0) return;
  QSqlQuery q(dm_.db());
  q.prepare(QStringLiteral("SELECT ID FROM BankCode WHERE Name = ?"));
  q.addBindValue(cbBankName_->itemText(index));
  if (q.exec() && q.next()) edits_[QStringLiteral("BankId")]->setText(q.value(0).toString());
}

bool TfmTranSub::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* account = edits_.value(QStringLiteral("BankNo"));
  QLineEdit* jumin = edits_.value(QStringLiteral("Jumin"));
  if (watched == account || watched == jumin) {
    auto* e = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn) {
      e->setText(StripHyphens(e->text()));
    } else if (event->type() == QEvent::FocusOut) {
      if (e == account)
        e->setText(HyphenateAccountNo(edits_[QStringLiteral("BankId")]->text().trimmed(), e->text().trimmed()));
      else
        e->setText(FormatJumin(e->text()));
    }
  }
  return TfmFB_Enter::eventFilter(watched, event);
}

void TfmTranSub::closeEvent(QCloseEvent* event) {
  if (entering()) lines_.cancel();
  lines_.onDataChange = nullptr;
  dm_.ShowConsentStatus = false;
  dm_.ConsentCheckApplies = false;
  SaveGridLayout(grid_, QStringLiteral("TranSub"));
  event->accept();
}

}  // namespace orvan
