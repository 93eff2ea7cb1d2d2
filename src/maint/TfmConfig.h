#pragma once
// "사용 환경 설정": the program password and the bank switches of the ini
// file, each bank's page shown only when the customer has an institution
// of that bank.
#include <QDialog>

#include "maint/settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvan {

class TFbDM;

class TfmConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfmConfig(TFbDM* dm, QWidget* parent = nullptr);

  QTabWidget* pages() const { return pages_; }
  QLineEdit* edtOld() const { return edtOld_; }
  QLineEdit* edtNew() const { return edtNew_; }
  QLineEdit* edtConfirm() const { return edtConfirm_; }
  QCheckBox* chkJoheung() const { return chkJoheung_; }
  QCheckBox* chkPeople() const { return chkPeople_; }
  QCheckBox* chkHouse() const { return chkHouse_; }
  QCheckBox* chkCms() const { return chkCms_; }
  QLineEdit* edtDatabase() const { return edtDatabase_; }
  QPushButton* btnOk() const { return btnOk_; }
  QPushButton* btnCancel() const { return btnCancel_; }
  // The captions of the pages shown, in order.
  QStringList pageCaptions() const;

 private:
  void btnOkClick();

  ConfigPages shown_;
  QTabWidget* pages_ = nullptr;
  QLineEdit* edtOld_ = nullptr;
  QLineEdit* edtNew_ = nullptr;
  QLineEdit* edtConfirm_ = nullptr;
  QLineEdit* edtDatabase_ = nullptr;  // the office's server, empty for the file
  QCheckBox* chkJoheung_ = nullptr;
  QCheckBox* chkPeople_ = nullptr;
  QCheckBox* chkHouse_ = nullptr;
  QCheckBox* chkCms_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace orvan
