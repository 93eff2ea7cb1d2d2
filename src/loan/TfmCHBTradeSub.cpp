/*
 * Specialises the shared lines window for the invoice lines of one loan batch, stored in
 * CHBTradeSub. buildHeader creates the entry boxes. The three lists write hidden boxes bound to
 * their fields, and Gate objects together with applyApproval keep the loan boxes, the refusal code
 * and its text enabled only as the approval (SungIn) allows. The constructor tracks the business
 * number of the current line so that newLineDefaults can carry it into the next new line.
 * checkLine normalises the numbers and clears the fields the approval rules out before handing the
 * line to CheckLoanLineEntry.
 */
#include "loan/TfmCHBTradeSub.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>

#include "batches/batchwidgets.h"
#include "convert/layoutdialog.h"
#include "convert/layoutkinds.h"
#include "business/business.h"
#include "common/messages.h"
#include "db/table.h"
#include "loan/loanconvert.h"
#include "loan/loanops.h"
#include "platform/clock.h"

namespace orvan {

namespace {
// Keeps a box closed while its rule says so, whatever the shared window's
// modes switch: the base opens every box of a line being entered.
class Gate : public QObject {
 public:
  // Parented to the box, so it is deleted with it; from here on the filter sees every event of the
  // box.
  Gate(QWidget* box, std::function<bool()> open) : QObject(box), open_(std::move(open)) { box->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = static_cast<QWidget*>(watched);
    // Only a switch to enabled is undone, and only while the rule says closed; the
    // setEnabled(false) raises another EnabledChange, but the box is disabled by then, so it does
    // not repeat.
    if (event->type() == QEvent::EnabledChange && w->isEnabled() && !open_()) w->setEnabled(false);
    // Returning false lets the event go on to the box as usual.
    return false;
  }

