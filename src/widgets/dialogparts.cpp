/*
 * Two helpers the dialogs share: a button row layout and a star-masked entry.
 */
#include "widgets/dialogparts.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace orvan {

QHBoxLayout* ButtonRow(const QList<QWidget*>& buttons, bool centred) {
  auto* row = new QHBoxLayout;
  // The leading stretch pushes the buttons right; the trailing one, when centred, balances it.
  row->addStretch();
  for (QWidget* b : buttons) row->addWidget(b);
  if (centred) row->addStretch();
  return row;
}

void MaskWithStars(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  // The style sheet gives the mask character by its code, 42, which is '*'.
  edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

}  // namespace orvan
