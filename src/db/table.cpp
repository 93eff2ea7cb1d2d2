/*
 * Presents a database table as an ordered list of rowids (keys_), filled by one query that honours
 * the order, the filter and, for a detail table, the current link values of its master. Rows are
 * read lazily in pages of 256 and up to 64 pages are cached. A cursor over the list has Browse,
 * Edit and Insert states. post() writes the edit buffer through cached prepared statements and
 * then places the row in keys_ and the pages without a reload, emitting row signals for views on
 * the way. Global and per-table write counters let calculated fields and other readers notice
 * writes. The columns epoch tells caches of column positions when to look again. DbTransaction
 * nests per connection name.
 */
#include "db/table.h"

#include "db/engine.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <map>

namespace orvan {

namespace {

// Moved by every write of any table object and by noteExternalWrite. calcOf compares a row's stamp
// with it to decide whether calculated fields must be recomputed.
quint64 g_writeGeneration = 1;
// Moves whenever any table object's columns or link may have changed (or
// one goes away), so lookups of column positions cached across rows know
// when to look again.
quint64 g_columnsEpoch = 1;
// Open DbTransaction objects per connection name. Only the first to open on a connection begins
// the engine's transaction.
QHash<QString, int>& transactionDepth() {
  static QHash<QString, int> depth;
  return depth;
}

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Builds a column from the declared type when the catalogue does not know it. For example,
// "VARCHAR(40)" gives Text of size 40, and "VARCHAR" without parentheses gives 255. DATETIME is
// tested before DATE because DATE is its prefix. Any other type containing INT becomes AutoInc
// only when it is the table's sole key column, otherwise Int32. Unknown types become Text of 255.
Column columnFromDeclared(const QString& name, const QString& declared, bool pk) {
  Column c;
  c.name = name;
  QString t = declared.toUpper();
  if (t.startsWith(QLatin1String("VARCHAR")) || t.startsWith(QLatin1String("CHAR"))) {
    c.type = ColType::Text;
    int open = t.indexOf(QLatin1Char('('));
    c.size = open >= 0 ? t.mid(open + 1, t.indexOf(QLatin1Char(')')) - open - 1).toInt() : 255;
  } else if (t.startsWith(QLatin1String("SMALLINT"))) {
    c.type = ColType::Int16;
  } else if (t.startsWith(QLatin1String("MONEY"))) {
    c.type = ColType::Money;
    c.format = DisplayFormat::Money;
  } else if (t.startsWith(QLatin1String("DATETIME"))) {
    c.type = ColType::DateTime;
  } else if (t.startsWith(QLatin1String("DATE"))) {
    c.type = ColType::Date;
  } else if (t.startsWith(QLatin1String("BOOL"))) {
    c.type = ColType::Bool;
  } else if (t.contains(QLatin1String("INT"))) {
    c.type = pk ? ColType::AutoInc : ColType::Int32;
  } else {
    c.type = ColType::Text;
    c.size = 255;
  }
  return c;
}

// Three-way comparison used for the order and for locate. Texts compare case-sensitively and a
// null text equals an empty one. For other types a blank value sorts before every non-blank one
// and two blanks are equal.
int compareValues(const Column& c, const QVariant& a, const QVariant& b) {
  bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
  if (c.type == ColType::Text) {
    // Texts are stored as '' rather than NULL, so both sort alike.
    return a.toString().compare(b.toString(), Qt::CaseSensitive);
  }
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  switch (c.type) {
    case ColType::Date: {
      QDate x = a.toDate(), y = b.toDate();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    case ColType::DateTime: {
      QDateTime x = a.toDateTime(), y = b.toDateTime();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
      qlonglong x = a.toLongLong(), y = b.toLongLong();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
  }
}

// UTF-16 to UTF-8 into the scratch buffer (the engine stores UTF-8).
void appendUtf8(std::string& out, const QString& text) {
  const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t u = p[i];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else if (u < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (u >> 18)));
      out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    if (u >= 0x80) out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// Binds a row. The buffer holds values already checked by setValue (or read
// from the table); binding only turns them into their stored form. Texts go
// through one scratch buffer, bound without copies once it is complete.
void bindRow(SqlStatement& q, const std::vector<Column>& columns, const std::vector<QVariant>& v,
             std::string& scratch) {
  // spans records each text's offset and length in scratch. Pointers cannot be taken while texts
  // are still being appended, because appending may reallocate the buffer, so they are bound only
  // in the second loop below.
  scratch.clear();
  thread_local std::vector<std::pair<size_t, size_t>> spans;
  thread_local std::vector<char> fromScratch;  // bound from the scratch buffer
  spans.assign(columns.size(), {0, 0});
  fromScratch.assign(columns.size(), 0);
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    switch (c.type) {
      case ColType::Text: {
        size_t start = scratch.size();
        // A QString is bound as it stands, because setValue has already cut and trimmed it. Any
        // other value goes through ToStored first, which may throw BadValue.
        appendUtf8(scratch, v[i].typeId() == QMetaType::QString ? v[i].toString() : ToStored(c, v[i]).toString());
        spans[i] = {start, scratch.size() - start};
        fromScratch[i] = 1;
        break;
      }
      case ColType::Int32:
      case ColType::Int16:
      case ColType::Money:
      case ColType::Int64:
      case ColType::AutoInc:
        if (!v[i].isValid() || v[i].isNull())
          q.bindNull(static_cast<int>(i));
        else
          q.bindInt(static_cast<int>(i), v[i].toLongLong());
        break;
      case ColType::Date:
        // A date in the program's form is written as its stored text
        // straight away; anything else is checked and converted.
        if (v[i].typeId() == QMetaType::QDate && v[i].toDate().isValid()) {
          // Builds YYYY-MM-DD digit by digit without a formatting call. Month 3 gives "03", and
          // year 987 gives "0987".
          const QDate d = v[i].toDate();
          const int y = d.year(), m = d.month(), day = d.day();
          const char text[10] = {char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                                 char('0' + y % 10),        '-',
                                 char('0' + m / 10),        char('0' + m % 10),
                                 '-',                       char('0' + day / 10),
                                 char('0' + day % 10)};
          spans[i] = {scratch.size(), 10};
          scratch.append(text, 10);
          fromScratch[i] = 1;
          break;
        }
        q.bind(static_cast<int>(i), ToStored(c, v[i]));
        break;
      default: q.bind(static_cast<int>(i), ToStored(c, v[i]));
    }
  }
  // An empty text is bound from this static "" so that the pointer is never null. The bytes in
  // scratch must stay unchanged until the statement has stepped.
  static const char empty[] = "";
  for (size_t i = 0; i < columns.size(); ++i)
    if (fromScratch[i])
      q.bindUtf8NoCopy(static_cast<int>(i), spans[i].second ? scratch.data() + spans[i].first : empty,
                       static_cast<int>(spans[i].second));
}

// Null, invalid and empty-text values all count as blank, both for required columns and for empty
// master links.
bool isBlank(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return true;
  return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

}  // namespace

// Resolves the name through the table's col(), so a calculated field can read other fields by any
// spelling of their names.
QVariant CalcRow::value(const QString& name) const { return value(table.col(name)); }

DbTable::DbTable(const QString& connectionName, const QString& tableName, QObject* parent)
    : QObject(parent),
      connection_(connectionName),
      tableName_(tableName),
      lowerName_(tableName.toLower()),
      def_(FindTableDef(tableName)) {
  // Link columns start from the catalogue; setMaster may replace them.
  setObjectName(QStringLiteral("tbl") + tableName);
  if (def_) {
    linkCols_ = def_->linkColumns;
    masterCols_ = def_->masterColumns;
  }
}

// Moving the epoch stops a position cache keyed by this object's address from matching a new table
// created at the same address.
DbTable::~DbTable() { ++g_columnsEpoch; }

QSqlDatabase DbTable::database() const { return QSqlDatabase::database(connection_, false); }

// Nodes that stay where they are: a table posting row after row keeps a
// pointer to its counter instead of looking its name up for every row.
std::map<QString, quint64>& tableGenerations() {
  static std::map<QString, quint64> generations;
  return generations;
}

// The global counter moves with every write; the per-table counter of a name never written stays
// 0.
quint64 DbTable::writeGeneration() { return g_writeGeneration; }
quint64 DbTable::writeGeneration(const QString& table) {
  const auto it = tableGenerations().find(table.toLower());
  return it == tableGenerations().end() ? 0 : it->second;
}
// An empty table name stands for every table: each counter already known is moved.
void DbTable::noteExternalWrite(const QString& table) {
  ++g_writeGeneration;
  if (table.isEmpty()) {
    for (auto& [name, generation] : tableGenerations()) ++generation;
  } else {
    ++tableGenerations()[table.toLower()];
  }
}

int DbTable::col(const QString& name) const {
  // A literal's text is never freed nor moved, so its place names it; the
  // field found is checked against the name all the same.
  const bool literal = !name.data_ptr().isMutable() && !name.isEmpty();
  LiteralName* slot = nullptr;
  if (literal) {
    const quint64 at = reinterpret_cast<quintptr>(name.constData());
    // The string's address is multiplied by a 64-bit constant and its top 6 bits are kept, which
    // picks one of 64 slots. A hit still requires the same pointer and length, and a field of that
    // name.
    slot = &literals_[((at >> 1) * 0x9E3779B97F4A7C15ull) >> 58];  // 64 slots
    if (slot->text == name.constData() && slot->size == name.size() &&
        fieldName(slot->index).compare(name, Qt::CaseInsensitive) == 0)
      return slot->index;
  }
  // exact_ holds spellings already seen. A miss falls back to the lower-case map, so columns match
  // case-insensitively.
  if (auto it = exact_.constFind(name); it != exact_.cend()) {
    if (slot) *slot = {name.constData(), name.size(), *it};
    return *it;
  }
  int i = index_.value(name.toLower(), -1);
  // Handlers ask with their own spelling ("BankID" of a column "BankId")
  // for every row: remember it.
  if (i >= 0) exact_.insert(name, i);
  return i;
}

// Indexes past the real columns name calculated fields. Out-of-range indexes give an empty name.
QString DbTable::fieldName(int index) const {
  if (index < 0) return {};
  if (index < columnCount()) return columns_[index].name;
  index -= columnCount();
  return index < calcNames_.size() ? calcNames_[index] : QString();
}

// Reads each column's name, declared type and key flag (result columns 0, 1 and 2). A catalogue
// entry wins over the declared type. A table with no columns is treated as missing. Afterwards the
// name maps are rebuilt, and the cached insert, update and page statements are dropped because
// their column lists may no longer match.
void DbTable::loadColumns() {
  ++g_columnsEpoch;
  QSqlDatabase db = database();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.prepare(ColumnInfoSql(db));
  q.addBindValue(tableName_);
  if (!q.exec()) throwSql(q, tableName_);
  columns_.clear();
  int pkCount = 0;
  std::vector<std::pair<QString, QString>> found;
  QString pkName;
  while (q.next()) {
    found.emplace_back(q.value(0).toString(), q.value(1).toString());
    if (q.value(2).toInt() > 0) {
      ++pkCount;
      pkName = q.value(0).toString();
    }
  }
  if (found.empty()) throw DbError(DbError::Engine, QStringLiteral("no such table: ") + tableName_);
  autoIncCol_ = -1;
  for (const auto& [name, declared] : found) {
    const Column* known = def_ ? def_->column(name) : nullptr;
    // A declared integer becomes AutoInc only when the table has exactly one key column and this
    // is it.
    Column c = known ? *known : columnFromDeclared(name, declared, pkCount == 1 && name == pkName);
    // The server keeps names in lower case; the program spells them as
    // the catalogue does.
    c.name = known && IsPostgres(db) ? known->name : name;
    if (c.type == ColType::AutoInc) autoIncCol_ = static_cast<int>(columns_.size());
    columns_.push_back(std::move(c));
  }
  index_.clear();
  // Calculated fields take the indexes after the real columns. A calculated name that a real
  // column already uses is not mapped.
  for (int i = 0; i < columnCount(); ++i) index_.insert(columns_[i].name.toLower(), i);
  for (int k = 0; k < calcNames_.size(); ++k)
    if (!index_.contains(calcNames_[k].toLower())) index_.insert(calcNames_[k].toLower(), columnCount() + k);
  rebuildExact();
  resolveDisplayFunctions();
  resolveOrder();
  insertQuery_.reset();
  updateQuery_.reset();
  pageQuery_.reset();
}

// One value per master column, or invalid when the master is closed or has no current row and is
// not inserting.
QVariantList DbTable::masterLinkValues() const {
  QVariantList out;
  for (const QString& m : masterCols_) out << (master_ && master_->isOpen() && (master_->recNo() >= 0 ||
                                                                                 master_->state() == Insert)
                                                   ? master_->value(m)
                                                   : QVariant());
  return out;
}

// Clears the list and the page cache, then reads the rowids. Link conditions come first and filter
// conditions after, so the filter's own placeholders take the values after the link values.
void DbTable::load() {
  ++loadCount_;
  keys_.clear();
  dropPages();
  loadedLink_.clear();
  QStringList where;
  QVariantList binds;
  if (master_) {
    loadedLink_ = masterLinkValues();
    bool any = false;
    for (const QVariant& v : loadedLink_) any = any || !isBlank(v);
    // The list stays empty when every link value is blank.
    if (!any) return;  // a master without a current row has no details
    for (int i = 0; i < linkCols_.size(); ++i) {
      where << quoted(linkCols_[i]) + QStringLiteral(" = ?");
      int c = col(linkCols_[i]);
      // Link values are bound in their stored form, so that, for example, a date compares as the
      // stored text.
      binds << (c >= 0 && c < columnCount() ? ToStored(columns_[c], loadedLink_[i]) : loadedLink_[i]);
    }
  }
  if (filtered_ && !filter_.trimmed().isEmpty()) {
    where << QLatin1Char('(') + filter_ + QLatin1Char(')');
    binds << filterValues_;
  }
  // Only the ids: with the order's index the engine finds them without
  // reading the rows themselves.
  QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(tableName_));
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  QStringList order;
  for (int i : orderCols_) order << quoted(columns_[i].name);
  // rowid ends the order so that rows equal in every order column keep a fixed order. compareOrder
  // uses the same tie-break when a posted row is placed.
  order << QStringLiteral("rowid");
  sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));

