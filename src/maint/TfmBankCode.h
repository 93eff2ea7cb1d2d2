#pragma once
// "은행코드관리": the bank table with its per-bank format switches. The
// window works on a table object of its own and has the data module's bank
// table read again after every change, so lookups see the change at once.
#include <memory>

#include "maint/codeform.h"
#include "maint/codetables.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace orvan {

class TfmBankCode : public TCodeTableForm {
  Q_OBJECT

 public:
  TfmBankCode(TFbDM& dm, bool readOnly, QWidget* parent = nullptr);
  ~TfmBankCode() override;

  QLineEdit* edtID() const { return edtID_; }
  QLineEdit* edtName() const { return edtName_; }
  QCheckBox* chk100() const { return chk100_; }
  QComboBox* cbSendVersion() const { return cbSendVersion_; }
  QGroupBox* grpAfterLaw() const { return grpAfterLaw_; }
  QCheckBox* chkMoneyLaw() const { return chkMoneyLaw_; }
  QCheckBox* chkJuminCheck() const { return chkJuminCheck_; }
  const BankSwitches& switches() const { return switches_; }

 protected:
  void newRow() override;
  void editRow() override;
  bool saveRow() override;
  void afterDelete() override;
  void boxesLoaded() override;
  void closing() override;

 private:
  void showSwitches();
  void applySwitches();
  void reopenBankTable();

  std::unique_ptr<DbTable> banks_;
  BankSwitches switches_;
  QLineEdit* edtID_ = nullptr;
  QLineEdit* edtName_ = nullptr;
  QCheckBox* chk100_ = nullptr;
  QComboBox* cbSendVersion_ = nullptr;
  QGroupBox* grpAfterLaw_ = nullptr;
  QCheckBox* chkMoneyLaw_ = nullptr;
  QCheckBox* chkJuminCheck_ = nullptr;
};

// The menu command: caption "코드설정 - 은행코드" or "코드보기 - 은행코드".
void ShowBankCodeWindow(TFbDM& dm, bool readOnly, QWidget* parent);

}  // namespace orvan
