#pragma once
// The rules of the three code-table windows (codes, banks, institutions)
// that do not need a widget: kind letters, the texts a failed save shows,
// the bank's send-version switches, the institution's automatic file names
// and the checks an institution passes before it is saved.
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "db/schema.h"

namespace orvan {

// Menu tag 1..14 -> kind letter "A".."N"; empty for any other tag.
QString CodeKindLetter(int tag);

// What a failed post shows, per window and kind of database error.
enum class CodeWindow { Codes, Banks, Institutions };
QString SaveErrorText(CodeWindow window, DbError::Kind kind);
// The bank window shows its save errors as error boxes with this caption.
extern const QString kBankErrorCaption;  // "입력오류"

// (value, shown name) pairs of a lookup list, in the table's order.
using Choices = std::vector<std::pair<QString, QString>>;
Choices BankChoices(const QSqlDatabase& db);      // BankCode by ID
Choices WorkKindChoices(const QSqlDatabase& db);  // CodeP by ID

// A refused entry: the text shown and the box that gets the focus.
struct Refusal {
  QString text;
  QString focus;  // field name of the box
};

// --- Bank window: the send-version list and the two consent switches ------

// The list entries; the entry index is what SENDVERSION stores.
extern const QStringList kSendVersionItems;  // "전금법전(0)", "전금법후(1)"

struct BankSwitches {
  int version = -1;  // list entry, -1 when none is chosen
  bool moneyLaw = false;
  bool juminCheck = false;
  QString versionText() const { return version < 0 ? QString() : QString::number(version); }
};

// The switches of a stored bank: an empty SENDVERSION is the old layout (0);
// a value that is no list entry leaves the list without a choice.
BankSwitches BankSwitchesOf(const QString& sendVersion, bool moneyLaw, bool juminCheck);
// The group of the after-law switches is shown for version 1 only.
inline bool AfterLawGroupShown(const BankSwitches& s) { return s.version == 1; }

// The user's choices while a bank is entered.
void ChooseSendVersion(BankSwitches& s, int index);  // 0 clears both switches
void TickMoneyLaw(BankSwitches& s, bool on);          // on: version 1
void TickJuminCheck(BankSwitches& s, bool on);        // on: money-law on, version 1
std::optional<Refusal> CheckBankSwitches(const BankSwitches& s);

// --- Institution window ---------------------------------------------------

// File names a bank fixes for a work kind.
struct InstitutionFiles {
  QString bcode, sendName, recvName;
};
std::optional<InstitutionFiles> InstitutionAutoFill(const QString& part, const QString& bank);
// Collection statements of bank 81 come without an account.
bool InstitutionWithoutAccount(const QString& part, const QString& bank);

struct InstitutionEntry {
  QString part, bank, pass, bcode, recvName, account;
  QString sendName;
};
struct InstitutionVerdict {
  enum Kind { Accept, Refuse, AskAccount } kind = Accept;
  Refusal refusal;  // Refuse: what to show; AskAccount: the question
  QString account;  // Accept: the account to store
};
// Checks in the order the user meets them; an account the library does not
// know for the bank is asked about (kept as typed on Yes).
InstitutionVerdict CheckInstitutionEntry(const InstitutionEntry& e);

// Number for a new institution row: the largest in use + 1.
int NextKiGwanId(const QSqlDatabase& db);

}  // namespace orvan
