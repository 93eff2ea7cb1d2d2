/*
 * Carries out the batch-level operations of one business on its master (batch) table and its line
 * table, taking table and column names from BusinessDescriptor and behaviour hooks from
 * BatchRules. Writes go to the database through ExecSql inside inTransaction, which commits or
 * reports the error and then has the shared DbTable views reread. Most operations then flush every
 * table of the data module. Batch and line states use 0 to 3, as labelled in StateLineFigures, and
 * recount uses -1 for a batch without lines. The row helpers at the end build closures over column
 * indexes, which the dialogs combine and pass to FindRow.
 */
#include "batches/batchops.h"

#include <algorithm>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "business/business.h"
#include "common/calendar.h"
#include "common/messages.h"
#include "common/wait.h"
#include "db/accountno.h"
#include "db/engine.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/table.h"
#include "platform/clock.h"

namespace orvan {

// Each condition is an SQL fragment that results() puts in parentheses after the batch filter; the
// business's processed and unprocessed fragments split the received (State = 3) lines into the
// last two rows.
QList<LineFigure> StateLineFigures(const QString& processed, const QString& unprocessed) {
  return {{QStringLiteral("송 신 불 가"), QStringLiteral("State = 0")},
          {QStringLiteral("송 신 대 기"), QStringLiteral("State = 1")},
          {QStringLiteral("송 신 완 료"), QStringLiteral("State = 2")},
          {QStringLiteral("수 신 완 료"), QStringLiteral("State = 3")},
          {QStringLiteral("정 상 처 리"), QStringLiteral("State = 3 AND ") + processed},
          {QStringLiteral("미   처   리"), QStringLiteral("State = 3 AND ") + unprocessed}};
}

// Counts and amounts here are column names read from the batch row itself; okCount and okAmount
// name the business's columns for processed totals.
QList<BatchFigure> ReportedBatchFigures(const QString& okCount, const QString& okAmount) {
  return {{QStringLiteral("총   의   뢰"), QStringLiteral("TotCnt"), QStringLiteral("TotWon")},
          {QStringLiteral("정 상 처 리"), okCount, okAmount},
          {QStringLiteral("미   처   리"), QStringLiteral("FailCnt"), QStringLiteral("FailWon")}};
}

namespace {

// Wraps a table or column name in double quotes so it is passed to SQL as a delimited identifier.
QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString columnList(const QStringList& columns) {
  QStringList out;
  for (const QString& c : columns) out << quoted(c);
  return out.join(QStringLiteral(", "));
}

// Produces n comma-separated markers, so 3 gives "?, ?, ?", sized to match columnList.
QString placeholders(qsizetype n) {
  QStringList out;
  for (qsizetype i = 0; i < n; ++i) out << QStringLiteral("?");
  return out.join(QStringLiteral(", "));
}

// Only the first row is returned; when there is no row, the record is empty, which callers read as
// "batch not found".
QSqlRecord readRow(QSqlDatabase db, const QString& sql, const QVariantList& values) {
  QSqlQuery q = ExecSql(db, sql, values);
  return q.next() ? q.record() : QSqlRecord();
}

}  // namespace

BatchOperations::BatchOperations(TFbDM& dm, const BusinessDescriptor& business, const BatchRules& rules)
    : dm_(dm), business_(business), rules_(rules) {}

DbTable& BatchOperations::batches() const { return dm_.table(business_.masterTable); }
DbTable& BatchOperations::lines() const { return dm_.table(business_.lineTable); }
QSqlDatabase BatchOperations::db() const { return dm_.db(); }

// Values are converted with the schema's column definition; when the table or column is not in the
// schema, the value passes through unchanged.
QVariant BatchOperations::stored(const QString& table, const QString& column, const QVariant& value) const {
  const TableDef* def = FindTableDef(table);
  const Column* c = def ? def->column(column) : nullptr;
  return c ? ToStored(*c, value) : value;
}

// The views are told of the outside write before refreshing, and an edit or insert in progress on
// the batch view is cancelled first, discarding its unsaved changes.
void BatchOperations::reread(bool linesToo) {
  DbTable::noteExternalWrite(business_.masterTable);
  if (linesToo) DbTable::noteExternalWrite(business_.lineTable);
  DbTable& batch = batches();
  if (batch.state() == DbTable::Edit || batch.state() == DbTable::Insert) batch.cancel();
  batch.refresh();
  if (linesToo) lines().refresh();
}

// Any std::exception from work leaves the transaction uncommitted. On failure the wait box closes,
// only the batch view is reread and the error is reported; on success the lines view is reread too
// when linesWritten is set.
bool BatchOperations::inTransaction(const std::function<void()>& work, bool linesWritten) {
  bool ok = true;
  try {
    DbTransaction tx(db());
    work();
    tx.commit();
  } catch (const std::exception& e) {
    CloseWait();
    ok = false;
    reread();
    ReportError(e);
  }
  if (ok) reread(linesWritten);
  return ok;
}

int BatchOperations::highestLineId(int batchId) {
  // A failed query throws: taking it for "no lines" would number new lines
  // over existing ones.
  QSqlQuery q = ExecSql(db(), QStringLiteral("SELECT Max(ID) FROM %1 WHERE %2 = ?")
                                  .arg(quoted(business_.lineTable), quoted(business_.linkColumn)),
                        {batchId});
  // Max over no rows is NULL, which toInt turns into 0, so the first new line of an empty batch
  // gets ID 1.
  return q.next() ? q.value(0).toInt() : 0;
}

bool BatchOperations::recount(int batchId) {
  const QString line = quoted(business_.lineTable), link = quoted(business_.linkColumn);
  const bool ok = inTransaction([&] {
    const QSqlRecord batch =
        readRow(db(), QStringLiteral("SELECT State FROM %1 WHERE ID = ?").arg(quoted(business_.masterTable)), {batchId});
    // A batch that no longer exists writes nothing, and the transaction still counts as
    // successful.
    if (batch.isEmpty()) return;
    QStringList aggregates{QStringLiteral("Count(*)"),
                           QStringLiteral("coalesce(Sum(CASE WHEN State = 1 THEN 1 ELSE 0 END), 0)")};
    // Each lineTotals entry pairs a batch column with an aggregate over the lines; coalesce makes
    // an empty batch store 0. The results follow the count and the waiting count, at index i+2.
    for (const auto& [column, aggregate] : rules_.lineTotals) aggregates << QStringLiteral("coalesce(%1, 0)").arg(aggregate);
    QSqlQuery q = ExecSql(db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(aggregates.join(QStringLiteral(", ")), line, link),
                          {batchId});
    q.next();
    const qint64 count = q.value(0).toLongLong(), waiting = q.value(1).toLongLong();
    // State rule: no lines gives -1, any waiting line (State 1) gives 1, and otherwise a batch
    // below 2 drops to 0 while 2 or 3 is kept. For example, a batch at 1 whose last waiting line
    // was set to 0 becomes 0, and a received batch with lines stays 3.
    int state = batch.value(0).toInt();
    if (count == 0)
      state = -1;
    else if (waiting > 0)
      state = 1;
    else if (state < 2)
      state = 0;
    QStringList sets{QStringLiteral("State = ?")};
    QVariantList values{state};
    for (int i = 0; i < rules_.lineTotals.size(); ++i) {
      sets << quoted(rules_.lineTotals[i].first) + QStringLiteral(" = ?");
      values << q.value(i + 2);
    }
    // The aggregate query is finished before the update is run on the same connection.
    q.finish();
    values << batchId;
    ExecSql(db(), QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(quoted(business_.masterTable), sets.join(QStringLiteral(", "))),
            values);
  }, false);
  // The result stays ok unless afterLinesChanged, run with the batch made current by locate,
  // returns false; if the batch cannot be located, the hook is skipped.
  bool coded = ok;
  if (ok && rules_.afterLinesChanged && batches().locate({QStringLiteral("ID")}, {batchId}))
    coded = rules_.afterLinesChanged(dm_);
  dm_.FlushAllTables();
  return coded;
}

bool BatchOperations::deleteBatches(const std::vector<int>& batchIds) {
  ShowProgress(QStringLiteral("선택된 자료 삭제중..."), 0, static_cast<int>(batchIds.size()));
  const bool ok = inTransaction([&] {
    // Each batch's lines are deleted before the batch row, ID by ID, all inside one transaction,
    // so a failure part way through commits none of the deletions.
    const QString lines = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(business_.lineTable), quoted(business_.linkColumn));
    const QString batch = QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(quoted(business_.masterTable));
    for (int id : batchIds) {
      ExecSql(db(), lines, {id});
      ExecSql(db(), batch, {id});
      StepProgress();
    }
  });
  dm_.FlushAllTables();
  CloseWait();
  return ok;
}