 private:
  std::function<bool()> open_;
};

// Drops every hyphen, then the surrounding spaces: " 123-45-67890 " becomes "1234567890".
QString plainNumber(const QString& s) { return QString(s).remove(QLatin1Char('-')).trimmed(); }
}  // namespace

TfmFindCHBTradeSub::TfmFindCHBTradeSub(TFbDM& dm, DbTable& lines, QWidget* parent)
    : FieldSearchDialog(dm, lines, LoanBusiness().part,
                        {{QStringLiteral("판매사사업자번호"), QStringLiteral("SubNo"), Contains},
                         {QStringLiteral("세금계산서번호"), QStringLiteral("TaxNo"), Contains},
                         {QStringLiteral("세금계산서발급일"), QStringLiteral("TaxDt"), Dates},
                         {QStringLiteral("대표품목"), QStringLiteral("GoodsName"), Contains},
                         {QStringLiteral("대출상환만기일"), QStringLiteral("DaeChulLstDt"), Dates}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindCHBTradeSub"));
}

TfmCHBTradeSub::TfmCHBTradeSub(TFbDM& dm, QWidget* parent)
    : LinesWindow(dm, LoanBusiness(), LoanBatchRules(), QStringLiteral("기업구매자금대출 정보 - 거래인 정보"),
                  QStringLiteral("CHBTradeSub"), parent) {
  setObjectName(QStringLiteral("TfmCHBTradeSub"));
  GridSpec grid;
  grid.objectName = QStringLiteral("GridCHBTradeSub");
  const QList<QPair<const char*, QString>> columns = {
      {"MainNo", QStringLiteral("구매사사업자번호")}, {"SubNo", QStringLiteral("판매사사업자번호")},
      {"TaxNo", QStringLiteral("세금계산서번호")},    {"GoodsName", QStringLiteral("대표품목")},
      {"CodeH", QStringLiteral("결과코드")},          {"Result", QStringLiteral("처리내용")},
      {"Stat", QStringLiteral("상태")}};
  for (const auto& [field, heading] : columns) {
    grid.fields << QString::fromLatin1(field);
    grid.headings << heading;
  }
  grid.widths = {130, 130, 130, 200, 80, 200, 70};
  // Only the four identifying columns get a sort order.
  for (const char* f : {"MainNo", "SubNo", "TaxNo", "GoodsName"})
    grid.orders.insert(QString::fromLatin1(f), QString::fromLatin1(f));
  build(grid);
  // A new line starts with the business number of the line that was current.
  auto remember = [this] {
    // Skipped while a line is being entered and when recNo is negative, so only a line that was
    // current outside entry supplies the number to carry over.
    if (!entering() && lines_.recNo() >= 0) lastMainNo_ = lines_.text(QStringLiteral("MainNo"));
  };
  connect(&lines_, &DbTable::currentChanged, this, remember);
  // Called once by hand for the line current when the window opens, since the connection only
  // covers later moves.
  remember();
}

QComboBox* TfmCHBTradeSub::list(QWidget& box, const QString& field, const QList<QPair<QString, QString>>& items) {
  // The list writes its bound box, which stays out of sight; the box, as
  // the line shows it, selects the list's entry.
  QLineEdit* code = addEdit(box, field, 0);
  // Width 0 and hidden: the combo box placed instead is the only way to edit the field.
  code->hide();
  auto* combo = new QComboBox(&box);
  combo->setObjectName(QStringLiteral("cb") + field);
  for (const auto& [value, text] : items) combo->addItem(text, value);
  // activated fires only on a user's choice, so writing the hidden box here does not loop with the
  // textChanged handler below, whose setCurrentIndex does not emit it.
  connect(combo, qOverload<int>(&QComboBox::activated), code, [combo, code](int index) {
    code->setText(combo->itemData(index).toString());
  });
  connect(code, &QLineEdit::textChanged, combo, [combo, field](const QString& value) {
    QString v = value.trimmed();
    // Leading zeros are dropped before the lookup: "007" becomes "7" and "000" stops at "0".
    // SungIn keeps its zeros.
    if (field != QLatin1String("SungIn"))
      while (v.startsWith(QLatin1Char('0')) && v.size() > 1) v.remove(0, 1);
    // A NotCode of "0" (or "000") becomes empty, so findData looks for an item with empty data; if
    // there is none, index -1 leaves the list blank.
    if (field == QLatin1String("NotCode") && v == QLatin1String("0")) v.clear();
    combo->setCurrentIndex(combo->findData(v));
  });
  FollowEnabled(code, combo);
  return combo;
}

void TfmCHBTradeSub::addCommands(CommandBar& bar) {
  // Adds the conversion command, also reachable with Ctrl+O.
  bar.add(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), QKeySequence(Qt::CTRL | Qt::Key_O),
          [this] { BtnConvertClick(); });
}

void TfmCHBTradeSub::BtnConvertClick() {
  // Ignored while a line is being entered. Only a dialog closed with result tag 1 goes on to
  // import the chosen file into the current batch with the chosen layout.
  if (entering()) return;
  LayoutDialog dialog(dm_, CatchCHBTradeLayouts(), this);
  RunModal(dialog);
  if (dialog.resultTag() != 1) return;
  const ConversionLayout layout = dialog.layout();
  importLines([&] { ImportLoanLines(dm_, batchId(), layout, dialog.fileName()); });
}

void TfmCHBTradeSub::buildHeader(QGridLayout& g, QWidget& box) {
  QLineEdit* mainNo = addEdit(box, QStringLiteral("MainNo"), 20);
  QLineEdit* subNo = addEdit(box, QStringLiteral("SubNo"), 20);
  // For the two business numbers, one direction leaves the text as it is and the other strips
  // hyphens with plainNumber; checkLine strips them again before checking.
  for (QLineEdit* e : {mainNo, subNo}) reformat(e, [](const QString& s) { return s; }, plainNumber);
  QLineEdit* taxNo = addEdit(box, QStringLiteral("TaxNo"), 20);
  taxKinds_ = list(box, QStringLiteral("TaxGubun"), LoanInvoiceKinds());
  QLineEdit* taxDt = addDate(box, QStringLiteral("TaxDt"));
  QLineEdit* taxMoney = addEdit(box, QStringLiteral("TaxMoney"), 15);
  QLineEdit* goods = addEdit(box, QStringLiteral("GoodsName"), 0);
  QLineEdit* rfndF = addDate(box, QStringLiteral("RfndFDt"));
  QLineEdit* rfndT = addDate(box, QStringLiteral("RfndTDt"));
  QLineEdit* rfndPrice = addEdit(box, QStringLiteral("RfndPrice"), 15);
  QLineEdit* tranDt = addDate(box, QStringLiteral("TranDt"));
  approvals_ = list(box, QStringLiteral("SungIn"), LoanApprovals());
  QLineEdit* loanAccount = addEdit(box, QStringLiteral("DaeChulBNo"), 20);
  QLineEdit* loanPrice = addEdit(box, QStringLiteral("DaeChulPrice"), 15);
  QLineEdit* loanDue = addDate(box, QStringLiteral("DaeChulLstDt"));
  QLineEdit* payAccount = addEdit(box, QStringLiteral("JiGubBNo"), 20);
  refusals_ = list(box, QStringLiteral("NotCode"), LoanRefusalReasons());
  QLineEdit* refusalText = addEdit(box, QStringLiteral("NotRslt"), 0);
  // Both accounts are shown as the bank writes them, hyphenated.
  for (QLineEdit* e : {loanAccount, payAccount}) reformat(e, LoanAccountShown, LoanAccountShown);

  // Reads the hidden SungIn box at every call, so each Gate tests the approval as it stands when a
  // box is about to open.
  auto sungIn = [this] { return edit(QStringLiteral("SungIn"))->text(); };
  for (QLineEdit* e : {loanAccount, loanPrice, loanDue})
    new Gate(e, [sungIn] { return LoanBoxesOpen(sungIn()); });
  // This Gate sits on the hidden NotCode box, not on the refusal list shown for it.
  new Gate(edit(QStringLiteral("NotCode")), [sungIn] { return RefusalListOpen(sungIn()); });
  new Gate(refusalText, [this, sungIn] { return RefusalTextOpen(sungIn(), edit(QStringLiteral("NotCode"))->text()); });

  // Choosing an approval opens its boxes and drops a refusal it no longer has.
  connect(approvals_, qOverload<int>(&QComboBox::activated), this, [this] {
    // The list's own activated handler, connected first in list, has already written the new code,
    // so this reads the choice just made; a refusal the approval no longer allows is dropped along
    // with its text.
    if (!RefusalListOpen(edit(QStringLiteral("SungIn"))->text())) {
      edit(QStringLiteral("NotCode"))->clear();
      edit(QStringLiteral("NotRslt"))->clear();
    }
    applyApproval();
  });
  connect(refusals_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    // Index 0, the list's first entry, or no entry empties the refusal text.
    if (index <= 0) edit(QStringLiteral("NotRslt"))->clear();
    applyApproval();
  });

