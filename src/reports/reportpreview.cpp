/*
 * Builds the modal print preview of a report form with its data and adds a PDF-saving action to
 * the preview's toolbar. The public constructor chooses a printer through printerNamed, and the
 * private one hands it to the dialog, keeps it, and renders the form again on each paint request.
 * SavePdfClick asks the prompter for a file, proposing the form's name with ".pdf", and writes the
 * same form and data through report::WritePdf.
 */
#include "reports/reportpreview.h"

#include <QAction>
#include <QPrinterInfo>
#include <QToolBar>

#include "batches/batchwidgets.h"
#include "common/messages.h"
#include "platform/prompter.h"

namespace orvan {

ReportPreview::ReportPreview(const report::Form& form, const report::ReportData& data,
                             std::unique_ptr<QPrinter> printer, QWidget* parent)
    : QPrintPreviewDialog(printer.get(), parent), form_(form), data_(data), printer_(std::move(printer)) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(form.title.simplified());
  printer_->setDocName(form.title.simplified());
  // Rendered anew on every paint request, so pages_ holds the page count of the latest rendering.
  connect(this, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { pages_ = report::Render(form_, data_, *printer); });
  savePdf_ = new QAction(QStringLiteral("PDF로 저장"), this);
  savePdf_->setObjectName(QStringLiteral("itmSavePdf"));
  connect(savePdf_, &QAction::triggered, this, [this] { SavePdfClick(); });
  // Without a toolbar among the dialog's children the action sits on the dialog itself and stays
  // reachable through savePdfAction.
  if (auto* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(savePdf_);
  } else {
    addAction(savePdf_);
  }
}

bool ReportPreview::SavePdfClick() {
  FileRequest request;
  request.mode = FileRequest::SaveFile;
  request.caption = QStringLiteral("PDF로 저장");
  request.filter = QStringLiteral("PDF 파일 (*.pdf);;모든 파일 (*.*)");
  request.fileName = form_.name + QStringLiteral(".pdf");
  const std::optional<QString> file = prompter().chooseFile(request);
  if (!file) return false;
  QString error;
  if (!report::WritePdf(form_, data_, *file, &error)) {
    ErrorBox(QStringLiteral("PDF 파일을 저장하지 못했습니다.\r\n") + error);
    return false;
  }
  return true;
}

std::unique_ptr<QPrinter> ReportPreview::printerNamed(const QString& name) {
  auto printer = std::make_unique<QPrinter>();
  // An empty or unknown name leaves the printer as QPrinter's default.
  if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull()) printer->setPrinterName(name);
  // A machine without a printer previews on the PDF device, whose pages are
  // those "PDF로 저장" writes.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) printer->setOutputFormat(QPrinter::PdfFormat);
  return printer;
}

bool PreviewReport(const report::Form& form, const report::ReportData& data, QWidget* parent,
                   const QString& printerName) {
  ReportPreview preview(form, data, parent, printerName);
  RunModal(preview);
  return true;
}

}  // namespace orvan
