#include "transfer/TfmTrans.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/messages.h"
#include "common/wait.h"
#include "transfer/TfmTranSub.h"
#include "batches/batchwidgets.h"
#include "batches/formstorage.h"
#include "transfer/transops.h"
#include "transfer/transrules.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "db/tablemodel.h"
#include "platform/clock.h"

namespace orvan {

namespace {

const QString kSection = QStringLiteral("Trans");

}  // namespace

// ---------------------------------------------------------------- batch search

TfmFindTrs::TfmFindTrs(TFbDM& dm, DbTable& batches, QWidget* parent) : QDialog(parent), dm_(dm), batches_(batches) {
  setObjectName(QStringLiteral("TfmFindTrs"));
  setWindowTitle(QStringLiteral("검색"));
  auto* g = new QGridLayout;
  kigwan_ = new QComboBox(this);
  bank_ = new QComboBox(this);
  account_ = new QComboBox(this);
  kigwan_->addItem(QString());
  QSqlQuery q(dm.db());
  if (q.exec(QStringLiteral("SELECT KiGwanName, KiGwanID FROM KiGwan ORDER BY Part, KiGwanID")))
    while (q.next()) kigwan_->addItem(q.value(0).toString(), q.value(1));
  for (int i = 0; i < 4; ++i) dates_[i] = new DateBox(this);
  g->addWidget(new QLabel(QStringLiteral("기관구분"), this), 0, 0);
  g->addWidget(kigwan_, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("은 행 명"), this), 1, 0);
  g->addWidget(bank_, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("계좌번호"), this), 2, 0);
  g->addWidget(account_, 2, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("이체일자"), this), 3, 0);
  g->addWidget(dates_[0], 3, 1);
  g->addWidget(new QLabel(QStringLiteral("~"), this), 3, 2);
  g->addWidget(dates_[1], 3, 3);
  g->addWidget(new QLabel(QStringLiteral("수신일자"), this), 4, 0);
  g->addWidget(dates_[2], 4, 1);
  g->addWidget(new QLabel(QStringLiteral("~"), this), 4, 2);
  g->addWidget(dates_[3], 4, 3);
  connect(kigwan_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    fillBanks();
    fillAccounts();
  });
  connect(bank_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { fillAccounts(); });
  fillBanks();
  fillAccounts();
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  AddFindButtons(this, v, [this] { findFirst(); }, [this] { findNext(); });
}

void TfmFindTrs::fillBanks() {
  const QSignalBlocker block(bank_);
  bank_->clear();
  bank_->addItem(QString());
  QString sql = QStringLiteral("SELECT DISTINCT b.Name, k.BankID FROM KiGwan k JOIN BankCode b ON b.ID = k.BankID "
                               "WHERE k.Part = '1'");
  QVariantList values;
  if (kigwan_->currentIndex() > 0) {
    sql += QStringLiteral(" AND k.KiGwanID = ?");
    values << kigwan_->currentData();
  }
  QSqlQuery q(dm_.db());
  q.prepare(sql + QStringLiteral(" ORDER BY k.BankID"));
  for (const QVariant& v : values) q.addBindValue(v);
  if (q.exec())
    while (q.next()) bank_->addItem(q.value(0).toString(), q.value(1));
}

void TfmFindTrs::fillAccounts() {
  account_->clear();
  account_->addItem(QString());
  // Institution numbers are unique only within a work kind.
  QStringList where{QStringLiteral("Part = '1'")};
  QVariantList values;
  if (kigwan_->currentIndex() > 0) {
    where << QStringLiteral("KiGwanID = ?");
    values << kigwan_->currentData();
  }
  if (bank_->currentIndex() > 0) {
    where << QStringLiteral("BankID = ?");
    values << bank_->currentData();
  }
  const QString sql = QStringLiteral("SELECT DISTINCT BankNo FROM KiGwan WHERE ") + where.join(QStringLiteral(" AND "));
  QSqlQuery q(dm_.db());
  q.prepare(sql + QStringLiteral(" ORDER BY BankNo"));
  for (const QVariant& v : values) q.addBindValue(v);
  if (q.exec())
    while (q.next())
      if (!q.value(0).toString().trimmed().isEmpty()) account_->addItem(q.value(0).toString());
}

