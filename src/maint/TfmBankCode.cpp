/*
 * Edits the bank code table through a table object of its own. The code and name line edits and
 * the byte-format check box are bound to columns through the code-table form base. The version
 * list and the two law check boxes are not bound: they are kept in a BankSwitches value, and they
 * reach the row only through applySwitches. boxesLoaded rebuilds that value from the current row.
 * After a successful save or a delete, the data module's bank table is closed and opened again.
 * The law group is shown or hidden from the chosen version.
 */
#include "maint/TfmBankCode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/messages.h"
#include "db/fbdm.h"

namespace orvan {

TfmBankCode::TfmBankCode(TFbDM& dm, bool readOnly, QWidget* parent) : TCodeTableForm(dm, readOnly, parent) {
  setObjectName(QStringLiteral("fmBankCode"));
  setWindowTitle(QStringLiteral("은행코드관리"));
  resize(700, 560);

  banks_ = std::make_unique<DbTable>(TFbDM::kAlias, QStringLiteral("BankCode"));
  banks_->setObjectName(QStringLiteral("tblBank"));
  // Display functions turn the flag columns into grid text: Chk100 reads as one of two byte
  // formats, and each law flag reads as a word when set and blank when not.
  banks_->setDisplayFunction(QStringLiteral("Chk100"), [](const DbTable&, int, const QVariant& v) {
    return v.toBool() ? QStringLiteral("100 바이트 포맷 적용") : QStringLiteral("80 바이트 포맷 적용");
  });
  banks_->setDisplayFunction(QStringLiteral("MONEYLAW"), [](const DbTable&, int, const QVariant& v) {
    return v.toBool() ? QStringLiteral("적용") : QString();
  });
  banks_->setDisplayFunction(QStringLiteral("JUMINCHECK"), [](const DbTable&, int, const QVariant& v) {
    return v.toBool() ? QStringLiteral("검사") : QString();
  });
  banks_->open();

  QWidget* panel = nullptr;
  QGridLayout* g = newPanel(&panel);
  edtID_ = new QLineEdit(panel);
  edtID_->setObjectName(QStringLiteral("edtID"));
  edtID_->setFixedWidth(60);
  edtName_ = new QLineEdit(panel);
  edtName_->setObjectName(QStringLiteral("edtName"));
  edtName_->setMinimumWidth(260);
  chk100_ = new QCheckBox(QStringLiteral("100 바이트 포맷 적용"), panel);
  chk100_->setObjectName(QStringLiteral("chk100"));
  cbSendVersion_ = new QComboBox(panel);
  cbSendVersion_->setObjectName(QStringLiteral("cbSendVersion"));
  cbSendVersion_->addItems(kSendVersionItems);
  cbSendVersion_->setMinimumWidth(140);
  auto* versionRow = new QHBoxLayout;
  versionRow->addWidget(cbSendVersion_);
  versionRow->addWidget(new QLabel(QStringLiteral(":출금동의신청 송수신 여부"), panel));
  versionRow->addStretch(1);

  const QList<QPair<QString, QWidget*>> rows = {{QStringLiteral("은 행 코 드"), edtID_},
                                                {QStringLiteral("은  행  명"), edtName_},
                                                {QStringLiteral("송수신 형태"), chk100_}};
  addRows(g, rows);
  g->addWidget(new QLabel(QStringLiteral("은행전문"), panel), 3, 0);
  g->addLayout(versionRow, 3, 1);

  grpAfterLaw_ = new QGroupBox(QStringLiteral("[전금법 후] 설정"), panel);
  grpAfterLaw_->setObjectName(QStringLiteral("grpAfterLaw"));
  auto* gg = new QGridLayout(grpAfterLaw_);
  chkMoneyLaw_ = new QCheckBox(QStringLiteral("출금동의신청 검사"), grpAfterLaw_);
  chkMoneyLaw_->setObjectName(QStringLiteral("chkMoneyLaw"));
  chkJuminCheck_ = new QCheckBox(QStringLiteral("실명번호 검사"), grpAfterLaw_);
  chkJuminCheck_->setObjectName(QStringLiteral("chkJuminCheck"));
  gg->addWidget(chkMoneyLaw_, 0, 0);
  gg->addWidget(new QLabel(QStringLiteral(":이체시 출금동의 등록여부 검사"), grpAfterLaw_), 0, 1);
  gg->addWidget(chkJuminCheck_, 1, 0);
  gg->addWidget(new QLabel(QStringLiteral(":출금동의 등록시 실명번호 검사"), grpAfterLaw_), 1, 1);
  gg->setColumnStretch(2, 1);
  // Hiding the group must not make the grid jump.
  QSizePolicy keep = grpAfterLaw_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  grpAfterLaw_->setSizePolicy(keep);
  g->addWidget(grpAfterLaw_, 4, 0, 1, 3);
  g->setColumnStretch(2, 1);
  body()->addWidget(panel);

  setTable(banks_.get(),
           {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Chk100"), QStringLiteral("SENDVERSION"),
            QStringLiteral("MONEYLAW"), QStringLiteral("JUMINCHECK")},
           {QStringLiteral("은행코드"), QStringLiteral("은  행  명"), QStringLiteral("송수신"), QStringLiteral("은행전문"),
            QStringLiteral("출금동의신청"), QStringLiteral("실명번호")});
  setColumnWidths({70, 170, 150, 70, 90});
  bindText(edtID_, QStringLiteral("ID"));
  bindText(edtName_, QStringLiteral("Name"));
  bindCheck(chk100_, QStringLiteral("Chk100"));
  // These three boxes are handed to addEntryBox instead of being bound to a column; their values
  // reach the row only through the handlers below.
  addEntryBox(cbSendVersion_);
  addEntryBox(chkMoneyLaw_);
  addEntryBox(chkJuminCheck_);

  // Each handler does nothing unless a row is being entered. It then changes switches_ through its
  // rule function and writes the result with applySwitches, which also refreshes all three boxes,
  // so a switch that the rule changed as well shows at once.
  connect(cbSendVersion_, &QComboBox::activated, this, [this](int index) {
    if (!entering()) return;
    ChooseSendVersion(switches_, index);
    applySwitches();
    // Only list index 1 shows the group; choosing index 0, for example, hides it while its space
    // is kept.
    grpAfterLaw_->setVisible(index == 1);
  });
  connect(chkMoneyLaw_, &QCheckBox::clicked, this, [this](bool on) {
    if (!entering()) return;
    TickMoneyLaw(switches_, on);
    applySwitches();
  });
  connect(chkJuminCheck_, &QCheckBox::clicked, this, [this](bool on) {
    if (!entering()) return;
    TickJuminCheck(switches_, on);
    applySwitches();
  });
  loadBoxes();
  // The group's first visibility follows switches_ as they stand after the boxes are loaded.
  grpAfterLaw_->setVisible(AfterLawGroupShown(switches_));
}

TfmBankCode::~TfmBankCode() { finishOnce(); }

// Rebuilds switches_ from the current row. A closed table gives default switches, and so does a
// row that is neither being inserted nor edited and has no current record (recNo below 0).
// Otherwise the switches come from the version text and the two flags of the row.
void TfmBankCode::boxesLoaded() {
  DbTable& t = table();
  const bool insert = t.state() == DbTable::Insert;
  if (!t.isOpen() || (!insert && t.state() != DbTable::Edit && t.recNo() < 0)) {
    switches_ = BankSwitches{};
  } else {
    const QString version = t.text(QStringLiteral("SENDVERSION"));
    switches_ = BankSwitchesOf(version, t.flag(QStringLiteral("MONEYLAW")), t.flag(QStringLiteral("JUMINCHECK")));
    // A new bank has no layout until the user chooses one.
    if (insert && version.trimmed().isEmpty()) switches_.version = -1;
  }
  showSwitches();
  // In browse mode the group follows the bank shown; while a row is entered
  // only the list choice moves it.
  if (!entering()) grpAfterLaw_->setVisible(AfterLawGroupShown(switches_));
}

void TfmBankCode::showSwitches() {
  // The version index goes straight into the list, so the -1 of a new bank leaves the list with no
  // choice.
  cbSendVersion_->setCurrentIndex(switches_.version);
  chkMoneyLaw_->setChecked(switches_.moneyLaw);
  chkJuminCheck_->setChecked(switches_.juminCheck);
}

void TfmBankCode::applySwitches() {
  // A version of -1 stores nothing in SENDVERSION, leaving the column untouched until a version is
  // chosen. Both flags are stored every time.
  if (switches_.version >= 0) store(QStringLiteral("SENDVERSION"), switches_.versionText());
  store(QStringLiteral("MONEYLAW"), switches_.moneyLaw);
  store(QStringLiteral("JUMINCHECK"), switches_.juminCheck);
  showSwitches();
}

// Appends a row and stores false in five flag columns, two of which have no box in this window. It
// then reloads the boxes so that switches_ follows the new row.
void TfmBankCode::newRow() {
  table().append();
  for (const char* flag : {"Chk100", "ChkJumin", "ChkBankNo", "MONEYLAW", "JUMINCHECK"})
    store(QString::fromLatin1(flag), false);
  loadBoxes();
  edtID_->setFocus();
}

void TfmBankCode::editRow() { edtID_->setFocus(); }

bool TfmBankCode::saveRow() {
  // The switches are checked before anything is posted. A refusal names a focus: JUMINCHECK moves
  // focus to that check box, and any other name moves it to the version list.
  if (std::optional<Refusal> r = CheckBankSwitches(switches_)) {
    InfoBox(r->text);
    (r->focus == QLatin1String("JUMINCHECK") ? static_cast<QWidget*>(chkJuminCheck_) : cbSendVersion_)->setFocus();
    return false;
  }
  // The handler reports a failed post by its error kind under the bank caption and puts focus back
  // on the bank code. A failed post returns false before the bank table is reopened.
  const bool posted = postRow([this](DbError::Kind kind) {
    prompter().message(MsgKind::Error, kBankErrorCaption, SaveErrorText(CodeWindow::Banks, kind), Ok, Ok);
    edtID_->setFocus();
  });
  if (!posted) return false;
  reopenBankTable();
  return true;
}

void TfmBankCode::afterDelete() { reopenBankTable(); }

// Closes and opens the data module's bank table, not banks_. A database error raised while doing
// so is reported and not rethrown, so saveRow still returns true.
void TfmBankCode::reopenBankTable() {
  DbTable& t = dm_.tblBankCode();
  try {
    t.close();
    t.open();
  } catch (const DbError& e) {
    ReportError(e);
  }
}

void TfmBankCode::closing() { banks_->close(); }

// Runs the window modally through the base, with a caption that separates viewing from setting.
void ShowBankCodeWindow(TFbDM& dm, bool readOnly, QWidget* parent) {
  TCodeTableForm::RunModal([&] { return std::make_unique<TfmBankCode>(dm, readOnly, parent); },
                           readOnly ? QStringLiteral("코드보기 - 은행코드") : QStringLiteral("코드설정 - 은행코드"));
}

}  // namespace orvan
