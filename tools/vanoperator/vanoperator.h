#pragma once
// A local VAN operator for the embedded mailbox: it answers every
// fund-transfer, CMS request, trade-information and card block and consent request
// file the user sent with the bank's result file, all lines accepted or
// chosen lines refused with an error code, and leaves the
// answers in the login's inbox for the next receive. The form registry
// says which form a block is and in which form the bank answers it; the
// answer is written in that form's records, as the program's readers read
// them.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "forms/forms.h"

namespace orvan::vanop {

struct AnswerOptions {
  // Data records to refuse, by their place in the block (1 = first), with
  // the bank's error code.
  QHash<int, QString> refusals;
  // Trade-information blocks: also answer with the transfers and repayments
  // made against the accepted lines.
  bool tradeTransfers = false;
  // Card blocks: also deliver the company information of the members the
  // accepted lines paid, to the company-information institution.
  bool cardCompanies = true;
};

struct AnsweredBlock {
  QString sendName;  // from the block's header line
  QString bankId;    // the batch's bank
  QString part;      // KiGwan.Part of the block's business
  int kigwanId = -1;     // -1: a block that names its institution by company code
  QString corCode;
  qint64 batchId = -1;
  QString sentForm;    // the form registry's name of the block's form
  QString answerForm;  // of the form the answer is written in
  int lines = 0, refused = 0;
  qint64 total = 0, refusedWon = 0;
  QByteArray result;  // S, D..., E records with CR LF
  // Card blocks: the company-information file that goes with the answer.
  QByteArray companies;
  // Named by any institution of `part`, not by number or company code (the
  // company information).
  bool anyInstitution = false;
};

// Answers the records of one block (after its header line). False, with the
// reason, for a block the operator does not answer (a form registered as
// unanswered or without a result reader, a damaged block).
bool AnswerSendBlock(const QByteArray& records, const AnswerOptions& options, AnsweredBlock& out, QString* why);

// Every block of a send file; what cannot be answered is described in `problems`.
// Blocks under a "<<HEADER>>" line carry no send name of their own: they
// take `fileName`, the send file's name.
std::vector<AnsweredBlock> AnswerSendFile(const QByteArray& file, const AnswerOptions& options, QStringList* problems,
                                          const QString& fileName = {});

// The inbox name of a block's answer: the institution's result file name.
// Empty when the institution is unknown.
using ResultNamer = std::function<QString(const AnsweredBlock&)>;
// The inbox name of the answer to an institution's consent request file:
// its consent result file name. Empty when the institution is unknown.
using ConsentNamer = std::function<QString(const QString& institution)>;
// KiGwan.TREGISTERIN of the institution code. Reads only.
ConsentNamer ConsentNamerFromDatabase(const QString& databasePath);

// Looks the institution of the block's business up in the program's
// database (KiGwan, by Part and KiGwanID). Reads only.
ResultNamer NamerFromDatabase(const QString& databasePath);

struct MailboxRun {
  int exchanges = 0;    // sent exchanges answered in this run
  int blocks = 0;       // blocks answered
  QStringList written;  // inbox file names
  QStringList problems;
};

// Trade-information blocks are answered in their own records (see
// AnswerTradeBlock).
// Answers every exchange under loginDir/sent/ that has no answer yet; the
// answers go to loginDir/inbox/ (appended to a waiting file of the same
// name) and the exchange is marked answered. Consent request files
// ("Register_k") are answered with consent results when a consent namer is
// given; the refusals then name their lines.
MailboxRun AnswerMailbox(const QString& loginDir, const AnswerOptions& options, const ResultNamer& namer,
                         const ConsentNamer& consentNamer = {});

// The mailbox folder of the login as the transport library configures it
// for the program: the Operator key's MailboxDir (relative to the
// application folder), default "<application>/Mailbox".
// The heartbeat of a watching operator in the login's folder: the time and
// the interval of its looks, which the transport library reads.
void MarkWatching(const QString& loginDir, int intervalSeconds);

QString MailboxLoginDir(const QString& applicationDir, const QString& loginId);

// A file the login sent, as the program wrote it (a ".gz" one inflated).
// False with the reason when it cannot be read whole.
bool ReadSentFile(const QString& path, QByteArray& data, QString* why);

// The bank's answer to a name inquiry about a batch waiting to be sent (its
// lines of State 0 or 1), read from the program's database: every line with
// its holder's name, or refused with the code given for its place (1 =
// first line). The records of an FB790 file; false with the reason when the
// batch is not there.
bool AnswerNameInquiry(const QString& databasePath, qint64 batchId, const QHash<int, QString>& refusals,
                       QByteArray& out, QString* why);
// The same, added to the login's inbox as FB790.
bool PutNameInquiry(const QString& loginDir, const QString& databasePath, qint64 batchId,
                    const QHash<int, QString>& refusals, QString* why);

// The banks' statements for the institutions of collection statements and
// notes receivable registered in the program's database: one file a day
// each, of the movements (or notes) of `day`, under the institution's
// receive name and in the form its bank sends. What was delivered is noted
// in the login's folder, so a watching operator delivers each once a day.
struct StatementDelivery {
  QStringList written;  // inbox file names
  QStringList problems;
};
StatementDelivery DeliverStatements(const QString& loginDir, const QString& databasePath, const QDate& day,
                                    int lines = 20);

}  // namespace orvan::vanop
