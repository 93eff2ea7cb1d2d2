/*
 * Builds the entry dialog from an InputRequest and runs the request's validator when OK is
 * pressed. The constructor fills the label and edit from the request, applies its length limit and
 * masking, and lays the widgets out. btnOkClick then either stores the value and accepts, shows
 * the verdict's message and keeps the dialog open, or shows the message and rejects. Cancel
 * rejects without asking the validator.
 */
#include "widgets/userinputdialog.h"

#include "widgets/dialogparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/messages.h"
#include "common/wait.h"

namespace orvan {

TfrmUserInput::TfrmUserInput(const InputRequest& request, QWidget* parent)
    : QDialog(parent),
      request_(request),
      label_(new QLabel(request.label, this)),
      edit_(new QLineEdit(request.value, this)),
      btnOk_(new QPushButton(QStringLiteral(" 확 인"), this)),
      btnCancel_(new QPushButton(QStringLiteral(" 취 소"), this)) {
  setObjectName(QStringLiteral("frmUserInput"));
  setWindowTitle(request.caption);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The always-on-top wait window must not cover the dialog, however it was opened.
  HideWait();

  label_->setObjectName(QStringLiteral("lblCaption"));
  edit_->setObjectName(QStringLiteral("edtInput"));
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  label_->setBuddy(edit_);
  // A maxLength of zero or less leaves QLineEdit's own limit in place.
  if (request.maxLength > 0) edit_->setMaxLength(request.maxLength);
  if (request.masked) MaskWithStars(edit_);
  edit_->selectAll();

  // OK is the default button, so Enter in the edit runs the validator. Cancel is not auto-default,
  // so Enter still goes to OK when Cancel has focus.
  btnOk_->setDefault(true);
  btnCancel_->setAutoDefault(false);
  connect(btnOk_, &QPushButton::clicked, this, &TfrmUserInput::btnOkClick);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

  QHBoxLayout* buttons = ButtonRow({btnOk_, btnCancel_});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  layout->setSpacing(8);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  layout->addSpacing(4);
  layout->addLayout(buttons);
  setMinimumWidth(320);
  edit_->setFocus();
}

void TfrmUserInput::tell(const QString& text) {
  // An empty message shows no box at all, so a verdict can retry or cancel silently.
  if (text.isEmpty()) return;
  // Not WarnBox: that would close the wait window the caller shows again after OK.
  prompter().message(MsgKind::Warning, ApplicationTitle(), text, Ok, Ok);
}

void TfrmUserInput::btnOkClick() {
  const QString entry = edit_->text();
  // Without a validator, every entry is accepted as typed.
  InputVerdict v = request_.validate ? request_.validate(entry) : InputVerdict::accept();
  switch (v.kind) {
    case InputVerdict::Accept:
      // An empty replacement keeps the typed entry, so a validator cannot turn a non-empty entry
      // into an empty value.
      value_ = v.value.isEmpty() ? entry : v.value;
      accept();
      return;
    case InputVerdict::Retry:
      tell(v.message);
      // Focus and selection go back to the edit so the user can retype at once.
      edit_->setFocus();
      edit_->selectAll();
      return;
    case InputVerdict::Cancel:
      tell(v.message);
      reject();
      return;
  }
}

}  // namespace orvan