  place(g, 0, 0, QStringLiteral("구매사업자번호"), mainNo);
  place(g, 0, 2, QStringLiteral("판매사업자번호"), subNo);
  place(g, 0, 4, QStringLiteral("세금계산서 번호"), taxNo);
  place(g, 1, 0, QStringLiteral("세금계산서 구분"), taxKinds_);
  place(g, 1, 2, QStringLiteral("세금계산서작성일"), taxDt);
  place(g, 1, 4, QStringLiteral("총 공급가액"), taxMoney);
  place(g, 2, 0, QStringLiteral("대표 품목"), goods);
  place(g, 2, 2, QStringLiteral("환 어음 발행일"), rfndF);
  place(g, 2, 4, QStringLiteral("환 어음 제시일"), rfndT);
  place(g, 3, 0, QStringLiteral("환 어음 금액"), rfndPrice);
  place(g, 3, 2, QStringLiteral("구매대금 지급일"), tranDt);
  place(g, 3, 4, QStringLiteral("승인 구분"), approvals_);
  place(g, 4, 0, QStringLiteral("대출 계좌번호"), loanAccount);
  place(g, 4, 2, QStringLiteral("대출 금액"), loanPrice);
  place(g, 4, 4, QStringLiteral("대출 상환 만기일"), loanDue);
  place(g, 5, 0, QStringLiteral("지급 계좌번호"), payAccount);
  place(g, 5, 2, QStringLiteral("거절사유코드"), refusals_);
  place(g, 5, 4, QStringLiteral("거절사유내용"), refusalText);
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
}

