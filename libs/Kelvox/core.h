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
// encryption key (PBKDF2-HMAC-SHA256 with a fresh salt); the sender ID is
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

// One HTTP request as the server reads it from its connection: a POST of
// the sealed file to /webapi with the sender and the values in two headers.
struct HttpRequest {
  enum State { Incomplete, Refused, NotFound, Ready } state = Incomplete;
  Request request;
};
// Incomplete while more bytes are needed; Refused for a malformed or too
// large request; NotFound for another method or path.
HttpRequest ParseHttpRequest(const QByteArray& buffer);
inline constexpr qsizetype kLargestHead = 64 * 1024;
// A thousand consents with files of 300 KB make about 300 MB.
inline constexpr qsizetype kLargestBody = qsizetype(1) << 30;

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
