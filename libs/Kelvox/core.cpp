#include "core.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "platform/atomicfile.h"
#include "platform/cp949.h"

namespace kelvox {
namespace {

constexpr char kMagic[] = "KVX1";
constexpr int kMagicSize = 4;
constexpr int kSaltSize = 16;
constexpr int kIvSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;
constexpr int kIterations = 20000;

QByteArray deriveKey(const QString& key, const QByteArray& salt) {
  const QByteArray secret = orvan::cp949::encode(NormalisedId(key));
  QByteArray out(kKeySize, '\0');
  if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                        int(salt.size()), kIterations, EVP_sha256(), kKeySize,
                        reinterpret_cast<unsigned char*>(out.data())) != 1)
    return {};
  return out;
}

QByteArray associated(const QString& sender) {
  return QByteArray(kMagic, kMagicSize) + orvan::cp949::encode(NormalisedId(sender));
}

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Names that become folder and file names in the store: no separators, no
// dot-only names, nothing outside plain ASCII.
bool safeName(const QString& name, int longest) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  return !name.isEmpty() && name.size() <= longest && re.match(name).hasMatch() && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

Answer fail(const char* code) { return Answer{QString::fromLatin1(code), {}, {}}; }

}  // namespace

QString NormalisedId(const QString& text) { return text.trimmed().toUpper(); }

QByteArray Seal(const QByteArray& plain, const QString& key, const QString& sender) {
  QByteArray salt(kSaltSize, '\0');
  QByteArray iv(kIvSize, '\0');
  if (RAND_bytes(bytes(salt), kSaltSize) != 1 || RAND_bytes(bytes(iv), kIvSize) != 1) return {};
  const QByteArray k = deriveKey(key, salt);
  if (k.isEmpty()) return {};
  const QByteArray aad = associated(sender);
  CipherContext c;
  QByteArray out(plain.size() + 16, '\0');
  int len = 0;
  int total = 0;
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
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1) return {};
  return QByteArray(kMagic, kMagicSize) + salt + iv + out + tag;
}

std::optional<QByteArray> Open(const QByteArray& sealed, const QString& key, const QString& sender) {
  if (sealed.size() < kMagicSize + kSaltSize + kIvSize + kTagSize || !sealed.startsWith(kMagic)) return std::nullopt;
  const QByteArray salt = sealed.mid(kMagicSize, kSaltSize);
  QByteArray iv = sealed.mid(kMagicSize + kSaltSize, kIvSize);
  const int bodyStart = kMagicSize + kSaltSize + kIvSize;
  const QByteArray body = sealed.mid(bodyStart, sealed.size() - bodyStart - kTagSize);
  QByteArray tag = sealed.right(kTagSize);
  const QByteArray k = deriveKey(key, salt);
  if (k.isEmpty()) return std::nullopt;
  const QByteArray aad = associated(sender);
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
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) return std::nullopt;
  // The tag decides: a wrong key or a changed byte ends here.
  if (EVP_DecryptFinal_ex(c.ctx, bytes(out) + total, &len) != 1) return std::nullopt;
  total += len;
  out.truncate(total);
  return out;
}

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

QByteArray EncodeParams(const QMap<QString, QString>& params) {
  QUrlQuery q;
  for (auto it = params.begin(); it != params.end(); ++it) q.addQueryItem(it.key(), it.value());
  return q.query(QUrl::FullyEncoded).toLatin1();
}

QMap<QString, QString> DecodeParams(const QByteArray& text) {
  QMap<QString, QString> params;
  const QUrlQuery q(QString::fromLatin1(text));
  for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded)) params.insert(k.toUpper(), v);
  return params;
}

HttpRequest ParseHttpRequest(const QByteArray& buffer) {
  HttpRequest out;
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) {
    if (buffer.size() > kLargestHead) out.state = HttpRequest::Refused;
    return out;
  }
  if (headEnd > kLargestHead) {
    out.state = HttpRequest::Refused;
    return out;
  }
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
  QMap<QByteArray, QByteArray> headers;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  bool ok = true;
  const QByteArray lengthText = headers.value("content-length", "0");
  const qint64 length = lengthText.toLongLong(&ok);
  if (!ok || length < 0 || length > kLargestBody || headers.contains("transfer-encoding")) {
    out.state = HttpRequest::Refused;
    return out;
  }
  if (buffer.size() - (headEnd + 4) < length) return out;  // the rest is on its way
  if (start.size() < 2 || start[0] != "POST" || start[1] != "/webapi") {
    out.state = HttpRequest::NotFound;
    return out;
  }
  out.request.sender = QString::fromLatin1(headers.value(QByteArray(kSenderHeader).toLower()));
  out.request.params = DecodeParams(headers.value(QByteArray(kParamsHeader).toLower()));
  out.request.data = buffer.mid(headEnd + 4, length);
  out.state = HttpRequest::Ready;
  return out;
}

Store::Store(QString root, KeyLookup keyOf) : root_(std::move(root)), keyOf_(std::move(keyOf)) {
  if (!root_.endsWith(QLatin1Char('/'))) root_ += QLatin1Char('/');
}

Answer Store::handle(const Request& r) const {
  const QString sender = NormalisedId(r.sender);
  if (!safeName(sender, 10)) return fail(kUnknownSender);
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
  QFile::remove(target);
  if (!QFile::rename(path, target)) return fail(kNotKept);
  return fail(kDone);
}

}  // namespace kelvox
