/*
 * Remembers a grid's column widths and visual order in the user registry under
 * Software\Orvan\FormStorage\<section>. Both are stored as comma-separated integers in values
 * named after the grid's object name, or "Grid" when it has none. SaveGridLayout writes the width
 * of each logical column and the logical column at each visual position. RestoreGridLayout reads
 * both back and applies each only when it fits the current header.
 */
#include "batches/formstorage.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include "platform/registry.h"

namespace orvan {

namespace {

// Two grids of one section need distinct object names, otherwise they share values; a grid named
// gridLines uses "gridLines.Widths".
QString valueName(const QTableView* grid, const char* what) {
  return (grid->objectName().isEmpty() ? QStringLiteral("Grid") : grid->objectName()) + QLatin1Char('.') +
         QLatin1String(what);
}

// A single bad element discards the whole list: "10,x,30" gives an empty list, which the size
// checks in RestoreGridLayout then ignore.
QList<int> readList(const Registry& reg, const QString& key, const QString& name) {
  QList<int> out;
  const QString text = reg.readString(key, name).value_or(QString());
  if (text.isEmpty()) return out;
  for (const QString& part : text.split(QLatin1Char(','))) {
    bool ok = false;
    int v = part.toInt(&ok);
    if (!ok) return {};
    out << v;
  }
  return out;
}

}  // namespace

QString GridLayoutKey(const QString& section) { return QStringLiteral("Software\\Orvan\\FormStorage\\") + section; }

void RestoreGridLayout(QTableView* grid, const QString& section) {
  QHeaderView* h = grid->horizontalHeader();
  const int n = h->count();
  const Registry reg = Registry::user();
  const QString key = GridLayoutKey(section);
  const QList<int> widths = readList(reg, key, valueName(grid, "Widths"));
  // Widths are indexed by logical column; zero or negative entries leave that column's size as it
  // is.
  if (widths.size() == n)
    for (int i = 0; i < n; ++i)
      if (widths[i] > 0) h->resizeSection(i, widths[i]);
  const QList<int> order = readList(reg, key, valueName(grid, "Order"));
  if (order.size() != n) return;
  QList<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // The stored order must hold each of 0..n-1 exactly once: "2,0,1" sorts to 0,1,2 and passes,
  // while "0,0,2" is rejected.
  for (int i = 0; i < n; ++i)
    if (sorted[i] != i) return;  // not a permutation of the columns
  // Positions are filled left to right, so later moves never disturb earlier ones. For order
  // 2,0,1: column 2 moves to position 0, column 0 to position 1, and column 1 is left at 2.
  for (int visual = 0; visual < n; ++visual) h->moveSection(h->visualIndex(order[visual]), visual);
}

void SaveGridLayout(const QTableView* grid, const QString& section) {
  const QHeaderView* h = grid->horizontalHeader();
  QStringList widths, order;
  for (int i = 0; i < h->count(); ++i) {
    widths << QString::number(h->sectionSize(i));
    // logicalIndex(i) is the column shown at visual position i, the form RestoreGridLayout
    // expects. sectionSize is taken by logical index.
    order << QString::number(h->logicalIndex(i));
  }
  Registry reg = Registry::user();
  const QString key = GridLayoutKey(section);
  reg.writeString(key, valueName(grid, "Widths"), widths.join(QLatin1Char(',')));
  reg.writeString(key, valueName(grid, "Order"), order.join(QLatin1Char(',')));
}

}  // namespace orvan
