/*
 * Declares the institution editor, a TCodeTableForm subclass that supplies the row hooks for new,
 * edit, save and activation, plus an event filter that watches the account box's focus. Public
 * accessors hand out each entry box and the consent group. The private helpers react to bank and
 * work-kind choices, read the selected values, and map a field named by the entry checker to its
 * box.
 */
#pragma once
// "기관 코드 설정": the institutions (the customer's contracts per work kind
// and bank) on the data module's institution table.
#include "maint/codeform.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace orvan {

class TfmKiGwan : public TCodeTableForm {
  Q_OBJECT

 public:
  // readOnly opens the form for viewing; it also keeps the account box disabled.
  TfmKiGwan(TFbDM& dm, bool readOnly, QWidget* parent = nullptr);
  ~TfmKiGwan() override;

  QComboBox* cbPart() const { return cbPart_; }
  QLineEdit* edtKiGwanName() const { return edtKiGwanName_; }
  QLineEdit* edtPass() const { return edtPass_; }
  QComboBox* cbBank() const { return cbBank_; }
  QLineEdit* edtBankNo() const { return edtBankNo_; }
  QLineEdit* edtLocalBank() const { return edtLocalBank_; }
  QLineEdit* edtCorCode() const { return edtCorCode_; }
  QLineEdit* edtBCode() const { return edtBCode_; }
  QLineEdit* edtSendName() const { return edtSendName_; }
  QLineEdit* edtRecvName() const { return edtRecvName_; }
  QGroupBox* grpConsent() const { return grpConsent_; }
  QLineEdit* edtRegisterOut() const { return edtRegisterOut_; }
  QLineEdit* edtRegisterIn() const { return edtRegisterIn_; }
  QLineEdit* edtRegisterSendKiGwan() const { return edtRegisterSendKiGwan_; }
  QComboBox* cbAuthSendType() const { return cbAuthSendType_; }

  // What the account box does when it gains and loses the focus.
  void accountFocusIn();
  void accountFocusOut();

 protected:
  void newRow() override;
  void editRow() override;
  // Returns false when the entry is refused or the account is not confirmed, leaving focus on the
  // box to correct.
  bool saveRow() override;
  void activated() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs on a user's bank choice, only while a row is being entered.
  void bankChosen();
  void applyAccountRule();
  QString currentPart() const;
  QString currentBank() const;
  // Falls back to the account box for any field it does not list.
  QWidget* boxOf(const QString& field) const;

  // True from the account box's focus-in until its focus-out, so saveRow can finish an edit whose
  // focus-out never arrived.
  bool accountEditing_ = false;
  // The item data of this combo and cbBank_ is the stored value; currentPart and currentBank read
  // it and return empty when nothing is selected.
  QComboBox* cbPart_ = nullptr;
  QLineEdit* edtKiGwanName_ = nullptr;
  QLineEdit* edtPass_ = nullptr;
  QComboBox* cbBank_ = nullptr;
  QLineEdit* edtBankNo_ = nullptr;
  QLineEdit* edtLocalBank_ = nullptr;
  QLineEdit* edtCorCode_ = nullptr;
  QLineEdit* edtBCode_ = nullptr;
  QLineEdit* edtSendName_ = nullptr;
  QLineEdit* edtRecvName_ = nullptr;
  QGroupBox* grpConsent_ = nullptr;
  QLineEdit* edtRegisterOut_ = nullptr;
  QLineEdit* edtRegisterIn_ = nullptr;
  QLineEdit* edtRegisterSendKiGwan_ = nullptr;
  QComboBox* cbAuthSendType_ = nullptr;
};

// The menu command; viewing mode takes the entry's caption.
void ShowKiGwanWindow(TFbDM& dm, bool readOnly, const QString& caption, QWidget* parent);

}  // namespace orvan
