#pragma once
// The modal preview of a report, from which the user prints it or, without
// a printer, saves it as a PDF file ("PDF로 저장").
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>

#include "reports/report.h"

class QAction;

namespace orvan {

class ReportPreview : public QPrintPreviewDialog {
  Q_OBJECT

 public:
  // Prints to the named printer (the one the print options chose); to the
  // default printer when the name is empty or no such printer is installed.
  ReportPreview(const report::Form& form, const report::ReportData& data, QWidget* parent = nullptr,
                const QString& printerName = {})
      : ReportPreview(form, data, printerNamed(printerName), parent) {}

  // Asks for the file and writes the report to it; false when cancelled or
  // failed (the failure shown).
  bool SavePdfClick();
  QAction* savePdfAction() const { return savePdf_; }
  QPrinter& printer() const { return *printer_; }
  int pages() const { return pages_; }

 private:
  static std::unique_ptr<QPrinter> printerNamed(const QString& name);
  // The dialog paints on the printer while it is built, so the printer
  // exists before the dialog and is kept by it afterwards.
  ReportPreview(const report::Form& form, const report::ReportData& data, std::unique_ptr<QPrinter> printer,
                QWidget* parent);

  const report::Form& form_;
  const report::ReportData& data_;
  std::unique_ptr<QPrinter> printer_;
  QAction* savePdf_ = nullptr;
  int pages_ = 0;
};

// Previews the report modally; always true once shown.
bool PreviewReport(const report::Form& form, const report::ReportData& data, QWidget* parent = nullptr,
                   const QString& printerName = {});

}  // namespace orvan