bool BatchOperations::toggleReady(int batchId) {
  bool changed = false;
  const bool ok = inTransaction([&] {
    const QSqlRecord batch =
        readRow(db(), QStringLiteral("SELECT State FROM %1 WHERE ID = ?").arg(quoted(business_.masterTable)), {batchId});
    const int state = batch.isEmpty() ? -1 : batch.value(0).toInt();
    // Only states 0 and 1 flip (1 - state turns 0 into 1 and 1 into 0); any other state or a
    // missing batch writes nothing and returns false.
    if (state != 0 && state != 1) return;
    // Only the batch's lines in the batch's own state are flipped; lines in other states keep
    // theirs.
    ExecSql(db(), QStringLiteral("UPDATE %1 SET State = ? WHERE State = ? AND %2 = ?").arg(quoted(business_.lineTable), quoted(business_.linkColumn)),
            {1 - state, state, batchId});
    ExecSql(db(), QStringLiteral("UPDATE %1 SET State = ? WHERE ID = ?").arg(quoted(business_.masterTable)), {1 - state, batchId});
    changed = true;
  });
  dm_.FlushAllTables();
  return ok && changed;
}

int BatchOperations::storedState(int batchId) {
  const QSqlRecord batch =
      readRow(db(), QStringLiteral("SELECT State FROM %1 WHERE ID = ?").arg(quoted(business_.masterTable)), {batchId});
  // -1 here means the batch is missing, the same number recount stores for a batch without lines.
  return batch.isEmpty() ? -1 : batch.value(0).toInt();
}

