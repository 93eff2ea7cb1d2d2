// A grid cell cut by its column shows its whole value when hovered; one that
// fits shows nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <gtest/gtest.h>

#include "widgets/celltips.h"

namespace orvan {
namespace {

TEST(CutCellTips, OnlyACellTooNarrowForItsTextShowsItWhole) {
  QStandardItemModel model(1, 2);
  const QString error = QStringLiteral("[2005]정상처리-이중신청(동일 납부자번호로 이미 등록된 자료)");
  model.setItem(0, 0, new QStandardItem(error));
  model.setItem(0, 1, new QStandardItem(QStringLiteral("C001")));
  QTableView view;
  view.setModel(&model);
  view.setColumnWidth(0, 80);
  view.setColumnWidth(1, 200);
  view.resize(400, 200);
  ShowCutCellsAsToolTips(&view);
  view.show();
  QApplication::processEvents();

  // What hovering the cell shows, once an earlier tip has gone.
  auto hover = [&](int column) {
    QToolTip::hideText();
    QElapsedTimer clock;
    clock.start();
    while (QToolTip::isVisible() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QPoint at = view.visualRect(model.index(0, column)).center();
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(hover(0), error);
  EXPECT_EQ(hover(1), QString());
  // Widened until it fits, the first cell no longer needs one.
  view.setColumnWidth(0, view.fontMetrics().horizontalAdvance(error) + 20);
  EXPECT_EQ(hover(0), QString());
}

}  // namespace
}  // namespace orvan
