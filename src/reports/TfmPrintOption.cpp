/*
 * A dialog in which the user picks printing or saving to a file, the file kind, the output style
 * and which data to output. The constructor builds and wires the widgets, and outputChanged
 * enables only the controls that matter for the current choice. fileKindChanged keeps the file's
 * ending in step with the chosen kind. OK copies choices() into the shared PrintOptions() before
 * accepting, and ShowPrintOptions / ShowPrintOptionsNoData run the dialog modally and report
 * whether it was accepted.
 */
#include "reports/TfmPrintOption.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "batches/batchwidgets.h"
#include "common/paths.h"
#include "platform/prompter.h"

namespace orvan {

QString InstalledPrinter() {
  // An empty name is what the dialog takes to mean no printer is available.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) return {};
  return QPrinterInfo::defaultPrinterName();
}

TfmPrintOption::TfmPrintOption(const QString& printer, bool withData, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmPrintOption"));
  setWindowTitle(QStringLiteral("프린터 출력 설정"));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  tabs->addTab(page, QStringLiteral("출 력 방 식"));
  auto* grid = new QGridLayout(page);

  rbPrinter_ = new QRadioButton(QStringLiteral("프린터로 출력"), page);
  // This label also holds the chosen printer name: BtnPrinterClick writes to it, and choices()
  // reads it back when a printer exists.
  lbPrinter_ = new QLabel(printer.isEmpty() ? QStringLiteral("설치된 프린터 없음") : printer, page);
  lbPrinter_->setFrameShape(QFrame::StyledPanel);
  lbPrinter_->setMinimumWidth(240);
  btnPrinter_ = new QPushButton(QStringLiteral("..."), page);
  btnPrinter_->setFixedWidth(32);
  rbFile_ = new QRadioButton(QStringLiteral("파일로 저장"), page);
  edFile_ = new QLineEdit(paths().applicationDir + QStringLiteral("Orvan.txt"), page);
  btnFile_ = new QPushButton(QStringLiteral("..."), page);
  btnFile_->setFixedWidth(32);
  grid->addWidget(rbPrinter_, 0, 0);
  grid->addWidget(lbPrinter_, 0, 1);
  grid->addWidget(btnPrinter_, 0, 2);
  grid->addWidget(rbFile_, 1, 0);
  grid->addWidget(edFile_, 1, 1);
  grid->addWidget(btnFile_, 1, 2);
  // What a file holds is chosen, never guessed from its name.
  cbFileKind_ = new QComboBox(page);
  cbFileKind_->setObjectName(QStringLiteral("cbFileKind"));
  cbFileKind_->addItems({QStringLiteral("텍스트 파일 - 자료를 항목별 고정 폭으로 저장"),
                         QStringLiteral("PDF 파일 - 출력 양식 그대로 저장")});
  grid->addWidget(new QLabel(QStringLiteral("파 일 형 식"), page), 2, 0);
  grid->addWidget(cbFileKind_, 2, 1, 1, 2);

  cbStyle_ = new QComboBox(page);
  cbStyle_->addItems({QStringLiteral("전체출력 - 요약 내역과 목록 출력"), QStringLiteral("요약출력 - 요약 내역만 출력"),
                      QStringLiteral("목록출력 - 주요 항목만 목록으로 출력")});
  cbData_ = new QComboBox(page);
  cbData_->addItems({QStringLiteral("전체자료 - 모든 자료를 출력"), QStringLiteral("정상자료 - 처리 결과가 정상인 자료만 출력"),
                     QStringLiteral("불능자료 - 처리 결과가 불능인 자료만 출력")});
  grid->addWidget(new QLabel(QStringLiteral("출 력 형 식"), page), 3, 0);
  grid->addWidget(cbStyle_, 3, 1, 1, 2);
  auto* dataLabel = new QLabel(QStringLiteral("출 력 자 료"), page);
  grid->addWidget(dataLabel, 4, 0);
  grid->addWidget(cbData_, 4, 1, 1, 2);
  // When the data choice is hidden, choices() reports DataAll instead of the combo's index.
  dataLabel->setVisible(withData);
  cbData_->setVisible(withData);
  cbStyle_->setCurrentIndex(0);
  cbData_->setCurrentIndex(0);

  auto* ok = new QPushButton(QStringLiteral(" 확 인"), this);
  auto* cancel = new QPushButton(QStringLiteral(" 취 소"), this);
  ok->setObjectName(QStringLiteral("BtnOk"));
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* v = new QVBoxLayout(this);
  v->addWidget(tabs);
  v->addLayout(buttons);

  // Switching between the radio buttons fires both toggled signals; outputChanged only sets
  // enabled states from the current choice, so running it twice does no harm.
  connect(rbPrinter_, &QRadioButton::toggled, this, [this] { outputChanged(); });
  connect(rbFile_, &QRadioButton::toggled, this, [this] { outputChanged(); });
  connect(btnPrinter_, &QPushButton::clicked, this, [this] { BtnPrinterClick(); });
  connect(btnFile_, &QPushButton::clicked, this, [this] { BtnFileClick(); });
  connect(cbFileKind_, &QComboBox::currentIndexChanged, this, [this] { fileKindChanged(); });
  connect(ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // choosePrinter is a member that can be replaced. This default opens QPrintDialog on the current
  // name and gives nullopt on cancel.
  choosePrinter = [](const QString& current, QWidget* parent) -> std::optional<QString> {
    QPrinter printer;
    if (!current.isEmpty()) printer.setPrinterName(current);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return printer.printerName();
  };

  // Without a printer the file is the first choice, but the report can
  // still be previewed and saved as PDF from the preview: the PDF output is
  // a printer of its own.
  hasPrinter_ = !printer.isEmpty();
  (hasPrinter_ ? rbPrinter_ : rbFile_)->setChecked(true);
  // Only the shown text changes here; because hasPrinter_ is false, choices() never returns this
  // text as a printer name.
  if (!hasPrinter_) lbPrinter_->setText(QStringLiteral("설치된 프린터 없음 - 미리보기와 PDF 저장"));
  // Sets the enabled states for the first choice whether or not setChecked emitted a toggle.
  outputChanged();
  rbPrinter_->setFocus();
}

void TfmPrintOption::outputChanged() {
  const bool printer = rbPrinter_->isChecked();
  btnPrinter_->setEnabled(printer && hasPrinter_);
  // The style applies to printed and PDF output; a text file stores fixed-width fields, so its
  // style is disabled.
  cbStyle_->setEnabled(printer || cbFileKind_->currentIndex() == FilePdf);
  edFile_->setEnabled(!printer);
  btnFile_->setEnabled(!printer);
  cbFileKind_->setEnabled(!printer);
}

void TfmPrintOption::fileKindChanged() {
  // The name follows the kind when it still carries the other kind's ending.
  const bool pdf = cbFileKind_->currentIndex() == FilePdf;
  QString name = edFile_->text();
  const QString from = pdf ? QStringLiteral(".txt") : QStringLiteral(".pdf");
  // For example, Orvan.txt becomes Orvan.pdf when PDF is chosen, while a name such as report.csv
  // is left as the user typed it.
  if (name.endsWith(from, Qt::CaseInsensitive)) {
    name.chop(from.size());
    edFile_->setText(name + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".txt")));
  }
  outputChanged();
}