  SqlStatement q(database(), sql);
  for (int i = 0; i < binds.size(); ++i) q.bind(i, binds[i]);
  while (q.step()) keys_.push_back(q.intValue(0));
}

namespace {
// Rows read together; the cache keeps kCachedPages of them, enough for any
// screen and for the back-and-forth of a window's work on its lines.
constexpr int kPageRows = 256;
// With 256 rows per page, 64 pages keep up to 16384 rows in memory.
constexpr size_t kCachedPages = 64;
}  // namespace

// The short texts a column repeats from row to row (bank codes, kinds,
// flags, the same names) share one string: a page of rows then costs a few
// allocations per row instead of one per column.
struct DbTable::RecentTexts {
  std::string bytes[4];
  QString text[4];
  int next = 0;
  // Texts over 24 bytes are always decoded. A shorter text matching one of the last four decoded
  // for this column shares that QString. Otherwise it replaces the oldest of the four in turn.
  QString get(std::string_view t) {
    if (t.size() > 24) return QString::fromUtf8(t.data(), qsizetype(t.size()));
    for (int k = 0; k < 4; ++k)
      if (!text[k].isNull() && bytes[k] == t) return text[k];
    const int k = next;
    next = (next + 1) % 4;
    bytes[k].assign(t);
    text[k] = QString::fromUtf8(t.data(), qsizetype(t.size()));
    return text[k];
  }
};

