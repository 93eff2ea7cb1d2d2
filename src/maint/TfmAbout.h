#pragma once
// The about box: the program's title, icon and product line.
#include <QDialog>

class QPushButton;

namespace orvan {

class TfmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfmAbout(QWidget* parent = nullptr);
  QPushButton* btnOk() const { return btnOk_; }

 private:
  QPushButton* btnOk_ = nullptr;
};

}  // namespace orvan