bool BatchOperations::hasResidentNumbers(int batchId) {
  if (rules_.residentColumn.isEmpty()) return false;
  const QString jumin = quoted(rules_.residentColumn);
  // Counts lines whose resident column has characters at positions 13 and 14. A value cut to its
  // first six characters, as residentNumbersToBirthDates leaves it, is not counted, so running the
  // conversion twice finds nothing the second time.
  QSqlQuery q = ExecSql(db(),
                        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND trim(substr(coalesce(%3, ''), 13, 2)) <> ''")
                            .arg(quoted(business_.lineTable), quoted(business_.linkColumn), jumin),
                        {batchId});
  return q.next() && q.value(0).toLongLong() > 0;
}

bool BatchOperations::residentNumbersToBirthDates(int batchId) {
  if (rules_.residentColumn.isEmpty()) return false;
  const QString jumin = quoted(rules_.residentColumn);
  try {
    if (!hasResidentNumbers(batchId)) {
      InfoBox(QStringLiteral("해당 데이터의 거래인에 주민등록번호가 존재하지 않습니다."));
      return false;
    }
    // Uses the same test as the count, keeping the first six characters of every matching line of
    // the batch.
    ExecSql(db(),
            QStringLiteral("UPDATE %1 SET %3 = substr(%3, 1, 6) WHERE %2 = ? AND trim(substr(coalesce(%3, ''), 13, 2)) <> ''")
                .arg(quoted(business_.lineTable), quoted(business_.linkColumn), jumin),
            {batchId});
  } catch (const DbError&) {
    InfoBox(QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업 중 오류가 발생 하였습니다."));
    return false;
  }
  // Only the lines view is reread, and only after success; the batch row itself is not written.
  DbTable::noteExternalWrite(business_.lineTable);
  lines().refresh();
  dm_.FlushAllTables();
  InfoBox(QStringLiteral("주민등록번호 자료를 생년월일 변경하는 작업이 완료 되었습니다."));
  return true;
}

// The account is trimmed; when it is valid with hyphens stripped, it is rewritten in the bank's
// hyphenated form. Otherwise it stays as entered, and the user decides whether to go on.
bool AcceptEnteredAccount(const QString& bank, QString& account) {
  account = account.trimmed();
  if (IsAccountNoValid(bank, StripHyphens(account))) {
    account = HyphenateAccountNo(bank, account);
    return true;
  }
  return AskYesNo(QStringLiteral("계좌번호가 적절하지 않습니다.\r\r계속 진행하시겠습니까 ?"));
}

QDate CopyTransferDate(QString* note) {
  const QDate today = Today();
  const QDate day = BusinessDayFrom(today);
  // note may be null; it is set to empty when today is a business day, or else to a message naming
  // the day used.
  if (note)
    *note = day == today ? QString()
                         : QStringLiteral("오늘은 은행 영업일이 아니므로 복사한 자료의 이체일자를 다음 영업일인 %1(으)로 "
                                          "하였습니다.")
                               .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
  return day;
}

CopyOutcome BatchOperations::copy(int batchId, bool failedOnly) {
  CopyOutcome out;
  const QString master = business_.masterTable, lineTable = business_.lineTable;
  const QSqlRecord batch = readRow(db(), QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(quoted(master)), {batchId});
  // A missing batch returns the default outcome, with no box and nothing written.
  if (batch.isEmpty()) return out;
  if (rules_.copyRefusal) {
    const QString refusal = rules_.copyRefusal(*this, batch);
    if (!refusal.isEmpty()) {
      InfoBox(refusal);
      return out;
    }
  }
  QString dateNote;
  const QDate today = rules_.copyDatesOnBusinessDay ? CopyTransferDate(&dateNote) : Today();
  // A failed-lines copy puts the batch and every line in state 1. Otherwise rules_.copiedState
  // decides, and by default states 0 and 1 are kept while 2 and 3 become 1.
  auto copiedState = [&](int source) {
    if (failedOnly) return 1;
    return rules_.copiedState ? rules_.copiedState(source) : (source < 2 ? source : 1);
  };
  // Notes gathered by adjustCopiedLine are shown only after a successful copy, in ascending key
  // order.
  std::map<int, QString> notes;
  ShowWait(QStringLiteral("자료를 복사하고 있습니다."));
  out.copied = inTransaction([&] {
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(quoted(lineTable), quoted(business_.linkColumn));
    if (failedOnly) sql += QStringLiteral(" AND ") + rules_.failedCondition;
    std::vector<QSqlRecord> sources;
    {
      // All source lines are read into memory, and the scope ends the select before any insert
      // runs.
      QSqlQuery q = ExecSql(db(), sql + QStringLiteral(" ORDER BY ID"), {batchId});
      while (q.next()) sources.push_back(q.record());
    }
    out.newId = rules_.newKey ? rules_.newKey(dm_) : dm_.NextKey(business_.keySequence);
    QStringList columns{QStringLiteral("ID")};
    QVariantList values{out.newId};
    auto set = [&](const QString& column, const QVariant& v) {
      columns << column;
      values << stored(master, column, v);
    };
    for (const QString& c : rules_.copiedBatchColumns) set(c, batch.value(c));
    for (const QString& c : rules_.copyDateColumns) set(c, today);
    for (const QString& c : rules_.copyZeroColumns) set(c, 0);
    for (const auto& [c, value] : rules_.copyComputedColumns) set(c, value());
    for (const auto& [c, from] : rules_.copySourceColumns) set(c, batch.value(from));
    set(QStringLiteral("State"), copiedState(batch.value(QStringLiteral("State")).toInt()));
    set(rules_.commentColumn, QString((failedOnly ? QStringLiteral("불능 자료 복사 - ") : QStringLiteral("전체 자료 복사 - ")) +
                                      batch.value(rules_.commentColumn).toString()));
    ExecSql(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(master), columnList(columns), placeholders(columns.size())),
            values);

    if (!sources.empty()) ShowProgress(QStringLiteral("자료 복사 처리중..."), 0, static_cast<int>(sources.size()));
    // Bind positions follow lineColumns: the link column, ID and State first, then the business's
    // copied columns.
    const QStringList lineColumns = QStringList{business_.linkColumn, QStringLiteral("ID"), QStringLiteral("State")} + rules_.copiedLineColumns;
    QSqlQuery ins(db());
    if (!ins.prepare(EngineSql(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(quoted(lineTable), columnList(lineColumns), placeholders(lineColumns.size())))))
      throw DbError(DbError::Engine, ins.lastError().text());
    for (const QSqlRecord& source : sources) {
      QVariantHash line;
      for (const QString& c : rules_.copiedLineColumns) line.insert(c, source.value(c));
      line.insert(QStringLiteral("State"), copiedState(source.value(QStringLiteral("State")).toInt()));
      if (rules_.adjustCopiedLine) {
        CopiedLine copied{batch, source, failedOnly, line, notes};
        rules_.adjustCopiedLine(copied);
      }
      // Link and ID are set after the hook, so adjustCopiedLine cannot change them; each copy
      // keeps its source line's ID under the new batch.
      line.insert(business_.linkColumn, out.newId);
      line.insert(QStringLiteral("ID"), source.value(QStringLiteral("ID")));
      for (int i = 0; i < lineColumns.size(); ++i) ins.bindValue(i, stored(lineTable, lineColumns[i], line.value(lineColumns[i])));
      if (!ins.exec()) throw DbError(DbError::Engine, ins.lastError().text());
      StepProgress();
    }
    out.lines = static_cast<int>(sources.size());
    // A failed-lines copy holds fewer lines than the totals it took over.
    if (failedOnly && !rules_.lineTotals.isEmpty()) {
      QStringList aggregates, sets;
      // The copied totals are recomputed from the new batch's lines with the same aggregates
      // recount uses.
      for (const auto& [column, aggregate] : rules_.lineTotals) {
        aggregates << QStringLiteral("coalesce(%1, 0)").arg(aggregate);
        sets << quoted(column) + QStringLiteral(" = ?");
      }
      QSqlQuery t = ExecSql(db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(aggregates.join(QStringLiteral(", ")), quoted(lineTable), quoted(business_.linkColumn)),
                            {out.newId});
      t.next();
      QVariantList totals;
      for (int i = 0; i < aggregates.size(); ++i) totals << t.value(i);
      t.finish();
      ExecSql(db(), QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(quoted(master), sets.join(QStringLiteral(", "))),
              totals << out.newId);
    }
  });
  // The hook runs after the commit, with the new batch made current; its result does not change
  // out.copied.
  if (out.copied && batches().locate({QStringLiteral("ID")}, {out.newId}) && rules_.afterLinesChanged)
    rules_.afterLinesChanged(dm_);
  dm_.FlushAllTables();
  CloseWait();
  if (out.copied) {
    // Key -1 places the date note before any note filed under a non-negative key.
    if (!dateNote.isEmpty()) notes[-1] = dateNote;
    for (const auto& [order, text] : notes) InfoBox(text);
  }
  return out;
}