// Column 0 of the page query is the rowid, so table column i is read from result column i+1. A
// further column after the last one is the server's change count. Without it, r.version keeps the
// value it had.
void DbTable::readRowValues(const SqlStatement& q, Row& r, std::vector<RecentTexts>& recent) const {
  const int n = columnCount();
  recent.resize(static_cast<size_t>(n));
  r.v.resize(n);
  if (q.columnCount() > n + 1) r.version = q.intValue(n + 1);
  for (int i = 0; i < n; ++i) {
    const Column& c = columns_[i];
    switch (c.type) {
      case ColType::Text: {
        const std::string_view t = q.isNull(i + 1) ? std::string_view() : q.utf8View(i + 1);
        // A NULL text is read as an empty text, the same as in the buffer of a new row.
        r.v[i] = t.empty() ? QString() : recent[size_t(i)].get(t);
        break;
      }
      case ColType::Int32:
      case ColType::Int16:
      case ColType::AutoInc:
        // Counters and 32-bit integers are held as int, money and 64-bit integers as qlonglong,
        // matching what setValue keeps without conversion.
        r.v[i] = q.isNull(i + 1) ? QVariant() : QVariant(static_cast<int>(q.intValue(i + 1)));
        break;
      case ColType::Money:
      case ColType::Int64:
        r.v[i] = q.isNull(i + 1) ? QVariant() : QVariant(static_cast<qlonglong>(q.intValue(i + 1)));
        break;
      default: r.v[i] = FromStored(c, q.value(i + 1));
    }
  }
}

DbTable::Page& DbTable::pageOf(int page) const {
  // The page used last is returned without a map lookup, which helps a grid asking cell after cell
  // on one page.
  if (page == lastPage_ && lastPagePtr_) return *lastPagePtr_;
  auto it = pages_.find(page);
  if (it == pages_.end()) {
    const int from = page * kPageRows;
    // The last page holds fewer rows. For example, 600 rows give page 2 of 88 rows.
    const int count = std::min(kPageRows, rowCount() - from);
    Page fresh;
    fresh.rows.resize(count);
    std::vector<std::pair<qint64, int>> byId(count);
    for (int i = 0; i < count; ++i) {
      Row& r = fresh.rows[i];
      r.rowid = keys_[from + i];
      // A row gone from the table since it was listed shows blank.
      r.v.assign(columnCount(), QVariant());
      for (int c = 0; c < columnCount(); ++c)
        if (columns_[c].type == ColType::Text) r.v[c] = QString();
      byId[i] = {r.rowid, i};
    }
    // Sorted by rowid so that each row the engine returns is matched back to its place by binary
    // search, whatever order the rows come in.
    std::sort(byId.begin(), byId.end());
    const QSqlDatabase db = database();
    std::unique_ptr<SqlStatement> partial;
    SqlStatement* q = nullptr;
    // Only full pages reuse the cached statement, because its number of placeholders is fixed at
    // 256. A shorter page gets a statement of its own, which is dropped when it is done.
    if (count == kPageRows && pageQuery_ && pageQuery_->validFor(db)) {
      q = pageQuery_.get();
    } else {
      QStringList cols;
      for (const Column& c : columns_) cols << quoted(c.name);
      // On a shared server each row carries its change count: a save checks
      // that nobody changed the row since it was read.
      if (IsPostgres(db)) cols << QStringLiteral("orvan_version");
      QString marks = QStringLiteral("?");
      for (int i = 1; i < count; ++i) marks += QStringLiteral(",?");
      auto made = std::make_unique<SqlStatement>(
          db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                  .arg(cols.join(QLatin1Char(',')), quoted(tableName_), marks));
      q = made.get();
      if (count == kPageRows) pageQuery_ = std::move(made);
      else partial = std::move(made);
    }
    for (int i = 0; i < count; ++i) q->bindInt(i, byId[i].first);
    std::vector<RecentTexts> recent;
    while (q->step()) {
      const qint64 id = q->intValue(0);
      auto at = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, -1));
      if (at != byId.end() && at->first == id) readRowValues(*q, fresh.rows[at->second], recent);
    }
    // false because every placeholder is bound anew for the next page.
    q->reset(false);
    return addPage(page, std::move(fresh));
  }
  it->second.used = ++pageClock_;
  lastPage_ = page;
  lastPagePtr_ = &it->second;
  return it->second;
}

