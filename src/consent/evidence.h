#pragma once
// Evidence of withdrawal consents: the kinds of evidence file, the
// configuration of the evidence client library, the evidence rows of the
// consents, the upload file and the upload itself. The key dialog and the
// evidence window are thin over these; the consent register calls the upload.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvan {

class TFbDM;

struct EvidenceKind {
  QString code;        // AUTHTYPE, "1".."6"
  QString name;        // "서면" ...
  QString filterName;  // "서면파일" ...
  QString patterns;    // "*.jpg;*.jpeg;*.gif;*.tif"
  qint64 largest;      // bytes
};
const std::vector<EvidenceKind>& EvidenceKinds();
const EvidenceKind* EvidenceKindByCode(const QString& code);
const EvidenceKind* EvidenceKindByName(const QString& name);
// The chooser filter of a kind: filter name + " (" + patterns + ")".
QString EvidenceKindFilter(const EvidenceKind& kind);
// The file the clerk picks for a grid row's evidence kind (by its name),
// through the chooser filtered to that kind; nullopt when the row has no
// kind yet (which is said) or the chooser is cancelled.
struct ChosenEvidence {
  const EvidenceKind* kind;
  QString path;
};
std::optional<ChosenEvidence> ChooseEvidenceFile(const QString& kindName);
// "파일 사이즈가 큽니다..." for a file over the kind's limit; empty when it fits.
QString EvidenceSizeProblem(const EvidenceKind& kind, qint64 size);

// KiGwan.AUTHSENDTYPE as a code: "0" 제출 (and anything unknown), "1" 일부면제, "2" 면제.
QString SubmissionCode(const QString& authSendType);

// The state text of an evidence row at the clock's now: "전송전", "사용전", "사용후".
QString EvidenceStateText(const QString& state, const QString& sendDate);

// The bank codes whose evidence serves a consent at the bank: the NACF
// codes 11 and 12 are one bank, and so are 21, 26 and 88 (one bank's former
// codes). Every look-up, check and mark of evidence goes by this group.
QStringList EvidenceBankGroup(const QString& bank);

// Institution + "_" + bank + "_" + payer number + the extension with its dot;
// characters unsafe in a file name become "_". A name longer than the
// evidence row's AUTHFILE column keeps its start and extension and ends in
// "-" and a digest of the whole name, so that it fits and stays unique.
inline constexpr int kEvidenceFileNameLength = 40;
QString EvidenceFileName(const QString& institution, const QString& bank, const QString& payerNo,
                         const QString& extension);

// The folders under the application folder.
QString EvidenceTempDir();   // "AUTHTEMP/"
QString EvidenceFilesDir();  // "AUTHFILE/"
QString EvidenceConfDir();   // "conf/"

// The server address written into a new wyznet.conf: the registry value
// Software\Orvan\Evidence, URL, when set; otherwise the embedded evidence
// store folder "EvidenceStore" under the application folder.
QString EvidenceServerAddress();

// Writes the library's configuration for the sender and key: conf/ (0700)
// with its log folder, wyznet.conf only when missing, org.conf (0600) when
// missing or when the key under the sender changed. False when a folder or
// file cannot be made.
bool WriteEvidenceConf(const QString& sendId, const QString& key);

// The registered sender ID and key (trimmed); empty when none.
struct EvidenceKey {
  QString sendId;
  QString key;
};
EvidenceKey ReadEvidenceKey(TFbDM& dm);
// Stores both upper-cased: insert when the table is empty, else update every
// row. Throws DbError on an engine failure.
void SaveEvidenceKey(TFbDM& dm, const QString& sendId, const QString& key);

// A consent row selected in the register, as the upload reads it.
struct SelectedConsent {
  QString institution;  // Giganid
  QString bank;         // Bankcd
  QString account;      // Bankno
  QString payerNo;      // NapbuNO
  QString juminNo;      // JuminNO
};

// The library and its two configuration files, with the messages.
bool CheckEvidenceSetup();
// 0 ready, 1 not ready (message shown): every row of the institution has an
// evidence kind and, for submission "0", its file in AUTHFILE/. Evidence is
// looked for under the consent's own bank (11 and 12 are one bank, so are
// 21, 26 and 88).
int CheckEvidenceReady(TFbDM& dm, const QString& submission, const QString& institution,
                       const std::vector<SelectedConsent>& rows);
// Writes the upload file of one institution (bank: its KiGwan.BankID, for the
// header) into AUTHTEMP/ and returns its
// name; lines gets one 75-byte line per data record (CP949 bytes, one to a
// character, so that positions are byte positions). Empty on failure
// (message shown, nothing left behind).
QString BuildEvidenceFile(TFbDM& dm, const QString& bank, const QString& submission, int count,
                          const QString& institution, const QString& sendId, const std::vector<SelectedConsent>& rows,
                          QStringList& lines);
// The "증빙파일전송" command over the selected consents, in selection order.
// True when it ran to the completion message.
bool UploadSelectedEvidence(TFbDM& dm, const std::vector<SelectedConsent>& selected);

// One consent row of the evidence window, with its evidence.
struct EvidenceRow {
  QString name, institution, bank, bankName, account, payerNo, juminNo;
  QString kindCode, fileName, sendDate, sendState;
};
struct EvidenceFilter {
  QString institution;        // empty: every institution
  int registered = 0;         // 0 all, 1 without a file, 2 with a file
  int searchBy = 0;           // 0 name, 1 payer number, 2 account
  QString text;               // blank: no text condition
};
// The institutions for the window's combo: (KiGwanName, CorCode) of every
// KiGwan row.
std::vector<std::pair<QString, QString>> EvidenceInstitutions(TFbDM& dm);
std::vector<EvidenceRow> SearchEvidenceRows(TFbDM& dm, const EvidenceFilter& filter);
// "파일정상", "파일없음", or empty when there is no file name.
QString EvidenceFileCheck(const QString& fileName);

// A chosen file copied into AUTHTEMP/ under the row's evidence file name.
// Returns the name; empty when it is refused (message shown) or the copy
// fails (message shown).
QString AttachEvidenceFile(const EvidenceKind& kind, const QString& chosen, const QString& institution,
                           const QString& bank, const QString& payerNo);

// Replaces a file in one step (a copy beside the target, renamed over it):
// the target is the old file or the whole new one, never a part.
bool CopyEvidenceFile(const QString& from, const QString& to, QString* error);

// Saves the changed rows in order: the file first goes from AUTHTEMP/ into
// AUTHFILE/ (temporary name, then renamed), then the evidence row is
// inserted or its kind and file updated. A failed copy is reported and the
// row left as it was; the save stops there. Returns the number saved.
int SaveEvidenceRows(TFbDM& dm, const std::vector<EvidenceRow>& changed);

}  // namespace orvan
