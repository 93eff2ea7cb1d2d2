#pragma once
// Rules of fund-transfer batches and their lines that hold without a
// window: the verification code some banks want with a batch, the
// resident-number cut-off, the bank mergers, and the entry checks of a batch
// and of a line.
#include <QDate>
#include <QString>
#include <vector>

#include "batches/batchrules.h"

namespace orvan {

class TFbDM;
class DbTable;

// Whether a bank no longer takes full resident registration numbers on the
// date (YYYYMMDD) and the number is a full one (more than 12 characters).
// A date that is no real YYYYMMDD day counts as a day after every ban.
bool JuminBanned(const QString& bank, const QString& jumin, const QString& date);

// A resident or business number as stored: trimmed, without "-", then 10
// digits NNN-NN-NNNNN and 13 digits NNNNNN-NNNNNNN; anything else unchanged.
QString FormatJumin(const QString& jumin);

// The code a merged bank's lines carry now: "21" and "26" become "88"; "05"
// becomes "81" after 2016-06-03 unless the batch is a withdrawal (CodeA "B").
QString MergedBankCode(const QString& bank, const QDate& when, const QString& codeA);

// The verification code ("복기부호") of a batch from its waiting lines.
struct BackCodeLine {
  QString account;  // BankNo as stored
  qint64 amount = 0;
};
struct BackCodeInput {
  QString bank;
  QDate trsDate;
  QString codeA;
  QString pass;       // the institution's password
  QString localBank;  // the institution's branch
  bool peopleLocalOnly = false;
  std::vector<BackCodeLine> lines;  // the waiting lines in visiting order
};
struct BackCodeOutcome {
  enum Kind { Unchanged, Code, AskCode, Failed } kind = Unchanged;
  QString code;          // Code
  QString managementNo;  // AskCode: the number the user reads the code for
  QString error;         // Failed: the conversion error
};
BackCodeOutcome ComputeBackCode(const BackCodeInput& in);
// The banks that have a verification code.
bool HasBackCode(const QString& bank);

// CalcBackCode on the current batch of tblTrans: only a waiting batch (State
// 1) of a bank with a code; lines in the lines table's order (bank "22" in
// line order). Bank "23" asks first and then for the code itself. False when
// the code could not be computed (it keeps its previous value).
bool CalcBackCode(TFbDM& dm);

// Date rules of a batch being saved (an invalid date counts as empty).
EntryCheck CheckBatchDates(const QDate& trsDate, const QDate& endDate, const QDate& today);

// The batch a line belongs to, as the lines window keeps it.
struct LineBatch {
  int id = 0;
  QString bank;
  QString date8;  // transfer date YYYYMMDD
  QString codeA;
};
// The entry of a line as typed; the checks normalise it (merged bank code,
// hyphenated account, formatted resident number).
struct LineEntry {
  QString bank;
  QString account;
  QString jumin;
  QString day;
  QString codeD;
  QString napbuNo;
  qint64 amount = 0;
};
// The save checks of a line in their order; questions and boxes go through
// the prompter. A confirmed question lets the entry pass.
EntryCheck CheckLineEntry(TFbDM& dm, const LineBatch& batch, LineEntry& e);

}  // namespace orvan