// When the cache is full, the page with the lowest use stamp is removed first, found by a linear
// scan of at most 64 pages.
DbTable::Page& DbTable::addPage(int page, Page&& fresh) const {
  if (pages_.size() >= kCachedPages) {
    auto oldest = pages_.begin();
    for (auto p = pages_.begin(); p != pages_.end(); ++p)
      if (p->second.used < oldest->second.used) oldest = p;
    pages_.erase(oldest);
  }
  Page& p = pages_.insert_or_assign(page, std::move(fresh)).first->second;
  p.used = ++pageClock_;
  lastPage_ = page;
  lastPagePtr_ = &p;
  return p;
}

// Row 600, for example, is page 2 at index 88.
const DbTable::Row& DbTable::rowAt(int row) const { return pageOf(row / kPageRows).rows[row % kPageRows]; }

void DbTable::dropPages() {
  pages_.clear();
  lastPage_ = -1;
  lastPagePtr_ = nullptr;
}

// Rows at and after the given row have shifted, so every cached page from the one holding it
// onward is dropped and read again when needed.
void DbTable::dropPagesFrom(int row) {
  const int first = row / kPageRows;
  for (auto it = pages_.begin(); it != pages_.end();)
    it = it->first >= first ? pages_.erase(it) : std::next(it);
  lastPage_ = -1;
  lastPagePtr_ = nullptr;
}

// keys_ gets the new rowid first. When rows follow the new one, pages from its page on no longer
// match and are dropped.
void DbTable::insertRow(int row, Row&& r) {
  keys_.insert(keys_.begin() + row, r.rowid);
  if (row + 1 < rowCount()) {
    dropPagesFrom(row);
    return;
  }
  // Added at the end, as lines mostly are: the last page takes it.
  const int page = row / kPageRows;
  auto it = pages_.find(page);
  // The cached last page takes the row only when it ends exactly where the new row goes. A row
  // that starts a new page opens a page. Any other cached page at that place is dropped. When the
  // page is not cached, nothing is done, because it is read when first needed.
  if (it != pages_.end() && static_cast<int>(it->second.rows.size()) == row % kPageRows) {
    it->second.rows.push_back(std::move(r));
    it->second.used = ++pageClock_;
  } else if (row % kPageRows == 0) {
    Page fresh;
    fresh.rows.push_back(std::move(r));
    addPage(page, std::move(fresh));
  } else if (it != pages_.end()) {
    dropPagesFrom(row);
  }
}

void DbTable::eraseRow(int row) {
  keys_.erase(keys_.begin() + row);
  dropPagesFrom(row);
}

// Columns are read before load because load and the order depend on them. Views are told of the
// reset around the load, and the first row, if any, becomes current.
void DbTable::open() {
  if (isOpen()) return;
  loadColumns();
  Q_EMIT aboutToReset();
  load();
  state_ = Browse;
  cur_ = -1;
  Q_EMIT wasReset();
  setCurrent(keys_.empty() ? -1 : 0, true);
  bof_ = true;
  eof_ = keys_.empty();
  if (onStateChange) onStateChange(*this);
  fire(AfterOpen);
}

// The cached statements are dropped along with the rows; open prepares them again.
void DbTable::close() {
  if (!isOpen()) return;
  Q_EMIT aboutToReset();
  keys_.clear();
  dropPages();
  pageQuery_.reset();
  cur_ = -1;
  eof_ = bof_ = true;
  state_ = Inactive;
  insertQuery_.reset();
  updateQuery_.reset();
  Q_EMIT wasReset();
  Q_EMIT currentChanged(-1);
  if (onStateChange) onStateChange(*this);
  fire(AfterClose);
}

// An unposted edit is discarded, not posted. The current row is found again by its rowid. When it
// is gone, the same position is kept within range: current row 10 with 8 rows left becomes row 7.
void DbTable::refresh() {
  if (!isOpen()) return;
  if (state_ == Edit || state_ == Insert) cancel();
  qint64 keep = cur_ >= 0 ? keys_[cur_] : -1;
  int oldIndex = cur_;
  Q_EMIT aboutToReset();
  load();
  cur_ = -1;
  Q_EMIT wasReset();
  int found = keep >= 0 ? rowOfRowId(keep) : -1;
  if (found < 0) found = keys_.empty() ? -1 : std::clamp(oldIndex, 0, rowCount() - 1);
  setCurrent(found, true);
  eof_ = bof_ = keys_.empty();
}

// Names that match no real column, including calculated fields, are skipped.
void DbTable::resolveOrder() {
  orderCols_.clear();
  const QStringList& names = !customOrder_.isEmpty() ? customOrder_ : (def_ ? def_->order : QStringList());
  for (const QString& o : names)
    if (int i = col(o); i >= 0 && i < columnCount()) orderCols_.push_back(i);
}

// An unchanged order does nothing. A closed table only remembers the order, which loadColumns
// applies on open.
void DbTable::setOrder(const QStringList& columns) {
  if (columns == customOrder_) return;
  customOrder_ = columns;
  if (!isOpen()) return;
  resolveOrder();
  refresh();
}

QStringList DbTable::order() const {
  if (!customOrder_.isEmpty()) return customOrder_;
  return def_ ? def_->order : QStringList();
}

// The condition is SQL placed inside parentheses with its values bound positionally. It reloads
// only while filtering is on.
void DbTable::setFilter(const QString& condition, const QVariantList& values) {
  if (condition == filter_ && values == filterValues_) return;
  filter_ = condition;
  filterValues_ = values;
  if (filtered_) refresh();
}

void DbTable::setFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  refresh();
}

// The table is reloaded only when a non-empty filter was in effect.
void DbTable::clearFilter() {
  bool was = filtered_ && !filter_.isEmpty();
  filter_.clear();
  filterValues_.clear();
  filtered_ = false;
  if (was) refresh();
}

