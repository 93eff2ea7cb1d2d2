/*
 * Builds a modal dialog of label and value rows from InformationRows and keeps each value label so
 * it can be looked up by its label text. A timer rewrites the last row with the current time.
 */
#include "maint/TfmInfoDlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "maint/settings.h"
#include "widgets/dialogparts.h"

namespace orvan {

TfmInfoDlg::TfmInfoDlg(TFbDM* dm, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmInfoDlg"));
  setWindowTitle(QStringLiteral("사용 환경 정보"));
  setModal(true);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(frame);
  int row = 0;
  // Each pass overwrites clock_, so after the loop it points at the final row's value label.
  for (const auto& [label, text] : InformationRows(dm)) {
    auto* l = new QLabel(label, frame);
    auto* v = new QLabel(text, frame);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(l, row, 0);
    grid->addWidget(new QLabel(QStringLiteral(":"), frame), row, 1);
    grid->addWidget(v, row, 2);
    values_ << qMakePair(label, v);
    clock_ = v;  // the clock is the last row
    ++row;
  }
  grid->setColumnStretch(2, 1);
  timer_ = new QTimer(this);
  timer_->setInterval(kClockIntervalMs);
  // Only the clock label is refreshed; every other value stays as it was read when the dialog was
  // built.
  connect(timer_, &QTimer::timeout, this, [this] { clock_->setText(CurrentTimeText()); });
  timer_->start();

  btnOk_ = new QPushButton(QStringLiteral("  확 인"), this);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnOk_->setDefault(true);
  connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(ButtonRow({btnOk_}, true));
  setMinimumWidth(460);
}

// Searches in row order, so when two rows share a label the first one wins.
QString TfmInfoDlg::value(const QString& label) const {
  for (const auto& [l, v] : values_)
    if (l == label) return v->text();
  return {};
}

}  // namespace orvan
