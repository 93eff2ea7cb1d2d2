/*
 * Seals and opens files with AES-256-GCM under a key derived from a shared key: Argon2id for KVX2,
 * or PBKDF2 for KVX1, which is only opened. The magic and the normalised sender are bound in as
 * associated data, and the sealed layout is magic, salt, IV, ciphertext, tag. Requests carry an
 * HMAC-SHA256 proof over length-prefixed parts plus a time and nonce. CheckProof returns the
 * nonce, which ReplayGuard accepts once. ParseHttpRequest builds a Request once the head and body
 * are complete, and Store::handle checks the sender and dispatches to upload, search, download or
 * received, which work in the sender's received, waiting and delivered folders.
 */
#include "core.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "platform/atomicfile.h"
#include "platform/cp949.h"

namespace kelvox {
namespace {

// Files of the first form derive their key with PBKDF2-SHA256 at 20,000
// iterations; they are still opened, never written.
constexpr char kOldMagic[] = "KVX1";
// Seal always writes this magic; Open accepts either one.
constexpr char kMagic[] = "KVX2";
constexpr int kMagicSize = 4;
// With a 4-byte magic, 16-byte salt, 12-byte IV and 16-byte tag, the smallest sealed file is 48
// bytes, which holds an empty plaintext.
constexpr int kSaltSize = 16;
constexpr int kIvSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;
constexpr int kOldIterations = 20000;
// Argon2id with the costs of an interactive log-in: 2 passes over 64 MiB.
constexpr unsigned long long kArgonPasses = 2;
// 64 << 20 is 67,108,864 bytes.
constexpr size_t kArgonMemory = size_t(64) << 20;
// crypto_pwhash reads exactly crypto_pwhash_SALTBYTES of salt, so the stored salt must be that
// long.
static_assert(kSaltSize == crypto_pwhash_SALTBYTES);

// The key is trimmed, upper-cased and CP949-encoded, so " key1" and "KEY1" derive the same key.
// The magic chooses the function, and an empty result means failure to every caller.
QByteArray deriveKey(const QByteArray& magic, const QString& key, const QByteArray& salt) {
  const QByteArray secret = orvan::cp949::encode(NormalisedId(key));
  QByteArray out(kKeySize, '\0');
  if (magic == kOldMagic) {
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), kOldIterations, EVP_sha256(), kKeySize,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
      return {};
    return out;
  }
  // Initialised once through a function-local static; if sodium_init failed, every later KVX2
  // derivation returns empty.
  static const bool ready = sodium_init() >= 0;
  if (!ready || crypto_pwhash(reinterpret_cast<unsigned char*>(out.data()), kKeySize, secret.constData(),
                              quint64(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                              kArgonPasses, kArgonMemory, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};
  return out;
}

// Binding the magic and sender means a file sealed for one sender fails the tag check when opened
// as another.
QByteArray associated(const QByteArray& magic, const QString& sender) {
  return magic + orvan::cp949::encode(NormalisedId(sender));
}

// Frees the context on every return path; ctx is null if allocation failed, which the callers
// check first.
struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Names that become folder and file names in the store: no separators, no
// dot-only names, nothing outside plain ASCII.
bool safeName(const QString& name, int longest) {
  // Compiled once and shared by all calls.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  return !name.isEmpty() && name.size() <= longest && re.match(name).hasMatch() && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

// Builds an Answer that carries only a code; success uses it too, with kDone.
Answer fail(const char* code) { return Answer{QString::fromLatin1(code), {}, {}}; }

// What a proof covers, each part with its length before it so that no two
// requests give the same bytes.
QByteArray proven(const Request& r, const QByteArray& time, const QByteArray& nonce) {
  QByteArray out("kelvox-proof-1");
  // Each part gets a four-byte big-endian length, so "AB" then "C" gives 00000002 AB 00000001 C,
  // while "A" then "BC" gives different bytes.
  auto add = [&out](const QByteArray& part) {
    const quint32 n = quint32(part.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(part);
  };
  add(r.params.value(QStringLiteral("WYZ_METHOD")).toUtf8());
  add(NormalisedId(r.sender).toUtf8());
  add(r.params.value(QStringLiteral("WYZ_FILE_TYPE")).toUtf8());
  add(r.params.value(QStringLiteral("WYZ_FILE")).toUtf8());
  // The declared body length, as decimal text.
  add(QByteArray::number(r.length));
  add(time);
  add(nonce);
  return out;
}

// Returns 64 lowercase hex characters, the form isHex checks in CheckProof.
QByteArray mac(const QString& key, const QByteArray& message) {
  return QMessageAuthenticationCode::hash(message, orvan::cp949::encode(NormalisedId(key)),
                                          QCryptographicHash::Sha256)
      .toHex();
}

// Accepts only lowercase hex digits, matching what toHex produces.
bool isHex(const QByteArray& text, qsizetype size) {
  if (text.size() != size) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

// The proof has the form time.nonce.mac, e.g. "1800000000." followed by 32 hex nonce characters, a
// dot and 64 hex mac characters. It is empty if the random generator fails.
QByteArray MakeProof(const Request& request, const QString& key, qint64 now) {
  QByteArray nonce(16, '\0');
  if (RAND_bytes(bytes(nonce), int(nonce.size())) != 1) return {};
  const QByteArray time = QByteArray::number(now);
  const QByteArray n = nonce.toHex();
  const QByteArray m = mac(key, proven(request, time, n));
  if (m.isEmpty()) return {};
  return time + '.' + n + '.' + m;
}

// Returns the nonce when the proof holds for this key and time, and empty otherwise; the shape is
// checked before any MAC is computed.
QByteArray CheckProof(const Request& request, const QString& key, qint64 now) {
  const QList<QByteArray> parts = request.proof.split('.');
  if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 12 || !isHex(parts[1], 32) ||
      !isHex(parts[2], 64))
    return {};
  bool ok = false;
  const qint64 time = parts[0].toLongLong(&ok);
  // The round trip refuses other spellings: "0180" parses as 180 but prints as "180", so it is
  // rejected. The time must also lie within kProofWindow of now on either side.
  if (!ok || QByteArray::number(time) != parts[0] || time < now - kProofWindow || time > now + kProofWindow) return {};
  const QByteArray expected = mac(key, proven(request, parts[0], parts[1]));
  // Compared in constant time, after the sizes are checked to match.
  if (expected.size() != parts[2].size() ||
      CRYPTO_memcmp(expected.constData(), parts[2].constData(), size_t(expected.size())) != 0)
    return {};
  return parts[1];
}

// Entries recorded more than twice kProofWindow before now are dropped first, so the map keeps
// only recent nonces. A nonce seen again within that span is refused.
bool ReplayGuard::firstUse(const QByteArray& nonce, qint64 now) {
  for (auto it = seen_.begin(); it != seen_.end();) {
    if (it.value() < now - 2 * kProofWindow)
      it = seen_.erase(it);
    else
      ++it;
  }
  if (seen_.contains(nonce)) return false;
  seen_.insert(nonce, now);
  return true;
}

// Trimmed and upper-cased; used for every key and sender comparison in this file.
QString NormalisedId(const QString& text) { return text.trimmed().toUpper(); }

// A fresh random salt and IV per call means two seals of the same data differ. The output is
// always KVX2 and is 48 bytes longer than the plaintext.
QByteArray Seal(const QByteArray& plain, const QString& key, const QString& sender) {
  QByteArray salt(kSaltSize, '\0');
  QByteArray iv(kIvSize, '\0');
  if (RAND_bytes(bytes(salt), kSaltSize) != 1 || RAND_bytes(bytes(iv), kIvSize) != 1) return {};
  const QByteArray magic(kMagic, kMagicSize);
  const QByteArray k = deriveKey(magic, key, salt);
  if (k.isEmpty()) return {};
  const QByteArray aad = associated(magic, sender);
  CipherContext c;
  // GCM ciphertext is as long as the plaintext; the extra room is cut off by truncate once the
  // real total is known.
  QByteArray out(plain.size() + 16, '\0');
  int len = 0;
  int total = 0;
  // The associated data goes in with a null output buffer before the plaintext, as GCM requires.
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(k), bytes(iv)) != 1 ||
      EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(aad), int(aad.size())) != 1 ||
      EVP_EncryptUpdate(c.ctx, bytes(out), &len, bytes(plain), int(plain.size())) != 1)
    return {};
  total = len;
  if (EVP_EncryptFinal_ex(c.ctx, bytes(out) + total, &len) != 1) return {};
  total += len;
  out.truncate(total);
  QByteArray tag(kTagSize, '\0');
  // The tag can only be read after Final.
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1) return {};
  return QByteArray(kMagic, kMagicSize) + salt + iv + out + tag;
}

std::optional<QByteArray> Open(const QByteArray& sealed, const QString& key, const QString& sender) {
  // Short inputs and unknown magic are refused before the costly key derivation runs.
  if (sealed.size() < kMagicSize + kSaltSize + kIvSize + kTagSize ||
      !(sealed.startsWith(kMagic) || sealed.startsWith(kOldMagic)))
    return std::nullopt;
  const QByteArray magic = sealed.left(kMagicSize);
  const QByteArray salt = sealed.mid(kMagicSize, kSaltSize);
  QByteArray iv = sealed.mid(kMagicSize + kSaltSize, kIvSize);
  const int bodyStart = kMagicSize + kSaltSize + kIvSize;
  // The body is the size minus 32 header bytes and 16 tag bytes, so a 48-byte input has an empty
  // body.
  const QByteArray body = sealed.mid(bodyStart, sealed.size() - bodyStart - kTagSize);
  QByteArray tag = sealed.right(kTagSize);
  const QByteArray k = deriveKey(magic, key, salt);
  if (k.isEmpty()) return std::nullopt;
  const QByteArray aad = associated(magic, sender);
  CipherContext c;
  QByteArray out(body.size() + 16, '\0');
  int len = 0;
  int total = 0;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(k), bytes(iv)) != 1 ||
      EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(aad), int(aad.size())) != 1 ||
      EVP_DecryptUpdate(c.ctx, bytes(out), &len, bytes(body), int(body.size())) != 1)
    return std::nullopt;
  total = len;
  // The expected tag must be set before Final, which is the step that checks it.
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) return std::nullopt;
  // The tag decides: a wrong key or a changed byte ends here.
  if (EVP_DecryptFinal_ex(c.ctx, bytes(out) + total, &len) != 1) return std::nullopt;
  total += len;
  out.truncate(total);
  return out;
}