// Empty lists keep the link columns already set, at first the catalogue's. Connections from a
// previous master to this table are cut so that it no longer moves this one.
void DbTable::setMaster(DbTable* m, const QStringList& linkColumns, const QStringList& masterColumns) {
  ++g_columnsEpoch;
  if (master_) disconnect(master_, nullptr, this, nullptr);
  master_ = m;
  if (!linkColumns.isEmpty()) linkCols_ = linkColumns;
  if (!masterColumns.isEmpty()) masterCols_ = masterColumns;
  if (master_) {
    connect(master_, &DbTable::currentChanged, this, [this] { masterMoved(); });
    connect(master_, &DbTable::wasReset, this, [this] { masterMoved(); });
    connect(master_, &DbTable::rowChanged, this, [this] { masterMoved(); });
    connect(master_, &DbTable::stateChanged, this, [this] { masterMoved(); });
  }
  if (isOpen()) refresh();
}

bool DbTable::linkValuesChanged() const { return masterLinkValues() != loadedLink_; }

// Every master signal comes here, but details reload only when the link values differ from those
// last loaded. A pending edit is discarded first.
void DbTable::masterMoved() {
  if (!isOpen() || !linkValuesChanged()) return;
  if (state_ == Edit || state_ == Insert) cancel();
  Q_EMIT aboutToReset();
  load();
  cur_ = -1;
  Q_EMIT wasReset();
  setCurrent(keys_.empty() ? -1 : 0, true);
  bof_ = true;
  eof_ = keys_.empty();
}

// force notifies even when the row is unchanged, as after a reload.
void DbTable::setCurrent(int row, bool force) {
  if (row == cur_ && !force) return;
  cur_ = row;
  Q_EMIT currentChanged(cur_);
  if (onDataChange) onDataChange(*this);
  fire(AfterScroll);
}

void DbTable::first() {
  // A pending edit is posted before moving. If the post throws, the cursor stays where it was.
  if (state_ == Edit || state_ == Insert) post();
  setCurrent(keys_.empty() ? -1 : 0);
  bof_ = true;
  eof_ = keys_.empty();
}

void DbTable::last() {
  if (state_ == Edit || state_ == Insert) post();
  setCurrent(rowCount() - 1);
  eof_ = true;
  bof_ = keys_.empty();
}

void DbTable::next() {
  if (state_ == Edit || state_ == Insert) post();
  bof_ = false;
  // At the last row the cursor stays and only eof is set.
  if (cur_ + 1 < rowCount()) {
    setCurrent(cur_ + 1);
    eof_ = false;
  } else {
    eof_ = true;
  }
}

void DbTable::prior() {
  if (state_ == Edit || state_ == Insert) post();
  eof_ = false;
  if (cur_ > 0) {
    setCurrent(cur_ - 1);
    bof_ = false;
  } else {
    bof_ = true;
  }
}

void DbTable::moveTo(int row) {
  if (keys_.empty()) return;
  if (state_ == Edit || state_ == Insert) post();
  // The row is clamped into range: moveTo(-3) goes to the first row and a row past the end to the
  // last.
  setCurrent(std::clamp(row, 0, rowCount() - 1));
  eof_ = bof_ = false;
}

// Each wanted value is converted to its stored form and back, so it compares as a posted value
// would. Conversion can throw BadValue. Only real columns can be searched; a calculated field
// makes it return false. The scan is linear and may read every page.
bool DbTable::locate(const QStringList& columns, const QVariantList& values) {
  std::vector<int> idx;
  std::vector<QVariant> want;
  for (int i = 0; i < columns.size(); ++i) {
    int c = col(columns[i]);
    if (c < 0 || c >= columnCount()) return false;
    idx.push_back(c);
    want.push_back(FromStored(columns_[c], ToStored(columns_[c], values.value(i))));
  }
  for (int r = 0; r < rowCount(); ++r) {
    bool match = true;
    for (size_t k = 0; k < idx.size() && match; ++k)
      match = compareValues(columns_[idx[k]], rowAt(r).v[idx[k]], want[k]) == 0;
    if (match) {
      moveTo(r);
      return true;
    }
  }
  return false;
}

// Linear over keys_, without reading any page.
int DbTable::rowOfRowId(qint64 rowid) const {
  for (int i = 0; i < rowCount(); ++i)
    if (keys_[i] == rowid) return i;
  return -1;
}

// The row is const, but its calculated values are cached on it. They are computed again after any
// write anywhere, or after a change of handler.
const std::vector<QVariant>& DbTable::calcOf(int row) const {
  const Row& r = rowAt(row);
  if (r.calcGen != g_writeGeneration || r.calcHandler != handlerStamp_) {
    r.calc.assign(calcNames_.size(), QVariant());
    if (calc_) {
      CalcRow cr{*this, r.v, r.calc};
      calc_(cr);
    }
    r.calcGen = g_writeGeneration;
    r.calcHandler = handlerStamp_;
  }
  return r.calc;
}

// Out-of-range rows or indexes give an invalid value. Indexes past the real columns are calculated
// fields.
QVariant DbTable::valueAt(int row, int index) const {
  if (row < 0 || row >= rowCount() || index < 0) return {};
  if (index < columnCount()) return rowAt(row).v[index];
  const std::vector<QVariant>& calc = calcOf(row);
  index -= columnCount();
  return index < static_cast<int>(calc.size()) ? calc[index] : QVariant();
}

QVariant DbTable::valueAt(int row, const QString& name) const { return valueAt(row, col(name)); }

QVariant DbTable::value(int index) const {
  if (index < 0) return {};
  // While editing, columns come from the buffer, and calculated fields are computed from the
  // buffer on every call without caching.
  if (state_ == Edit || state_ == Insert) {
    if (index < columnCount()) return buffer_.v[index];
    std::vector<QVariant> calc(calcNames_.size());
    if (calc_) {
      CalcRow cr{*this, buffer_.v, calc};
      calc_(cr);
    }
    index -= columnCount();
    return index < static_cast<int>(calc.size()) ? calc[index] : QVariant();
  }
  return valueAt(cur_, index);
}

QVariant DbTable::value(const QString& name) const { return value(col(name)); }

