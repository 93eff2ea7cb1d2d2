#pragma once
// Small parts the dialogs share.
#include <QList>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace orvan {

// The row of a dialog's buttons, right-aligned or centred.
QHBoxLayout* ButtonRow(const QList<QWidget*>& buttons, bool centred = false);

// A masked entry that shows "*" for every character, whatever the style's
// own mask character is.
void MaskWithStars(QLineEdit* edit);

}  // namespace orvan
