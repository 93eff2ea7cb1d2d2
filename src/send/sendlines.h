#pragma once
// The lines of a batch as a writer reads them. Preparation streams them from
// the database one row at a time through one prepared query, so a batch of a
// million lines never stands in memory; a batch built by hand (tests, the
// local operator) holds its lines as rows of values. Either way a writer
// visits the lines in order and reads the columns it named, by position.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <functional>
#include <memory>
#include <vector>

namespace orvan {

class SqlStatement;

// One line during a visit: the visit's columns by position, any column by
// name. Valid only inside the visit's call for that line.
class LineView {
 public:
  LineView() = default;
  LineView(const LineView&) = delete;
  LineView& operator=(const LineView&) = delete;

  // The i-th column the visit named: text as QString, whole numbers as
  // qlonglong; null when the line has no such column.
  QVariant value(int i) const;
  // Its CP949 bytes (a QByteArray value as it is): no detour through UTF-16
  // for the plain ASCII most columns hold.
  QByteArray bytes(int i) const;
  // A column by name, whatever its case (the schema spells some differently
  // between tables).
  QVariant value(const QString& name) const;
  QVariant value(const char* name) const { return value(QString::fromLatin1(name)); }

 private:
  friend class SendLines;
  friend class QueryLineSource;
  friend class LineCursor;
  const QVariantHash* hash_ = nullptr;
  const std::vector<QString>* names_ = nullptr;
  const SqlStatement* st_ = nullptr;
  const std::vector<int>* columns_ = nullptr;  // statement column of each named column, -1 none
  const class QueryLineSource* source_ = nullptr;
};

// Returns false to end the visit.
using LineVisitor = std::function<bool(const LineView& line, int place)>;

// Where streamed lines come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual int count() const = 0;
  // Calls f for the lines at `places` in that order (every line when null);
  // a place is a line's position in the batch's order, from 0.
  virtual void visit(const std::vector<QString>& columns, const std::vector<int>* places, const LineVisitor& f) = 0;
};

// The ready lines of one batch read by a prepared query: one pass for their
// row ids (and so their number), then one pass per visit.
class QueryLineSource : public LineSource {
 public:
  // `condition` with '?' placeholders for `values`; `only` limits the columns
  // read (empty: every column).
  QueryLineSource(const QSqlDatabase& db, const QString& table, const QString& condition, const QVariantList& values,
                  const QStringList& order, const QStringList& only = {});
  ~QueryLineSource() override;
  int count() const override { return static_cast<int>(rowids_.size()); }
  void visit(const std::vector<QString>& columns, const std::vector<int>* places, const LineVisitor& f) override;
  // The row id of the line at a place.
  qint64 rowid(int place) const { return rowids_[size_t(place)]; }
  int columnOf(const QString& name) const;  // statement column, -1 when not read

 private:
  friend class LineCursor;
  void start();
  void start(SqlStatement& st);
  // A statement reading only the columns of a visit (those the table has),
  // prepared once per set of columns.
  SqlStatement& statementFor(const std::vector<QString>& columns, std::vector<int>& positions);
  std::unique_ptr<SqlStatement> st_;
  QSqlDatabase db_;
  QString tail_;  // FROM, WHERE and ORDER BY of every statement
  QHash<QString, std::shared_ptr<SqlStatement>> byColumns_;
  QVariantList values_;
  QStringList names_;  // statement columns from 1 on
  mutable QHash<QString, int> byName_;
  std::vector<qint64> rowids_;
};

// A batch's lines: the rows held in the list, or, when a source is set, the
// rows it streams.
class SendLines : public QList<QVariantHash> {
 public:
  using QList<QVariantHash>::QList;
  SendLines() = default;
  SendLines(const QList<QVariantHash>& rows) : QList<QVariantHash>(rows) {}  // NOLINT: a batch built by hand

  std::shared_ptr<LineSource> source;

  int lineCount() const { return source ? source->count() : static_cast<int>(size()); }
  // Visits every line, or those at `places` in that order, reading `columns`.
  void visit(const std::vector<QString>& columns, const std::vector<int>* places, const LineVisitor& f) const;
  void visit(const std::vector<QString>& columns, const LineVisitor& f) const { visit(columns, nullptr, f); }
};

// Walks a batch's lines one by one, for a writer that reads them by name:
//   for (LineCursor line(batch.lines); line.next();) ... line.place() ...
// One cursor at a time per batch: a streamed batch has one query.
class LineCursor : public LineView {
 public:
  explicit LineCursor(const SendLines& lines, const std::vector<QString>& columns = {});
  bool next();
  int place() const { return place_; }

 private:
  const SendLines& lines_;
  std::vector<QString> columnNames_;
  std::vector<int> cols_;
  QueryLineSource* query_ = nullptr;
  int place_ = -1;
};

// A line's column by name, as RowValue reads a row held as values.
inline QVariant RowValue(const LineView& row, const QString& name) { return row.value(name); }

}  // namespace orvan
