/*
 * Builds the institution editor on the shared code-table form: lookup combo boxes and line edits
 * bound to fields of the institution table, a grid of selected columns, and placeholder hints.
 * While a row is being entered, choosing a bank fills in the bank ID and file names from
 * InstitutionAutoFill. Choosing a bank or a work kind also runs applyAccountRule, which empties
 * and closes the account box when the pair takes no account. The account box drops its hyphens on
 * focus-in and gets them back on focus-out. saveRow repeats that focus-out step, checks the entry
 * with CheckInstitutionEntry, writes back the checked account and posts the row.
 */
#include "maint/TfmKiGwan.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/messages.h"
#include "db/accountno.h"
#include "db/fbdm.h"
#include "maint/codetables.h"

namespace orvan {

namespace {
// Adds each choice's text, keeps its value as item data, and leaves nothing selected, so a fresh
// form shows no preselected value.
QComboBox* lookup(QWidget* parent, const QString& name, const Choices& choices) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const auto& [value, text] : choices) c->addItem(text, value);
  c->setCurrentIndex(-1);
  return c;
}
}  // namespace

TfmKiGwan::TfmKiGwan(TFbDM& dm, bool readOnly, QWidget* parent) : TCodeTableForm(dm, readOnly, parent) {
  setObjectName(QStringLiteral("fmKiGwan"));
  setWindowTitle(QStringLiteral("기관 코드 설정"));
  resize(780, 600);

  DbTable& kigwan = dm_.tblKiGwan();
  // The work-kind and bank names of the grid come from these two.
  for (DbTable* t : {&dm_.tblCodeP(), &dm_.tblBankCode(), &kigwan})
    if (!t->isOpen()) t->open();

  QWidget* panel = nullptr;
  QGridLayout* g = newPanel(&panel);
  // Creates a box on the panel under the given object name; a width of zero or less leaves its
  // width free.
  auto edit = [panel](const QString& name, int width) {
    auto* e = new QLineEdit(panel);
    e->setObjectName(name);
    if (width > 0) e->setFixedWidth(width);
    return e;
  };
  cbPart_ = lookup(panel, QStringLiteral("cbPart"), WorkKindChoices(dm_.db()));
  cbPart_->setMinimumWidth(180);
  edtKiGwanName_ = edit(QStringLiteral("edtKiGwanName"), 180);
  edtPass_ = edit(QStringLiteral("edtPass"), 110);
  edtPass_->setEchoMode(QLineEdit::Password);
  edtPass_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  cbBank_ = lookup(panel, QStringLiteral("cbBank"), BankChoices(dm_.db()));
  cbBank_->setMinimumWidth(180);
  edtBankNo_ = edit(QStringLiteral("edtBankNo"), 180);
  edtLocalBank_ = edit(QStringLiteral("edtLocalBank"), 80);
  edtCorCode_ = edit(QStringLiteral("edtCorCode"), 110);
  edtBCode_ = edit(QStringLiteral("edtBCode"), 110);
  edtSendName_ = edit(QStringLiteral("edtSendName"), 80);
  edtRecvName_ = edit(QStringLiteral("edtRecvName"), 80);

  const QList<QPair<QString, QWidget*>> left = {
      {QStringLiteral("작 업 구 분"), cbPart_},  {QStringLiteral("기  관  명"), edtKiGwanName_},
      {QStringLiteral("비 밀 번 호"), edtPass_}, {QStringLiteral("은  행  명"), cbBank_},
      {QStringLiteral("계 좌 번 호"), edtBankNo_}, {QStringLiteral("지 점 번 호"), edtLocalBank_}};
  const QList<QPair<QString, QWidget*>> right = {{QStringLiteral("업 체 코 드"), edtCorCode_},
                                                 {QStringLiteral("은 행 ID"), edtBCode_},
                                                 {QStringLiteral("송신파일명"), edtSendName_},
                                                 {QStringLiteral("수신파일명"), edtRecvName_}};
  addRows(g, left);
  addRows(g, right, 3);
  // Column 2 is kept at least 24 px wide as a gap between the left and right halves.
  g->setColumnMinimumWidth(2, 24);

  grpConsent_ = new QGroupBox(QStringLiteral("출금동의신청"), panel);
  grpConsent_->setObjectName(QStringLiteral("grpConsent"));
  auto* cg = new QGridLayout(grpConsent_);
  cg->setHorizontalSpacing(10);
  edtRegisterOut_ = edit(QStringLiteral("edtRegisterOut"), 80);
  edtRegisterIn_ = edit(QStringLiteral("edtRegisterIn"), 80);
  edtRegisterSendKiGwan_ = edit(QStringLiteral("edtRegisterSendKiGwan"), 110);
  cbAuthSendType_ = new QComboBox(grpConsent_);
  cbAuthSendType_->setObjectName(QStringLiteral("cbAuthSendType"));
  cbAuthSendType_->addItems({QStringLiteral("제출"), QStringLiteral("일부면제"), QStringLiteral("면제")});
  cbAuthSendType_->setCurrentIndex(-1);
  cbAuthSendType_->setMinimumWidth(110);
  const QList<QPair<QString, QWidget*>> consent = {{QStringLiteral("송신파일명"), edtRegisterOut_},
                                                   {QStringLiteral("수신파일명"), edtRegisterIn_},
                                                   {QStringLiteral("전송기관코드"), edtRegisterSendKiGwan_},
                                                   {QStringLiteral("증빙제출구분"), cbAuthSendType_}};
  // Places two consent boxes per row: item i goes to row i/2, with its label at column (i%2)*3 and
  // its box one column to the right. For example, i = 3 puts its label at row 1, column 3 and its
  // box at column 4, leaving column 2 as the gap.
  for (int i = 0; i < consent.size(); ++i) {
    cg->addWidget(new QLabel(consent[i].first, grpConsent_), i / 2, (i % 2) * 3);
    cg->addWidget(consent[i].second, i / 2, (i % 2) * 3 + 1, Qt::AlignLeft);
  }
  cg->setColumnMinimumWidth(2, 24);
  cg->setColumnStretch(5, 1);
  // What each box wants, shown in it while it is empty: a new customer
  // copies these values from the bank's contract.
  const struct {
    QLineEdit* box;
    const char* example;
    const char* hint;
  } hints[] = {
      {edtKiGwanName_, "예: 본사 급여", "목록에 보일 이름 (한글 10자 이내)"},
      {edtPass_, "은행 비밀번호", "은행에 등록한 이체 비밀번호"},
      {edtBankNo_, "예: 123-456789-012", "출금 또는 입금 모계좌 번호 (- 는 있어도 없어도 됩니다)"},
      {edtLocalBank_, "예: 001", "모계좌의 지점 번호"},
      {edtCorCode_, "예: 1234567890", "은행이 부여한 업체 코드 (10자 이내)"},
      {edtBCode_, "예: CHBBANK", "은행이 부여한 은행 ID (7자 이내)"},
      {edtSendName_, "예: JH200", "은행이 정한 송신 파일명 (5자 이내)"},
      {edtRecvName_, "예: JH201", "은행이 정한 수신 파일명 (5자 이내)"},
      {edtRegisterOut_, "예: JH400", "출금동의 송신 파일명"},
      {edtRegisterIn_, "예: JH401", "출금동의 수신 파일명"},
      {edtRegisterSendKiGwan_, "예: 9912345678", "출금동의 전송 기관 코드"},
  };
  for (const auto& h : hints) {
    h.box->setPlaceholderText(QString::fromUtf8(h.example));
    h.box->setToolTip(QString::fromUtf8(h.hint));
  }
  // The consent group spans six columns, starting at the row index equal to the number of
  // left-hand rows (6).
  g->addWidget(grpConsent_, static_cast<int>(left.size()), 0, 1, 6);
  g->setColumnStretch(5, 1);
  body()->addWidget(panel);

  setTable(&kigwan,
           {QStringLiteral("PartName"), QStringLiteral("KiGwanName"), QStringLiteral("BankName"),
            QStringLiteral("BankNo"), QStringLiteral("SendName"), QStringLiteral("RecvName")},
           {QStringLiteral("작업구분"), QString(), QStringLiteral("은 행 명"), QString(), QString(), QString()});
  setColumnWidths({130, 150, 120, 160, 80});

  bindValue(cbPart_, QStringLiteral("Part"));
  bindText(edtKiGwanName_, QStringLiteral("KiGwanName"));
  bindText(edtPass_, QStringLiteral("Pass"));
  bindValue(cbBank_, QStringLiteral("BankID"));
  bindText(edtBankNo_, QStringLiteral("BankNo"));
  bindText(edtLocalBank_, QStringLiteral("LocalBank"));
  bindText(edtCorCode_, QStringLiteral("CorCode"));
  bindText(edtBCode_, QStringLiteral("BCode"));
  bindText(edtSendName_, QStringLiteral("SendName"));
  bindText(edtRecvName_, QStringLiteral("RecvName"));
  bindText(edtRegisterOut_, QStringLiteral("TREGISTEROUT"));
  bindText(edtRegisterIn_, QStringLiteral("TREGISTERIN"));
  bindText(edtRegisterSendKiGwan_, QStringLiteral("REGISTER_SENDKIGWAN"));
  // The evidence-type combo is bound by item text because its items were added by text alone and
  // carry no item data.
  bindItemText(cbAuthSendType_, QStringLiteral("AUTHSENDTYPE"));
  limitBytes(edtBCode_, 7);
  limitBytes(edtSendName_, 5);
  limitBytes(edtRecvName_, 5);

  // activated is emitted only for a user's choice, not for index changes made in code, so loading
  // a row into the boxes does not trigger auto-fill or the account rule.
  connect(cbBank_, &QComboBox::activated, this, [this] { bankChosen(); });
  connect(cbPart_, &QComboBox::activated, this, [this] { applyAccountRule(); });
  loadBoxes();
}

