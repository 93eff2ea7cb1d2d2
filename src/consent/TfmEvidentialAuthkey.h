#pragma once
// The evidence key dialog: the sender ID and encryption key of the
// customer's evidence uploads, and the library's configuration files.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvan {

class TFbDM;

class TfmEvidentialAuthkey : public QDialog {
  Q_OBJECT

 public:
  explicit TfmEvidentialAuthkey(TFbDM& dm, QWidget* parent = nullptr);

  QLineEdit* sendIdEdit() const { return edSendId_; }
  QLineEdit* authKeyEdit() const { return edAuthKey_; }
  QPushButton* okButton() const { return btnOk_; }
  QPushButton* cancelButton() const { return btnCancel_; }

  // Every close, by either button or the window frame, writes the
  // configuration when a key is entered.
  void done(int result) override;

 private:
  void btnOkClick();

  TFbDM& dm_;
  QLineEdit* edSendId_ = nullptr;
  QLineEdit* edAuthKey_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

// Opens the dialog modally (the settings menu's "증빙자료 암호화키 등록").
void ShowEvidentialAuthkey(TFbDM& dm, QWidget* parent);

}  // namespace orvan
