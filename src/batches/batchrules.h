#pragma once
// What a batch business brings to the operations and windows that every
// batch business shares: which columns its copies keep, how its lines add
// up into the batch, what counts as failed, how a receive is undone, and the
// few hooks where its own rules step in. The business folder fills one of
// these; the shared code never asks which business it serves.
#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <functional>
#include <map>

namespace orvan {

class BatchOperations;
class TFbDM;

// The first failed check of an entry: the message to show (empty when the
// user declined a question) and the field the focus goes to.
struct EntryCheck {
  QString message;
  QString field;
  bool ok() const { return field.isEmpty(); }
  static EntryCheck fail(const QString& m, const QString& f) { return {m, f}; }
};

// A line on its way into a copied batch.
struct CopiedLine {
  const QSqlRecord& batch;   // the source batch
  const QSqlRecord& source;  // the source line
  bool failedOnly;
  // The values it is stored with, keyed as the rules spell the columns.
  QVariantHash& values;
  // Notes shown once after the copy, in the order of their keys.
  std::map<int, QString>& notes;
};

// One row of the result view: lines counted (and their amounts summed)
// under an SQL condition on the line table.
struct LineFigure {
  QString label;
  QString condition;
  bool part = false;  // a share of the row before it, shown indented under it
};
// One row of the result view read from the batch as the bank reported it.
struct BatchFigure {
  QString label;
  QString countColumn, amountColumn;  // amount empty: counts only
  bool part = false;                  // a share of the row before it, shown indented under it
};

// The result view most businesses share: lines by state, the received ones
// split by the bank's answer (`processed`, `unprocessed`: SQL conditions on
// the line table); then the batch's requested, processed and unprocessed
// figures as the bank reported them.
QList<LineFigure> StateLineFigures(const QString& processed, const QString& unprocessed);
QList<BatchFigure> ReportedBatchFigures(const QString& okCount = QStringLiteral("OkCnt"),
                                        const QString& okAmount = QStringLiteral("OkWon"));

struct BatchRules {
  // The line amount; empty when the lines carry none.
  QString amountColumn;
  // Batch columns computed from its lines: column and SQL aggregate over the
  // lines, e.g. {"TxTotCnt", "Count(*)"}.
  QList<QPair<QString, QString>> lineTotals;
  // The result code of a line and the code of a line the bank did not
  // process; no code: a line with any result code was not processed.
  QString resultColumn;
  QString unprocessedCode;
  // Without an unprocessed code: the code of a processed line, which the
  // walk to the next unprocessed line passes over; empty: none.
  QString processedCode;
  // The lines a failed-lines copy takes (SQL condition on the line table).
  QString failedCondition;
  QString commentColumn = QStringLiteral("Comment");
  // The column of resident and business numbers; empty: none.
  QString residentColumn;

  // Copies of a batch: columns taken over unchanged, set to the day of the
  // copy, set to 0; and the line columns taken over besides the number.
  QStringList copiedBatchColumns;
  QStringList copyDateColumns;
  // Whether those dates move on to the next business day when banks do not
  // work on the day of the copy (a transfer must not go out on a holiday).
  bool copyDatesOnBusinessDay = true;
  QStringList copyZeroColumns;
  // Columns a copy computes on the day of the copy (a date that must be a
  // working day after it).
  QList<QPair<QString, std::function<QVariant()>>> copyComputedColumns;
  QStringList copiedLineColumns;
  // Columns a copy sets from another column of the source batch: column,
  // source column.
  QList<QPair<QString, QString>> copySourceColumns;
  // The state an all-lines copy gives the batch and each line from the
  // source's; unset: below 2 kept, anything else 1. A failed-lines copy is
  // always waiting (1).
  std::function<int(int)> copiedState;
  // Asked before a copy writes anything: the refusal, empty to go on.
  std::function<QString(BatchOperations&, const QSqlRecord& batch)> copyRefusal;
  // Changes a line's values before it is stored.
  std::function<void(CopiedLine&)> adjustCopiedLine;

  // Runs with the batch current in its table object after its lines changed
  // (recount, copy); false when it failed.
  std::function<bool(TFbDM&)> afterLinesChanged;

  // Receive cancel: batch columns set to 0 and emptied, and the values every
  // line takes. No line values: the business has no receive cancel.
  QStringList receiveCancelZeroed;
  QStringList receiveCancelCleared;
  QList<QPair<QString, QVariant>> receiveCancelLineValues;
  bool hasReceiveCancel() const { return !receiveCancelLineValues.isEmpty(); }

  // The result view: lines by state, then the bank's figures.
  QList<LineFigure> lineFigures;
  QList<BatchFigure> batchFigures;

  // The key of a new batch or copy; unset: the next key of the business's
  // key sequence.
  std::function<int(TFbDM&)> newKey;

  // The columns the batch takes from its institution on every save.
  QStringList institutionColumns;
  // The line columns the lines window's copy of a line takes over.
  QStringList lineCopyColumns;
};

}  // namespace orvan
