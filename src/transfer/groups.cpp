/*
 * Keeps saved transfer groups in GBank and GBankSub by configuring the shared BatchOperations with
 * a descriptor and rules that are each built once, on first use. NextGroupKey is both the rules'
 * key maker and the key source of CopyGroup. CopyGroup reads one group and its lines and inserts
 * copies under a new key and name inside one transaction. The rules list which batch columns a
 * copy carries over, which it zeroes, and which line columns travel with each line.
 */
#include "transfer/groups.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "business/business.h"
#include "common/messages.h"
#include "common/wait.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "db/table.h"

namespace orvan {
namespace {

// Keys below this are lifted by it, so the first key of an empty GBank is 1,000,001.
constexpr int kGroupKeyFloor = 1000000;

// The line sums of a group come from TrsWon, its result flag lives in CodeG and its comment in
// GName. The result view counts only unsendable (0) and waiting (1) lines.
BatchRules groupRules() {
  BatchRules r;
  r.amountColumn = QStringLiteral("TrsWon");
  r.lineTotals = {{QStringLiteral("TxTotCnt"), QStringLiteral("Count(*)")},
                  {QStringLiteral("TxTotWon"), QStringLiteral("Sum(TrsWon)")}};
  r.resultColumn = QStringLiteral("CodeG");
  r.unprocessedCode = QStringLiteral("N");
  // Empty, 'Y' and '1' count as not failed; a null CodeG is turned into empty first, so it is not
  // failed either.
  r.failedCondition = QStringLiteral("coalesce(CodeG, '') NOT IN ('', 'Y', '1')");
  r.commentColumn = QStringLiteral("GName");
  r.copiedBatchColumns = {QStringLiteral("KiGwanID"), QStringLiteral("CodeA"),     QStringLiteral("CorCode"),
                          QStringLiteral("BankID"),   QStringLiteral("Pass"),      QStringLiteral("BankNo"),
                          QStringLiteral("CodeB"),    QStringLiteral("ReTrs"),     QStringLiteral("LocalBank"),
                          QStringLiteral("VANCODE"),  QStringLiteral("BackCode"),  QStringLiteral("TxTotCnt"),
                          QStringLiteral("TxTotWon"), QStringLiteral("SendName"),  QStringLiteral("RecvName"),
                          QStringLiteral("BCode")};
  // A copy starts with TotCnt and TotWon at zero instead of taking the source's figures.
  r.copyZeroColumns = {QStringLiteral("TotCnt"), QStringLiteral("TotWon")};
  r.copiedLineColumns = {QStringLiteral("BankId"), QStringLiteral("BankNo"), QStringLiteral("CodeD"),
                         QStringLiteral("TrsWon"), QStringLiteral("TrsDate"), QStringLiteral("ExName"),
                         QStringLiteral("Jumin"),  QStringLiteral("Ninja"),  QStringLiteral("GuBunJa")};
  // The line copy uses the same list as the copied line columns, so both see the same columns.
  r.lineCopyColumns = r.copiedLineColumns;
  r.newKey = NextGroupKey;
  // A group is never sent or answered: the result view counts what may go out.
  r.lineFigures = {{QStringLiteral("송 신 불 가"), QStringLiteral("State = 0")},
                   {QStringLiteral("송 신 대 기"), QStringLiteral("State = 1")}};
  r.institutionColumns = {QStringLiteral("Pass"),     QStringLiteral("BankID"),  QStringLiteral("BankNo"),
                          QStringLiteral("LocalBank"), QStringLiteral("CorCode"), QStringLiteral("SendName"),
                          QStringLiteral("RecvName"), QStringLiteral("BCode")};
  return r;
}

// Wraps each name in double quotes and joins them with commas: ID and GName give "ID", "GName".
QString columnList(const QStringList& columns) {
  QStringList quoted;
  for (const QString& c : columns) quoted << QLatin1Char('"') + c + QLatin1Char('"');
  return quoted.join(QStringLiteral(", "));
}

// One placeholder per value: marks(3) gives "?, ?, ?", and marks(0) gives an empty text.
QString marks(qsizetype n) {
  QStringList m;
  for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
  return m.join(QStringLiteral(", "));
}

}  // namespace

const BusinessDescriptor& GroupBusiness() {
  // Built on the first call only. Clearing sentTransitions leaves the group descriptor without any
  // state change for a send.
  static const BusinessDescriptor d = [] {
    BusinessDescriptor b = BatchBusiness(QStringLiteral("transfergroup"), QStringLiteral("자금이체 그룹"),
                                         QStringLiteral("1"), QStringLiteral("GBank"), QStringLiteral("GBankSub"),
                                         QStringLiteral("TransID"));
    b.sentTransitions.clear();  // never sent
    return b;
  }();
  return d;
}

const BatchRules& GroupBatchRules() {
  static const BatchRules rules = groupRules();
  return rules;
}

BatchOperations GroupOperations(TFbDM& dm) { return BatchOperations(dm, GroupBusiness(), GroupBatchRules()); }

// MAX(ID) + 1, lifted by 1,000,000 while below it. An empty GBank gives 0 + 1 + 1,000,000 =
// 1,000,001, and a largest key of 1,000,005 gives 1,000,006 unchanged. The sum is made in qint64
// and then narrowed to int.
int NextGroupKey(TFbDM& dm) {
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT coalesce(MAX(ID), 0) FROM GBank"));
  const qint64 next = (q.next() ? q.value(0).toLongLong() : 0) + 1;
  return int(next < kGroupKeyFloor ? next + kGroupKeyFloor : next);
}

// Both the stored name and the given one are trimmed, so " A " and "A" clash. The row whose ID is
// exceptId is not counted.
bool GroupNameUsed(const QSqlDatabase& db, const QString& name, int exceptId) {
  QSqlQuery q = ExecSql(db, QStringLiteral("SELECT 1 FROM GBank WHERE TRIM(GName) = ? AND ID <> ?"),
                        {name.trimmed(), exceptId});
  return q.next();
}

CopyOutcome CopyGroup(TFbDM& dm, int groupId, const QString& name) {
  CopyOutcome out;
  BatchOperations ops = GroupOperations(dm);
  const BatchRules& rules = GroupBatchRules();
  ShowWait(QStringLiteral("자료를 복사하고 있습니다."));
  // The copy runs inside ops.inTransaction, whose result becomes out.copied. The missing-group
  // DbError is thrown inside it.
  out.copied = ops.inTransaction([&] {
    QSqlQuery g = ExecSql(dm.db(), QStringLiteral("SELECT * FROM GBank WHERE ID = ?"), {groupId});
    if (!g.next()) throw DbError(DbError::Engine, QStringLiteral("그룹(ID %1)이 없습니다.").arg(groupId));
    const QSqlRecord group = g.record();
    // Releases the group's result set before more statements run on the same connection; the
    // record copy keeps the values.
    g.finish();
    const int state = group.value(QStringLiteral("State")).toInt();
    // States 0 and 1 carry over as they are, and any higher state, such as 2, becomes 1.
    auto copiedState = [](int source) { return source < 2 ? source : 1; };
    out.newId = NextGroupKey(dm);
    QStringList columns{QStringLiteral("ID"), QStringLiteral("GName"), QStringLiteral("State")};
    QVariantList values{out.newId, name.trimmed(), copiedState(state)};
    for (const QString& c : rules.copiedBatchColumns) {
      columns << c;
      values << group.value(c);
    }
    for (const QString& c : rules.copyZeroColumns) {
      columns << c;
      values << 0;
    }
    ExecSql(dm.db(), QStringLiteral("INSERT INTO GBank (%1) VALUES (%2)").arg(columnList(columns), marks(columns.size())),
            values);
    const QStringList lineColumns = rules.copiedLineColumns;
    QSqlQuery lines = ExecSql(dm.db(), QStringLiteral("SELECT ID, State, %1 FROM GBankSub WHERE TransID = ? ORDER BY ID")
                                           .arg(columnList(lineColumns)),
                              {groupId});
    // Lines are gathered in memory and inserted only after lines.finish(), so no insert runs while
    // the select is still open.
    std::vector<QVariantList> rows;
    while (lines.next()) {
      // Values in insert order: the new TransID, the source line ID (so the copy's lines keep
      // their numbers), the mapped state, then the copied line columns.
      QVariantList row{out.newId, lines.value(0), copiedState(lines.value(1).toInt())};
      for (int i = 0; i < lineColumns.size(); ++i) row << lines.value(2 + i);
      rows.push_back(row);
    }
    lines.finish();
    const QString insert = QStringLiteral("INSERT INTO GBankSub (TransID, ID, State, %1) VALUES (%2)")
                               .arg(columnList(lineColumns), marks(lineColumns.size() + 3));
    for (const QVariantList& row : rows) ExecSql(dm.db(), insert, row);
    out.lines = int(rows.size());
  });
  // Only a successful copy is located as the current group. The flush and the closing of the wait
  // message happen either way.
  if (out.copied) ops.batches().locate({QStringLiteral("ID")}, {out.newId});
  dm.FlushAllTables();
  CloseWait();
  return out;
}

}  // namespace orvan
