/*
 * Finds or creates the master row a received result answers and appends its lines, for any
 * business its BusinessDescriptor names. A batch created here gets a Comment starting with
 * kCreatedOnReceipt. SentFromHere reads it to tell created batches from sent ones, and findSent
 * reads it to find a renumbered batch by the bank's number. Values pass through the schema's
 * TableDef so each is stored as its column's type; an unknown table or column raises DbError.
 * lineColumns prepares one insert per column set, and appendLine replays it.
 */
#include "recv/receivedbatch.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"

namespace orvan {

const QString kCreatedOnReceipt = QStringLiteral("수신시 생성");

bool SentFromHere(const QSqlDatabase& db, const QString& masterTable, qint64 batch) {
  QSqlQuery c = ExecSql(db, QStringLiteral("SELECT Comment FROM %1 WHERE ID = ?").arg(masterTable), {batch});
  // A batch that is not found also counts as sent from here; only a Comment starting with
  // kCreatedOnReceipt gives false.
  return !(c.next() && c.value(0).toString().startsWith(kCreatedOnReceipt));
}

namespace {

// The quotes make table and column names read as identifiers.
QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

[[noreturn]] void refuse(const QString& reason) { throw RecvFileError(reason); }

const TableDef& tableDef(const QString& name) {
  const TableDef* t = FindTableDef(name);
  if (!t) throw DbError(DbError::Engine, QStringLiteral("%1: 스키마에 없는 테이블입니다").arg(name));
  return *t;
}

// The value as the column stores it; a column the table lacks is a fault of
// the reader that names it.
QVariant stored(const TableDef& t, const QString& column, const QVariant& value) {
  const Column* c = t.column(column);
  if (!c) throw DbError(DbError::Engine, QStringLiteral("%1 테이블에 %2 항목이 없습니다").arg(t.name, column));
  return ToStored(*c, value);
}

// Invalid, null or whitespace-only values are blank; 0 is not.
bool blank(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

}  // namespace

ReceivedBatches::ReceivedBatches(RecvContext& ctx, const BusinessDescriptor& business)
    : ctx_(ctx), business_(business), institutionColumns_(defaultInstitutionColumns()) {}

ReceivedBatches::~ReceivedBatches() = default;

QStringList ReceivedBatches::defaultInstitutionColumns() {
  return {QStringLiteral("LocalBank"), QStringLiteral("CorCode"),  QStringLiteral("Pass"),
          QStringLiteral("SendName"),  QStringLiteral("RecvName"), QStringLiteral("BCode")};
}

ReceivedBatches::Institution ReceivedBatches::readInstitution(const QString& where, const QVariantList& values) {
  // The business's Part always binds first, then the caller's values in the order of its
  // placeholders; the lowest KiGwanID wins when several rows match.
  QVariantList bound{business_.part};
  bound << values;
  QSqlQuery q = ExecSql(ctx_.dm.db(),
                        QStringLiteral("SELECT * FROM KiGwan WHERE Part = ? AND %1 ORDER BY KiGwanID LIMIT 1").arg(where),
                        bound);
  Institution out;
  if (!q.next()) return out;
  const QSqlRecord rec = q.record();
  // Every column is kept, so create() can read any of institutionColumns_.
  for (int i = 0; i < rec.count(); ++i) out.row.insert(rec.fieldName(i), q.value(i));
  out.id = q.value(rec.indexOf(QStringLiteral("KiGwanID"))).toLongLong();
  out.name = q.value(rec.indexOf(QStringLiteral("KiGwanName"))).toString();
  return out;
}

ReceivedBatches::Institution ReceivedBatches::institution(qint64 kiGwanId) {
  return readInstitution(QStringLiteral("KiGwanID = ?"), {kiGwanId});
}

ReceivedBatches::Institution ReceivedBatches::institutionOfBank(const QString& bankId, const QString& corCode) {
  // CorCode is trimmed on both sides, BankID compared as given.
  return readInstitution(QStringLiteral("BankID = ? AND TRIM(CorCode) = ?"), {bankId, corCode.trimmed()});
}

QString ReceivedBatches::renumberedComment(qint64 id) const {
  // The number the bank knows stays with the batch, so the same answer
  // fetched again finds it instead of creating it twice.
  return QStringLiteral("%1 (수신 의뢰번호 %2)").arg(kCreatedOnReceipt).arg(id);
}

std::optional<qint64> ReceivedBatches::findSent(int record, qint64 id, qint64 kiGwanId) {
  const QString master = quoted(business_.masterTable);
  QSqlQuery q = ExecSql(ctx_.dm.db(), QStringLiteral("SELECT ID, State FROM %1 WHERE ID = ? AND KiGwanID = ?").arg(master),
                        {id, kiGwanId});
  // The number itself under that institution comes first. Otherwise the Comment of a renumbered
  // batch is tried: a header naming 120 finds the batch whose Comment ends "(수신 의뢰번호 120)".
  if (!q.next()) {
    q = ExecSql(ctx_.dm.db(),
                QStringLiteral("SELECT ID, State FROM %1 WHERE KiGwanID = ? AND Comment = ? ORDER BY ID LIMIT 1").arg(master),
                {kiGwanId, renumberedComment(id)});
    if (!q.next()) return std::nullopt;
  }
  const int state = q.value(1).toInt();
  // Only a batch that went out can have an answer.
  if (state != 2 && state != 3) {
    // The state number is shown when the business gives no text, or an empty one.
    const QString text = business_.stateText ? business_.stateText(state) : QString();
    refuse(QStringLiteral("레코드 %1: 의뢰번호 %2의 의뢰는 송신된 의뢰가 아닙니다 (상태 %3)")
               .arg(record)
               .arg(id)
               .arg(text.isEmpty() ? QString::number(state) : text));
  }
  return q.value(0).toLongLong();
}

qint64 ReceivedBatches::create(int record, const Institution& institution, std::optional<qint64> wantedId,
                               QVariantHash fields) {
  const TableDef& t = tableDef(business_.masterTable);
  const QSqlDatabase db = ctx_.dm.db();
  qint64 id = -1;
  QString comment = kCreatedOnReceipt;
  // An absent or non-positive wantedId takes the next key. A free number is used as is. A taken
  // one gets the next key and the renumbered Comment, so findSent can later reach it by the bank's
  // number.
  if (wantedId && *wantedId > 0) {
    QSqlQuery q = ExecSql(db, QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(quoted(t.name)), {*wantedId});
    if (!q.next()) {
      id = *wantedId;
    } else {
      id = ctx_.dm.NextKey(business_.keySequence);
      comment = renumberedComment(*wantedId);
      ctx_.notes << QStringLiteral("레코드 %1: 의뢰번호 %2은(는) 다른 %3 의뢰가 쓰고 있어, 수신한 결과의 의뢰를 "
                                   "%4번으로 만들었습니다.")
                        .arg(record)
                        .arg(*wantedId)
                        .arg(business_.name)
                        .arg(id);
    }
  } else {
    id = ctx_.dm.NextKey(business_.keySequence);
  }

  if (institution.found())
    for (const QString& column : institutionColumns_) {
      const QVariant v = institution.row.value(column);
      // A blank in the institution row does not erase what the bank sent.
      if (!blank(v)) fields.insert(column, v.toString().trimmed());
    }
  // These are set last, so neither the file nor the institution overrides them. KiGwanID keeps the
  // file's value when no institution row was found.
  fields.insert(QStringLiteral("ID"), id);
  fields.insert(QStringLiteral("KiGwanID"), institution.found() ? institution.id : fields.value(QStringLiteral("KiGwanID")));
  fields.insert(QStringLiteral("State"), 3);
  fields.insert(QStringLiteral("Comment"), comment);

  QStringList names = fields.keys();
  // QHash keys come in no fixed order; sorting makes the column list the same for the same set of
  // fields.
  names.sort();
  QStringList columns, marks;
  QVariantList values;
  for (const QString& name : names) {
    columns << quoted(name);
    marks << QStringLiteral("?");
    // stored() throws for a column the table lacks, before anything is inserted.
    values << stored(t, name, fields.value(name));
  }
  ExecSql(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(t.name), columns.join(QLatin1Char(',')),
                                                                     marks.join(QLatin1Char(','))),
          values);
  // The counter for this ID is dropped, so the first unnumbered line appended to the new batch
  // gets 1.
  appended_.remove(id);
  return id;
}

ReceivedBatches::LineColumns ReceivedBatches::lineColumns(const QStringList& columns) {
  const TableDef& t = tableDef(business_.lineTable);
  // The four fixed columns come first, matching appendLine's bind positions 0 to 3; the reader's
  // values start at 4.
  QStringList all{business_.linkColumn, QStringLiteral("ID"), QStringLiteral("State"), QStringLiteral("RecvDate")};
  all << columns;
  LineInsert insert;
  QStringList quotedColumns, marks;
  for (const QString& c : all) {
    const Column* column = t.column(c);
    // A column the table lacks is a fault of the reader that names it.
    if (!column) throw DbError(DbError::Engine, QStringLiteral("%1 테이블에 %2 항목이 없습니다").arg(t.name, c));
    insert.columns.push_back(column);
    quotedColumns << quoted(c);
    marks << QStringLiteral("?");
  }
  insert.statement = std::make_shared<SqlStatement>(
      ctx_.dm.db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quoted(t.name), quotedColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
  inserts_.push_back(std::move(insert));
  // The handle is an index into inserts_ and means something only to this object.
  return LineColumns(inserts_.size() - 1);
}

qint64 ReceivedBatches::appendLine(LineColumns columns, qint64 batch, std::optional<qint64> lineId,
                                   const QVariantList& values) {
  const LineInsert& insert = inserts_.at(size_t(columns));
  // The value count must match the reader's columns: a set of 5 columns holds 9 entries and takes
  // exactly 5 values.
  if (size_t(values.size()) + 4 != insert.columns.size())
    throw DbError(DbError::Engine, QStringLiteral("%1: 거래인 항목 수가 맞지 않습니다").arg(business_.lineTable));
  // A batch not yet seen starts at 0, so its first unnumbered line gets 1; a given lineId does not
  // advance the counter.
  const qint64 id = lineId ? *lineId : ++appended_[batch];
  SqlStatement& st = *insert.statement;
  st.reset(false);
  st.bindInt(0, batch);
  st.bindInt(1, id);
  // Every appended line gets State 3 and today's date in the fixed slots.
  st.bindInt(2, 3);
  st.bind(3, ToStored(*insert.columns[3], ctx_.today));
  for (qsizetype i = 0; i < values.size(); ++i) st.bind(int(i) + 4, ToStored(*insert.columns[size_t(i) + 4], values[i]));
  st.step();
  // The rowid lets the caller reach the new line without knowing its ID.
  return st.lastInsertRowId();
}

}  // namespace orvan