// Reads key=value lines. Lines that are empty, start with '#', or have no '=' or '=' first are
// skipped. Keys are upper-cased and a later duplicate replaces an earlier one, so "kvx = key1"
// gives KVX → "key1". ok is false only when the file cannot be opened.
QMap<QString, QString> ReadConfLines(const QString& path, bool* ok) {
  QMap<QString, QString> lines;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (ok) *ok = false;
    return lines;
  }
  for (QByteArray line : f.readAll().split('\n')) {
    line = line.trimmed();
    const int eq = line.indexOf('=');
    if (line.isEmpty() || line.startsWith('#') || eq <= 0) continue;
    lines.insert(orvan::cp949::decode(line.left(eq)).trimmed().toUpper(),
                 orvan::cp949::decode(line.mid(eq + 1)).trimmed());
  }
  if (ok) *ok = true;
  return lines;
}

// Setting names are never senders, so a sender "timeout" gets no key. The stored key is returned
// normalised.
std::optional<QString> SenderKey(const QMap<QString, QString>& lines, const QString& sender) {
  static const QStringList settings{QStringLiteral("TIMEOUT"),    QStringLiteral("LOG_LEVEL"),
                                    QStringLiteral("AUTO_ROLLBACK"), QStringLiteral("LOG_DIR"),
                                    QStringLiteral("LOG_EXCEPT"), QStringLiteral("VERIFY_CERT"),
                                    QStringLiteral("VERIFY_HOST")};
  const QString id = NormalisedId(sender);
  if (id.isEmpty() || settings.contains(id)) return std::nullopt;
  const auto it = lines.find(id);
  if (it == lines.end() || it->trimmed().isEmpty()) return std::nullopt;
  return NormalisedId(*it);
}