bool BatchOperations::receiveCancel(int batchId) {
  if (!rules_.hasReceiveCancel()) return false;
  bool changed = false;
  const bool ok = inTransaction([&] {
    const QString master = business_.masterTable;
    const QSqlRecord batch =
        readRow(db(), QStringLiteral("SELECT State, %1 FROM %2 WHERE ID = ?").arg(quoted(rules_.commentColumn), quoted(master)), {batchId});
    // Only a received batch (State 3) is cancelled: it goes back to 2, and a missing batch or any
    // other state writes nothing.
    if (batch.isEmpty() || batch.value(0).toInt() != 3) return;
    const QString comment = batch.value(1).toString();
    QStringList sets{QStringLiteral("State = 2"), quoted(rules_.commentColumn) + QStringLiteral(" = ?")};
    // The comment gains a suffix: an empty comment becomes "수신취소", and "abc" becomes "abc - 수신취소".
    QVariantList values{stored(master, rules_.commentColumn, comment.trimmed().isEmpty() ? QStringLiteral("수신취소")
                                                                                         : comment + QStringLiteral(" - 수신취소"))};
    for (const QString& c : rules_.receiveCancelCleared) sets << quoted(c) + QStringLiteral(" = NULL");
    for (const QString& c : rules_.receiveCancelZeroed) sets << quoted(c) + QStringLiteral(" = 0");
    ExecSql(db(), QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(quoted(master), sets.join(QStringLiteral(", "))), values << batchId);
    QStringList lineSets;
    QVariantList lineValues;
    // The business's line values are written to every line of the batch, whatever that line's
    // state.
    for (const auto& [column, value] : rules_.receiveCancelLineValues) {
      lineSets << quoted(column) + QStringLiteral(" = ?");
      lineValues << stored(business_.lineTable, column, value);
    }
    ExecSql(db(), QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(quoted(business_.lineTable), lineSets.join(QStringLiteral(", ")), quoted(business_.linkColumn)),
            lineValues << batchId);
    changed = true;
  });
  dm_.FlushAllTables();
  return ok && changed;
}