TfmKiGwan::~TfmKiGwan() { finishOnce(); }

// A combo with nothing selected (index -1) yields an empty string rather than the data of some
// item.
QString TfmKiGwan::currentPart() const { return cbPart_->currentIndex() < 0 ? QString() : cbPart_->currentData().toString(); }
QString TfmKiGwan::currentBank() const { return cbBank_->currentIndex() < 0 ? QString() : cbBank_->currentData().toString(); }

bool TfmKiGwan::eventFilter(QObject* watched, QEvent* event) {
  // Only the account box's focus changes are handled here; every event still goes on to the base
  // filter.
  if (watched == edtBankNo_ && edtBankNo_) {
    if (event->type() == QEvent::FocusIn) accountFocusIn();
    if (event->type() == QEvent::FocusOut) accountFocusOut();
  }
  return TCodeTableForm::eventFilter(watched, event);
}

void TfmKiGwan::accountFocusIn() {
  accountEditing_ = true;
  // Hyphens are stripped for editing only while a row is being entered.
  if (entering()) edtBankNo_->setText(StripHyphens(edtBankNo_->text()));
}

void TfmKiGwan::accountFocusOut() {
  accountEditing_ = false;
  // Hyphens are added back only when a bank is chosen and the account is not blank, because the
  // grouping is looked up by bank; otherwise the text stays as typed.
  if (entering() && !currentBank().isEmpty() && !edtBankNo_->text().trimmed().isEmpty())
    edtBankNo_->setText(HyphenateAccountNo(currentBank(), edtBankNo_->text()));
}

