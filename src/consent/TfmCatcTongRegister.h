#pragma once
// Bulk consent registration: the layout dialog of the consent text files
// with its file menu, from which a spreadsheet or a text file cut by the
// chosen layout goes to the preview that shows the checked rows with their
// faults. "적용" is offered only when no row is faulty; the register then
// imports the checked grid.
#include "consent/consentimport.h"
#include "convert/layoutdialog.h"

class QLineEdit;

namespace orvan {

class TFbDM;

class TfmCatcTongRegister : public LayoutDialog {
  Q_OBJECT

 public:
  explicit TfmCatcTongRegister(TFbDM& dm, QWidget* parent = nullptr);
  // The text file "자료변환" reads.
  QLineEdit* fileBox() const { return edFile_; }
  // "엑셀파일": reads the spreadsheet into the ten source columns, checks
  // every field and previews it; true when the user applied it. A faulty
  // sheet keeps this dialog open so that another file can be chosen.
  bool OpenSheet(const QString& path);
  const StringGrid& accepted() const { return accepted_; }
  // The file whose rows were applied.
  const QString& acceptedFile() const { return acceptedFile_; }

 protected:
  // "자료변환": the chosen text file cut by the current layout, previewed.
  void convertCustom() override;
  void afterSave() override;

 private:
  TFbDM& dm_;
  QLineEdit* edFile_ = nullptr;
  StringGrid accepted_;
  QString acceptedFile_;
  bool preview(const StringGrid& grid, int mode, const QString& path);
};

// The register's "데이타 읽기": the dialog, then the import. True when rows
// were imported.
bool RunBulkConsentRegistration(TFbDM& dm, const QString& caption, QWidget* parent);

}  // namespace orvan
