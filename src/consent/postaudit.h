#pragma once
// Post-audit requests of the clearing institution: the request and response
// files fetched through the evidence client library, the requests and their
// items in SahooMain and SahooSub, the evidence attached to each item and
// the answer file sent back. The two windows are thin over these; the main
// window and orvanctl call the fetch.
#include <QByteArray>
#include <QString>
#include <vector>

namespace orvan {

class TFbDM;
struct EvidenceKind;

inline constexpr char kPostAuditRequestType[] = "KQ410";
inline constexpr char kPostAuditAnswerType[] = "KQ420";
inline constexpr char kPostAuditResponseType[] = "KQ421";
// Records of the request and response files; the answer's units.
inline constexpr int kPostAuditRecord = 400;
inline constexpr int kPostAuditUnit = 1024;
// Files taken in one fetch at most, so that a server that never runs out
// cannot hold the program.
inline constexpr int kMostPostAuditFiles = 101;

struct PostAuditRequest {
  int id = 0;
  QString custNo, date, vanId, bank, subCnt, state, sendDate;
  QString bankName;  // from the bank code table
};

struct PostAuditItem {
  int id = 0;
  int seq = 0;
  QString gubn, saupNo, custNo, payerNo, bank, account;
  QString authDate, authType, authFile, returnCode;
  QString bankName;
};

// "요청자료수신", "자료전송", "전송자료오류", "정상처리완료".
QString PostAuditStateText(const QString& state);
// "사후점검요청" / "고객열람요청"; the code itself when unknown.
QString PostAuditGubnText(const QString& gubn);
// "0000" "정상자료", another non-blank code "오류자료", blank nothing.
QString PostAuditReturnText(const QString& code);

// A name the server chose may become a file only as a plain base name: no
// separator, no "..", no control character, not empty.
bool PostAuditFileNameAllowed(const QString& name);

// The outcome of applying one received file.
struct PostAuditApplied {
  bool ok = false;
  QString error;      // why the file was refused (nothing changed)
  int requests = 0;   // requests inserted (request file)
  int items = 0;      // items inserted or answered
  bool matched = false;  // response file: a request was found
};
// Applies a request ("KQ410") or response (any other type) file in one
// transaction: the whole file or nothing. Each "H" record of a request file
// becomes a request of its own with the "D" records that follow it.
PostAuditApplied ApplyPostAuditFile(TFbDM& dm, const QString& path, const QString& type);

// Fetches the waiting files of the type into AUTHTEMP/ and applies each, at
// most kMostPostAuditFiles; stops at the first search or download failure.
// "0000" when at least one file was applied, else empty. A file that is
// refused is logged and kept in AUTHKEEP/.
QString FetchPostAuditFiles(TFbDM& dm, const QString& type);
QString PostAuditKeptDir();  // "AUTHKEEP/"

// The library and its configuration are in place and at least one
// institution is partly exempt ("일부면제"): only then are requests fetched.
bool PostAuditFetchAllowed(TFbDM& dm);
// Requests that wait for the customer: fetched and not answered, or
// answered and refused (states empty, "0" and "2").
int PendingPostAuditRequests(TFbDM& dm);

std::vector<PostAuditRequest> ListPostAuditRequests(TFbDM& dm, bool unfinishedOnly);
std::vector<PostAuditItem> ListPostAuditItems(TFbDM& dm, int requestId, bool unregisteredOnly);

// "FB0420" + request date + "_" + customer + ".dat" (unsafe characters of
// the customer number as "_").
QString PostAuditAnswerFileName(const PostAuditRequest& request);
// The answer of a request in 1024-byte units; items in sequence order, each
// with its evidence file from AUTHFILE/. Header and trailer carry SubCnt as
// stored. Empty with *error set when an item's file cannot be read whole.
QByteArray BuildPostAuditAnswer(const PostAuditRequest& request, const std::vector<PostAuditItem>& items,
                                QString* error);
// The "동의자료정보전송" command: checks, writes the answer into AUTHTEMP/,
// uploads it and marks the request sent. True when sent (messages shown).
bool SendPostAuditAnswer(TFbDM& dm, int requestId);

// The stored name of an item's evidence: request, item, bank, customer and
// payer number, unsafe characters replaced; never the same for two items.
QString PostAuditEvidenceFileName(const PostAuditItem& item, const QString& extension);
// A chosen file checked against the kind's limit and copied into AUTHTEMP/
// under the item's name. Returns the name; empty when refused or the copy
// failed (message shown).
QString AttachPostAuditFile(const EvidenceKind& kind, const QString& chosen, const PostAuditItem& item);
// The "변경자료저장" command over the changed items, in order: the file goes
// from AUTHTEMP/ into AUTHFILE/ first (copied under a temporary name, then
// renamed), then the item is updated. A failed copy is reported and stops
// the save with that item unchanged. Returns the number saved.
int SavePostAuditItems(TFbDM& dm, const std::vector<PostAuditItem>& changed);

// orvanctl postaudit fetch: requests, then responses. Exit status 0 when no
// request waits for an answer, 3 when some do, 1 on failure, 2 usage.
struct CtlContext;
inline constexpr int kCtlPostAuditWaiting = 3;
int CtlPostAudit(CtlContext& ctx);

}  // namespace orvan
