/*
 * A modal dialog that shows the stored evidence sender ID and encryption key in two line edits,
 * saves both to the database on OK, and writes them to the configuration files on every close. The
 * constructor builds the form and then reads the stored pair. btnOkClick saves and then accepts,
 * so the configuration write in done() follows every save attempt.
 */
#include "consent/TfmEvidentialAuthkey.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/messages.h"
#include "consent/evidence.h"
#include "db/fbdm.h"
#include "db/schema.h"

namespace orvan {

// The stored pair is read only after the widgets exist. A DbError is reported and leaves both
// fields empty, but the dialog still opens.
TfmEvidentialAuthkey::TfmEvidentialAuthkey(TFbDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("fmEvidentialAuthkey"));
  setWindowTitle(QStringLiteral("증빙자료 암호화키 등록"));
  setModal(true);

  edSendId_ = new QLineEdit(this);
  edSendId_->setObjectName(QStringLiteral("edSendId"));
  edSendId_->setMaxLength(10);
  edAuthKey_ = new QLineEdit(this);
  edAuthKey_->setObjectName(QStringLiteral("edAuthKey"));
  edAuthKey_->setMaxLength(64);
  edAuthKey_->setMinimumWidth(420);

  btnOk_ = new QPushButton(QStringLiteral(" 확 인"), this);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnOk_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral(" 취 소"), this);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOk_, &QPushButton::clicked, this, &TfmEvidentialAuthkey::btnOkClick);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("증빙자료 전송ID"), edSendId_);
  form->addRow(QStringLiteral("증빙자료 암호화키"), edAuthKey_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk_);
  buttons->addWidget(btnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  try {
    const EvidenceKey key = ReadEvidenceKey(dm_);
    edSendId_->setText(key.sendId);
    edAuthKey_->setText(key.key);
  } catch (const DbError& e) {
    ReportError(e);
  }
}

// accept() runs even after a failed save, so done() still writes the entered key to the
// configuration although the database row was not stored.
void TfmEvidentialAuthkey::btnOkClick() {
  try {
    SaveEvidenceKey(dm_, edSendId_->text(), edAuthKey_->text());
  } catch (const DbError& e) {
    // Reported: a key the user believes stored would otherwise be lost
    // without a word.
    ReportError(e);
  }
  accept();
}

void TfmEvidentialAuthkey::done(int result) {
  // A key that is empty or only whitespace skips the configuration write. Because done() runs for
  // accept, reject and the window frame alike, Cancel also writes whatever the fields hold at that
  // moment.
  if (!edAuthKey_->text().trimmed().isEmpty()) WriteEvidenceConf(edSendId_->text(), edAuthKey_->text());
  QDialog::done(result);
}

// The dialog lives on the stack and exec() blocks until it closes.
void ShowEvidentialAuthkey(TFbDM& dm, QWidget* parent) {
  TfmEvidentialAuthkey dialog(dm, parent);
  dialog.exec();
}

}  // namespace orvan
