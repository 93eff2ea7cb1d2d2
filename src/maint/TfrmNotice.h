#pragma once
// "공지사항": the notice file the VAN delivers, with a button to delete it.
#include <QDialog>

class QPushButton;
class QTextEdit;

namespace orvan {

class TfrmNotice : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmNotice(const QString& path, QWidget* parent = nullptr);

  const QString& path() const { return path_; }
  QTextEdit* text() const { return text_; }
  QPushButton* btnDelete() const { return btnDelete_; }
  QPushButton* btnClose() const { return btnClose_; }

 private:
  void btnDeleteClick();

  QString path_;
  QTextEdit* text_ = nullptr;
  QPushButton* btnDelete_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

}  // namespace orvan