QString DbTable::displayText(int row, int index) const {
  QVariant v = valueAt(row, index);
  // A display function set for the index wins over every built-in format and receives the raw
  // value.
  if (auto it = displayFns_.constFind(index); it != displayFns_.cend()) return (*it)(*this, row, v);
  if (index >= columnCount()) return v.toString();
  if (!v.isValid() || v.isNull()) return {};
  const Column& c = columns_[index];
  switch (c.type) {
    case ColType::Money: return FormatWon(v.toLongLong());
    case ColType::Date: {
      QDate d = v.toDate();
      char buf[16];
      // Dates are formatted with padded digits.
      int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
      return QString::fromLatin1(buf, n);
    }
    case ColType::DateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: break;
  }
  if (c.format == DisplayFormat::Count) return FormatCount(v.toLongLong());
  return v.toString();
}

void DbTable::setState(State s) {
  if (s == state_) return;
  state_ = s;
  Q_EMIT stateChanged();
  if (onStateChange) onStateChange(*this);
}

// Without a current row, editing turns into appending a new row.
void DbTable::edit() {
  if (state_ == Inactive) throw DbError(DbError::Engine, tableName_ + QStringLiteral(": 테이블이 열려있지 않습니다."));
  if (state_ == Edit || state_ == Insert) return;
  if (cur_ < 0) {
    append();
    return;
  }
  buffer_ = rowAt(cur_);
  setState(Edit);
  fire(AfterEdit);
}

void DbTable::append() {
  if (state_ == Inactive) throw DbError(DbError::Engine, tableName_ + QStringLiteral(": 테이블이 열려있지 않습니다."));
  // A pending edit is posted first, so a failing post stops the append. Text fields start as empty
  // texts, matching what a read row holds.
  if (state_ == Edit || state_ == Insert) post();
  buffer_ = Row{};
  buffer_.v.resize(columnCount());
  for (int i = 0; i < columnCount(); ++i)
    if (columns_[i].type == ColType::Text) buffer_.v[i] = QString();
  if (master_) {
    // Where the link's values come from and go, found again only when some
    // table's columns or links changed: an import appends row after row.
    struct LinkSlots {
      const DbTable* table = nullptr;
      const DbTable* master = nullptr;
      quint64 epoch = 0;
      std::vector<std::pair<int, int>> places;  // master field, own column
    };
    static LinkSlots cache;
    // One cache shared by every table, valid only for the last table and master that appended
    // under the same epoch. For each link column it holds the master's field index, or -1 when
    // there are fewer master columns, and the own column index.
    if (cache.table != this || cache.master != master_ || cache.epoch != g_columnsEpoch) {
      cache = {this, master_, g_columnsEpoch, {}};
      for (int i = 0; i < linkCols_.size(); ++i)
        cache.places.emplace_back(i < masterCols_.size() ? master_->col(masterCols_[i]) : -1, col(linkCols_[i]));
    }
    const bool masterHasRow = master_->isOpen() && (master_->recNo() >= 0 || master_->state() == Insert);
    for (const auto& [from, to] : cache.places)
      if (to >= 0 && to < columnCount()) buffer_.v[to] = masterHasRow && from >= 0 ? master_->value(from) : QVariant();
  }
  setState(Insert);
  fire(AfterInsert);
}

void DbTable::setValue(int index, const QVariant& v) {
  if (state_ != Edit && state_ != Insert)
    throw DbError(DbError::Engine, tableName_ + QStringLiteral(": 편집 상태가 아닙니다."));
  if (index < 0 || index >= columnCount())
    throw DbError(DbError::BadValue, tableName_ + QStringLiteral(": 필드가 없습니다: ") + fieldName(index));
  const Column& c = columns_[index];
  const int type = v.typeId();
  // An ASCII text within the size and without trailing blank is kept unchanged. So is any text
  // when the size is 0 or less.
  if (c.type == ColType::Text && type == QMetaType::QString) {
    // The common case without conversions: a text that fits as it is.
    const QString& t = *static_cast<const QString*>(v.constData());
    bool plain = t.size() <= c.size && (t.isEmpty() || t.back() != QLatin1Char(' '));
    for (qsizetype i = 0; plain && i < t.size(); ++i) plain = t[i].unicode() < 0x80;
    if (plain || c.size <= 0) {
      buffer_.v[index] = v;
      if (onDataChange) onDataChange(*this);
      return;
    }
  }
  if ((c.type == ColType::Date && type == QMetaType::QDate && v.toDate().isValid()) ||
      (c.type == ColType::Money && type == QMetaType::LongLong) ||
      (c.type == ColType::Int32 && type == QMetaType::Int))
    buffer_.v[index] = v;  // already in the program's form and in range
  else
    buffer_.v[index] = FromStored(c, ToStored(c, v));
  if (onDataChange) onDataChange(*this);
}

void DbTable::setValue(const QString& name, const QVariant& v) {
  int i = col(name);
  if (i < 0 || i >= columnCount())
    throw DbError(DbError::BadValue, tableName_ + QStringLiteral(": 필드가 없습니다: ") + name);
  setValue(i, v);
}

// Trailing blanks are ignored, because storing drops them. Non-text values, nulls, unsized columns
// and unknown names always fit.
bool DbTable::fits(const QString& name, const QVariant& v) const {
  const int i = col(name);
  if (i < 0 || i >= columnCount()) return true;
  const Column& c = columns_[i];
  if (c.type != ColType::Text || c.size <= 0 || !v.isValid() || v.isNull()) return true;
  QString t = v.toString();
  qsizetype end = t.size();
  while (end > 0 && t.at(end - 1) == QLatin1Char(' ')) --end;
  t.truncate(end);
  return ByteLength(t) <= c.size;
}

// Unlike setValue, which cuts a text silently, this throws TooLong with the column's message.
void DbTable::setTypedValue(const QString& name, const QVariant& v) {
  const int i = col(name);
  if (i >= 0 && i < columnCount() && !fits(name, v)) throw DbError(DbError::TooLong, TooLongMessage(columns_[i]));
  setValue(name, v);
}

// AutoInc columns are skipped, because post fills them from the rowid.
void DbTable::checkRequired(const Row& r) const {
  for (int i = 0; i < columnCount(); ++i)
    if (columns_[i].required && columns_[i].type != ColType::AutoInc && isBlank(r.v[i]))
      throw DbError(DbError::RequiredMissing, tableName_ + QStringLiteral(".") + columns_[i].name);
}

void DbTable::throwSql(const QSqlQuery& q, const QString& what) const { throwSqlError(q.lastError(), what); }

// The kind is read from the driver's message text, in lower case, as fail does from SQLite's
// codes.
void DbTable::throwSqlError(const QSqlError& error, const QString& what) const {
  QString text = error.text();
  QString lower = text.toLower();
  DbError::Kind kind = DbError::Engine;
  if (lower.contains(QLatin1String("unique constraint")) || lower.contains(QLatin1String("primary key")))
    kind = DbError::KeyViolation;
  else if (lower.contains(QLatin1String("not null constraint")))
    kind = DbError::RequiredMissing;
  throw DbError(kind, what + QStringLiteral(": ") + text);
}