BatchResults BatchOperations::results(int batchId) {
  BatchResults r;
  const QString amount = rules_.amountColumn.isEmpty() ? QStringLiteral("0") : quoted(rules_.amountColumn);
  QStringList parts;
  QVariantList values;
  for (int i = 0; i < rules_.lineFigures.size(); ++i) {
    // Each figure becomes one SELECT tagged with its index i and bound to batchId; UNION ALL sends
    // them all in one query, and the tag in column 0 puts each result back on its row.
    parts << QStringLiteral("SELECT %1, Count(*), coalesce(Sum(%2), 0) FROM %3 WHERE %4 = ? AND (%5)")
                 .arg(QString::number(i), amount, quoted(business_.lineTable), quoted(business_.linkColumn),
                      rules_.lineFigures[i].condition);
    values << batchId;
    // Rows start at zero with their label, so the figures fill in correctly whatever order the
    // union returns.
    r.lines << FigureRow{rules_.lineFigures[i].label, 0, 0, rules_.lineFigures[i].part};
  }
  if (!parts.isEmpty()) {
    QSqlQuery q = ExecSql(db(), parts.join(QStringLiteral(" UNION ALL ")), values);
    while (q.next()) {
      FigureRow& row = r.lines[q.value(0).toInt()];
      row.count = q.value(1).toLongLong();
      row.amount = q.value(2).toLongLong();
    }
  }
  // A missing batch gives an empty record, whose values read as 0 in every reported row.
  const QSqlRecord batch = readRow(db(), QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(quoted(business_.masterTable)), {batchId});
  for (const BatchFigure& f : rules_.batchFigures)
    r.reported << FigureRow{f.label, batch.value(f.countColumn).toLongLong(),
                            f.amountColumn.isEmpty() ? 0 : batch.value(f.amountColumn).toLongLong(), f.part};
  // A received batch gets one more row counting the lines still in state 2, which have been sent
  // but have no result.
  if (batch.value(QStringLiteral("State")).toInt() == 3) {
    QSqlQuery q = ExecSql(db(), QStringLiteral("SELECT Count(*), coalesce(Sum(%1), 0) FROM %2 WHERE %3 = ? AND State = 2")
                                    .arg(amount, quoted(business_.lineTable), quoted(business_.linkColumn)),
                          {batchId});
    if (q.next()) r.reported << FigureRow{kWaitingForResult, q.value(0).toLongLong(), q.value(1).toLongLong(), false};
  }
  return r;
}