// QMap iterates in key order, so the same map always encodes to the same text.
QByteArray EncodeParams(const QMap<QString, QString>& params) {
  QUrlQuery q;
  for (auto it = params.begin(); it != params.end(); ++it) q.addQueryItem(it.key(), it.value());
  return q.query(QUrl::FullyEncoded).toLatin1();
}

// Keys are upper-cased; for a repeated key, the later item replaces the earlier one.
QMap<QString, QString> DecodeParams(const QByteArray& text) {
  QMap<QString, QString> params;
  const QUrlQuery q(QString::fromLatin1(text));
  for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded)) params.insert(k.toUpper(), v);
  return params;
}

HttpRequest ParseHttpRequest(const QByteArray& buffer) {
  HttpRequest out;
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  // Without the blank line, the state stays as constructed unless the buffer is already larger
  // than the largest allowed head.
  if (headEnd < 0) {
    if (buffer.size() > kLargestHead) out.state = HttpRequest::TooLarge;
    return out;
  }
  if (headEnd > kLargestHead) {
    out.state = HttpRequest::TooLarge;
    return out;
  }
  // Lines keep their '\r'; the trimming below removes it.
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
  QMap<QByteArray, QByteArray> headers;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Header names are lower-cased; a repeated header keeps its last value.
    if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  bool ok = true;
  // A missing Content-Length counts as 0, and any Transfer-Encoding is refused.
  const QByteArray lengthText = headers.value("content-length", "0");
  const qint64 length = lengthText.toLongLong(&ok);
  if (!ok || length < 0 || headers.contains("transfer-encoding")) {
    out.state = HttpRequest::Refused;
    return out;
  }
  if (length > kLargestBody) {
    out.state = HttpRequest::TooLarge;
    return out;
  }
  // Sizes are checked before the method and path, so an oversized body on another path is answered
  // TooLarge.
  if (start.size() < 2 || start[0] != "POST" || start[1] != "/webapi") {
    out.state = HttpRequest::NotFound;
    return out;
  }
  out.headRead = true;
  // The + 4 skips the "\r\n\r\n".
  out.bodyStart = headEnd + 4;
  out.request.sender = QString::fromLatin1(headers.value(QByteArray(kSenderHeader).toLower()));
  out.request.params = DecodeParams(headers.value(QByteArray(kParamsHeader).toLower()));
  out.request.proof = headers.value(QByteArray(kProofHeader).toLower());
  out.request.length = length;
  // Here headRead is true but the state is not Ready, so the caller can read more and parse again.
  if (buffer.size() - out.bodyStart < length) return out;  // the rest is on its way
  out.request.data = buffer.mid(out.bodyStart, length);
  out.state = HttpRequest::Ready;
  return out;
}