bool TfmFindTrs::find(int from, bool fromStart) {
  BatchCriteria c;
  if (kigwan_->currentIndex() > 0) c.kiGwanId = kigwan_->currentData();
  if (bank_->currentIndex() > 0) c.bank = bank_->currentData().toString().trimmed();
  if (account_->currentIndex() > 0) c.account = account_->currentText();
  c.trsFrom = dates_[0]->date();
  c.trsTo = dates_[1]->date();
  c.recvFrom = dates_[2]->date();
  c.recvTo = dates_[3]->date();
  return ShowFound(batches_, FindBatchRow(batches_, c, from), fromStart);
}

bool TfmFindTrs::findFirst() { return find(0, true); }
bool TfmFindTrs::findNext() { return find(batches_.recNo() + 1, false); }

// ---------------------------------------------------------------- result view

namespace {
const char* kStateRows[] = {"송 신 불 가", "송 신 대 기", "송 신 완 료", "수 신 완 료", "정 상 처 리", "미   처   리"};
const char* kFinalRows[] = {"총   의   뢰", "정 상 처 리", "미   처   리"};
}  // namespace

TfmTransRes::TfmTransRes(TFbDM& dm, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfmTransRes"));
  setWindowTitle(QStringLiteral("자금이체 결과 보기"));
  const BatchResults r = ReadBatchResults(dm);
  auto block = [this](int index, const QString& title, const QStringList& rows, const QList<qint64>& counts,
                      const QList<qint64>& amounts) {
    auto* box = new QGroupBox(title, this);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("건   수"), box), 0, 1, Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("금     액"), box), 0, 2, Qt::AlignRight);
    for (int i = 0; i < rows.size(); ++i) {
      g->addWidget(new QLabel(rows[i], box), i + 1, 0);
      auto* c = new QLabel(FormatCount(counts[i]), box);
      auto* a = new QLabel(FormatWon(amounts[i]), box);
      for (QLabel* l : {c, a}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(l == c ? 80 : 140);
      }
      g->addWidget(c, i + 1, 1);
      g->addWidget(a, i + 1, 2);
      cells_.insert(QStringLiteral("%1|%2|0").arg(index).arg(rows[i]), c);
      cells_.insert(QStringLiteral("%1|%2|1").arg(index).arg(rows[i]), a);
    }
    return box;
  };
  QStringList stateRows, finalRows;
  QList<qint64> sc, sw;
  for (int i = 0; i < 6; ++i) {
    stateRows << QString::fromUtf8(kStateRows[i]);
    sc << r.count[i];
    sw << r.won[i];
  }
  for (const char* f : kFinalRows) finalRows << QString::fromUtf8(f);
  auto* v = new QVBoxLayout(this);
  v->addWidget(block(0, QStringLiteral(" 상태별 자료 "), stateRows, sc, sw));
  v->addWidget(block(1, QStringLiteral(" 최종 수신된 자료 내역 "), finalRows, {r.totCnt, r.okCnt, r.failCnt},
                     {r.totWon, r.okWon, r.failWon}));
  auto* close = new QPushButton(QStringLiteral("닫  기"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  v->addWidget(close, 0, Qt::AlignRight);
}

QString TfmTransRes::figure(int block, const QString& row, int column) const {
  QLabel* l = cells_.value(QStringLiteral("%1|%2|%3").arg(block).arg(row).arg(column));
  return l ? l->text() : QString();
}

// ---------------------------------------------------------------- batch window

TfmTrans::TfmTrans(TFbDM& dm, QWidget* parent) : TfmFB_Enter(parent), dm_(dm), batches_(dm.tblTrans()) {
  setObjectName(QStringLiteral("TfmTrans"));
  setWindowTitle(QStringLiteral("자금 이체 - 의뢰인 정보"));
  buildUi();
  refillCodes(QStringLiteral("00"));
  lastBank_.clear();
  fillInstitutionBox();
  buildGroupMenu();
  batches_.onDataChange = [this](DbTable&) {
    if (!entering()) syncGridToTable();
  };
  if (!batches_.isEmpty()) batches_.first();
  RestoreGridLayout(grid_, kSection);
  setBrowse();
}

TfmTrans::~TfmTrans() { batches_.onDataChange = nullptr; }

void TfmTrans::buildUi() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  bar_ = new CommandBar(this, this);
  bar_->add(QStringLiteral("BtnInsert"), QStringLiteral("입 력"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { BtnInsertClick(); });
  bar_->add(QStringLiteral("BtnEdit"), QStringLiteral("수 정"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { BtnEditClick(); });
  bar_->add(QStringLiteral("BtnDelete"), QStringLiteral("삭 제"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { BtnDeleteClick(); });
  copyMenu_ = new QMenu(QStringLiteral("복 사"), this);
  QToolButton* copy = bar_->addMenu(QStringLiteral("BtnCopy"), QStringLiteral("복 사"), copyMenu_);
  bar_->addMenuItem(copy, copyMenu_, QStringLiteral("전 체 자 료"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] { CopyAllClick(); });
  bar_->addMenuItem(copy, copyMenu_, QStringLiteral("불 능 자 료"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { CopyFailedClick(); });
  bar_->addMenuItem(copy, copyMenu_, QStringLiteral("주민번호변경"), {}, [this] { JuminChangeClick(); });
  bar_->add(QStringLiteral("BtnYou"), QStringLiteral("거래인"), QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { BtnYouClick(); });
  auto* padEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(padEnter, &QShortcut::activated, this, [this] { bar_->trigger(QStringLiteral("BtnYou")); });
  groupMenu_ = new QMenu(QStringLiteral("그 룹"), this);
  bar_->addMenu(QStringLiteral("BtnGroup"), QStringLiteral("그 룹"), groupMenu_, QKeySequence(Qt::CTRL | Qt::Key_G));
  bar_->add(QStringLiteral("BtnFind"), QStringLiteral("검 색"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BtnFindClick(); });
  bar_->add(QStringLiteral("BtnResult"), QStringLiteral("결과보기"), {}, [this] { BtnResultClick(); });
  bar_->add(QStringLiteral("BtnPrint"), QStringLiteral("출 력"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { BtnPrintClick(); });
  QToolButton* save = bar_->add(QStringLiteral("BtnSave"), QStringLiteral("저 장"), {}, [this] { Save(true); });
  auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(saveKey, &QShortcut::activated, this, [this, save] {
    if (save->isEnabled()) Save(false);
  });
  bar_->add(QStringLiteral("BtnCancel"), QStringLiteral("취 소"), QKeySequence(Qt::Key_Escape), [this] { BtnCancelClick(); });
  bar_->add(QStringLiteral("BtnExit"), QStringLiteral("닫 기"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { BtnExitClick(); });
  root->addWidget(bar_);

  auto* box = new QGroupBox(QStringLiteral("자금 이체 - 의뢰인 정보"), this);
  header_ = box;
  auto* g = new QGridLayout(box);
  g->setHorizontalSpacing(8);
  cbKiGwan_ = new QComboBox(box);
  cbKiGwan_->setObjectName(QStringLiteral("cbKiGwan"));
  cbKiGwan_->setMinimumWidth(180);
  edPass_ = new QLineEdit(box);
  edPass_->setObjectName(QStringLiteral("edPass"));
  edPass_->setEchoMode(QLineEdit::Password);
  edPass_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*
  edPass_->setMaxLength(8);
  edTrsDate_ = new DateBox(box);
  edTrsDate_->setObjectName(QStringLiteral("edTrsDate"));
  edTrsEndDate_ = new DateBox(box);
  edTrsEndDate_->setObjectName(QStringLiteral("edTrsEndDate"));
  cbCodeB_ = new ComboCodeBox(box);
  cbCodeB_->setObjectName(QStringLiteral("cbCodeB"));
  cbCodeA_ = new ComboCodeBox(box);
  cbCodeA_->setObjectName(QStringLiteral("cbCodeA"));
  edComment_ = new QLineEdit(box);
  edComment_->setObjectName(QStringLiteral("edComment"));
  edComment_->setMaxLength(100);
  auto label = [box](const char* text) { return new QLabel(QString::fromUtf8(text), box); };
  g->addWidget(label("기 관 구 분"), 0, 0);
  g->addWidget(cbKiGwan_, 0, 1);
  g->addWidget(label("비 밀 번 호"), 0, 2);
  g->addWidget(edPass_, 0, 3);
  g->addWidget(label("이 체 일 자"), 0, 4);
  g->addWidget(edTrsDate_, 0, 5);
  g->addWidget(label("이체종료일자"), 0, 6);
  g->addWidget(edTrsEndDate_, 0, 7);
  g->addWidget(label("처 리 결 과"), 1, 0);
  g->addWidget(cbCodeB_, 1, 1);
  g->addWidget(label("파 일 구 분"), 1, 2);
  g->addWidget(cbCodeA_, 1, 3);
  g->addWidget(label("비    고"), 1, 4);
  g->addWidget(edComment_, 1, 5, 1, 3);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  root->addWidget(box);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("GridTrans"));
  model_ = new DbTableModel(&batches_,
                            {QStringLiteral("AName"), QStringLiteral("BankName"), QStringLiteral("BankNo"),
                             QStringLiteral("TrsDate"), QStringLiteral("TrsEndDate"), QStringLiteral("RecvDate"),
                             QStringLiteral("Stat"), QStringLiteral("TxTotCnt"), QStringLiteral("TxTotWon")},
                            {QStringLiteral("파일구분"), QStringLiteral("은 행 명"), QStringLiteral("계 좌 번 호"),
                             QStringLiteral("의뢰일자"), QStringLiteral("종료일자"), QStringLiteral("수신일자"),
                             QStringLiteral("상 태"), QStringLiteral("건 수"), QStringLiteral("금  액")},
                            grid_);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setVisible(false);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setSectionsClickable(true);
  grid_->horizontalHeader()->setSectionsMovable(true);
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->horizontalHeader()->setStretchLastSection(true);
  const int widths[] = {90, 130, 150, 95, 95, 95, 85, 70, 140};
  for (int i = 0; i < 9; ++i) grid_->setColumnWidth(i, widths[i]);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmTrans::TitleClick);
  connect(grid_, &QTableView::doubleClicked, this, [this] { GridDblClick(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (syncing_ || !i.isValid() || entering()) return;
    syncing_ = true;
    batches_.moveTo(i.row());
    syncing_ = false;
  });
  connect(&batches_, &DbTable::currentChanged, this, [this] {
    if (!entering()) syncGridToTable();
  });
  root->addWidget(grid_, 1);

  popup_ = bar_->buildContextMenu(this);
  popup_->addSeparator();
  receiveCancel_ = popup_->addAction(QStringLiteral("수신 취소"));
  connect(receiveCancel_, &QAction::triggered, this, [this] { ReceiveCancelClick(); });
  connect(popup_, &QMenu::aboutToShow, this, [this] { receiveCancel_->setEnabled(!batches_.isEmpty()); });
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
}

void TfmTrans::buildGroupMenu() {
  groupMenu_->clear();
  QSqlQuery q(dm_.db());
  bool any = false;
  if (q.exec(QStringLiteral("SELECT ID, GName, TxTotCnt FROM GBank ORDER BY ID"))) {
    while (q.next()) {
      any = true;
      const int id = q.value(0).toInt();
      // The tab right-aligns the count in a menu item.
      QAction* a = groupMenu_->addAction(q.value(1).toString().trimmed() + QStringLiteral("     \t") +
                                         QString::number(q.value(2).toLongLong()) + QStringLiteral("건"));
      a->setData(id);
      connect(a, &QAction::triggered, this, [this, id] { GroupClick(id); });
    }
  }
  if (!any) groupMenu_->addAction(QStringLiteral("없 음"));
}

bool TfmTrans::entering() const {
  return batches_.state() == DbTable::Edit || batches_.state() == DbTable::Insert;
}

void TfmTrans::refillCodes(const QString& bank) {
  const QString b = bank.trimmed().isEmpty() ? QStringLiteral("00") : bank.trimmed();
  const QString a = cbCodeA_->code(), bb = cbCodeB_->code();
  dm_.FillCodeBox(b, QStringLiteral("A"), *cbCodeA_);
  dm_.FillCodeBox(b, QStringLiteral("B"), *cbCodeB_);
  cbCodeA_->setCode(a);
  cbCodeB_->setCode(bb);
  lastBank_ = b;
}

void TfmTrans::fillInstitutionBox() {
  const QVariant keep = cbKiGwan_->currentData();
  cbKiGwan_->clear();
  QSqlQuery q(dm_.db());
  q.prepare(QStringLiteral("SELECT KiGwanName, KiGwanID FROM KiGwan WHERE Part = ? ORDER BY Part, KiGwanID"));
  q.addBindValue(QStringLiteral("1"));
  if (q.exec())
    while (q.next()) cbKiGwan_->addItem(q.value(0).toString(), q.value(1));
  cbKiGwan_->setCurrentIndex(cbKiGwan_->findData(keep));
}

bool TfmTrans::filterInstitutions() {
  DbTable& k = dm_.tblKiGwan();
  k.setFilter(QStringLiteral("Part = ?"), {QStringLiteral("1")});
  k.setFiltered(true);
  fillInstitutionBox();
  if (k.isEmpty() && cbKiGwan_->count() == 0) {
    InfoBox(QStringLiteral("기관 코드가 설정되어 있지 않습니다."));
    return false;
  }
  return true;
}

void TfmTrans::showBatch() {
  const bool any = batches_.recNo() >= 0 || entering();
  cbKiGwan_->setCurrentIndex(any ? cbKiGwan_->findData(batches_.value(QStringLiteral("KiGwanID"))) : -1);
  edPass_->setText(any ? batches_.text(QStringLiteral("Pass")).trimmed() : QString());
  edTrsDate_->setDate(any ? batches_.value(QStringLiteral("TrsDate")).toDate() : QDate());
  edTrsEndDate_->setDate(any ? batches_.value(QStringLiteral("TrsEndDate")).toDate() : QDate());
  cbCodeA_->setCode(any ? batches_.text(QStringLiteral("CodeA")) : QString());
  cbCodeB_->setCode(any ? batches_.text(QStringLiteral("CodeB")) : QString());
  edComment_->setText(any ? batches_.text(QStringLiteral("Comment")) : QString());
}

void TfmTrans::syncGridToTable() {
  if (syncing_) return;
  const QString bank = batches_.text(QStringLiteral("BankID")).trimmed();
  if (batches_.recNo() >= 0 && (bank.isEmpty() ? QStringLiteral("00") : bank) != lastBank_) refillCodes(bank);
  syncing_ = true;
  const int r = batches_.recNo();
  if (r >= 0 && r < model_->rowCount())
    grid_->selectionModel()->setCurrentIndex(model_->index(r, 0), QItemSelectionModel::NoUpdate);
  syncing_ = false;
  showBatch();
  applyRowRules();
}

void TfmTrans::setHeaderEnabled(bool on) {
  // The boxes, not the panel: captions stay readable in browse mode.
  for (QWidget* w : std::initializer_list<QWidget*>{cbKiGwan_, edPass_, edTrsDate_, edTrsEndDate_, cbCodeB_, cbCodeA_,
                                                    edComment_})
    w->setEnabled(on);
}

void TfmTrans::setBrowse() {
  setHeaderEnabled(false);
  bar_->button(QStringLiteral("BtnSave"))->setEnabled(false);
  bar_->button(QStringLiteral("BtnCancel"))->setEnabled(false);
  grid_->setEnabled(true);
  for (const char* b : {"BtnInsert", "BtnFind", "BtnYou", "BtnGroup", "BtnCopy", "BtnPrint"})
    bar_->button(QString::fromLatin1(b))->setEnabled(true);
  const bool none = batches_.recNo() < 0;
  const int state = none ? -1 : batches_.toInt(QStringLiteral("State"));
  if (none)
    for (const char* b : {"BtnEdit", "BtnDelete", "BtnPrint", "BtnFind", "BtnYou", "BtnCopy", "BtnResult"})
      bar_->button(QString::fromLatin1(b))->setEnabled(false);
  else {
    bar_->button(QStringLiteral("BtnResult"))->setEnabled(state != -1);
    bar_->button(QStringLiteral("BtnEdit"))->setEnabled(state < 2);
    bar_->button(QStringLiteral("BtnDelete"))->setEnabled(state < 2);
  }
  showBatch();
}

void TfmTrans::applyRowRules() {
  if (entering() || batches_.recNo() < 0) return;
  const int state = batches_.toInt(QStringLiteral("State"));
  bar_->button(QStringLiteral("BtnResult"))->setEnabled(state != -1);
  bar_->button(QStringLiteral("BtnEdit"))->setEnabled(state < 2);
  bar_->button(QStringLiteral("BtnDelete"))->setEnabled(true);
}

void TfmTrans::setEntry() {
  for (const char* b : {"BtnInsert", "BtnEdit", "BtnDelete", "BtnGroup", "BtnPrint", "BtnFind", "BtnCopy", "BtnResult"})
    bar_->button(QString::fromLatin1(b))->setEnabled(false);
  grid_->setEnabled(false);
  setHeaderEnabled(true);
  for (const char* b : {"BtnSave", "BtnCancel", "BtnYou"}) bar_->button(QString::fromLatin1(b))->setEnabled(true);
  cbKiGwan_->setFocus();
}

void TfmTrans::enableBulk(bool on) {
  grid_->setEnabled(on);
  bar_->setEnabled(on);
}

void TfmTrans::clearSelection() { grid_->clearSelection(); }

void TfmTrans::BtnInsertClick() {
  if (!bar_->button(QStringLiteral("BtnInsert"))->isEnabled()) return;
  if (!filterInstitutions()) return;
  DbTable& k = dm_.tblKiGwan();
  k.first();
  const QVariant kigwan = k.isEmpty() ? cbKiGwan_->itemData(0) : k.value(QStringLiteral("KiGwanID"));
  const QString bank = k.isEmpty() ? QString() : k.text(QStringLiteral("BankID"));
  refillCodes(bank);
  try {
    batches_.append();
    batches_.setValue(QStringLiteral("ID"), dm_.NextKey(QStringLiteral("Trans")));
    batches_.setValue(QStringLiteral("KiGwanID"), kigwan);
    batches_.setValue(QStringLiteral("CodeA"), QStringLiteral("C"));
    batches_.setValue(QStringLiteral("TrsDate"), Today());
    batches_.setValue(QStringLiteral("TrsNo"), QStringLiteral("1"));
    batches_.setValue(QStringLiteral("CodeB"), QStringLiteral("1"));
    batches_.setValue(QStringLiteral("State"), -1);
    batches_.setValue(QStringLiteral("VANCODE"), QStringLiteral("VELTA"));
    batches_.setValue(QStringLiteral("ReTrs"), QStringLiteral("1"));
  } catch (const DbError& e) {
    batches_.cancel();
    ReportError(e);
    return;
  }
  showBatch();
  setEntry();
}

void TfmTrans::BtnEditClick() {
  if (!bar_->button(QStringLiteral("BtnEdit"))->isEnabled() || batches_.recNo() < 0) return;
  if (!filterInstitutions()) return;
  batches_.edit();
  batches_.setValue(QStringLiteral("Pass"), QString());
  showBatch();
  setEntry();
}

bool TfmTrans::Save(bool fromButton) {
  if (!bar_->button(QStringLiteral("BtnSave"))->isEnabled() || !entering()) return false;
  if (QWidget* f = focusWidget()) f->clearFocus();  // the active box gives up its text
  QSqlQuery k(dm_.db());
  k.prepare(QStringLiteral("SELECT Pass, BankID, BankNo, LocalBank, CorCode, SendName, RecvName, BCode FROM KiGwan "
                           "WHERE KiGwanID = ? AND Part = ?"));
  k.addBindValue(cbKiGwan_->currentData());
  k.addBindValue(QStringLiteral("1"));
  const bool found = k.exec() && k.next();
  QVariantList institution;
  for (int i = 0; found && i < 8; ++i) institution << k.value(i);
  k.finish();  // no statement may stay open over the flush below
  const QString typed = edPass_->text();
  if (!found || typed.trimmed() != institution.value(0).toString().trimmed()) {
    InfoBox(QStringLiteral("비밀번호가 틀립니다."));
    edPass_->setFocus();
    return false;
  }
  const EntryCheck dates = CheckBatchDates(edTrsDate_->date(), edTrsEndDate_->date(), Today());
  if (!dates.ok()) {
    InfoBox(dates.message);
    (dates.field == QLatin1String("TrsEndDate") ? edTrsEndDate_ : edTrsDate_)->setFocus();
    return false;
  }
  try {
    batches_.setValue(QStringLiteral("KiGwanID"), cbKiGwan_->currentData());
    batches_.setValue(QStringLiteral("CodeA"), cbCodeA_->code());
    batches_.setValue(QStringLiteral("CodeB"), cbCodeB_->code());
    batches_.setValue(QStringLiteral("TrsDate"), edTrsDate_->date());
    batches_.setValue(QStringLiteral("TrsEndDate"), edTrsEndDate_->date());
    batches_.setValue(QStringLiteral("Comment"), edComment_->text());
    const char* copied[] = {"Pass", "BankID", "BankNo", "LocalBank", "CorCode", "SendName", "RecvName", "BCode"};
    for (int i = 0; i < 8; ++i) batches_.setValue(QString::fromLatin1(copied[i]), institution.value(i));
    batches_.post();
  } catch (const DbError& e) {
    InfoBox(e.kind() == DbError::RequiredMissing ? QStringLiteral("필수 입력 항목을 입력하지 않았습니다.")
                                                 : QStringLiteral("잘못 입력하셨습니다\r입력한 데이타를 확인하여 주십시오."));
    return false;
  }
  if (fromButton) CalcBackCode(dm_);
  dm_.FlushAllTables();
  // The grid's row rules first: browse mode then decides Delete by state.
  syncGridToTable();
  setBrowse();
  grid_->setFocus();
  return true;
}

void TfmTrans::BtnCancelClick() {
  if (!bar_->button(QStringLiteral("BtnCancel"))->isEnabled()) return;
  batches_.cancel();
  syncGridToTable();
  setBrowse();
}

void TfmTrans::BtnYouClick() {
  if (!bar_->button(QStringLiteral("BtnYou"))->isEnabled()) return;
  if (entering() && !Save(false)) return;
  if (batches_.recNo() < 0) return;
  bar_->setEnabled(false);
  // Whatever fails while the lines are kept or counted, the toolbar and the
  // wait window must not stay as they were left.
  struct Restore {
    TfmTrans* w;
    bool waiting = false;
    ~Restore() {
      if (waiting) CloseWait();
      w->bar_->setEnabled(true);
      w->setBrowse();
    }
  } restore{this};
  {
    TfmTranSub lines(dm_, this);
    RunModal(lines);
  }
  ShowWait(QStringLiteral("자료 집계 처리중..."));
  restore.waiting = true;
  RecountBatch(dm_);
}

void TfmTrans::BtnDeleteClick() {
  if (!bar_->button(QStringLiteral("BtnDelete"))->isEnabled() || batches_.recNo() < 0) return;
  std::vector<int> rows = SelectedRows(grid_);
  if (rows.empty()) rows.push_back(batches_.recNo());
  if (!AskYesNo(QStringLiteral("선택한 %1 개의 자료를 삭제하시겠습니까?\r\r삭제 처리한 자료는 다시 복구할 수 없습니다.\r")
                    .arg(rows.size())))
    return;
  std::vector<int> ids;
  const int idCol = batches_.col(QStringLiteral("ID"));
  for (int r : rows) ids.push_back(batches_.valueAt(r, idCol).toInt());
  enableBulk(false);
  DeleteBatches(dm_, ids);
  enableBulk(true);
  clearSelection();
  setBrowse();
}

void TfmTrans::copy(bool failedOnly) {
  if (!bar_->button(QStringLiteral("BtnCopy"))->isEnabled() || batches_.recNo() < 0) return;
  enableBulk(false);
  CopyBatch(dm_, failedOnly);
  enableBulk(true);
  clearSelection();
  setBrowse();
}

void TfmTrans::CopyAllClick() { copy(false); }
void TfmTrans::CopyFailedClick() { copy(true); }

void TfmTrans::JuminChangeClick() {
  if (!bar_->button(QStringLiteral("BtnCopy"))->isEnabled() || batches_.recNo() < 0) return;
  ResidentNumbersToBirthDates(dm_);
}

void TfmTrans::GroupClick(int groupId) {
  if (!bar_->button(QStringLiteral("BtnGroup"))->isEnabled()) return;
  enableBulk(false);
  BatchFromGroup(dm_, groupId);
  enableBulk(true);
  setBrowse();
}

void TfmTrans::BtnFindClick() {
  if (!bar_->button(QStringLiteral("BtnFind"))->isEnabled()) return;
  TfmFindTrs dlg(dm_, batches_, this);
  RunModal(dlg);
}

void TfmTrans::BtnResultClick() {
  if (!bar_->button(QStringLiteral("BtnResult"))->isEnabled()) return;
  ShowWait(QStringLiteral("자료 집계 처리중입니다."));
  TfmTransRes dlg(dm_, this);
  CloseWait();
  RunModal(dlg);
}

void TfmTrans::BtnPrintClick() {
  // The print options and reports are wired by the report subsystem.
}

void TfmTrans::BtnExitClick() {
  if (!bar_->button(QStringLiteral("BtnExit"))->isEnabled()) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TfmTrans::ReceiveCancelClick() {
  if (batches_.isEmpty() || entering()) return;
  ReceiveCancel(dm_);
  setBrowse();
}

void TfmTrans::GridDblClick() {
  if (entering() || !grid_->isEnabled()) return;
  ToggleBatchState(dm_);
  applyRowRules();
}

void TfmTrans::TitleClick(int column) {
  static const QMap<QString, QString> orders = {
      {QStringLiteral("AName"), QStringLiteral("CodeA")},       {QStringLiteral("BankName"), QStringLiteral("BankID")},
      {QStringLiteral("TrsDate"), QStringLiteral("TrsDate")},   {QStringLiteral("TrsEndDate"), QStringLiteral("TrsEndDate")},
      {QStringLiteral("RecvDate"), QStringLiteral("RecvDate")}, {QStringLiteral("Stat"), QStringLiteral("State")},
      {QStringLiteral("TxTotCnt"), QStringLiteral("TxTotCnt")}, {QStringLiteral("TxTotWon"), QStringLiteral("TxTotWon")}};
  if (entering() || column < 0 || column >= model_->fields().size()) return;
  const QString by = orders.value(model_->fields().at(column));
  if (!by.isEmpty()) batches_.setOrder({by});
}

void TfmTrans::closeEvent(QCloseEvent* event) {
  if (entering()) batches_.cancel();
  batches_.onDataChange = nullptr;
  dm_.tblKiGwan().clearFilter();
  SaveGridLayout(grid_, kSection);
  event->accept();
}

}  // namespace orvan
