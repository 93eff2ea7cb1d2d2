#include "widgets/celltips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace orvan {
namespace {

class CutCellTips : public QObject {
 public:
  explicit CutCellTips(QAbstractItemView* view) : QObject(view), view_(view), viewport_(view->viewport()) {}

  // The viewport sees events while the view is being taken down, when the
  // view is no longer one: only a tool tip, which never comes then, may
  // touch it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || watched != viewport_) return false;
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
  QObject* viewport_;
};

}  // namespace

void ShowCutCellsAsToolTips(QAbstractItemView* view) {
  if (!view) return;
  view->viewport()->installEventFilter(new CutCellTips(view));
}

}  // namespace orvan
