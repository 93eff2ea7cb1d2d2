#pragma once
// Bulk consent registration: the dialog that picks a consent file and its
// layout, and the preview that shows the checked rows with their faults.
// "적용" is offered only when no row is faulty; the register then imports
// the checked grid.
#include <QDialog>

#include "consent/consentimport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace orvan {

class TFbDM;

class TfmCatcTongRegister : public QDialog {
  Q_OBJECT

 public:
  explicit TfmCatcTongRegister(TFbDM& dm, QWidget* parent = nullptr);
  QComboBox* layoutBox() const { return cbLayout_; }
  QLineEdit* fileBox() const { return edFile_; }
  // "자료변환": reads the chosen text file by the layout and previews it;
  // true when the user applied it (the checked grid is then `accepted()`).
  bool BtnConvertClick();
  // "엑셀파일": reads the spreadsheet into the ten source columns, checks
  // every field and previews it; true when the user applied it. A faulty
  // sheet keeps this dialog open so that another file can be chosen.
  bool OpenSheet(const QString& path);
  const StringGrid& accepted() const { return accepted_; }
  // The file whose rows were applied.
  const QString& acceptedFile() const { return acceptedFile_; }

 private:
  TFbDM& dm_;
  QComboBox* cbLayout_ = nullptr;
  QLineEdit* edFile_ = nullptr;
  StringGrid accepted_;
  QString acceptedFile_;
  bool preview(const StringGrid& grid, int mode, const QString& path);
};

// The register's "데이타 읽기": the dialog, then the import. True when rows
// were imported.
bool RunBulkConsentRegistration(TFbDM& dm, const QString& caption, QWidget* parent);

}  // namespace orvan
