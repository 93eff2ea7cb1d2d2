#pragma once
// The rules of the consent register: the checks before a consent is saved,
// the registration and termination requests with their evidence check, the
// counts by state and the resident-number change. The register window is
// thin over these.
#include <QString>
#include <QVariant>
#include <array>
#include <vector>

namespace orvan {

class TFbDM;

// The register's own state texts (shorter than the data module's for the
// states in progress); "미등록" for no state or another value.
QString RegisterStateText(const QVariant& status);

// A consent as the edit panel holds it.
struct ConsentEntry {
  QString bank, account, name, institution, jumin, payer;
};

// The box a failing save check focuses.
enum class ConsentBox { None, Bank, Account, Jumin, Payer, Institution };

// Runs the save checks in order, each failing one with its message; a
// doubtful account asks whether to save anyway. `caption` is the window's,
// for the duplicate message. True when the consent may be saved.
bool CheckConsentBeforeSave(TFbDM& dm, const ConsentEntry& entry, bool isNew, const QString& caption,
                            ConsentBox* focus);

// The payer-number limit of a bank: 13 for the NACF family 10-15, 15 for
// "04", otherwise 20.
int PayerNumberLimit(const QString& bank);

bool ConsentExists(TFbDM& dm, const QString& institution, const QString& bank, const QString& payerNo,
                   const QString& account);

// A row chosen in the register.
struct ConsentRow {
  qint64 rowid = 0;
  QString name, institution, bank, account, payer, jumin;
  int status = -1;
};
std::vector<ConsentRow> ConsentRowsById(TFbDM& dm, const std::vector<qint64>& rowids);

// Whether the consent's evidence went to the evidence server within the
// last seven days, or its institution needs none ("면제").
bool ConsentEvidenceUploaded(TFbDM& dm, const ConsentRow& row);

// "증빙자료 전송이 안된 자료가 발견 되었습니다..." followed by the consents that
// hold the request back, each as "name (납부자번호 …, bank account)", the
// first ten and a count of the rest, so the clerk knows whose evidence to send.
QString MissingEvidenceText(const QStringList& consents);
QString ConsentLabel(const QString& name, const QString& payer, const QString& bank, const QString& account);

// "선택 자료에 주민등록번호가 존재합니다..." when a row holds a full
// resident number; true when none does.
bool NoFullResidentNumber(const std::vector<ConsentRow>& rows);

// Every row to the state, its send and result fields cleared, in one
// transaction with the progress shown; false (message shown) on failure,
// nothing then changed.
bool SetSelectedState(TFbDM& dm, const std::vector<ConsentRow>& rows, int state);

// "등록신청(등록대기)" and "해지신청(해지대기)" over the chosen rows, with
// every question and message. True when the rows were set waiting.
bool RequestRegistration(TFbDM& dm, const std::vector<ConsentRow>& rows);
bool RequestTermination(TFbDM& dm, const std::vector<ConsentRow>& rows);

// "대기상태로 전환": registrations (0-3) back to 0, terminations (4-7) back
// to 4, after the same question; a row still waiting (0) stops it.
bool ResetToWaiting(TFbDM& dm, const std::vector<ConsentRow>& rows);

// Rows per state 0..7 and the total.
struct ConsentCounts {
  std::array<int, 8> byState{};
  int total = 0;
};
ConsentCounts CountByState(TFbDM& dm);
// "등록대기(3)" ... and "전체(12)".
QString StateFilterLabel(int state, const ConsentCounts& counts);
QString AllStatesLabel(const ConsentCounts& counts);

// "주민번호변경": full resident numbers cut to the birth date, after the
// question, in one transaction. True when numbers were changed.
bool ChangeResidentNumbers(TFbDM& dm);

}  // namespace orvan
