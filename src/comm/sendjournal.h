#pragma once
// Nothing sent twice: before the transport library is handed a send, the
// files and the exact rows they carry are recorded as in flight; the rows
// are marked sent and the record cleared in one transaction once the library
// says the send went out. A record still there at the next exchange (the
// program was killed in between) is settled from the transport log: a send
// the log shows delivered is marked, one it shows failed is cleared, and one
// it cannot tell about is held back until the user decides.
// Received files get the same care: a file is fingerprinted in the
// transaction that applies it, so a file applied but not yet archived is
// archived the next time, never applied twice.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "db/fbdm.h"

namespace orvan {

struct JournalFile {
  QString name;
  qint64 size = 0;
  // The rows the file carries; unknown for records of older versions and
  // for rows recorded before any file was written.
  std::optional<SentRows> rows;
};

struct InFlightSend {
  qint64 id = 0;
  QDateTime started;
  QList<JournalFile> files;
  SentRows rows;
  // The batches as the user knows them: "<SendName>: <count> 건".
  QString describe() const;
};

// The tables are made on first use. Database faults throw DbError.
class SendJournal {
 public:
  explicit SendJournal(TFbDM& dm) : dm_(dm) {}

  // Records a send about to be handed over: the files of the folder and the
  // rows they carry, in all and by file. Returns its id.
  qint64 Begin(const QString& stagedDir, const SentRows& rows, const QHash<QString, SentRows>& byFile = {});
  // The library said the send went out: the rows are marked sent and the
  // record cleared in one transaction. False when that failed (nothing changed).
  bool Complete(qint64 id, const SentRows& rows);
  // The library said the send failed.
  void Abandon(qint64 id);
  QList<InFlightSend> Pending();

  enum class Outcome { Delivered, Partly, NotDelivered, Unknown };
  // What the transport log (Tarsel32.log) says became of a recorded send;
  // for Partly, the files that arrived in *arrived.
  static Outcome FromTransportLog(const InFlightSend& send, const QString& logPath, QStringList* arrived = nullptr,
                                  bool* logged = nullptr);
  // Settles every pending record from the log: delivered ones are marked,
  // failed ones cleared; of a send that failed on the way, the files that
  // arrived are marked and the others stay waiting.
  struct Settled {
    QList<InFlightSend> delivered;  // with the files that arrived
    QList<InFlightSend> unknown;    // left for the user
  };
  Settled Settle(const QString& logPath);
  // The same for one record whose send the library said failed: a run it
  // never logged sent nothing.
  Settled SettleFailed(qint64 id, const QString& logPath);

  // Received files.
  static QByteArray Fingerprint(const QByteArray& content);
  bool WasApplied(const QByteArray& fingerprint);
  // Inside the transaction that applies the file.
  void NoteApplied(const QByteArray& fingerprint, const QString& name);
  // Once the file is archived.
  void Forget(const QByteArray& fingerprint);

 private:
  void ensureTables();
  void settle(const InFlightSend& s, Outcome outcome, const QStringList& arrived, Settled& out);
  TFbDM& dm_;
};

// The log of the transport library beside the program.
QString TransportLogPath();

}  // namespace orvan
