#pragma once
// The print options dialog ("프린터 출력 설정"): printer or file, the
// file's name and kind (the text export or the report as PDF), the style of
// the report and which lines it takes. Confirming it rewrites the
// process-wide print options.
#include <QDialog>
#include <functional>
#include <optional>

#include "reports/printing.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvan {

class TfmPrintOption : public QDialog {
  Q_OBJECT

 public:
  // `printer`: the default printer's name, empty when none is installed.
  // Without the data choice for the windows of received information.
  TfmPrintOption(const QString& printer, bool withData, QWidget* parent = nullptr);

  void BtnOkClick();
  void BtnPrinterClick();
  void BtnFileClick();
  // The choices as they stand.
  TFBPrintOption choices() const;
  // The printer set-up dialog behind the printer "..." button: the chosen
  // printer's name, nothing when cancelled. Tests replace it.
  std::function<std::optional<QString>(const QString& current, QWidget* parent)> choosePrinter;

  QRadioButton* printerChoice() const { return rbPrinter_; }
  QRadioButton* fileChoice() const { return rbFile_; }
  QLabel* printerLabel() const { return lbPrinter_; }
  QPushButton* printerButton() const { return btnPrinter_; }
  QLineEdit* fileBox() const { return edFile_; }
  QPushButton* fileButton() const { return btnFile_; }
  QComboBox* fileKindBox() const { return cbFileKind_; }
  QComboBox* styleBox() const { return cbStyle_; }
  QComboBox* dataBox() const { return cbData_; }

 private:
  void outputChanged();
  void fileKindChanged();

  bool hasPrinter_ = false;
  QRadioButton* rbPrinter_;
  QRadioButton* rbFile_;
  QLabel* lbPrinter_;
  QPushButton* btnPrinter_;
  QLineEdit* edFile_;
  QPushButton* btnFile_;
  QComboBox* cbFileKind_;
  QComboBox* cbStyle_;
  QComboBox* cbData_;
};

// The default printer's name; empty when no printer is installed.
QString InstalledPrinter();

// True on OK, the choices then stored in PrintOptions().
bool ShowPrintOptions();
bool ShowPrintOptionsNoData();

}  // namespace orvan
