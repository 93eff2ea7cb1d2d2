/*
 * Edits the code texts of one kind, chosen by the menu tag, on the data module's shared code
 * table. That table is filtered to the kind while the window is open and freed of the filter in
 * closing. Each row is tied to a bank chosen from a list headed by an all-banks entry with the id
 * "00". A new row gets its kind stored before the user fills it, and a row without a chosen bank
 * is refused before posting.
 */
#include "maint/TfmCodes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/messages.h"
#include "db/fbdm.h"
#include "maint/codetables.h"

namespace orvan {

TfmCodes::TfmCodes(TFbDM& dm, int tag, bool readOnly, QWidget* parent)
    : TCodeTableForm(dm, readOnly, parent), kind_(CodeKindLetter(tag)) {
  setObjectName(QStringLiteral("fmCodes"));
  setWindowTitle(QStringLiteral("코드관리"));
  resize(560, 480);

  DbTable& codes = dm_.tblCodes();
  // The bank names of the grid are known only while the bank table is open.
  if (!dm_.tblBankCode().isOpen()) dm_.tblBankCode().open();
  // The filter is set and switched on before the open below; a table that is already open is left
  // open rather than reopened.
  codes.setFilter(QStringLiteral("Kind = ?"), {kind_});
  codes.setFiltered(true);
  if (!codes.isOpen()) codes.open();

  QWidget* panel = nullptr;
  QGridLayout* g = newPanel(&panel);
  cbBank_ = new QComboBox(panel);
  cbBank_->setObjectName(QStringLiteral("cbBank"));
  // The all-banks entry stores "00" in BankID through its item data.
  cbBank_->addItem(QStringLiteral("모든은행"), QStringLiteral("00"));
  for (const auto& [id, name] : BankChoices(dm_.db())) cbBank_->addItem(name, id);
  cbBank_->setMinimumWidth(180);
  edtID_ = new QLineEdit(panel);
  edtID_->setObjectName(QStringLiteral("edtID"));
  edtID_->setFixedWidth(80);
  edtName_ = new QLineEdit(panel);
  edtName_->setObjectName(QStringLiteral("edtName"));
  const QList<QPair<QString, QWidget*>> rows = {{QStringLiteral("은 행 명"), cbBank_},
                                                {QStringLiteral("코    드"), edtID_},
                                                {QStringLiteral("코  드  명"), edtName_}};
  addRows(g, rows);
  g->setColumnStretch(2, 1);
  edtName_->setMinimumWidth(300);
  body()->addWidget(panel);

  setTable(&codes, {QStringLiteral("BankName"), QStringLiteral("ID"), QStringLiteral("Name")},
           {QStringLiteral("은 행 명"), QStringLiteral("코드"), QStringLiteral("코     드     명")});
  setColumnWidths({140, 70});
  // The list is bound to BankID through its item data, the bank id, not the name shown.
  bindValue(cbBank_, QStringLiteral("BankID"));
  bindText(edtID_, QStringLiteral("ID"));
  bindText(edtName_, QStringLiteral("Name"));
  loadBoxes();
}

TfmCodes::~TfmCodes() { finishOnce(); }

void TfmCodes::newRow() {
  table().append();
  // Storing the kind makes the new row match the window's filter.
  store(QStringLiteral("Kind"), kind_);
  cbBank_->setFocus();
}

void TfmCodes::editRow() { cbBank_->setFocus(); }

bool TfmCodes::saveRow() {
  // A code without a bank is found by no lookup: refuse it like any other
  // missing required value.
  if (cbBank_->currentIndex() < 0) {
    InfoBox(SaveErrorText(CodeWindow::Codes, DbError::RequiredMissing));
    cbBank_->setFocus();
    return false;
  }
  // On failure the error kind is shown in a plain info box; postRow's result becomes the save
  // result.
  return postRow([](DbError::Kind kind) { InfoBox(SaveErrorText(CodeWindow::Codes, kind)); });
}

// Removes the kind filter so other users of the shared code table see every kind again.
void TfmCodes::closing() { dm_.tblCodes().clearFilter(); }

void ShowCodesWindow(TFbDM& dm, int tag, const QString& entryCaption, bool readOnly, QWidget* parent) {
  TCodeTableForm::RunModal([&] { return std::make_unique<TfmCodes>(dm, tag, readOnly, parent); },
                           (readOnly ? QStringLiteral("코드보기 - ") : QStringLiteral("코드설정 - ")) + entryCaption);
}

}  // namespace orvan
