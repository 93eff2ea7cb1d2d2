#pragma once
// The working parts shared by the evidence client library and the evidence
// server: the sealed-file format, the configuration lines, the request and
// answer of one exchange, their form on the wire, and the store that
// answers requests (the server's, and the client's own when its address is
// a local folder).
#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace kelvox {

// Result codes (see kelvox.h).
inline constexpr char kDone[] = "0000";
inline constexpr char kUnknownSender[] = "1001";
inline constexpr char kNotOpened[] = "1002";
inline constexpr char kBadRequest[] = "1003";
inline constexpr char kNothingWaiting[] = "1004";
inline constexpr char kNotWaiting[] = "1005";
inline constexpr char kNotKept[] = "1006";
inline constexpr char kUnreachable[] = "9001";
inline constexpr char kNotUnderstood[] = "9002";
inline constexpr char kNoExchange[] = "9003";

// A file sealed with AES-256-GCM under a key derived from the sender's
// encryption key (Argon2id with a fresh salt; files of the older form,
// PBKDF2-HMAC-SHA256, still open); the sender ID is
// bound in as associated data, so a file sealed for one sender does not
// open as another's. Keys and sender IDs are compared trimmed and in
// capitals, as the program stores them.
QByteArray Seal(const QByteArray& plain, const QString& key, const QString& sender);
std::optional<QByteArray> Open(const QByteArray& sealed, const QString& key, const QString& sender);

// "name=value" lines (CP949, CR LF or LF); names in capitals. Empty with
// *ok false when the file cannot be read.
QMap<QString, QString> ReadConfLines(const QString& path, bool* ok = nullptr);
// The key of a sender among the lines of an org.conf: the line named by the
// sender ID, the settings' own names excluded.
std::optional<QString> SenderKey(const QMap<QString, QString>& lines, const QString& sender);
QString NormalisedId(const QString& text);

struct Request {
  QString sender;
  QMap<QString, QString> params;  // WYZ_TXNAME, WYZ_METHOD, WYZ_FILE_TYPE, WYZ_FILE
  QByteArray data;                // a sealed file (UPLOAD)
  QByteArray proof;               // the sender's proof of its key (over HTTPS)
  qint64 length = 0;              // the body's declared length
};

struct Answer {
  QString code;
  QMap<QString, QString> params;  // WYZ_FILE
  QByteArray data;                // a sealed file (DOWNLOAD)
};

// The values travel percent-encoded in one header line each way.
QByteArray EncodeParams(const QMap<QString, QString>& params);
QMap<QString, QString> DecodeParams(const QByteArray& text);
inline constexpr char kSenderHeader[] = "X-Wyz-Sender";
inline constexpr char kParamsHeader[] = "X-Wyz-Params";
inline constexpr char kCodeHeader[] = "X-Wyz-Rescode";
inline constexpr char kProofHeader[] = "X-Wyz-Proof";
// The server's refusal of a request without a valid proof (HTTP 401), as the
// client reports it.
inline constexpr char kNotProven[] = "1007";

// Every request over the network proves that its sender holds the
// registered key: "<seconds since 1970>.<nonce, 32 hex digits>.<HMAC-SHA256
// in hex>", the HMAC keyed with the key over the method, the sender, the
// file type and name, the body's length, the time and the nonce. A proof is
// good for kProofWindow seconds either side of the server's clock, and once.
inline constexpr qint64 kProofWindow = 120;
QByteArray MakeProof(const Request& request, const QString& key, qint64 now);
// The nonce of a proof that is well formed, within the window and made with
// `key` for this very request; empty otherwise.
QByteArray CheckProof(const Request& request, const QString& key, qint64 now);

// The nonces of the proofs accepted within the window: a proof seen before
// is a replay.
class ReplayGuard {
 public:
  // True the first time a nonce is presented; forgets nonces whose proofs
  // have left the window.
  bool firstUse(const QByteArray& nonce, qint64 now);

 private:
  QMap<QByteArray, qint64> seen_;
};

// One HTTP request as the server reads it from its connection: a POST of
// the sealed file to /webapi with the sender and the values in two headers.
struct HttpRequest {
  enum State { Incomplete, Refused, TooLarge, NotFound, Ready } state = Incomplete;
  // Once the head is whole (even while the body is on its way) the sender,
  // values, proof and declared length are filled in, so that a request can
  // be judged before its body is held.
  bool headRead = false;
  qsizetype bodyStart = 0;
  Request request;
};
// Incomplete while more bytes are needed; Refused for a malformed request;
// TooLarge for a head or a declared body beyond the bounds; NotFound for
// another method or path.
HttpRequest ParseHttpRequest(const QByteArray& buffer);
inline constexpr qsizetype kLargestHead = 64 * 1024;
// The largest upload: a thousand consents with evidence files of the
// largest kind (300 KB), sealed.
inline constexpr qsizetype kLargestBody = qsizetype(320) << 20;

// The server's folder, one folder per sender:
//   <root>/<sender>/received/<type>/<name>   uploads as they arrived (sealed)
//   <root>/<sender>/waiting/<type>/<name>    files held for the sender (plain)
//   <root>/<sender>/delivered/<type>/<name>  waiting files once downloaded
// UPLOAD keeps a file only when it opens with the sender's key; SEARCH names
// the first waiting file of a type; DOWNLOAD hands a waiting file over
// sealed; RECEIVED, sent once the client has the file safely stored, moves
// it to delivered, so the next SEARCH names the next one. A client that
// fails to store a file gets it again on its next search.
class Store {
 public:
  using KeyLookup = std::function<std::optional<QString>(const QString& sender)>;
  Store(QString root, KeyLookup keyOf);
  Answer handle(const Request& request) const;
  const QString& root() const { return root_; }

 private:
  Answer upload(const Request& r, const QString& sender, const QString& key) const;
  Answer search(const Request& r, const QString& sender) const;
  Answer download(const Request& r, const QString& sender, const QString& key) const;
  Answer received(const Request& r, const QString& sender) const;
  // The waiting file of that name, whatever its type; empty when none.
  QString waitingPath(const QString& sender, const QString& name, QString* type = nullptr) const;
  QString root_;
  KeyLookup keyOf_;
};

}  // namespace kelvox