// The trailing slash lets every path below be built by plain concatenation.
Store::Store(QString root, KeyLookup keyOf) : root_(std::move(root)), keyOf_(std::move(keyOf)) {
  if (!root_.endsWith(QLatin1Char('/'))) root_ += QLatin1Char('/');
}

// The sender must be a safe name of at most 10 characters and have a key, and WYZ_TXNAME must be
// FILE, before any method runs.
Answer Store::handle(const Request& r) const {
  const QString sender = NormalisedId(r.sender);
  if (!safeName(sender, 10)) return fail(kUnknownSender);
  // With no lookup function set, every sender counts as unknown.
  const std::optional<QString> key = keyOf_ ? keyOf_(sender) : std::nullopt;
  if (!key) return fail(kUnknownSender);
  if (r.params.value(QStringLiteral("WYZ_TXNAME")) != QLatin1String("FILE")) return fail(kBadRequest);
  const QString method = r.params.value(QStringLiteral("WYZ_METHOD"));
  if (method == QLatin1String("UPLOAD")) return upload(r, sender, *key);
  if (method == QLatin1String("SEARCH")) return search(r, sender);
  if (method == QLatin1String("DOWNLOAD")) return download(r, sender, *key);
  if (method == QLatin1String("RECEIVED")) return received(r, sender);
  return fail(kBadRequest);
}

