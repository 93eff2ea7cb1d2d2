#pragma once
// The form registry. A form is one layout family of a business, known under
// one name ("transfer.general100") by everything that touches it: its send
// half says which batches it writes (by the batch's bank row and the ini
// switches) and which forms read the bank's answer; its receive half says
// which received files it is (by the naming institution's bank, the first
// line's length or a fixed name) and which reader applies them. Send
// preparation, receive dispatch and the local VAN operator all ask here.
//
// Business folders register their forms from static objects, as they
// register their descriptors. A form without a writer or reader is still
// registered: its batches stay unsent and its files are kept, each with the
// reason.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <vector>

#include "common/paths.h"
#include "recv/recvdispatch.h"
#include "send/prepare.h"
#include "send/recordlayout.h"

namespace orvan {

// The record descriptions of one half of a form by record kind. The first
// layout of each kind is the usual one, the others its variants (another
// line layout under some condition).
struct FormRecords {
  int length = 0;  // bytes of a record before its CR LF
  std::vector<const RecordLayout*> start, data, end;

  bool empty() const { return start.empty() && data.empty() && end.empty(); }
  std::vector<const RecordLayout*> all() const;
};

// An ini switch of section General, as read at start-up.
using IniSwitch = bool StartupFlags::*;

// What chooses a send form for a batch: every condition given holds.
struct SendCondition {
  QStringList banks;                // the batch's BankID is one of them; empty: any bank
  QStringList bankFlags;            // BankCode boolean columns that are set ("Chk100")
  std::vector<IniSwitch> switches;  // ini switches that are on
};

// A batch's bank as the send forms see it.
struct SendBankRow {
  QString bankId;
  QVariantHash bank;  // its BankCode row; empty when the business does not locate it
};

struct SendForm {
  QString name;      // "transfer.general100"
  QString business;  // the descriptor's key
  int order = 0;     // among the business's forms the first that matches wins
  SendCondition when;
  int recordLength = 0;
  QStringList answeredBy;  // forms whose receive half reads the bank's answer
  FormRecords records;     // empty while the form is not written
  SendBatchWriter writer;  // empty: its batches stay unsent
  // Why the local VAN operator leaves a block of this form unanswered
  // ("자금이체 양식은 답하지 않습니다"); empty: it answers.
  QString unanswered;
};

// What recognises a received file of a kind: every condition given holds.
struct FileCondition {
  QString fileName;                 // the file's name, compared in capitals; empty: any
  QStringList banks;                // bank of the institution row naming it; empty: any
  int firstLineLength = 0;          // bytes of the first line before its break; 0: not read
  std::vector<IniSwitch> switches;  // ini switches that are on
  std::function<bool(RecvProbe&)> also;  // anything else the routing looks at
};

struct ReceivedForm {
  QString name;  // the same name as the send half when there is one
  QString kind;  // the receive step's id ("transfer", "company")
  int order = 0; // among the kind's forms the first that matches wins
  FileCondition when;
  FormRecords records;  // empty while no reader describes them
  RecvReader reader;    // empty: such files are refused and kept
};

void RegisterSendForm(SendForm form);
void RegisterReceivedForm(ReceivedForm form);

// A form for every bank that the bank answers in its own records, under
// its own name: the send half with its writer and the received half with
// its reader. The business key names the receive step as well.
struct OwnAnswerForm {
  QString name, business;
  FormRecords records;  // of the send half
  SendBatchWriter writer;
  FormRecords resultRecords;
  RecvReader reader;
};
void RegisterOwnAnswerForm(OwnAnswerForm form);

// A business folder defines one of these at namespace scope.
struct FormRegistration {
  explicit FormRegistration(void (*registerForms)()) { registerForms(); }
};

// Every registered form, by business (kind) and order.
const std::vector<SendForm>& SendForms();
const std::vector<ReceivedForm>& ReceivedForms();
const SendForm* SendFormByName(const QString& name);
const ReceivedForm* ReceivedFormByName(const QString& name);

bool SendConditionHolds(const SendCondition& when, const SendBankRow& row, const StartupFlags& switches = flags());
// The send form of a batch of the business; null when the business
// registered none.
const SendForm* SendFormFor(const QString& business, const SendBankRow& row, const StartupFlags& switches = flags());
// The form of a received file of the kind; null when none of its forms
// claims it. Throws RecvFileError when the file must be read and cannot be.
const ReceivedForm* ReceivedFormFor(const QString& kind, RecvProbe& probe);

// The form of a block the program sent, from its start record: the form
// whose start layout reads it and which the block's bank chooses. When no
// layout claims it, `form` is what the bank read there would choose (a
// form not written by the program) or null.
struct SentBlockForm {
  const SendForm* form = nullptr;
  QString bankId;
  bool recognised = false;  // a start layout of `form` reads the record
};
SentBlockForm SendFormOfBlock(const QByteArray& startRecord);
// The form whose receive half is the bank's answer to a send form: the first
// of answeredBy with record descriptions and a reader; null when none.
const ReceivedForm* AnswerFormOf(const SendForm& form);

// Replaces the reader of a registered form (an empty one takes it away);
// false for an unknown name.
bool SetFormReader(const QString& name, RecvReader reader);

}  // namespace orvan
