#include "widgets/celltips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace orvan {
namespace {

class CutCellTips : public QObject {
 public:
  explicit CutCellTips(QAbstractItemView* view) : QObject(view), view_(view) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_->viewport() || event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    // A tool tip the model gives itself takes precedence.
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = view_->visualRect(index);
    // The item's text margins on either side, as the style draws them.
    const int margin = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
    if (text.isEmpty() || view_->fontMetrics().horizontalAdvance(text) + margin <= cell.width()) {
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(help->globalPos(), text, view_->viewport(), cell);
    return true;
  }

 private:
  QAbstractItemView* view_;
};

}  // namespace

void ShowCutCellsAsToolTips(QAbstractItemView* view) {
  if (!view) return;
  view->viewport()->installEventFilter(new CutCellTips(view));
}

}  // namespace orvan