Answer Store::upload(const Request& r, const QString& sender, const QString& key) const {
  const QString type = r.params.value(QStringLiteral("WYZ_FILE_TYPE"));
  const QString name = r.params.value(QStringLiteral("WYZ_FILE"));
  if (!safeName(type, 10) || !safeName(name, 80) || r.data.isEmpty()) return fail(kBadRequest);
  // The data must open with the sender's key, but it is the sealed bytes, not the plaintext, that
  // are kept.
  if (!Open(r.data, key, sender)) return fail(kNotOpened);
  const QString dir = root_ + sender + QStringLiteral("/received/") + type;
  if (!QDir().mkpath(dir) || !orvan::WriteFileAtomically(dir + QLatin1Char('/') + name, r.data)) return fail(kNotKept);
  Answer a = fail(kDone);
  a.params.insert(QStringLiteral("WYZ_FILE"), name);
  return a;
}

Answer Store::search(const Request& r, const QString& sender) const {
  const QString type = r.params.value(QStringLiteral("WYZ_FILE_TYPE"));
  if (!safeName(type, 10)) return fail(kBadRequest);
  const QStringList names =
      QDir(root_ + sender + QStringLiteral("/waiting/") + type).entryList(QDir::Files, QDir::Name);
  if (names.isEmpty()) return fail(kNothingWaiting);
  Answer a = fail(kDone);
  a.params.insert(QStringLiteral("WYZ_FILE"), names.first());
  return a;
}

// Type folders are searched in name order and the first one holding the file wins; the result is
// empty when none does.
QString Store::waitingPath(const QString& sender, const QString& name, QString* type) const {
  const QString waiting = root_ + sender + QStringLiteral("/waiting/");
  for (const QString& t : QDir(waiting).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString path = waiting + t + QLatin1Char('/') + name;
    if (!QFileInfo(path).isFile()) continue;
    if (type) *type = t;
    return path;
  }
  return {};
}

Answer Store::download(const Request& r, const QString& sender, const QString& key) const {
  const QString name = r.params.value(QStringLiteral("WYZ_FILE"));
  if (!safeName(name, 80)) return fail(kBadRequest);
  const QString path = waitingPath(sender, name);
  if (path.isEmpty()) return fail(kNotWaiting);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return fail(kNotKept);
  Answer a = fail(kDone);
  // Sealed afresh with the sender's key; the file stays waiting until received moves it.
  a.data = Seal(f.readAll(), key, sender);
  if (a.data.isEmpty()) return fail(kNotKept);
  a.params.insert(QStringLiteral("WYZ_FILE"), name);
  return a;
}

Answer Store::received(const Request& r, const QString& sender) const {
  const QString name = r.params.value(QStringLiteral("WYZ_FILE"));
  if (!safeName(name, 80)) return fail(kBadRequest);
  QString type;
  const QString path = waitingPath(sender, name, &type);
  if (path.isEmpty()) return fail(kNotWaiting);
  const QString done = root_ + sender + QStringLiteral("/delivered/") + type;
  const QString target = done + QLatin1Char('/') + name;
  if (!QDir().mkpath(done)) return fail(kNotKept);
  // QFile::rename does not replace an existing file, so an earlier delivered copy is removed
  // first.
  QFile::remove(target);
  if (!QFile::rename(path, target)) return fail(kNotKept);
  return fail(kDone);
}

}  // namespace kelvox