int DbTable::compareOrder(const Row& a, const Row& b) const {
  for (int i : orderCols_)
    if (int c = compareValues(columns_[i], a.v[i], b.v[i]); c != 0) return c;
  return a.rowid < b.rowid ? -1 : (a.rowid > b.rowid ? 1 : 0);
}

// Binary search for the first row ordered after r, so a row equal to others goes after them.
int DbTable::insertPosition(const Row& r) const {
  // Lines are mostly added in key order: the end is the place.
  if (keys_.empty() || compareOrder(rowAt(rowCount() - 1), r) <= 0) return rowCount();
  int low = 0, high = rowCount();  // the first row after r
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (compareOrder(r, rowAt(mid)) < 0) high = mid;
    else low = mid + 1;
  }
  return low;
}

// onUpdateData runs first so bound editors can write into the buffer before the required check.
void DbTable::post() {
  if (state_ != Edit && state_ != Insert) return;
  if (onUpdateData) onUpdateData(*this);
  checkRequired(buffer_);
  QSqlDatabase db = database();
  const int n = columnCount();
  if (state_ == Insert) {
    // Prepared once and reused while the connection keeps its handle, because imports post row
    // after row.
    if (!insertQuery_ || !insertQuery_->validFor(db)) {
      QStringList names, marks;
      for (const Column& c : columns_) {
        names << quoted(c.name);
        marks << QStringLiteral("?");
      }
      insertQuery_.reset();
      insertQuery_ = std::make_unique<SqlStatement>(
          db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(tableName_), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    }
    SqlStatement& q = *insertQuery_;
    bindRow(q, columns_, buffer_.v, scratch_);
    try {
      q.step();
    } catch (const DbError& e) {
      // A full reset also clears the bindings, because they point into scratch_, which the next
      // bind refills.
      q.reset();
      throw DbError(e.kind(), tableName_ + QStringLiteral(": ") + e.text());
    }
    buffer_.rowid = q.lastInsertRowId();
    if (IsPostgres(db)) buffer_.version = 0;
    q.reset(false);
    // A blank AutoInc column takes the new rowid, so the row shows its key without a reload.
    if (autoIncCol_ >= 0 && isBlank(buffer_.v[autoIncCol_])) buffer_.v[autoIncCol_] = static_cast<int>(buffer_.rowid);
    noteWrite();
    int pos = insertPosition(buffer_);
    Row posted = std::move(buffer_);
    buffer_ = Row{};
    state_ = Browse;  // before any signal: listeners read the rows, not the buffer
    Q_EMIT rowAboutToBeInserted(pos);
    insertRow(pos, std::move(posted));
    cur_ = pos;
    Q_EMIT rowInserted(pos);
    Q_EMIT stateChanged();
    if (onStateChange) onStateChange(*this);
    setCurrent(pos, true);
    eof_ = bof_ = false;
  } else {
    if (!updateQuery_ || !updateQuery_->validFor(db)) {
      QStringList sets;
      for (const Column& c : columns_) sets << quoted(c.name) + QStringLiteral(" = ?");
      updateQuery_.reset();
      updateQuery_ = std::make_unique<SqlStatement>(
          db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(quoted(tableName_), sets.join(QLatin1Char(',')),
                       IsPostgres(db) ? QStringLiteral(" AND orvan_version = ?") : QString()));
    }
    SqlStatement& q = *updateQuery_;
    bindRow(q, columns_, buffer_.v, scratch_);
    // The WHERE parameters follow the n column values: the rowid at n and, on the server, the
    // version read at n+1.
    q.bindInt(n, buffer_.rowid);
    // A version below 0 means it was never read from the server, so no conflict check is made.
    const bool checked = IsPostgres(db) && buffer_.version >= 0;
    if (IsPostgres(db)) q.bindInt(n + 1, buffer_.version);
    try {
      q.step();
    } catch (const DbError& e) {
      q.reset(false);
      throw DbError(e.kind(), tableName_ + QStringLiteral(": ") + e.text());
    }
    const bool changed = q.changes() > 0;
    q.reset();
    // Another clerk saved the row after it was read here: this save would
    // undo theirs. The entry stays open; the user refreshes and edits again.
    if (checked && !changed) throw DbError(DbError::Conflict, ChangedByOtherClerk(db, tableName_, buffer_.rowid));
    if (checked) ++buffer_.version;
    noteWrite();
    // The row is removed and inserted again only when an order column changed. Otherwise it is
    // replaced in place, in its page if that is cached.
    bool moved = compareOrder(rowAt(cur_), buffer_) != 0 && !orderCols_.empty();
    Row posted = std::move(buffer_);
    buffer_ = Row{};
    state_ = Browse;
    if (moved) {
      int old = cur_;
      Q_EMIT rowAboutToBeRemoved(old);
      eraseRow(old);
      Q_EMIT rowRemoved(old);
      int pos = insertPosition(posted);
      Q_EMIT rowAboutToBeInserted(pos);
      insertRow(pos, std::move(posted));
      Q_EMIT rowInserted(pos);
      cur_ = pos;
    } else {
      const int page = cur_ / kPageRows;
      if (auto it = pages_.find(page); it != pages_.end()) it->second.rows[cur_ % kPageRows] = std::move(posted);
      Q_EMIT rowChanged(cur_);
    }
    Q_EMIT stateChanged();
    if (onStateChange) onStateChange(*this);
    setCurrent(cur_, true);
  }
  fire(AfterPost);
}

void DbTable::cancel() {
  if (state_ != Edit && state_ != Insert) return;
  buffer_ = Row{};
  setState(Browse);
  if (onDataChange) onDataChange(*this);
  fire(AfterCancel);
}

// Removing during Insert only discards the new row. During Edit the edit is discarded and the
// current row is deleted.
void DbTable::remove() {
  if (state_ == Insert) {
    cancel();
    return;
  }
  if (state_ == Edit) cancel();
  if (cur_ < 0) return;
  SqlStatement q(database(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(tableName_)));
  q.bindInt(0, keys_[cur_]);
  q.step();
  noteWrite();
  int old = cur_;
  Q_EMIT rowAboutToBeRemoved(old);
  eraseRow(old);
  Q_EMIT rowRemoved(old);
  setCurrent(keys_.empty() ? -1 : std::min(old, rowCount() - 1), true);
  eof_ = bof_ = keys_.empty();
  fire(AfterDelete);
}

void DbTable::removeRows(std::vector<int> list, const std::function<void()>& afterEach) {
  if (state_ == Edit || state_ == Insert) cancel();
  // Removed from the highest row down so that each erase leaves the lower indexes valid.
  // Duplicates and out-of-range rows are dropped. For example, [3, 1, 3] becomes [3, 1].
  std::sort(list.begin(), list.end(), std::greater<int>());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  list.erase(std::remove_if(list.begin(), list.end(), [this](int r) { return r < 0 || r >= rowCount(); }),
             list.end());
  if (list.empty()) return;
  {
    // All deletes commit together or not at all. A failing step throws, the transaction is
    // destroyed uncommitted, and the list is left as it was.
    DbTransaction tx(database());
    SqlStatement q(database(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(tableName_)));
    for (int r : list) {
      q.bindInt(0, keys_[r]);
      q.step();
      q.reset();
      if (afterEach) afterEach();
    }
    tx.commit();
  }
  noteWrite();
  int keep = cur_;
  for (int r : list) {
    Q_EMIT rowAboutToBeRemoved(r);
    eraseRow(r);
    Q_EMIT rowRemoved(r);
    // Every removed row before the current one moves it up by one. When the current row itself is
    // removed, its index then points at the row that followed it.
    if (r < keep) --keep;
  }
  setCurrent(keys_.empty() ? -1 : std::clamp(keep, 0, rowCount() - 1), true);
  eof_ = bof_ = keys_.empty();
  fire(AfterDelete);
}

// Calculated entries of the name map are rebuilt because the names may differ, and views are reset
// because the field count changed. The stamp forces every cached calculated value to be computed
// again.
void DbTable::setCalcFields(const QStringList& names, CalcHandler handler) {
  ++g_columnsEpoch;
  calcNames_ = names;
  calc_ = std::move(handler);
  ++handlerStamp_;
  if (isOpen()) {
    for (auto it = index_.begin(); it != index_.end();)
      it = it.value() >= columnCount() ? index_.erase(it) : std::next(it);
    for (int k = 0; k < calcNames_.size(); ++k)
      if (!index_.contains(calcNames_[k].toLower())) index_.insert(calcNames_[k].toLower(), columnCount() + k);
    rebuildExact();
    resolveDisplayFunctions();
    Q_EMIT aboutToReset();
    Q_EMIT wasReset();
  }
}

void DbTable::rebuildExact() {
  exact_.clear();
  // The literal slots are cleared too, because an index they remember may now name another field.
  std::fill(std::begin(literals_), std::end(literals_), LiteralName{});
  for (int i = 0; i < columnCount(); ++i) exact_.insert(columns_[i].name, i);
  for (int k = 0; k < calcNames_.size(); ++k)
    if (!exact_.contains(calcNames_[k])) exact_.insert(calcNames_[k], index_.value(calcNames_[k].toLower()));
}

void DbTable::setCalcHandler(CalcHandler handler) {
  calc_ = std::move(handler);
  ++handlerStamp_;
}

void DbTable::setDisplayFunction(const QString& column, DisplayFunction f) {
  // Kept by name: the column indexes are known only once the table opens.
  displayByName_.insert(column.toLower(), std::move(f));
  resolveDisplayFunctions();
}

// Names that match no field stay kept by name. They apply once a later load or field change
// resolves them.
void DbTable::resolveDisplayFunctions() {
  displayFns_.clear();
  for (auto it = displayByName_.cbegin(); it != displayByName_.cend(); ++it)
    if (int i = col(it.key()); i >= 0) displayFns_.insert(i, it.value());
}

// Calculated values are cached per handler stamp, so moving the stamp recomputes them on the next
// read.
void DbTable::invalidateDisplayFields() { ++handlerStamp_; }

void DbTable::clearDataSourceHooks() {
  onStateChange = nullptr;
  onDataChange = nullptr;
  onUpdateData = nullptr;
}

// The pointer into the std::map stays valid while other entries come and go. It is looked up again
// only when another table, or one of another name at the same address, writes.
void DbTable::noteWrite() {
  ++g_writeGeneration;
  // The counter of the table that wrote last, kept for the next row.
  static const DbTable* last = nullptr;
  static QString lastName;
  static quint64* counter = nullptr;
  if (last != this || lastName != lowerName_) {
    counter = &tableGenerations()[lowerName_];
    last = this;
    lastName = lowerName_;
  }
  ++*counter;
}

void DbTable::fire(Event e) {
  if (eventHook) eventHook(*this, e);
}

// Only the outermost object on a connection begins the transaction, and only that object can
// commit or roll it back. Inner objects count depth only.
DbTransaction::DbTransaction(QSqlDatabase db) : db_(std::move(db)) {
  int& depth = transactionDepth()[db_.connectionName()];
  if (depth == 0) {
    if (!db_.transaction()) throw DbError(DbError::Engine, db_.lastError().text());
    open_ = true;
  }
  ++depth;
}

DbTransaction::~DbTransaction() {
  int& depth = transactionDepth()[db_.connectionName()];
  --depth;
  // The transaction is rolled back when the outermost object is destroyed without a commit.
  if (open_) db_.rollback();
}

void DbTransaction::commit() {
  if (!open_) return;
  if (!db_.commit()) {
    QString err = db_.lastError().text();
    // After a failed commit the transaction is rolled back, so the destructor has nothing left to
    // undo.
    db_.rollback();
    open_ = false;
    throw DbError(DbError::Engine, err);
  }
  open_ = false;
}

QString FormatCount(qint64 n) {
  QString digits = QString::number(n < 0 ? -n : n);
  QString out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (n < 0) out += QLatin1Char('-');
  // lead is the digit count before the first comma. 1234567 has lead 1 and gives "1,234,567", and
  // 123456 has lead 0 and gives "123,456".
  int lead = static_cast<int>(digits.size()) % 3;
  for (int i = 0; i < digits.size(); ++i) {
    if (i > 0 && (i - lead) % 3 == 0) out += QLatin1Char(',');
    out += digits.at(i);
  }
  return out;
}

QString FormatWon(qint64 amount) {
  QString grouped = FormatCount(amount < 0 ? -amount : amount);
  // The sign goes before the won sign: -1500 gives "-₩1,500".
  return (amount < 0 ? QStringLiteral("-\u20A9") : QStringLiteral("\u20A9")) + grouped;
}

}  // namespace orvan
