/*
 * Shows a preview dialog for converted data: a read-only grid above two text boxes, one for errors
 * and one for accounts to recheck, each with its own save button. The base constructor builds all
 * the widgets. Each of the other two constructors delegates to it and then fills them, either from
 * an already checked grid or, in mode 2, from a layout-column preview of a file. Apply accepts the
 * dialog and Cancel rejects it. With a checked grid, Apply is enabled only when there are no
 * errors.
 */
#include "convert/TfmCatcPreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/messages.h"
#include "convert/sheetshow.h"
#include "convert/workbook.h"
#include "platform/atomicfile.h"
#include "platform/cp949.h"
#include "platform/prompter.h"

namespace orvan {

TfmCatcPreview::TfmCatcPreview(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfmCatcPreview"));
  setWindowTitle(QStringLiteral("미리보기"));
  auto* root = new QVBoxLayout(this);
  grid_ = new QTableWidget(this);
  grid_->verticalHeader()->setDefaultSectionSize(22);  // one line of text, as in every other grid
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  root->addWidget(grid_, 1);
  auto* boxes = new QHBoxLayout;
  // Each call builds one captioned column whose save button is wired to SaveBox for that same text
  // box, and returns the box.
  auto addBox = [&](const QString& caption, const QString& name, QPushButton*& save) {
    auto* column = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(caption, this), 1);
    save = new QPushButton(QStringLiteral("파일로 저장"), this);
    // With autoDefault turned off, pressing Enter in the dialog doesn't trigger a save.
    save->setAutoDefault(false);
    head->addWidget(save);
    column->addLayout(head);
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMaximumHeight(90);
    column->addWidget(box);
    boxes->addLayout(column);
    connect(save, &QPushButton::clicked, this, [this, box] { SaveBox(box); });
    return box;
  };
  errors_ = addBox(QStringLiteral("오류 내용"), QStringLiteral("MemoError"), saveErrors_);
  recheck_ = addBox(QStringLiteral("계좌 재확인 필요"), QStringLiteral("MemoRecheck"), saveRecheck_);
  root->addLayout(boxes);
  auto* buttons = new QHBoxLayout;
  status_ = new QLabel(this);
  buttons->addWidget(status_, 1);
  apply_ = new QPushButton(QStringLiteral("적용"), this);
  apply_->setObjectName(QStringLiteral("BtnOk"));
  auto* cancel = new QPushButton(QStringLiteral("취소"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(apply_);
  buttons->addWidget(cancel);
  root->addLayout(buttons);
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(820, 520);
}

bool TfmCatcPreview::SaveBox(const QPlainTextEdit* box) {
  FileRequest request;
  request.mode = FileRequest::SaveFile;
  request.caption = QStringLiteral("파일로 저장");
  request.filter = QStringLiteral("txt (*.txt)");
  const std::optional<QString> path = prompter().chooseFile(request);
  // A cancelled file choice returns false without writing anything.
  if (!path) return false;
  // Written in the code page of every other text file of the program, so
  // that the lines read the same wherever they are opened.
  QString text = box->toPlainText();
  // Lines are written with CRLF endings and one CRLF after the last line. An empty box is written
  // as an empty file.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (!text.isEmpty()) text += QStringLiteral("\r\n");
  QString error;
  if (!WriteFileAtomically(*path, cp949::encode(text), &error)) {
    ReportError(QStringLiteral("%1 파일을 저장할 수 없습니다. (%2)").arg(*path, error));
    return false;
  }
  // A successful save opens the file right away in the desktop's default application.
  OpenWithDesktop(*path);
  return true;
}

TfmCatcPreview::TfmCatcPreview(const Checked& checked, QWidget* parent) : TfmCatcPreview(parent) {
  const StringGrid& g = checked.grid;
  // Row 0 of the checked grid holds the column titles, so the table has one row fewer. qMax keeps
  // an empty grid at 0 rows.
  grid_->setRowCount(qMax(0, g.rowCount() - 1));
  // The first row sets the column count, and every data row is read over that many columns.
  grid_->setColumnCount(g.rows.isEmpty() ? 0 : int(g.rows[0].size()));
  if (!g.rows.isEmpty()) grid_->setHorizontalHeaderLabels(g.rows[0]);
  for (int r = 1; r < g.rowCount(); ++r)
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setItem(r - 1, c, new QTableWidgetItem(g.cell(r, c)));
  grid_->resizeColumnsToContents();
  errors_->setPlainText(checked.errors.join(QLatin1Char('\n')));
  recheck_->setPlainText(checked.recheck.join(QLatin1Char('\n')));
  status_->setText(checked.status);
  // Apply stays disabled as long as any error line exists, so only clean data can be accepted.
  apply_->setEnabled(checked.errors.isEmpty());
  resize(900, 560);
}

TfmCatcPreview::TfmCatcPreview(int mode, const QString& fileName, const QStringList& itemNames,
                               const std::vector<ItemSpan>& items, QWidget* parent)
    : TfmCatcPreview(parent) {
  // Modes other than 2 leave the dialog empty.
  if (mode != 2) return;  // modes 0 and 1 come checked, through the other constructor
  PreviewTable table;
  try {
    table = PreviewLayoutColumns(fileName, items);
  } catch (const SheetError& e) {
    ReportError(QString::fromStdString(e.what()));
  }
  QStringList titles;
  // itemNumbers are 1-based. A number outside itemNames gives an empty title, because value()
  // returns an empty string.
  for (int k : table.itemNumbers) titles << itemNames.value(k - 1).simplified();
  grid_->setColumnCount(static_cast<int>(titles.size()));
  grid_->setHorizontalHeaderLabels(titles);
  grid_->setRowCount(static_cast<int>(table.rows.size()));
  for (int r = 0; r < table.rows.size(); ++r)
    for (int c = 0; c < table.rows[r].size(); ++c) grid_->setItem(r, c, new QTableWidgetItem(table.rows[r][c]));
  grid_->resizeColumnsToContents();
}

}  // namespace orvan
