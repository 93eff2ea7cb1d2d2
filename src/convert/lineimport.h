#pragma once
// Lines of a batch converted from a company's own file, as every business
// but fund transfers runs it: each record is cut by the layout, its items
// checked in order, and either stored as the batch's next line or refused,
// which ends the run at that record with the reason shown. The value rules
// the businesses share (dates, amounts, codes) are here as well.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "convert/records.h"

namespace orvan {

struct BatchRules;
struct BusinessDescriptor;

class TFbDM;

// Where the lines go: the lines table, its link column and the batch, and
// the line number the batch's lines reach so far.
struct LineImportTarget {
  QString table;
  QString link;
  int batchId = 0;
  int highestLineId = 0;
};

// What one record gives: the columns of the line (besides link, ID and
// State), or the refusal that ends the run. An empty reason ends it
// without a word (the user has said no already).
struct RecordOutcome {
  QList<QPair<QString, QVariant>> values;
  bool refused = false;
  QString reason;
  void set(const QString& column, const QVariant& v) { values.append({column, v}); }
  // `"<value>"` followed by the reason text.
  void refuse(const QString& value, const QString& text) {
    refused = true;
    reason = QLatin1Char('"') + value + QLatin1Char('"') + text;
  }
  void refuseSilently() { refused = true; }
  // Entries of the error list: a record with any is left out and the run
  // goes on.
  QStringList listed;
};
using RecordCutter = std::function<RecordOutcome(const QByteArray& record, const ConversionLayout& layout)>;

struct LineImport {
  int stored = 0;
  int highestLineId = 0;
  QString refusal;         // why the run stopped early; empty when it did not or the user ended it
  bool refused = false;    // a record was refused
  QString failure;         // the database refused a line: the run stopped there
  QStringList listed{};    // error-list entries of the records left out
  int left = 0;            // records left out for them
};

// Appends a line per record until one is refused or cannot be stored. The
// lines before stay; all of them are written in one transaction, so a
// failure to write that leaves none (DbError thrown, batch unchanged).
LineImport ImportLines(TFbDM& dm, const LineImportTarget& target, const ConversionLayout& layout,
                       const QList<QByteArray>& records, const RecordCutter& cut,
                       const std::function<void()>& step = {});

// The records of a file as an import run reads them, under the wait window
// "자료 변환 처리 준비중입니다."; nothing, the reason shown, when the file
// cannot be read.
std::optional<QList<QByteArray>> ReadImportRecords(const QString& fileName, int recLen);
// The progress window "자료 변환 처리중..." over `records` and the step to
// call after each record.
std::function<void()> ShowImportProgress(int records);

// The whole run as a lines window starts it: the wait and progress windows,
// the records read, the import, the refusal or failure box and the count
// "총 %d 건의 자료가 변환되었습니다." of the lines stored.
LineImport RunLineImport(TFbDM& dm, const LineImportTarget& target, const ConversionLayout& layout,
                         const QString& fileName, const RecordCutter& cut);

// The shared value rules.
// A date item: trimmed, without "-", 6 (YYMMDD) or 8 (YYYYMMDD) digits of a
// real day; nothing otherwise.
std::optional<QDate> ImportDate(QString item);
// An amount item: trimmed, without "," and "\"; empty is 0; otherwise whole
// won in digits (a decimal fraction is rounded), never negative; nothing
// for anything else.
std::optional<qint64> ImportAmount(QString item);
// The item without "-" and blanks.
QString WithoutHyphens(QString item);

// The codes an import looks up record after record, read once: bank codes
// with their names and the codes of the batch's bank and of bank "00".
class ImportCodes {
 public:
  ImportCodes(TFbDM& dm, const QString& batchBank);
  bool isBank(const QString& code) const { return bankNames_.contains(code); }
  QString bankName(const QString& code) const { return bankNames_.value(code); }
  // A code of the kind letter for the batch's bank or bank "00".
  bool isCode(QChar kind, const QString& code) const { return codes_.contains(QString(kind) + code); }

 private:
  QHash<QString, QString> bankNames_;
  QSet<QString> codes_;  // kind letter + code
};

// How orvanctl converts a file into the lines of a business's batch: the
// table of its conversion layouts and the run over a stored batch, which
// refuses a batch that was sent, appends the lines and recounts the batch.
// A business folder registers one; the fund transfers have their own.
struct CtlLineImport {
  QString business;     // the descriptor's key
  QString layoutTable;  // "CatchCms", ...
  // False with the reason when the batch cannot take lines.
  std::function<bool(TFbDM&, int batchId, const ConversionLayout&, const QString& file, LineImport& done,
                     QString* why)>
      run;
};
void RegisterCtlLineImport(CtlLineImport import);
// The usual one: the batch read from the business's master table (its State
// below 2, its BankID handed on), the lines imported after the highest
// stored, the batch recounted by the business's rules.
using BatchLineImporter = std::function<LineImport(TFbDM&, int batchId, const QString& bank, int highestLineId,
                                                   const ConversionLayout&, const QString& file)>;
// The descriptor and rules are asked for only when the import runs, as
// registrations run before every business is registered.
CtlLineImport BatchCtlLineImport(const QString& businessKey, const BusinessDescriptor& (*business)(),
                                 const BatchRules& (*rules)(), const QString& layoutTable, BatchLineImporter importer);
// Null when the business has none.
const CtlLineImport* CtlLineImportOf(const QString& business);
QStringList CtlLineImportBusinesses();

struct CtlLineImportRegistration {
  explicit CtlLineImportRegistration(CtlLineImport (*describe)()) { RegisterCtlLineImport(describe()); }
};

}  // namespace orvan