// Returns the first row from `from` (clamped to 0) on which every condition holds, or -1; with no
// conditions that is the first row.
int FindRow(const DbTable& table, const std::vector<RowCondition>& conditions, int from) {
  for (int r = std::max(0, from); r < table.rowCount(); ++r) {
    bool all = true;
    // The && stops calling conditions on a row once one of them fails.
    for (const RowCondition& c : conditions) all = all && c(table, r);
    if (all) return r;
  }
  return -1;
}

RowCondition TextEquals(const DbTable& table, const QString& column, const QString& value) {
  const int c = table.col(column);
  const QString want = value.trimmed();
  // Both sides are trimmed, and an empty wanted value matches every row.
  return [c, want](const DbTable& t, int r) { return want.isEmpty() || t.valueAt(r, c).toString().trimmed() == want; };
}

RowCondition NumberEquals(const DbTable& table, const QString& column, const QVariant& value) {
  const int c = table.col(column);
  // An invalid or null value matches everything; otherwise the cell is compared as an int, so "7"
  // and 7 are equal.
  const bool any = !value.isValid() || value.isNull();
  const int want = value.toInt();
  return [c, any, want](const DbTable& t, int r) { return any || t.valueAt(r, c).toInt() == want; };
}

RowCondition AccountEquals(const DbTable& table, const QString& column, const QString& value) {
  const int c = table.col(column);
  const QString want = StripHyphens(value.trimmed());
  return [c, want](const DbTable& t, int r) {
    return want.isEmpty() || StripHyphens(t.valueAt(r, c).toString().trimmed()) == want;
  };
}

RowCondition DateWithin(const DbTable& table, const QString& column, const QDate& from, const QDate& to) {
  const int c = table.col(column);
  return [c, from, to](const DbTable& t, int r) {
    if (!from.isValid() && !to.isValid()) return true;
    const QDate d = t.valueAt(r, c).toDate();
    // Either end may be left open, but once a bound is set a row without a valid date fails.
    return d.isValid() && (!from.isValid() || d >= from) && (!to.isValid() || d <= to);
  };
}

// The search starts after `from`, so from -1 starts at row 0. With no unprocessedCode, any
// non-blank code other than processedCode counts; otherwise only an exact match of unprocessedCode
// counts.
int FindUnprocessedLine(const DbTable& lines, const BatchRules& rules, int from) {
  const int c = lines.col(rules.resultColumn);
  for (int r = std::max(0, from + 1); r < lines.rowCount(); ++r) {
    const QString code = lines.valueAt(r, c).toString().trimmed();
    if (rules.unprocessedCode.isEmpty() ? !code.isEmpty() && code != rules.processedCode : code == rules.unprocessedCode)
      return r;
  }
  return -1;
}

}  // namespace orvan
