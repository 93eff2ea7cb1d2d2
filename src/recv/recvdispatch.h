#pragma once
// Receive processing: which fetched files the company expects (by the
// institution table's file names), which reader takes each one, and the
// archive of the receive directory. Every file is applied in a database
// transaction of its own: a file its reader refuses changes nothing, is
// reported in red and stays in the receive directory for the next run.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "comm/recvinfo.h"

namespace orvan {

class TFbDM;

// Thrown by a reader for a file it will not apply (malformed, an institution
// not registered, a batch held but never sent); the reason is shown beside
// the file name.
class RecvFileError : public std::runtime_error {
 public:
  explicit RecvFileError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

// One received file as the dispatcher hands it to a reader.
struct RecvFile {
  QString path;          // full path in the receive directory
  QString name;          // file name as it stands on disk
  QString part;          // business kind of the institution row that names it
  QString bankId;        // bank of that row ("20" for FB790)
  int sendVersion = 0;   // BankCode.SENDVERSION of the bank; 0 when unknown
  QString kiGwanName;    // name of the institution row that names it
  // The institutions (of the file's work kind) whose rows name it; a header
  // of any other institution is not theirs to apply. Empty for a file of a
  // fixed name.
  QList<qint64> kiGwanIds;
};

struct RecvContext {
  TFbDM& dm;
  QString loginId;                 // EDI login ID
  QDate today;                     // the receive date stored
  std::vector<TRecvInfo> reports;  // shown only once the file is applied
  QStringList notes;               // warnings about an applied file, shown in red
  // Results that matched no line, one text each naming the record: listed
  // in the report and the log once the file is applied.
  QStringList unmatched;
};

// Applies one file inside the transaction the dispatcher holds; throws
// RecvFileError (or DbError) to refuse it.
using RecvReader = std::function<void(RecvContext&, const RecvFile&)>;

// What a form's routing condition may look at; the first line is read only
// when asked.
class RecvProbe {
 public:
  RecvProbe(TFbDM* dm, const RecvFile& file) : dm(dm), file(file) {}
  // Bytes of the first line before its line break. Throws RecvFileError
  // when the file cannot be read.
  int firstLineLength();
  // For a probe without a file on disk (what a file would be routed to).
  void assumeFirstLineLength(int bytes) { firstLine_ = bytes; }

  TFbDM* dm;  // null when no database is at hand
  const RecvFile& file;

 private:
  std::optional<int> firstLine_;
};

// A receive step of a business descriptor; its forms are in the form
// registry under the step's id.
struct RecvKind {
  QString id;
  QString part;        // KiGwan.Part
  QString bankFilter;  // "FF" every bank
  QString checkingText, processingText;  // empty for the consent results
  bool consentNames = false;  // files named by TREGISTERIN instead of RecvName
  QString fixedName, fixedNameBank;  // a file of a fixed name, read as of that bank
  bool readsBankVersion = false;
  QStringList refresh;  // table objects read again after a file was applied
};

// The receive steps in processing order, made from the registered businesses.
std::vector<RecvKind> RecvRoutingTable();

struct RecvRunSummary {
  int applied = 0;   // files read into the database
  int kept = 0;      // refused or unreadable files left in the receive directory
  int archived = 0;  // files moved to Old/
};

// The receive directory is the published one (paths().recvDir). False only
// when the run could not be carried out at all (the institution table or
// the receive directory unreadable); a refused file is reported and kept.
bool ProcessRecvFiles(TFbDM& dm, TEdiReport& report, RecvRunSummary* summary = nullptr);
// The same on a given directory, for callers outside the published paths.
bool ProcessRecvFilesIn(const QString& recvDir, TFbDM& dm, TEdiReport& report, RecvRunSummary* summary = nullptr);

// Names each result of an applied file that matched no line: a red row of
// the report per result (the first fifty) and a line of the log per result.
void ReportUnmatched(TEdiReport& report, const RecvFile& file, const QStringList& unmatched);

// Installs ProcessRecvFiles as the exchange's receive processor.
void InstallReceiveProcessing();

}  // namespace orvan
