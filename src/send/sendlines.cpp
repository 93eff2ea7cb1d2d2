/*
 * Gives a writer one read interface, LineView, over a batch's lines, whether they are held as rows
 * of values or streamed from a table by SQL. At construction, QueryLineSource runs a rowid-only
 * pass to learn the line count. It keeps one statement over every chosen column for LineCursor,
 * and caches a narrower statement for each distinct set of visit columns. A visit steps its
 * statement forward to each requested place and re-runs the query when a place lies behind. A
 * cursor uses the source's single full statement, so only one cursor per streamed batch walks at a
 * time.
 */
#include "send/sendlines.h"

#include <QSqlRecord>
#include <stdexcept>

#include "db/sqlstatement.h"
#include "platform/cp949.h"
#include "send/recordlayout.h"

namespace orvan {

namespace {

// True when no byte has the high bit set. With n of 0 it is true, so empty text takes the plain
// copy path.
bool isAscii(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}

}  // namespace

// Held rows are looked up by the visit's i-th name. Streamed rows go through columns_ to the
// statement column, where -1 (a name the table lacks) gives a null QVariant.
QVariant LineView::value(int i) const {
  if (hash_) return RowValue(*hash_, (*names_)[size_t(i)]);
  const int c = (*columns_)[size_t(i)];
  return c < 0 ? QVariant() : st_->value(c);
}

// ASCII bytes in UTF-8 are the same bytes in CP949, so they are copied straight from the
// statement. Only text with other characters is decoded and re-encoded. An unread or null column
// gives an empty array.
QByteArray LineView::bytes(int i) const {
  if (hash_) return BytesOf(RowValue(*hash_, (*names_)[size_t(i)]));
  const int c = (*columns_)[size_t(i)];
  if (c < 0 || st_->isNull(c)) return {};
  const std::string_view utf8 = st_->utf8View(c);
  if (isAscii(utf8.data(), int(utf8.size()))) return QByteArray(utf8.data(), qsizetype(utf8.size()));
  return cp949::encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// A cursor (source_ set) can read any column of the full statement. A visit finds names only among
// its own columns, case-insensitively, so a table column the visit did not name comes back null.
QVariant LineView::value(const QString& name) const {
  if (hash_) return RowValue(*hash_, name);
  if (source_) {  // a cursor reads every column the batch's query reads
    const int c = source_->columnOf(name);
    return c < 0 ? QVariant() : st_->value(c);
  }
  for (size_t i = 0; i < names_->size(); ++i)  // a visit reads its own columns
    if ((*names_)[i].compare(name, Qt::CaseInsensitive) == 0) return value(int(i));
  return {};
}

// rowid is selected first, so the table's k-th chosen field sits at statement column k+1, the
// numbering that names_ and columnOf use. `only` is matched case-insensitively, while names_ keeps
// the table's own spelling.
QueryLineSource::QueryLineSource(const QSqlDatabase& db, const QString& table, const QString& condition,
                                 const QVariantList& values, const QStringList& order, const QStringList& only)
    : values_(values) {
  const QSqlRecord rec = db.record(table);
  QStringList select{QStringLiteral("rowid")};
  for (int i = 0; i < rec.count(); ++i) {
    if (!only.isEmpty() && !only.contains(rec.fieldName(i), Qt::CaseInsensitive)) continue;
    names_ << rec.fieldName(i);
    select << QLatin1Char('"') + rec.fieldName(i) + QLatin1Char('"');
  }
  QString tail = QStringLiteral(" FROM ") + table;
  if (!condition.isEmpty()) tail += QStringLiteral(" WHERE ") + condition;
  if (!order.isEmpty()) tail += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
  db_ = db;
  tail_ = tail;
  // The row ids first: they give the number of lines before any is written,
  // and the rows a send marks by the places the writer reports.
  {
    // Scoped so this pass ends before the full statement is prepared. values_ fill the condition's
    // '?' placeholders by position.
    SqlStatement ids(db, QStringLiteral("SELECT rowid") + tail);
    for (int i = 0; i < values_.size(); ++i) ids.bind(i, values_[i]);
    while (ids.step()) rowids_.push_back(ids.intValue(0));
  }
  // Prepared but not bound: start() must bind values_ before the first step.
  st_ = std::make_unique<SqlStatement>(db, QStringLiteral("SELECT ") + select.join(QLatin1Char(',')) + tail);
}

QueryLineSource::~QueryLineSource() = default;

// Misses are cached too, as -1, keyed by the name as spelled, so each spelling scans names_ once.
// Example: names_ {A, B} make columnOf("b") return 2, past rowid at 0 and A at 1.
int QueryLineSource::columnOf(const QString& name) const {
  if (auto it = byName_.constFind(name); it != byName_.cend()) return *it;
  int found = -1;
  for (int i = 0; i < names_.size() && found < 0; ++i)
    if (names_[i].compare(name, Qt::CaseInsensitive) == 0) found = i + 1;
  byName_.insert(name, found);
  return found;
}

void QueryLineSource::start() { start(*st_); }

void QueryLineSource::start(SqlStatement& st) {
  st.reset(true);
  for (int i = 0; i < values_.size(); ++i) st.bind(i, values_[i]);
}

// Unlike columnOf, positions count from 0 because this select has no rowid. Example: columns {B,
// X, A} with X not read give the select B,A and positions {0, -1, 1}. Names take the table's
// spelling, so callers that differ only in case share one cached statement. With no readable
// column the select is 1, which still yields one row per line.
SqlStatement& QueryLineSource::statementFor(const std::vector<QString>& columns, std::vector<int>& positions) {
  QStringList select;
  positions.clear();
  for (const QString& c : columns) {
    const int at = columnOf(c);
    if (at < 0) {
      positions.push_back(-1);
      continue;
    }
    positions.push_back(int(select.size()));
    select << QLatin1Char('"') + names_[at - 1] + QLatin1Char('"');
  }
  if (select.isEmpty()) select << QStringLiteral("1");
  const QString key = select.join(QLatin1Char(','));
  std::shared_ptr<SqlStatement>& st = byColumns_[key];
  if (!st) st = std::make_shared<SqlStatement>(db_, QStringLiteral("SELECT ") + key + tail_);
  return *st;
}

void QueryLineSource::visit(const std::vector<QString>& columns, const std::vector<int>* places, const LineVisitor& f) {
  std::vector<int> cols;
  SqlStatement& st = statementFor(columns, cols);
  LineView row;
  row.st_ = &st;
  row.columns_ = &cols;
  row.names_ = &columns;
  start(st);
  int at = -1;  // place of the statement's current row
  // Example: places {3, 1} step four rows to reach 3; then, since 1 is behind, the query re-runs
  // and steps two rows. Repeating a place also re-runs the query. Returns false when the rows end
  // first.
  auto stepTo = [&](int place) {
    if (place <= at) {  // a place behind: the query runs again
      start(st);
      at = -1;
    }
    while (at < place) {
      if (!st.step()) return false;
      ++at;
    }
    return true;
  };
  if (!places) {
    for (int p = 0; stepTo(p); ++p)
      if (!f(row, p)) break;
  } else {
    // Negative places and places past the last row are skipped without calling f.
    for (int p : *places)
      if (p >= 0 && stepTo(p) && !f(row, p)) break;
  }
  st.reset(false);
}

// For held rows, a place outside 0..size()-1 is skipped rather than ending the visit; only f
// returning false stops it.
void SendLines::visit(const std::vector<QString>& columns, const std::vector<int>* places, const LineVisitor& f) const {
  if (source) {
    source->visit(columns, places, f);
    return;
  }
  LineView row;
  row.names_ = &columns;
  auto one = [&](int p) {
    if (p < 0 || p >= size()) return true;
    row.hash_ = &at(p);
    return f(row, p);
  };
  if (!places) {
    for (int p = 0; p < size(); ++p)
      if (!one(p)) break;
  } else {
    for (int p : *places)
      if (!one(p)) break;
  }
}

// Streaming needs QueryLineSource's full statement, so any other source is refused with
// logic_error. Positions come from columnOf, so they include the rowid offset. start() rewinds the
// shared statement, which restarts any earlier cursor.
LineCursor::LineCursor(const SendLines& lines, const std::vector<QString>& columns)
    : lines_(lines), columnNames_(columns) {
  if (lines.source) {
    // Streamed lines come from a query; any other source is visited instead.
    query_ = dynamic_cast<QueryLineSource*>(lines.source.get());
    if (!query_) throw std::logic_error("LineCursor: a source that is not a query");
    for (const QString& c : columnNames_) cols_.push_back(query_->columnOf(c));
    st_ = query_->st_.get();
    columns_ = &cols_;
    source_ = query_;
    query_->start();
  } else {
    names_ = &columnNames_;
  }
}

// place_ starts at -1, so the first call makes it 0.
bool LineCursor::next() {
  ++place_;
  if (query_) return query_->st_->step();
  if (place_ >= lines_.size()) return false;
  hash_ = &lines_.at(place_);
  return true;
}

}  // namespace orvan