void TfmPrintOption::BtnPrinterClick() {
  // The button is already disabled without a printer; this guard also covers direct calls.
  if (!hasPrinter_) return;
  // A dialog that returns an empty name leaves the label as it was.
  if (const std::optional<QString> chosen = choosePrinter(lbPrinter_->text(), this); chosen && !chosen->isEmpty())
    lbPrinter_->setText(*chosen);
}

void TfmPrintOption::BtnFileClick() {
  FileRequest request;
  request.mode = FileRequest::SaveFile;
  request.caption = QStringLiteral("출력 내용을 저장할 파일 선택");
  request.filter = cbFileKind_->currentIndex() == FilePdf ? QStringLiteral("PDF 파일 (*.pdf);;모든 파일 (*.*)")
                                                        : QStringLiteral("텍스트 파일 (*.txt);;모든 파일 (*.*)");
  request.fileName = edFile_->text();
  if (const std::optional<QString> chosen = prompter().chooseFile(request)) edFile_->setText(*chosen);
}

TFBPrintOption TfmPrintOption::choices() const {
  TFBPrintOption o;
  o.toPrinter = rbPrinter_->isChecked();
  o.printer = hasPrinter_ ? lbPrinter_->text() : QString();
  o.fileName = edFile_->text();
  o.fileKind = cbFileKind_->currentIndex();
  o.style = cbStyle_->currentIndex();
  // isVisibleTo(this) depends only on the withData setting, not on whether the dialog is on screen
  // at the moment.
  o.data = cbData_->isVisibleTo(this) ? cbData_->currentIndex() : DataAll;
  return o;
}

void TfmPrintOption::BtnOkClick() {
  // Stored before accept(), so a caller that reads PrintOptions() after the modal run sees the new
  // values; Cancel leaves them unchanged.
  PrintOptions() = choices();
  accept();
}

namespace {

bool show(bool withData) {
  TfmPrintOption dialog(InstalledPrinter(), withData);
  RunModal(dialog);
  // True only when OK was pressed; closing the window counts as rejection.
  return dialog.result() == QDialog::Accepted;
}

}  // namespace

bool ShowPrintOptions() { return show(true); }
bool ShowPrintOptionsNoData() { return show(false); }

}  // namespace orvan
