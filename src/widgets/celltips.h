#pragma once
// Grids keep their column widths from the forms they replace, so a long
// value (an error text, a name) is cut with "…". Hovering such a cell shows
// the whole value; a cell that fits shows nothing.
class QAbstractItemView;

namespace orvan {

void ShowCutCellsAsToolTips(QAbstractItemView* view);

}  // namespace orvan
