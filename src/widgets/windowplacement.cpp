#include "widgets/windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace orvan {
namespace {

const char* const kPlaced = "orvanPlaced";

class Placement : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w->property(kPlaced).toBool()) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Dialog && type != Qt::Window && type != Qt::Sheet) return false;
    w->setProperty(kPlaced, true);
    // A window without an owner on show (the questions before the main
    // window appears) goes to the middle of the screen.
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
    if (owner == w) return false;
    const bool overOwner = owner && owner->isVisible();
    const QScreen* screen = overOwner ? owner->screen() : w->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (!overOwner && !available.isValid()) return false;
    const QRect frame = w->frameGeometry();
    // The frame's margins are known only once shown; the client area moves by the same amount.
    const QRect to = CentredWithin(frame, overOwner ? owner->frameGeometry() : available, available);
    w->move(w->pos() + (to.topLeft() - frame.topLeft()));
    return false;
  }
};

}  // namespace

QRect CentredWithin(const QRect& window, const QRect& over, const QRect& screen) {
  QRect r(QPoint(0, 0), window.size());
  r.moveCenter(over.center());
  if (screen.isValid()) {
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
  }
  return r;
}

void InstallWindowPlacement() {
  static Placement* placement = nullptr;
  if (placement) return;
  placement = new Placement(qApp);
  qApp->installEventFilter(placement);
}

}  // namespace orvan
