/*
 * Shows the waiting withdrawal rows that have no registered consent and lets the caller go on or
 * stop. The constructor keeps its own copy of the rows in rows_ and fills a read-only four-column
 * grid and a count label from them. It then wires three buttons: "송신" accepts the dialog, "취소"
 * rejects it, and "엑셀로 저장" calls SaveToSheet. SaveToSheet exports rows_ through ExportRows into
 * the path that WriteAndShowWorkbook supplies, so the dialog can be saved any number of times
 * before it closes.
 */
#include "convert/TfmRegisterPreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/messages.h"
#include "convert/sheetshow.h"
#include "convert/spreadsheet.h"

namespace orvan {

TfmRegisterPreview::TfmRegisterPreview(const QList<QStringList>& rows, QWidget* parent)
    : QDialog(parent), rows_(rows) {
  setObjectName(QStringLiteral("TfmRegisterPreview"));
  setWindowTitle(QStringLiteral("출금이체 자료중 출금동의 안된 자료"));
  auto* root = new QVBoxLayout(this);
  for (const QString& line : {QStringLiteral("출금동의 안된 이체자료는 출금이체 은행 송신시,"), QStringLiteral("출금이체 실패가 됩니다."),
                              QStringLiteral("출금동의 신청을 먼저하고,  송수신 결과를 수신 받은 뒤에 출금이체 하세요!")}) {
    auto* l = new QLabel(line, this);
    l->setStyleSheet(QStringLiteral("color: #b00000;"));
    root->addWidget(l);
  }
  // One grid row per input row. A row with fewer than four fields gets empty cells, because
  // QStringList::value returns an empty string past the end; fields past the fourth are not shown.
  grid_ = new QTableWidget(static_cast<int>(rows.size()), 4, this);
  grid_->verticalHeader()->setDefaultSectionSize(22);  // one line of text, as in every other grid
  grid_->setObjectName(QStringLiteral("UnconsentedGrid"));
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("기관코드"), QStringLiteral("은행코드"), QStringLiteral("계좌번호"), QStringLiteral("납부자번호")});
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(rows[r].value(c));
      item->setTextAlignment(Qt::AlignCenter);
      grid_->setItem(r, c, item);
    }
  grid_->setColumnWidth(0, 110);
  grid_->setColumnWidth(1, 70);
  grid_->setColumnWidth(2, 170);
  grid_->horizontalHeader()->setStretchLastSection(true);
  root->addWidget(grid_, 1);
  // The count is the number of rows, so three rows read "출금동의등록이 안된 자료(건): 3".
  status_ = new QLabel(QStringLiteral("출금동의등록이 안된 자료(건): %1").arg(rows.size()), this);
  status_->setObjectName(QStringLiteral("StatusPanel"));
  status_->setFrameShape(QFrame::StyledPanel);
  root->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("엑셀로 저장"), this);
  save->setObjectName(QStringLiteral("BtnExcel"));
  auto* send = new QPushButton(QStringLiteral("송신"), this);
  send->setObjectName(QStringLiteral("BtnOk"));
  auto* cancel = new QPushButton(QStringLiteral("취소"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(save);
  buttons->addStretch(1);
  buttons->addWidget(send);
  buttons->addWidget(cancel);
  root->addLayout(buttons);
  // The button drops SaveToSheet's boolean result; only direct callers see it.
  connect(save, &QPushButton::clicked, this, [this] { SaveToSheet(); });
  connect(send, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 420);
}

// Returns whatever WriteAndShowWorkbook reports. The lambda writes rows_ to the path it is handed,
// with the bracketed title line.
bool TfmRegisterPreview::SaveToSheet() {
  return WriteAndShowWorkbook(QStringLiteral("Unconsented"), [this](const QString& path) {
    ExportRows(2, QStringLiteral("<출금동의등록이 안된 목록>"), rows_, path);
  });
}

}  // namespace orvan
