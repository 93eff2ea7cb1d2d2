/*
 * Specializes the shared lines window for the claims of one e-receivable batch. The constructor
 * lays out a nine-column grid, and addCommands adds the conversion command. buildHeader builds the
 * editors, including a hidden Gubun edit that a visible kind list mirrors in both directions.
 * checkLine gives the entry check a typed copy of the values and writes the hyphenated settlement
 * account back into the values. BtnConvertClick imports claims from a company file into the
 * current batch.
 */
#include "receivable/TfmCTradeSub.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include "batches/batchwidgets.h"
#include "convert/layoutdialog.h"
#include "convert/layoutkinds.h"
#include "business/business.h"
#include "db/accountno.h"
#include "db/table.h"
#include "receivable/receivableconvert.h"
#include "receivable/receivableops.h"

namespace orvan {

// Claim number, business number and settlement account match on containment and the due date as a
// date, all within the receivable part.
TfmFindCTradeSub::TfmFindCTradeSub(TFbDM& dm, DbTable& lines, QWidget* parent)
    : FieldSearchDialog(dm, lines, ReceivableBusiness().part,
                        {{QStringLiteral("외상채권번호"), QStringLiteral("YSangNo"), Contains},
                         {QStringLiteral("사업자번호"), QStringLiteral("SaNo"), Contains},
                         {QStringLiteral("결제계좌번호"), QStringLiteral("ResultBankNo"), Contains},
                         {QStringLiteral("만기일자"), QStringLiteral("EndDate"), Dates}},
                        parent) {
  setObjectName(QStringLiteral("TfmFindCTradeSub"));
}

TfmCTradeSub::TfmCTradeSub(TFbDM& dm, QWidget* parent)
    : LinesWindow(dm, ReceivableBusiness(), ReceivableBatchRules(), QStringLiteral("전자외상매출상세화면"),
                  QStringLiteral("CTradeSub"), parent) {
  setObjectName(QStringLiteral("TfmCTradeSub"));
  GridSpec grid;
  grid.objectName = QStringLiteral("GridCTradeSub");
  const QList<QPair<const char*, QString>> columns = {
      {"YSangNo", QStringLiteral("외상채권번호")},     {"GubunName", QStringLiteral("구분")},
      {"YSangWon", QStringLiteral("외상채권금액")},    {"SaNo", QStringLiteral("사업자번호")},
      {"YSangBankNo", QStringLiteral("외상채권계좌번호")}, {"EndDate", QStringLiteral("만기일자")},
      {"ResultBankNo", QStringLiteral("결제계좌번호")}, {"ResultName", QStringLiteral("처리결과")},
      {"Stat", QStringLiteral("상태")}};
  // Fields and headings are filled from one list so they cannot drift out of order; the nine
  // widths below follow the same order.
  for (const auto& [field, heading] : columns) {
    grid.fields << QString::fromLatin1(field);
    grid.headings << heading;
  }
  grid.widths = {130, 60, 130, 100, 130, 90, 140, 160, 70};
  build(grid);
}

void TfmCTradeSub::addCommands(CommandBar& bar) {
  bar.add(QStringLiteral("BtnConvert"), QStringLiteral("자료변환"), QKeySequence(Qt::CTRL | Qt::Key_O),
          [this] { BtnConvertClick(); });
}

void TfmCTradeSub::BtnConvertClick() {
  // Nothing is imported while a line is being entered.
  if (entering()) return;
  LayoutDialog dialog(dm_, CatchCTradeLayouts(), this);
  RunModal(dialog);
  // Only result tag 1 goes on to the import; closing the dialog any other way imports nothing.
  if (dialog.resultTag() != 1) return;
  const ConversionLayout layout = dialog.layout();
  // The claims are appended to this window's batch through the shared import wrapper, using the
  // layout and file picked in the dialog.
  importLines([&] { ImportReceivableLines(dm_, batchId(), layout, dialog.fileName()); });
}

void TfmCTradeSub::buildHeader(QGridLayout& g, QWidget& box) {
  QLineEdit* no = addEdit(box, QStringLiteral("YSangNo"), 0);
  QLineEdit* saNo = addEdit(box, QStringLiteral("SaNo"), 0);
  QLineEdit* account = addEdit(box, QStringLiteral("YSangBankNo"), 0);
  QLineEdit* settlement = addEdit(box, QStringLiteral("ResultBankNo"), 0);
  // The settlement account is kept in the bank's hyphenated form.
  reformat(settlement, [](const QString& s) { return s; },
           [](const QString& s) { return HyphenateAccountNo(QStringLiteral("21"), s.trimmed()); });
  // The 13 here and the 1 for Gubun match those fields' widths in the claim record.
  QLineEdit* amount = addEdit(box, QStringLiteral("YSangWon"), 13);
  QLineEdit* endDate = addDate(box, QStringLiteral("EndDate"));
  // The kind's list writes the bound kind box, which stays out of sight.
  QLineEdit* kind = addEdit(box, QStringLiteral("Gubun"), 1);
  kind->hide();
  kinds_ = new QComboBox(&box);
  kinds_->setObjectName(QStringLiteral("cbGubun"));
  for (const auto& [value, name] : ReceivableKinds()) kinds_->addItem(name, value);
  // Only a user's choice emits activated; the chosen item's value, not its name, goes into the
  // hidden edit.
  connect(kinds_, qOverload<int>(&QComboBox::activated), kind,
          [this, kind](int index) { kind->setText(kinds_->itemData(index).toString()); });
  // When the edit's text changes, the list follows by name: blank text, or a value whose name is
  // not in the list, leaves no item selected at index -1. Setting the index does not emit
  // activated, so the two connections do not loop.
  connect(kind, &QLineEdit::textChanged, kinds_, [this](const QString& value) {
    kinds_->setCurrentIndex(value.trimmed().isEmpty() ? -1 : kinds_->findText(ReceivableKindName(value)));
  });
  FollowEnabled(kind, kinds_);
  QLineEdit* note = addEdit(box, QStringLiteral("Bigo"), 0);
  place(g, 0, 0, QStringLiteral("외상채권번호"), no);
  place(g, 0, 2, QStringLiteral("사업자번호"), saNo);
  place(g, 1, 0, QStringLiteral("외상채권계좌번호"), account);
  place(g, 1, 2, QStringLiteral("결제계좌번호"), settlement);
  place(g, 2, 0, QStringLiteral("외상채권금액"), amount);
  place(g, 2, 2, QStringLiteral("만 기 일 자"), endDate);
  place(g, 3, 0, QStringLiteral("구   분"), kinds_);
  place(g, 3, 2, QStringLiteral("비    고"), note);
  for (int c : {1, 3}) g.setColumnStretch(c, 1);
}

EntryCheck TfmCTradeSub::checkLine(QVariantHash& values) {
  // An empty amount box reads 0 as an amount: the check wants its text.
  QVariantHash typed = values;
  typed.insert(QStringLiteral("YSangWon"), edit(QStringLiteral("YSangWon"))->text());
  // values is in and out: the caller gets the settlement account back, trimmed and hyphenated
  // under bank "21".
  const QString settlement = HyphenateAccountNo(QStringLiteral("21"), values.value(QStringLiteral("ResultBankNo")).toString().trimmed());
  values.insert(QStringLiteral("ResultBankNo"), settlement);
  return CheckReceivableLine(typed);
}

std::unique_ptr<QDialog> TfmCTradeSub::searchDialog() { return std::make_unique<TfmFindCTradeSub>(dm_, lines_, this); }

}  // namespace orvan