void TfmKiGwan::bankChosen() {
  if (!entering()) return;
  // The bank ID and both file names are overwritten only when the work-kind and bank pair has a
  // known set; the account rule runs in either case.
  if (std::optional<InstitutionFiles> f = InstitutionAutoFill(currentPart(), currentBank())) {
    edtBCode_->setText(f->bcode);
    edtSendName_->setText(f->sendName);
    edtRecvName_->setText(f->recvName);
  }
  applyAccountRule();
}

void TfmKiGwan::applyAccountRule() {
  if (!entering()) return;
  // For a pair that takes no account, the account is emptied and closed and focus moves on to the
  // branch box. Otherwise the box reopens unless the form is read-only.
  if (InstitutionWithoutAccount(currentPart(), currentBank())) {
    edtBankNo_->clear();
    edtBankNo_->setEnabled(false);
    edtLocalBank_->setFocus();
  } else {
    edtBankNo_->setEnabled(!readOnly());
  }
}

void TfmKiGwan::activated() { table().first(); }

// A new row defaults its work kind to "1" and takes its id from NextKiGwanId before the boxes are
// refreshed from it.
void TfmKiGwan::newRow() {
  table().append();
  store(QStringLiteral("Part"), QStringLiteral("1"));
  store(QStringLiteral("KiGwanID"), NextKiGwanId(dm_.db()));
  loadBoxes();
  cbPart_->setFocus();
}

