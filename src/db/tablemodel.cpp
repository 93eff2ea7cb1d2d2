/*
 * Exposes a DbTable to Qt views as a flat table whose columns are a chosen list of field names.
 * resolve maps each field name to a table column index and notes which columns hold numbers. The
 * constructor runs it once, and again on every table reset. The table's reset, insert and remove
 * signals are forwarded as begin/end pairs so attached views stay in step. data and headerData
 * read straight from the table through the resolved indexes, and rowIds turns model rows into
 * stored row ids.
 */
#include "db/tablemodel.h"

namespace orvan {

DbTableModel::DbTableModel(DbTable* table, const QStringList& fields, QObject* parent)
    : DbTableModel(table, fields, {}, parent) {}

DbTableModel::DbTableModel(DbTable* table, const QStringList& fields, const QStringList& headings, QObject* parent)
    : QAbstractTableModel(parent), table_(table), fields_(fields), headings_(headings) {
  resolve();
  // The reset is split across two signals so that resolve runs before endResetModel; views then
  // re-query against indexes that match the table's new columns.
  connect(table_, &DbTable::aboutToReset, this, [this] { beginResetModel(); });
  connect(table_, &DbTable::wasReset, this, [this] {
    resolve();
    endResetModel();
  });
  // Each signal carries one row, so begin and end are called with first equal to last; every
  // about-to signal must be followed by its done signal for Qt's bookkeeping.
  connect(table_, &DbTable::rowAboutToBeInserted, this, [this](int r) { beginInsertRows({}, r, r); });
  connect(table_, &DbTable::rowInserted, this, [this](int) { endInsertRows(); });
  connect(table_, &DbTable::rowAboutToBeRemoved, this, [this](int r) { beginRemoveRows({}, r, r); });
  connect(table_, &DbTable::rowRemoved, this, [this](int) { endRemoveRows(); });
  connect(table_, &DbTable::rowChanged, this, [this](int r) {
    // With no fields the last column would be -1, so no dataChanged is emitted.
    if (!fields_.isEmpty()) Q_EMIT dataChanged(index(r, 0), index(r, static_cast<int>(fields_.size()) - 1));
  });
}

void DbTableModel::resolve() {
  // Both vectors are sized to the field count before the null check, so data and headerData can
  // index them by model column even without a table; -1 marks an unknown field.
  index_.assign(fields_.size(), -1);
  rightAligned_.assign(fields_.size(), false);
  if (!table_) return;
  for (int i = 0; i < fields_.size(); ++i) {
    int f = table_->col(fields_[i]);
    index_[i] = f;
    // The index from col is bounds-checked before columns() is read; Money and the three integer
    // types align right, every other type left.
    if (f >= 0 && f < table_->columnCount()) {
      ColType t = table_->columns()[f].type;
      rightAligned_[i] = t == ColType::Money || t == ColType::Int32 || t == ColType::Int16 || t == ColType::Int64;
    }
  }
}

int DbTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent never has children in this flat model.
  return parent.isValid() || !table_ ? 0 : table_->rowCount();
}

int DbTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant DbTableModel::data(const QModelIndex& idx, int role) const {
  // Rows past the table's current count yield an empty QVariant instead of reading the table.
  if (!table_ || !idx.isValid() || idx.row() >= table_->rowCount() || idx.column() >= columnCount()) return {};
  int f = index_[idx.column()];
  // A field name the table does not know shows as an empty cell.
  if (f < 0) return {};
  switch (role) {
    case Qt::DisplayRole: return table_->displayText(idx.row(), f);
    case Qt::EditRole: return table_->valueAt(idx.row(), f);
    case Qt::TextAlignmentRole:
      return rightAligned_[idx.column()] ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                         : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
  }
}

QVariant DbTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  // Rows are numbered from 1: section 0 shows 1.
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= fields_.size()) return {};
  // Headings come first from the given list when non-empty, then from the table column's heading,
  // and finally from the field name itself.
  if (section < headings_.size() && !headings_[section].isEmpty()) return headings_[section];
  int f = index_[section];
  if (table_ && f >= 0 && f < table_->columnCount() && !table_->columns()[f].heading.isEmpty())
    return table_->columns()[f].heading;
  return fields_[section];
}

std::vector<qint64> DbTableModel::rowIds(const std::vector<int>& rows) const {
  std::vector<qint64> out;
  if (!table_) return out;
  // Out-of-range rows are dropped, so the result can be shorter: rows {0, 5} over a three-row
  // table give one id.
  for (int r : rows)
    if (r >= 0 && r < table_->rowCount()) out.push_back(table_->rowId(r));
  return out;
}

}  // namespace orvan
