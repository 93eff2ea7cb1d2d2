#pragma once
// One exchange with the VAN as the send/receive window and orvanctl run it:
// the checks before a send, the send preparation, the library call by mode
// with the staging of the send files, the recording of what was sent, and
// the look at what arrived. No widgets: the window and orvanctl show the
// reports their own way.
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/prompter.h"

#include "comm/recvinfo.h"
#include "send/prepare.h"

namespace orvan {

class TFbDM;

// Modes of the send/receive window.
enum EdiMode : int { kModeSend = 1, kModeReceive = 2, kModeSendReceive = 3, kModeReReceive = 4 };
// "송신", "수신", "송수신", "재수신"; empty for another value.
QString EdiModeCaption(int mode);

// A ready fund-transfer line of a collection batch without a registered
// consent for its institution, bank, account and payer number.
struct UnconsentedLine {
  QString giganId, bankCode, bankNo, napbuNo;
};
QList<UnconsentedLine> FindUnconsentedLines(const QSqlDatabase& db);

// The NACF transfer-date checks before a send.
enum class TransferDateCheck { Passed, DateRange, SameDay, Failed };
// Asks the two questions in turn; a No stops at that check.
// Failed: the batches could not be read; the reason in *error.
TransferDateCheck RunTransferDateChecks(const QSqlDatabase& db, QString* error = nullptr);

// A file found in the receive directory before an exchange and moved aside.
struct MovedLeftover {
  QString name;        // as it was in the receive directory
  QString archivedAs;  // its name in the receive directory's Old folder
  bool parkedBefore = false;  // moved aside by an earlier exchange, still there
};

struct InFlightSend;

class TEdiSession {
 public:
  // The caption stays that of the opening mode, also when a send-and-receive
  // with nothing to send goes on as a receive.
  TEdiSession(TFbDM& dm, TEdiReport& report, int mode, bool testMode);

  int Mode;
  const QString Caption;
  const bool TestMode;
  QDateTime StartTime;
  // Asks the test-mode question (Yes: go on without the library); orvanctl
  // --test answers it beforehand.
  std::function<bool()> AskTestMode;
  // Asks what became of a send that was never recorded (Yes: send it again,
  // No: record it as sent, Cancel: stop); orvanctl answers from its options.
  std::function<Button(const QString& text)> AskUncertainSend;
  // Files parked by earlier receives are listed by every exchange; a send
  // that a receive follows in the same run leaves them to it.
  bool ListsParkedFiles = true;

  // Modes 1 and 3: false (the status says why) when a check stops the send.
  bool CheckTransferDates();
  // Runs the send preparation; true when there are send files.
  bool PrepareSendFiles();
  TSendPreparation& preparation() { return prep_; }
  // The consent question after preparation: a bank of send version 1 and a
  // collection transfer among the written batches.
  bool NeedsConsentConfirmation() const { return prep_.SendVersion == 1 && prep_.HasCollectionTransfer; }

  // The exchange by mode; true when received data is ready to be processed.
  bool Communicate();
  bool sent() const { return sent_; }                  // the send went out
  bool sendRecorded() const { return sendRecorded_; }  // and its rows were marked sent
  const QList<MovedLeftover>& movedLeftovers() const { return leftovers_; }
  // Received files that could not be applied, parked in the receive
  // directory's Old folder as "*.unprocessed" until the user deals with
  // them; every exchange reports them.
  int parkedFiles() const;
  // Files an interrupted receive had left were applied before the fetch.
  bool appliedLeftovers() const { return appliedLeftovers_; }

  // After Communicate returned true: the leftovers moved aside (again, for a
  // window that cleared its rows since), the receive processing, then the
  // files no institution claims. False when the processing failed.
  bool ProcessReceivedFiles(bool relistLeftovers = true);
  void ListUnknownReceivedFiles();
  void ReportMovedLeftovers();

 private:
  bool stageSendFiles();
  bool settleInFlightSends();
  void archiveStagedCopies(const InFlightSend& send);
  bool moveReceiveLeftovers();
  void listParkedFiles();
  void archiveSentFiles();
  void recordSent();
  void settleFailedSend();

  TFbDM& dm_;
  TEdiReport& report_;
  TSendPreparation prep_;
  bool sent_ = false;
  bool sendRecorded_ = false;
  qint64 journalId_ = 0;
  QList<MovedLeftover> leftovers_;
  bool parkedListed_ = false;
  bool appliedLeftovers_ = false;
};


struct CtlContext;
// orvanctl send [--test], orvanctl receive [--test] and orvanctl exchange.
int CtlSend(CtlContext& ctx);
int CtlReceive(CtlContext& ctx);
int CtlExchange(CtlContext& ctx);

}  // namespace orvan
