#include "convert/TfmCatcPreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/messages.h"
#include "convert/workbook.h"

namespace orvan {

TfmCatcPreview::TfmCatcPreview(int mode, const QString& fileName, const QStringList& itemNames,
                               const std::vector<ItemSpan>& items, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TfmCatcPreview"));
  setWindowTitle(QStringLiteral("미리보기"));
  auto* root = new QVBoxLayout(this);
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  root->addWidget(grid_, 1);
  auto* boxes = new QHBoxLayout;
  auto addBox = [&](const QString& caption, const QString& name) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(caption, this));
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMaximumHeight(90);
    column->addWidget(box);
    boxes->addLayout(column);
    return box;
  };
  errors_ = addBox(QStringLiteral("오류 내용"), QStringLiteral("MemoError"));
  recheck_ = addBox(QStringLiteral("계좌 재확인 필요"), QStringLiteral("MemoRecheck"));
  root->addLayout(boxes);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* apply = new QPushButton(QStringLiteral("적용"), this);
  apply->setObjectName(QStringLiteral("BtnOk"));
  auto* cancel = new QPushButton(QStringLiteral("취소"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  root->addLayout(buttons);
  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(820, 520);

  if (mode != 2) return;  // the spreadsheet and consent modes belong to the consent import
  PreviewTable table;
  try {
    table = PreviewLayoutColumns(fileName, items);
  } catch (const SheetError& e) {
    ReportError(QString::fromStdString(e.what()));
  }
  QStringList titles;
  for (int k : table.itemNumbers) titles << itemNames.value(k - 1).simplified();
  grid_->setColumnCount(static_cast<int>(titles.size()));
  grid_->setHorizontalHeaderLabels(titles);
  grid_->setRowCount(static_cast<int>(table.rows.size()));
  for (int r = 0; r < table.rows.size(); ++r)
    for (int c = 0; c < table.rows[r].size(); ++c) grid_->setItem(r, c, new QTableWidgetItem(table.rows[r][c]));
  grid_->resizeColumnsToContents();
}

}  // namespace orvan