void TfmCHBTradeSub::applyApproval() {
  // Sets the states outright by the same three rules the Gates use: outside entry each of these
  // boxes is disabled, and during entry each opens as its rule allows.
  const QString sungIn = edit(QStringLiteral("SungIn"))->text();
  const bool entry = entering();
  for (const char* f : {"DaeChulBNo", "DaeChulPrice", "DaeChulLstDt"})
    edit(QString::fromLatin1(f))->setEnabled(entry && LoanBoxesOpen(sungIn));
  edit(QStringLiteral("NotCode"))->setEnabled(entry && RefusalListOpen(sungIn));
  edit(QStringLiteral("NotRslt"))->setEnabled(entry && RefusalTextOpen(sungIn, edit(QStringLiteral("NotCode"))->text()));
}

void TfmCHBTradeSub::newLineDefaults() {
  // An empty lastMainNo_ leaves MainNo untouched.
  if (!lastMainNo_.isEmpty()) lines_.setValue(QStringLiteral("MainNo"), lastMainNo_);
  lines_.setValue(QStringLiteral("TaxGubun"), QStringLiteral("0"));
  lines_.setValue(QStringLiteral("SungIn"), QStringLiteral("1"));
  for (const char* f : {"TaxMoney", "DaeChulPrice", "RfndPrice"}) lines_.setValue(QString::fromLatin1(f), 0);
  lines_.setValue(QStringLiteral("RfndFDt"), Today());
  lines_.setValue(QStringLiteral("RfndTDt"), Today());
  // The purchase payment day defaults to tomorrow; the two bill dates default to today.
  lines_.setValue(QStringLiteral("TranDt"), Today().addDays(1));
  lines_.setValue(QStringLiteral("NotCode"), QString());
  lines_.setValue(QStringLiteral("NotRslt"), QString());
}

EntryCheck TfmCHBTradeSub::checkLine(QVariantHash& values) {
  auto text = [&](const char* f) { return values.value(QString::fromLatin1(f)).toString().trimmed(); };
  // toLongLong gives 0 for a missing or non-numeric value.
  auto amount = [&](const char* f) { return values.value(QString::fromLatin1(f)).toLongLong(); };
  auto date = [&](const char* f) {
    const QVariant v = values.value(QString::fromLatin1(f));
    // Only a QDate value counts; any other type, or a missing field, gives a null date for the
    // check to judge.
    return v.typeId() == QMetaType::QDate ? v.toDate() : QDate();
  };
  // Normalised inside values itself, so the saved values and the checked entry agree:
  // "123-45-67890" is stored as "1234567890".
  for (const char* f : {"MainNo", "SubNo"}) values.insert(QString::fromLatin1(f), plainNumber(text(f)));
  for (const char* f : {"DaeChulBNo", "JiGubBNo"}) values.insert(QString::fromLatin1(f), LoanAccountShown(text(f)));
  LoanLineEntry e;
  e.mainNo = text("MainNo");
  e.subNo = text("SubNo");
  e.taxNo = text("TaxNo");
  e.goodsName = text("GoodsName");
  e.sungIn = text("SungIn");
  e.notCode = text("NotCode");
  e.loanAccount = text("DaeChulBNo");
  e.payAccount = text("JiGubBNo");
  e.taxMoney = amount("TaxMoney");
  e.rfndPrice = amount("RfndPrice");
  e.loanPrice = amount("DaeChulPrice");
  e.taxDt = date("TaxDt");
  e.rfndFDt = date("RfndFDt");
  e.rfndTDt = date("RfndTDt");
  e.tranDt = date("TranDt");
  e.loanDue = date("DaeChulLstDt");
  // Without a loan the loan boxes hold nothing; without a refusal, no reason.
  if (!LoanBoxesOpen(e.sungIn)) {
    values.insert(QStringLiteral("DaeChulBNo"), QString());
    values.insert(QStringLiteral("DaeChulPrice"), 0);
    values.insert(QStringLiteral("DaeChulLstDt"), QDate());
  }
  if (!RefusalListOpen(e.sungIn)) {
    values.insert(QStringLiteral("NotCode"), QString());
    values.insert(QStringLiteral("NotRslt"), QString());
  }
  // Any question the check raises is put to the user as a yes/no box.
  return CheckLoanLineEntry(e, Today(), [](const QString& q) { return AskYesNo(q); });
}

std::unique_ptr<QDialog> TfmCHBTradeSub::searchDialog() {
  return std::make_unique<TfmFindCHBTradeSub>(dm_, lines_, this);
}

}  // namespace orvan