void TfmKiGwan::editRow() {
  // A row without an account keeps its box closed while it is edited.
  edtBankNo_->setEnabled(!readOnly() && !InstitutionWithoutAccount(currentPart(), currentBank()));
  cbPart_->setFocus();
}

// Maps the field named by a refusal to the box that should get focus; any field not listed here,
// the account included, falls back to the account box.
QWidget* TfmKiGwan::boxOf(const QString& field) const {
  if (field == QLatin1String("BankID")) return cbBank_;
  if (field == QLatin1String("Pass")) return edtPass_;
  if (field == QLatin1String("BCode")) return edtBCode_;
  if (field == QLatin1String("RecvName")) return edtRecvName_;
  if (field == QLatin1String("SendName")) return edtSendName_;
  return edtBankNo_;
}

bool TfmKiGwan::saveRow() {
  cbPart_->setFocus();
  // The focus change hyphenates the account; an inactive window gets no
  // focus events, so finish the account's editing here as well.
  if (accountEditing_) accountFocusOut();
  // The checker receives work kind, bank, password, bank ID, receive name, account and send name
  // in that order. Refuse names the field to focus; AskAccount asks the user to confirm the
  // account before anything is saved.
  const InstitutionVerdict v = CheckInstitutionEntry(
      {currentPart(), currentBank(), edtPass_->text(), edtBCode_->text(), edtRecvName_->text(), edtBankNo_->text(),
       edtSendName_->text()});
  if (v.kind == InstitutionVerdict::Refuse) {
    InfoBox(v.refusal.text);
    boxOf(v.refusal.focus)->setFocus();
    return false;
  }
  if (v.kind == InstitutionVerdict::AskAccount && !AskYesNo(v.refusal.text)) {
    edtBankNo_->setFocus();
    return false;
  }
  // The checker's form of the account is put back into its box before posting, so the bound box
  // holds that form when the row is saved.
  edtBankNo_->setText(v.account);
  // A failed post is reported with the institutions window's error text for that kind of error.
  return postRow([](DbError::Kind kind) { InfoBox(SaveErrorText(CodeWindow::Institutions, kind)); });
}

void ShowKiGwanWindow(TFbDM& dm, bool readOnly, const QString& caption, QWidget* parent) {
  // Setting mode keeps the window's own caption.
  TCodeTableForm::RunModal([&] { return std::make_unique<TfmKiGwan>(dm, readOnly, parent); },
                           readOnly ? caption : QString());
}

}  // namespace orvan
