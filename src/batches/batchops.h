#pragma once
// The writes that touch a batch and its lines together, for any batch
// business: recount, delete, switch between not-to-be-sent and waiting,
// copy, undo a receive, turn resident numbers into birth dates, and the
// figures of the result view. Each runs in one transaction; a failure leaves
// batch and lines as they were. Every write the table objects did not make
// themselves is noted and the open table objects read again before the
// operation returns, so no caller has to remember it.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "batches/batchrules.h"

namespace orvan {

struct BusinessDescriptor;
class DbTable;
class TFbDM;

struct CopyOutcome {
  bool copied = false;
  int newId = 0;
  int lines = 0;
};

struct FigureRow {
  QString label;
  qint64 count = 0;
  qint64 amount = 0;
  bool part = false;
};
struct BatchResults {
  QList<FigureRow> lines;    // the rules' line figures
  // The rules' batch figures; for a received batch, then the lines that went
  // out and still wait for their result (kWaitingForResult), which the
  // bank's answer did not name.
  QList<FigureRow> reported;
};
inline const QString kWaitingForResult = QStringLiteral("결과 미수신 건수");

class BatchOperations {
 public:
  BatchOperations(TFbDM& dm, const BusinessDescriptor& business, const BatchRules& rules);

  const BusinessDescriptor& business() const { return business_; }
  const BatchRules& rules() const { return rules_; }
  DbTable& batches() const;
  DbTable& lines() const;

  // The batch's State from its lines (-1 without lines, 1 with a waiting
  // one, else 0 unless sent or received) and its line totals.
  bool recount(int batchId);
  // The batches with their lines, stepping a progress window.
  bool deleteBatches(const std::vector<int>& batchIds);
  // A batch at 0 and its lines at 0 go to 1, or at 1 to 0. False when the
  // batch was in neither state.
  bool toggleReady(int batchId);
  // The State of the batch as stored; -1 when there is no such batch.
  int storedState(int batchId);
  // A new batch with every line, or only the failed ones; the new batch
  // becomes current in its table object.
  CopyOutcome copy(int batchId, bool failedOnly);
  // A received batch back to sent, its results cleared.
  bool receiveCancel(int batchId);
  // Whether any line holds a full resident number (more than 12 characters).
  bool hasResidentNumbers(int batchId);
  // Keeps the birth date of every full resident number, and says how it went.
  bool residentNumbersToBirthDates(int batchId);
  BatchResults results(int batchId);
  int highestLineId(int batchId);

  // Runs a write of several statements in one transaction and reads the
  // tables it wrote again. On failure the error is reported, both tables are
  // read again and the result is false.
  bool inTransaction(const std::function<void()>& work, bool linesWritten = true);
  // Notes a write made beside the table objects and reads the tables again.
  void reread(bool linesToo = true);

 private:
  QSqlDatabase db() const;
  QVariant stored(const QString& table, const QString& column, const QVariant& value) const;

  TFbDM& dm_;
  const BusinessDescriptor& business_;
  const BatchRules& rules_;
};

// An account typed into a lines window: hyphenated when the account library
// accepts it for the bank, otherwise kept as typed once the user says to go
// on. False when the user declined.
bool AcceptEnteredAccount(const QString& bank, QString& account);

// The transfer date of a batch a copy makes today: today, or the next
// business day when banks do not work today (a save refuses a holiday, and
// a copy must not go out dated on one). `note` receives the sentence that
// tells the user, empty when the date is today.
QDate CopyTransferDate(QString* note = nullptr);

// Line numbers of a batch: a running counter seeded from the highest stored
// line number, so that lines started before earlier ones are stored never
// share a number.
class LineNumberCounter {
 public:
  void seed(BatchOperations& ops, int batchId) { last_ = ops.highestLineId(batchId); }
  int next() { return ++last_; }
  int highest() const { return last_; }

 private:
  int last_ = 0;
};

// Searches walk the rows of a table object from a row on; a row matches when
// every condition holds.
using RowCondition = std::function<bool(const DbTable&, int row)>;
// The first matching row from `from` on; -1 when none.
int FindRow(const DbTable& table, const std::vector<RowCondition>& conditions, int from);
// Conditions ignore an empty value or an invalid bound.
RowCondition TextEquals(const DbTable& table, const QString& column, const QString& value);  // both trimmed
RowCondition NumberEquals(const DbTable& table, const QString& column, const QVariant& value);
RowCondition AccountEquals(const DbTable& table, const QString& column, const QString& value);  // without "-"
RowCondition DateWithin(const DbTable& table, const QString& column, const QDate& from, const QDate& to);
// From the row after `from`, the first line the bank did not process; -1
// when none.
int FindUnprocessedLine(const DbTable& lines, const BatchRules& rules, int from);

}  // namespace orvan
