/*
 * Supplies what the card kind adds to the shared lines window: grid columns, header editors, the
 * "자료변환" command, the company lookup, the line check and the search dialog. LinesWindow calls the
 * overridden hooks. Each hook reads the batch kind through kind_: its gubun tags new lines and
 * imports, and its part goes to the search. The batch bank is read once, at construction, and
 * every line check gets it. While a line is being entered, leaving the real-name editor runs
 * LookUpCompany, which fills bank, account, company and card number from the stored company row.
 */
#include "purchase/TfmPurchaseSub.h"

#include <QGridLayout>
#include <QLineEdit>

#include "batches/batchwidgets.h"
#include "common/messages.h"
#include "convert/layoutdialog.h"
#include "convert/layoutkinds.h"
#include "db/fbdm.h"
#include "db/table.h"
#include "purchase/purchaseconvert.h"

namespace orvan {

// Each search entry pairs a label with a column of the lines table and a match mode. The bank
// column uses the Bank mode, and account, company and real-name number use Equals.
TfmFindPrcSub::TfmFindPrcSub(TFbDM& dm, DbTable& lines, const QString& part, QWidget* parent)
    : FieldSearchDialog(dm, lines, part,
                        {{QStringLiteral("은   행   명"), QStringLiteral("BankID"), Bank},
                         {QStringLiteral("계 좌 번 호"), QStringLiteral("BankNo"), Equals},
                         {QStringLiteral("업   체   명"), QStringLiteral("Comp"), Equals},
                         {QStringLiteral("납부자 / 실명번호"), QStringLiteral("SaupNo"), Equals}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindPrcSub"));
}

TfmPurchaseSub::TfmPurchaseSub(TFbDM& dm, const PurchaseKind& kind, QWidget* parent)
    : LinesWindow(dm, PurchaseBusiness(), PurchaseBatchRules(),
                  QStringLiteral("기업 구매/역구매카드 자금이체 - 거래인 정보"), QStringLiteral("PurchaseSub"), parent),
      kind_(kind) {
  setObjectName(QStringLiteral("TfmPurchaseSub"));
  // Only this constructor sets batchBank_, so every checkLine call compares against the bank the
  // batch had when the window was built.
  batchBank_ = ops_.batches().text(QStringLiteral("BankID")).trimmed();
  GridSpec grid;
  grid.objectName = QStringLiteral("GridPurchaseSub");
  // Fields, headings and widths are parallel lists matched by position. The nine pairs here line
  // up with the nine widths below, so a new column needs an entry in both.
  const QList<QPair<const char*, QString>> columns = {
      {"BankName", QStringLiteral("은 행 명")},   {"BankNo", QStringLiteral("계 좌 번 호")},
      {"Amt", QStringLiteral("이 체 금 액")},     {"Comp", QStringLiteral("업 체 명")},
      {"SaupNo", QStringLiteral("실명번호")},     {"JoinNo", QStringLiteral("카드/가맹점번호")},
      {"IcheDate", QStringLiteral("이 체 일 자")}, {"SetDate", QStringLiteral("결 제 일 자")},
      {"Stat", QStringLiteral("  상  태  ")}};
  for (const auto& [field, heading] : columns) {
    grid.fields << QString::fromLatin1(field);
    grid.headings << heading;
  }
  grid.widths = {110, 150, 110, 150, 120, 150, 90, 90, 80};
  build(grid);
}

void TfmPurchaseSub::addCommands(CommandBar& bar) {
  bar.add(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), QKeySequence(Qt::CTRL | Qt::Key_O),
          [this] { BtnConvertClick(); });
}

void TfmPurchaseSub::BtnConvertClick() {
  // While a line is being entered, the convert command does nothing.
  if (entering()) return;
  LayoutDialog dialog(dm_, CatchPrcLayouts(), this);
  RunModal(dialog);
  // Only a result tag of 1 goes on to import. Any other way of closing the layout dialog leaves
  // the lines untouched.
  if (dialog.resultTag() != 1) return;
  const ConversionLayout layout = dialog.layout();
  // No openFile callback is passed. A written error list can still be offered, but the file is
  // never opened from here.
  importLines([&] { ImportPurchaseLines(dm_, batchId(), kind_.gubun, layout, dialog.fileName()); });
}

void TfmPurchaseSub::buildHeader(QGridLayout& g, QWidget& box) {
  // The real-name number is typed first: it fills the rest from the company
  // information.
  QLineEdit* saupNo = addEdit(box, QStringLiteral("SaupNo"), 0);
  // The lookup runs only while entering() is true. Leaving the field while merely browsing lines
  // changes nothing.
  connect(saupNo, &QLineEdit::editingFinished, this, [this] {
    if (entering()) LookUpCompany();
  });
  // Every place() call uses an even column. The odd columns 1, 3 and 5 are the ones stretched at
  // the end.
  place(g, 0, 0, QStringLiteral("은 행 코 드"), addBankBoxes(box, QStringLiteral("BankID")));
  place(g, 0, 2, QStringLiteral("계 좌 번 호"), addEdit(box, QStringLiteral("BankNo"), 0));
  place(g, 0, 4, QStringLiteral("실 명 번 호"), saupNo);
  place(g, 1, 0, QStringLiteral("업   체   명"), addEdit(box, QStringLiteral("Comp"), 0));
  place(g, 1, 2, QStringLiteral("가맹점/카드번호"), addEdit(box, QStringLiteral("JoinNo"), 0));
  place(g, 1, 4, QStringLiteral("이 체 일 자"), addDate(box, QStringLiteral("IcheDate")));
  place(g, 2, 0, QStringLiteral("대금결제일"), addDate(box, QStringLiteral("SetDate")));
  place(g, 2, 2, QStringLiteral("할 부 기 간"), addEdit(box, QStringLiteral("AllotTerm"), 2));
  place(g, 2, 4, QStringLiteral("이 체 금 액"), addEdit(box, QStringLiteral("Amt"), 13));
  place(g, 3, 0, QStringLiteral("주 류 금 액"), addEdit(box, QStringLiteral("JooruAmt"), 10));
  place(g, 3, 2, QStringLiteral("비주류 금액"), addEdit(box, QStringLiteral("NJooruAmt"), 10));
  place(g, 3, 4, QStringLiteral("한 도 잔 액"), addEdit(box, QStringLiteral("LimitAmt"), 10));
  place(g, 4, 0, QStringLiteral("CMS 코 드"), addEdit(box, QStringLiteral("CMSCd"), 10));
  place(g, 4, 2, QStringLiteral("고객사용영역"), addEdit(box, QStringLiteral("Comment"), 10));
  place(g, 4, 4, QStringLiteral("거래선구분"), addEdit(box, QStringLiteral("ExcGbn"), 10));
  place(g, 5, 0, QStringLiteral("업 체 구 분"), addEdit(box, QStringLiteral("CorpGbn"), 10));
  place(g, 5, 2, QStringLiteral("처 리 여 부"), addEdit(box, QStringLiteral("Stat"), 0, true));
  place(g, 5, 4, QStringLiteral("불 능 사 유"), addEdit(box, QStringLiteral("ResultName"), 0, true));
  for (int c : {1, 3, 5}) g.setColumnStretch(c, 1);
}

// A database error is reported and returns false, the same as a number with no company. The return
// value alone cannot tell the two apart.
bool TfmPurchaseSub::LookUpCompany() {
  std::optional<CardCompany> company;
  try {
    company = FindCardCompany(dm_, edit(QStringLiteral("SaupNo"))->text());
  } catch (const DbError& e) {
    ReportError(e);
    return false;
  }
  if (!company) return false;
  edit(QStringLiteral("BankID"))->setText(company->bankId);
  // The bank-name box is set to the entry whose text is the company bank's name. When findText
  // finds nothing it returns -1, and std::max turns that into the first entry.
  if (bankNameBox()) bankNameBox()->setCurrentIndex(std::max(0, bankNameBox()->findText(dm_.BankName(company->bankId))));
  edit(QStringLiteral("BankNo"))->setText(company->bankNo);
  edit(QStringLiteral("Comp"))->setText(company->comp);
  edit(QStringLiteral("JoinNo"))->setText(company->joinNo);
  edit(QStringLiteral("SetDate"))->setFocus();
  return true;
}

// Each new line carries the window's gubun, so lines of the two card kinds can be told apart.
void TfmPurchaseSub::newLineDefaults() { lines_.setValue(QStringLiteral("Gubun"), kind_.gubun); }

// The entered values are copied into a PurchaseLineEntry and checked against the batch bank. The
// entry's bank and real-name number are written back into the row and the editor only when the
// check passes, so a failed check keeps what the user typed.
EntryCheck TfmPurchaseSub::checkLine(QVariantHash& values) {
  PurchaseLineEntry e;
  e.bank = values.value(QStringLiteral("BankID")).toString();
  e.account = values.value(QStringLiteral("BankNo")).toString();
  e.amount = values.value(QStringLiteral("Amt")).toLongLong();
  e.saupNo = values.value(QStringLiteral("SaupNo")).toString();
  e.icheDate = values.value(QStringLiteral("IcheDate")).toDate();
  const EntryCheck check = CheckPurchaseLineEntry(dm_, batchBank_, e);
  if (check.ok()) {
    values.insert(QStringLiteral("BankID"), e.bank);
    values.insert(QStringLiteral("SaupNo"), e.saupNo);
    edit(QStringLiteral("SaupNo"))->setText(e.saupNo);
  }
  return check;
}

std::unique_ptr<QDialog> TfmPurchaseSub::searchDialog() {
  return std::make_unique<TfmFindPrcSub>(dm_, lines_, kind_.part, this);
}

}  // namespace orvan
