#pragma once
// Send preparation: every batch that is ready to send becomes one block of a
// send file in the send directory, each file is reported to the send
// window, and what went into the files is recorded so that a successful
// send marks exactly those rows sent.
//
// The businesses are rows of one table in processing order; a business
// whose writer is not installed keeps its ready batches at state 1 and
// reports each as not sent, with the reason.
#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

#include "comm/recvinfo.h"
#include "db/fbdm.h"
#include "send/sendlines.h"

namespace orvan {

// One ready batch as a writer gets it. Column names as the database spells
// them; the master also carries KiGwanName looked up from KiGwan.
struct SendBatchRows {
  QVariantHash master;
  SendLines lines;  // the ready lines, in the lines' order, streamed
  QVariantHash bank;          // BankCode row of the master's BankID (businesses that locate the bank)
};

// What a writer made of one batch.
struct WrittenBlock {
  QByteArray bytes;  // appended to the send directory + SendName
  int kind = 0;      // of the report row
  int count = 0;     // ready lines written
  bool hasCollectionTransfer = false;
  std::optional<int> sendVersion;  // the bank's send version, for the send window
  // The lines that went into the block, by their place among SendBatchRows::lines;
  // unset: every line. Lines left out stay waiting (State 1) after the send.
  std::optional<std::vector<int>> linesWritten;
  // Why ready lines were left out of a block that was written; reported as
  // a not-sent row of those lines. Empty: none were left out.
  QString leftOut;
};

class TSendPreparation;

// Writes one batch into `out`. False with the reason (Korean, naming the
// batch) when the batch cannot be written correctly: it stays unsent and
// preparation goes on with the next. Throws DbError on database faults,
// which abandon preparation.
using SendBatchWriter =
    std::function<bool(TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason)>;
// A business that reads and writes on its own (the consent requests). It
// reports its files, records the rows it wrote and returns false on a
// failure that abandons preparation.
using SendOwnStep = std::function<bool(TSendPreparation& prep)>;

// A send step of a business descriptor with its installed writer.
struct SendBusiness {
  QString business;  // the descriptor's key, under which its send forms are registered
  QString key;       // the descriptor's send key
  QString name;  // for the messages: "자금이체"
  QString part;  // KiGwan.Part of the batches' institutions
  QString masterTable, lineTable;
  QString masterCondition;  // SQL with '?' placeholders
  QVariantList masterValues;
  QString lineCondition;
  QVariantList lineValues;
  QStringList lineColumns;  // the line columns the writer reads; empty: every column
  QString checkingStatus, writingStatus;
  bool locatesBank = false;  // fund transfers and CMS; their batches count for "생성된 송신 파일이 없습니다."
  SendOwnStep ownStep;  // replaces the batch loop
};

// The send steps of the registered businesses in processing order, with the
// own steps installed so far. A batch is written by the writer of its send
// form (the form registry).
std::vector<SendBusiness> SendBusinesses();
// Installs the own step of a send step by key; false for an unknown key. An
// empty step uninstalls it.
bool InstallSendOwnStep(const QString& key, SendOwnStep step);

// The names of a code kind for a bank: the bank's own codes first, then
// those of bank "00", then any bank's.
QHash<QString, QString> SendCodeNames(const QSqlDatabase& db, const QString& bankId, const QString& kind);

// A ready batch that did not go into any file.
struct UnsentBatch {
  QString business;  // SendBusiness::name
  QString masterTable;
  QVariant id;  // the master's ID
  QString kiGwanName, sendName;
  int count = 0;  // its ready lines
  QString reason;
};

class TSendPreparation {
 public:
  TSendPreparation(TFbDM& dm, TEdiReport& report);

  // True when the send directory holds at least one file afterwards.
  bool PrepareSendFiles();

  // Set while preparing: the send version of the bank of the last
  // fund-transfer batch written, and whether any collection transfer
  // (CodeA "B") went into a file.
  int SendVersion = 0;
  bool HasCollectionTransfer = false;

  // What went into the send files of the last preparation (empty after a
  // failed one), and the ready batches that did not.
  const SentRows& written() const { return written_; }
  // The same by send file: the rows recorded after a block was appended to
  // a file, up to the next append, went into that file. A send that
  // reaches the bank only in part marks the files that arrived.
  const QHash<QString, SentRows>& writtenByFile() const { return byFile_; }
  const QList<UnsentBatch>& unsent() const { return unsent_; }
  int writtenBatches() const { return writtenBatches_; }

  // For the writers and own steps.
  TFbDM& dm() { return dm_; }
  TEdiReport& report() { return report_; }
  const QString& loginId() const { return loginId_; }
  const QString& sendDir() const { return sendDir_; }
  SentRows& record() { return written_; }
  // Appends to the send file of that name (created when missing); false
  // with the reason when the name is no plain file name or the file cannot
  // be written.
  bool AppendToSendFile(const QString& sendName, const QByteArray& bytes, QString* error);
  // Adds a not-sent row to the report and the list.
  void ReportUnsent(const UnsentBatch& batch);

 private:
  bool runBusiness(const SendBusiness& b, bool& countedBankBatches);
  QVariantHash bankRow(const QString& bankId);
  QString kiGwanName(const QVariant& kiGwanId, const QString& part);

  TFbDM& dm_;
  TEdiReport& report_;
  QString loginId_, sendDir_, resultDir_;
  void attributeNewRows();

  SentRows written_;
  QHash<QString, SentRows> byFile_;
  QString lastFile_;
  QHash<QString, size_t> attributed_;  // rows of written_ per table already given a file
  QList<UnsentBatch> unsent_;
  int writtenBatches_ = 0;
};

}  // namespace orvan
