#pragma once
// The remembered column layout of the editors' grids: widths and order of
// the columns in the registry, under Software\Orvan\FormStorage\<section>.
#include <QString>

class QTableView;

namespace orvan {

QString GridLayoutKey(const QString& section);
// Nothing happens when nothing is stored or the stored layout has another
// number of columns.
void RestoreGridLayout(QTableView* grid, const QString& section);
void SaveGridLayout(const QTableView* grid, const QString& section);

}  // namespace orvan
