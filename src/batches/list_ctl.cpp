// orvanctl list: the batches of the businesses as the batch windows show
// them, so that a clerk and a script speak of the same batch numbers.
#include "batches/list_ctl.h"

#include <algorithm>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include "business/business.h"
#include "platform/cp949.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"

namespace orvan {
namespace {

// Reports the problem and the usage line, then returns 2. This keeps argument errors apart from
// the 1 that CtlList returns when the database fails.
int usage(CtlContext& ctx, const QString& problem) {
  ctx.err << "orvanctl list: " << problem << "\n"
          << "usage: orvanctl list [BUSINESS] [--state N] [--date FROM..TO] [--json]\n";
  return 2;
}

// The businesses that keep batches: a master table with its own ID.
bool keepsBatches(const BusinessDescriptor& b) {
  // An empty masterTable or a name FindTableDef does not know disqualifies the business. batchesOf
  // dereferences FindTableDef without a check and selects ID and State, so it may run only for
  // businesses that pass this test.
  const TableDef* master = b.masterTable.isEmpty() ? nullptr : FindTableDef(b.masterTable);
  return master && master->hasColumn(QStringLiteral("ID")) && master->hasColumn(QStringLiteral("State"));
}

QDate parseDate(const QString& text) {
  // Dashed and plain eight-digit forms are tried in turn; if neither parses, the invalid date
  // returned is treated by CtlList as a usage error.
  for (const char* format : {"yyyy-MM-dd", "yyyyMMdd"}) {
    const QDate d = QDate::fromString(text, QLatin1String(format));
    if (d.isValid()) return d;
  }
  return {};
}

struct Filter {
  // state -1 means no state filter, and an invalid from or to leaves that end of the range open.
  int state = -1;
  QDate from, to;
};

// The columns a listing shows, each only where the business's table has it.
struct Field {
  const char* column;
  const char* title;
  bool number;
};
// printTable reads kFields[c - 4] for grid column c, so exactly four fixed columns must stay ahead
// of these, and their order here sets the listing's column order.
constexpr Field kFields[] = {
    {"TrsDate", "date", false}, {"BankID", "bank", false}, {"TotCnt", "count", true}, {"TotWon", "amount", true},
    {"OkCnt", "ok", true},      {"OkWon", "ok_amount", true}, {"FailCnt", "failed", true}, {"FailWon", "failed_amount", true},
};

struct Row {
  QString business;
  int id = 0;
  QString institution;
  int state = 0;
  QString stateText;
  // Only fields present in this business's table appear here, each paired with a pointer into
  // kFields that printTable matches by identity.
  QList<QPair<const Field*, QVariant>> values;
};

// The result columns are ID at 0, State at 1, the present fields from 2, and the institution name
// last. For a table with only TrsDate and TotCnt, the name is read at index 2+2=4.
QList<Row> batchesOf(TFbDM& dm, const BusinessDescriptor& b, const Filter& filter) {
  const TableDef& master = *FindTableDef(b.masterTable);
  QStringList columns = {QStringLiteral("m.ID"), QStringLiteral("m.State")};
  QList<const Field*> present;
  for (const Field& f : kFields) {
    if (!master.hasColumn(QLatin1String(f.column))) continue;
    present << &f;
    columns << QStringLiteral("m.") + QLatin1String(f.column);
  }
  // The join binds b.part, so a business without a part gets no institution name, even when its
  // table has KiGwanID.
  const bool hasInstitution = master.hasColumn(QStringLiteral("KiGwanID")) && !b.part.isEmpty();
  QString sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(','));
  QVariantList values;
  if (hasInstitution) {
    // KiGwanID is unique only within a work kind.
    sql += QStringLiteral(",k.KiGwanName FROM ") + master.name +
           QStringLiteral(" m LEFT JOIN KiGwan k ON k.KiGwanID = m.KiGwanID AND k.Part = ?");
    // The part is bound before any WHERE value because its placeholder comes first in the text,
    // and values must follow placeholder order.
    values << b.part;
  } else {
    sql += QStringLiteral(" FROM ") + master.name + QStringLiteral(" m");
  }
  QStringList where;
  if (filter.state >= 0) {
    where << QStringLiteral("m.State = ?");
    values << filter.state;
  }
  const bool dated = master.hasColumn(QStringLiteral("TrsDate"));
  if (dated && filter.from.isValid()) {
    where << QStringLiteral("m.TrsDate >= ?");
    values << filter.from.toString(Qt::ISODate);
  }
  if (dated && filter.to.isValid()) {
    where << QStringLiteral("m.TrsDate <= ?");
    values << filter.to.toString(Qt::ISODate);
  }
  // A table without TrsDate cannot satisfy a date filter, so it adds no rows instead of all of
  // them.
  if (!dated && (filter.from.isValid() || filter.to.isValid())) return {};
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  sql += QStringLiteral(" ORDER BY m.ID");

