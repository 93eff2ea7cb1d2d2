#pragma once
// "코드관리": the code texts of one kind (A..N) per bank, on the data
// module's code table, filtered to that kind while the window is open.
#include "maint/codeform.h"

class QComboBox;
class QLineEdit;

namespace orvan {

class TfmCodes : public TCodeTableForm {
  Q_OBJECT

 public:
  // tag: the menu tag 1..14 of the kind.
  TfmCodes(TFbDM& dm, int tag, bool readOnly, QWidget* parent = nullptr);
  ~TfmCodes() override;

  const QString& kind() const { return kind_; }
  QComboBox* cbBank() const { return cbBank_; }
  QLineEdit* edtID() const { return edtID_; }
  QLineEdit* edtName() const { return edtName_; }

 protected:
  void newRow() override;
  void editRow() override;
  bool saveRow() override;
  void closing() override;

 private:
  QString kind_;
  QComboBox* cbBank_ = nullptr;
  QLineEdit* edtID_ = nullptr;
  QLineEdit* edtName_ = nullptr;
};

// The menu command: caption "코드설정 - " or "코드보기 - " and the entry's caption.
void ShowCodesWindow(TFbDM& dm, int tag, const QString& entryCaption, bool readOnly, QWidget* parent);

}  // namespace orvan
