/*
 * Implements the always-on-top wait box and the GuiWait indicator that owns it. TfrmWaitMsg places
 * an icon, a message, a percentage label and a progress bar at fixed coordinates. arrange switches
 * between a centred, wrapped message and a one-line message above the bar. GuiWait creates the
 * window on the first showMessage or showProgress, shows and raises it, and pumps the event loop
 * after each change so the box repaints during a long step. close deletes the window and drops
 * every override cursor; the QPointer lets later calls see that the window is gone.
 */
#include "widgets/waitwindow.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>

namespace orvan {
namespace {
constexpr int kIconSize = 32;
constexpr int kIconLeft = 12;
// kTextLeft = 12 + 32 + 10 = 54, which leaves kTextWidth = 383 - 54 - 10 = 319 pixels for the
// message and the percentage together.
constexpr int kTextLeft = kIconLeft + kIconSize + 10;
constexpr int kRightMargin = 10;
constexpr int kTextWidth = TfrmWaitMsg::kWidth - kTextLeft - kRightMargin;
constexpr int kRowTop = 9;
constexpr int kRowHeight = 22;
// The bar spans y 38 to 50 of the 63-pixel window, below the text row at 9 to 31.
constexpr int kBarTop = 38;
constexpr int kBarHeight = 12;
constexpr int kGap = 6;

// Shown while the program has no icon of its own: an hourglass says "wait"
// without standing for anything else.
QPixmap hourglass(const QPalette& pal) {
  QPixmap pm(kIconSize, kIconSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor frame = pal.color(QPalette::Dark).darker(130);
  p.setPen(QPen(frame, 2));
  // Two caps at y 4 and 28 frame the glass on the 32-pixel grid.
  p.drawLine(QPointF(8, 4), QPointF(24, 4));
  p.drawLine(QPointF(8, 28), QPointF(24, 28));
  QPainterPath glass;
  glass.moveTo(10, 5);
  glass.lineTo(22, 5);
  glass.cubicTo(22, 12, 17, 14, 17, 16);
  glass.cubicTo(17, 18, 22, 20, 22, 27);
  glass.lineTo(10, 27);
  glass.cubicTo(10, 20, 15, 18, 15, 16);
  glass.cubicTo(15, 14, 10, 12, 10, 5);
  p.setPen(QPen(frame, 1.2));
  p.setBrush(pal.color(QPalette::Base));
  p.drawPath(glass);
  // Sand: a little left on top, a heap below.
  const QColor sand = pal.color(QPalette::Highlight);
  p.setPen(Qt::NoPen);
  p.setBrush(sand);
  QPainterPath top;
  top.moveTo(12.5, 10);
  top.lineTo(19.5, 10);
  top.lineTo(16, 14.5);
  top.closeSubpath();
  p.drawPath(top);
  QPainterPath heap;
  heap.moveTo(11, 26);
  heap.cubicTo(12, 22, 14, 21, 16, 20.5);
  heap.cubicTo(18, 21, 20, 22, 21, 26);
  heap.closeSubpath();
  p.drawPath(heap);
  // A thin stream joins the top sand to the heap.
  p.drawRect(QRectF(15.5, 15, 1, 6));
  return pm;
}
}  // namespace

TfrmWaitMsg::TfrmWaitMsg()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      icon_(new QLabel(this)),
      message_(new QLabel(this)),
      percent_(new QLabel(QStringLiteral("0 %"), this)),
      bar_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("frmWaitMsg"));
  // Showing the box must not take focus from the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Freed by CloseWait, and closing it must never end the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setAutoFillBackground(true);
  setFixedSize(kWidth, kHeight);

  icon_->setObjectName(QStringLiteral("imgIcon"));
  message_->setObjectName(QStringLiteral("lblMessage"));
  percent_->setObjectName(QStringLiteral("lblPercent"));
  bar_->setObjectName(QStringLiteral("pbProgress"));
  // (63 - 32) / 2 = 15 centres the icon vertically.
  icon_->setGeometry(kIconLeft, (kHeight - kIconSize) / 2, kIconSize, kIconSize);
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  // The window is dragged by any point, the labels and the bar included.
  for (QWidget* w : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(message_),
                     static_cast<QWidget*>(percent_), static_cast<QWidget*>(bar_)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);