  QList<Row> rows;
  // A DbError from here is caught in CtlList and ends the whole listing.
  QSqlQuery q = ExecSql(dm.db(), sql, values);
  while (q.next()) {
    Row r;
    r.business = b.key;
    r.id = q.value(0).toInt();
    r.state = q.value(1).toInt();
    // With no stateText function, the state number is shown as it is.
    r.stateText = b.stateText ? b.stateText(r.state) : QString::number(r.state);
    for (int i = 0; i < present.size(); ++i) r.values.append({present[i], q.value(2 + i)});
    // The LEFT JOIN yields null when no KiGwan row matches, which becomes an empty name.
    if (hasInstitution) r.institution = q.value(2 + present.size()).toString();
    rows << r;
  }
  return rows;
}

// Null becomes empty so that printTable treats a null value like a field the table lacks.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Columns padded by display width, so Korean names line up in a terminal.
void printTable(QTextStream& out, const QList<Row>& rows) {
  QList<QStringList> lines;
  lines << QStringList{QStringLiteral("business"), QStringLiteral("id"), QStringLiteral("institution"),
                       QStringLiteral("state")};
  // Every row gets all four fixed columns plus one per kFields entry, so rows of different
  // businesses have the same width.
  for (const Field& f : kFields) lines.first() << QLatin1String(f.title);
  for (const Row& r : rows) {
    QStringList l = {r.business, QString::number(r.id), r.institution, r.stateText};
    for (const Field& f : kFields) {
      QString value;
      for (const auto& [field, v] : r.values)
        if (field == &f) value = text(v);
      l << value;
    }
    lines << l;
  }
  // A column that no listed business has stays out.
  QList<int> shown;
  for (int c = 0; c < lines.first().size(); ++c) {
    // The four fixed columns are always kept; the header row is skipped so that a title alone
    // never keeps a column.
    bool any = c < 4;
    for (int i = 1; i < lines.size() && !any; ++i) any = !lines[i][c].isEmpty();
    if (any) shown << c;
  }
  QList<int> widths(lines.first().size(), 0);
  for (const QStringList& l : lines)
    for (int c : shown) widths[c] = qMax(widths[c], cp949::byteLength(l[c]));
  for (const QStringList& l : lines) {
    QString line;
    for (int c : shown) {
      const int pad = widths[c] - cp949::byteLength(l[c]);
      // The id column and the numeric fields are right-aligned; everything else is left-aligned.
      const bool right = c == 1 || (c >= 4 && kFields[c - 4].number);
      if (!line.isEmpty()) line += QStringLiteral("  ");
      line += right ? QString(pad, QLatin1Char(' ')) + l[c] : l[c] + QString(pad, QLatin1Char(' '));
    }
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    out << line << '\n';
  }
}

// Unlike the table, the JSON omits a field the business's table lacks and writes null for a null
// value; numbers are emitted as 64-bit integers.
void printJson(QTextStream& out, const QList<Row>& rows) {
  QJsonArray array;
  for (const Row& r : rows) {
    QJsonObject o;
    o.insert(QStringLiteral("business"), r.business);
    o.insert(QStringLiteral("id"), r.id);
    o.insert(QStringLiteral("institution"), r.institution);
    o.insert(QStringLiteral("state"), r.state);
    o.insert(QStringLiteral("state_text"), r.stateText);
    for (const auto& [field, v] : r.values) {
      if (v.isNull()) {
        o.insert(QLatin1String(field->title), QJsonValue());
      } else if (field->number) {
        o.insert(QLatin1String(field->title), v.toLongLong());
      } else {
        o.insert(QLatin1String(field->title), v.toString());
      }
    }
    array.append(o);
  }
  out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

}  // namespace

// Returns 2 on bad arguments or an unknown business, 1 when the database cannot be opened or
// queried, and 0 after printing.
int CtlList(CtlContext& ctx) {
  Filter filter;
  bool json = false;
  QString businessKey;
  const QStringList& a = ctx.args;
  for (int i = 0; i < a.size(); ++i) {
    const QString& arg = a[i];
    if (arg == QLatin1String("--json")) {
      json = true;
    } else if (arg == QLatin1String("--state") || arg == QLatin1String("--date")) {
      // An option given as the last argument has no value to take.
      if (i + 1 >= a.size()) return usage(ctx, arg + QStringLiteral(" needs a value"));
      const QString value = a[++i];
      if (arg == QLatin1String("--state")) {
        bool ok = false;
        filter.state = value.toInt(&ok);
        if (!ok || filter.state < 0) return usage(ctx, QStringLiteral("not a state: ") + value);
      } else {
        // The accepted forms are FROM..TO, FROM.., ..TO and a single date. A value without .. sets
        // both ends to that day.
        const int dots = value.indexOf(QStringLiteral(".."));
        const QString from = dots < 0 ? value : value.left(dots);
        const QString to = dots < 0 ? value : value.mid(dots + 2);
        filter.from = from.isEmpty() ? QDate() : parseDate(from);
        filter.to = to.isEmpty() ? QDate() : parseDate(to);
        // A bare .. is rejected, as is any end that does not parse.
        if ((!from.isEmpty() && !filter.from.isValid()) || (!to.isEmpty() && !filter.to.isValid()) ||
            (from.isEmpty() && to.isEmpty()))
          return usage(ctx, QStringLiteral("not a date range (YYYY-MM-DD..YYYY-MM-DD): ") + value);
      }
    } else if (arg.startsWith(QLatin1String("--")) || !businessKey.isEmpty()) {
      return usage(ctx, QStringLiteral("unknown argument ") + arg);
    } else {
      businessKey = arg;
    }
  }

  QList<const BusinessDescriptor*> listed;
  if (businessKey.isEmpty()) {
    for (const BusinessDescriptor& b : Businesses())
      if (keepsBatches(b)) listed << &b;
    // In the order of their work kinds, whatever order the folders registered in.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const BusinessDescriptor* a, const BusinessDescriptor* b) { return a->part < b->part; });
  } else {
    const BusinessDescriptor* b = BusinessByKey(businessKey);
    if (!b || !keepsBatches(*b)) {
      QStringList known;
      for (const BusinessDescriptor& d : Businesses())
        if (keepsBatches(d)) known << d.key;
      return usage(ctx, QStringLiteral("no batches of a business ") + businessKey + QStringLiteral(" (one of: ") +
                            known.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    listed << b;
  }

  const std::unique_ptr<TFbDM> opened = OpenCtlDatabase(ctx);
  if (!opened) return 1;
  QList<Row> rows;
  try {
    // Rows are gathered for every business before anything is printed, so a failure prints no
    // partial list.
    for (const BusinessDescriptor* b : listed) rows += batchesOf(*opened, *b, filter);
  } catch (const DbError& e) {
    ctx.err << "orvanctl list: " << e.text() << '\n';
    return 1;
  }
  if (json) {
    printJson(ctx.out, rows);
  } else {
    printTable(ctx.out, rows);
  }
  return 0;
}

}  // namespace orvan
