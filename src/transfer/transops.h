#pragma once
// The writes of the fund-transfer batch window that touch a batch and its
// lines together. Each runs in one transaction: a failure leaves batch and
// lines as they were (and the table objects are read again).
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace orvan {

class TFbDM;
class DbTable;

// After the lines window closed: State from the lines (-1 without lines, 1
// with a waiting one, else 0 unless sent or received) and the line totals.
bool RecountBatch(TFbDM& dm);

// Deletes the batches and their lines.
bool DeleteBatches(TFbDM& dm, const std::vector<int>& batchIds);

// Double-click on a batch: 0 -> 1 and 1 -> 0 with its lines, after the
// question. False when nothing changed.
bool ToggleBatchState(TFbDM& dm);

struct CopyOutcome {
  bool copied = false;
  int newId = 0;
  int lines = 0;
  bool merged2126 = false;  // a line's bank 21 or 26 became 88
  bool merged05 = false;    // a line's bank 05 became 81
};
// Copies the current batch: every line, or only the failed ones.
CopyOutcome CopyBatch(TFbDM& dm, bool failedOnly);

// A new batch from a saved group (GBank) with its lines.
bool BatchFromGroup(TFbDM& dm, int groupId);

// "수신 취소" on the current batch, with its question and the program password.
bool ReceiveCancel(TFbDM& dm);

// "주민번호변경" on the current batch.
bool ResidentNumbersToBirthDates(TFbDM& dm);

// Whether any line of the batch holds a full resident number.
bool BatchHasResidentNumbers(TFbDM& dm, int batchId);

// The result view's figures of a batch.
struct BatchResults {
  qint64 count[6] = {0, 0, 0, 0, 0, 0};  // 송신불가, 송신대기, 송신완료, 수신완료, 정상처리, 미처리
  qint64 won[6] = {0, 0, 0, 0, 0, 0};
  qint64 totCnt = 0, totWon = 0, okCnt = 0, okWon = 0, failCnt = 0, failWon = 0;
};
BatchResults ReadBatchResults(TFbDM& dm);

// Search criteria of the batch search; empty or invalid ones are ignored.
struct BatchCriteria {
  QVariant kiGwanId;
  QString bank;
  QString account;
  QDate trsFrom, trsTo, recvFrom, recvTo;
};
// The first row from `from` on that satisfies every criterion; -1 when none.
int FindBatchRow(const DbTable& batches, const BatchCriteria& c, int from);

struct LineCriteria {
  QString bank;
  QString account;
  QString holder;
  QString jumin;
};
int FindLineRow(const DbTable& lines, const LineCriteria& c, int from);

// From the row after `from`, the first line whose CodeG is "N"; -1 when none.
int FindUnprocessedLine(const DbTable& lines, int from);

}  // namespace orvan