  takeApplicationIcon();
  arrange(false);
  // Without a primary screen, the window stays wherever Qt first puts it.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void TfrmWaitMsg::takeApplicationIcon() {
  const QIcon icon = QApplication::windowIcon();
  // The application icon is read again on every show, so an icon set after the window was created
  // still appears.
  icon_->setPixmap(icon.isNull() ? hourglass(palette()) : icon.pixmap(kIconSize, kIconSize));
}

void TfrmWaitMsg::arrange(bool progress) {
  bar_->setVisible(progress);
  percent_->setVisible(progress);
  if (!progress) {
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setGeometry(kTextLeft, 4, kTextWidth, kHeight - 8);
    return;
  }
  // The percentage takes what its text needs; the message gets the rest of the row.
  int pw = qMax(percent_->fontMetrics().horizontalAdvance(percent_->text()) + 4,
                percent_->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 4);
  message_->setWordWrap(false);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  message_->setGeometry(kTextLeft, kRowTop, kTextWidth - pw - kGap, kRowHeight);
  percent_->setGeometry(kWidth - kRightMargin - pw, kRowTop, pw, kRowHeight);
  bar_->setGeometry(kTextLeft, kBarTop, kTextWidth, kBarHeight);
}

void TfrmWaitMsg::showMessage(const QString& text) {
  takeApplicationIcon();
  message_->setText(text);
  arrange(false);
}

void TfrmWaitMsg::showProgress(const QString& text, int minimum, int maximum, const QString& label) {
  takeApplicationIcon();
  message_->setText(text);
  // An empty range would turn the bar into a busy indicator.
  maximum_ = qMax(maximum, minimum);
  bar_->setRange(minimum, qMax(maximum, minimum + 1));
  bar_->setValue(minimum);
  percent_->setText(label);
  arrange(true);
}

void TfrmWaitMsg::setPosition(int position, const QString& label) {
  // Positions outside the range are clamped, so the bar never passes the caller's maximum even
  // when its own range is one wider.
  bar_->setValue(qBound(bar_->minimum(), position, maximum_));
  percent_->setText(label);
  // The layout is redone only in progress mode, where a longer label may need a wider field.
  // isVisibleTo looks at the bar within this window, not at whether the window itself is shown.
  if (bar_->isVisibleTo(this)) arrange(true);
}

void TfrmWaitMsg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::Dark));
  // adjusted(0, 0, -1, -1) keeps the one-pixel border inside the widget. The background itself
  // comes from autoFillBackground.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmWaitMsg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  dragging_ = true;
  // The cursor's offset from the window's corner is kept, so the window follows the cursor instead
  // of jumping its corner to it.
  dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
  e->accept();
}

void TfrmWaitMsg::mouseMoveEvent(QMouseEvent* e) {
  // A move without the left button held, or without a press seen first, goes to QWidget.
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
  move(e->globalPosition().toPoint() - dragOffset_);
  e->accept();
}

void TfrmWaitMsg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(e);
}

GuiWait::~GuiWait() {
  // Widgets outlive nothing: after the application is gone there is nothing to free.
  if (window_ && QCoreApplication::instance()) delete window_.data();
}

TfrmWaitMsg& GuiWait::ensureWindow() {
  // The window is created without a parent, so GuiWait alone frees it.
  if (!window_) window_ = new TfrmWaitMsg;
  return *window_;
}

void GuiWait::present() {
  // processEvents lets the window paint before control returns to a step that may not reach the
  // event loop for a while.
  if (!window_->isVisible()) window_->show();
  window_->raise();
  QCoreApplication::processEvents();
}

void GuiWait::showMessage(const QString& text) {
  ensureWindow().showMessage(text);
  present();
}

void GuiWait::showProgress(const QString& text, int minimum, int maximum, bool countSwitch) {
  ensureWindow().showProgress(text, minimum, maximum, ProgressLabel(minimum, maximum, minimum, countSwitch));
  present();
}

void GuiWait::setPosition(int position, const QString& label) {
  // Before any show there is no window, and a position alone does not create one.
  if (!window_) return;
  window_->setPosition(position, label);
  QCoreApplication::processEvents();
}

void GuiWait::hide() {
  if (window_) window_->hide();
}

void GuiWait::reshow() {
  // Only a window hidden by hide comes back; after close there is nothing to reshow.
  if (!window_ || window_->isVisible()) return;
  window_->show();
  window_->raise();
}

void GuiWait::close() {
  // Deleting a null pointer does nothing, so close may be called when no window exists.
  delete window_.data();
  window_ = nullptr;
  // The long step is over: whatever busy cursor it set goes with the window.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
}

}  // namespace orvan
