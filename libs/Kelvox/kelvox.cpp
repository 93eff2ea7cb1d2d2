// The C entry points: one session per handle, the exchange over HTTPS
// (libcurl, verification as org.conf says) or with a local store folder.
#include "kelvox.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <mutex>

#include "core.h"
#include "platform/atomicfile.h"
#include "platform/cp949.h"

namespace kelvox {
namespace {

// Per-handle state: the configuration read once by Cms_Init, and the sender, key, request and last
// answer of the current transaction, which Cms_Init_TX resets. codeText and responseText own the
// bytes whose pointers Cms_ResCode and Cms_Response hand out, so those pointers stay valid until
// the same call rewrites them or Cms_Final destroys the session.
struct Session {
  QString appDir;      // with a trailing "/"
  QString url;         // https://...
  // Empty for an HTTPS server; when set, exchange answers from a Store rooted here instead of
  // going over the network, and url stays empty.
  QString storeRoot;   // set instead of url for a local store
  long timeoutSeconds = 60;
  bool verifyPeer = true;
  bool verifyHost = true;
  QString caFile;
  QString logDir;
  int logLevel = 0;
  QString sender;
  QString key;
  bool inTransaction = false;
  Request request;
  Answer answer;
  QByteArray codeText;
  QByteArray responseText;
  QString why;  // the transport's words on a failed exchange, for the log
};

// Guards g_sessions and g_next. Handles count up from 1 and are not handed out again, so a handle
// released by Cms_Final stays unknown (-1) from then on.
std::mutex g_mutex;
std::map<int32_t, std::unique_ptr<Session>> g_sessions;
int32_t g_next = 1;

// Null for a handle never issued or already released; callers hold g_mutex.
Session* find(int32_t handle) {
  const auto it = g_sessions.find(handle);
  return it == g_sessions.end() ? nullptr : it->second.get();
}

// A null C string becomes an empty QString, so every entry point treats a missing argument like
// "".
QString text(const char* s) { return s ? orvan::cp949::decode(QByteArray(s)) : QString(); }

// An absent or blank setting gives def; any other text except exactly "0", such as "1" or "yes",
// gives true.
bool flag(const QMap<QString, QString>& conf, const char* name, bool def) {
  const QString v = conf.value(QString::fromLatin1(name)).trimmed();
  return v.isEmpty() ? def : v != QLatin1String("0");
}

// A local store: "file:" URL or a path; relative to the application folder.
QString localRoot(const QString& address, const QString& appDir) {
  QString path;
  if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    path = address.mid(5);
    if (path.startsWith(QLatin1String("//"))) path = path.mid(2);
  } else if (!address.contains(QLatin1String("://"))) {
    path = address;
  } else {
    return {};
  }
  if (path.isEmpty()) return {};
  // appDir already ends in "/", so "store" with appDir "/opt/app/" becomes "/opt/app/store".
  return QDir::isAbsolutePath(path) ? path : appDir + path;
}

// Writes only when log_level is positive and log_dir is set: one file per day,
// kelvox_yyyyMMdd.log, appended in CP949 with CR LF. A folder or file that cannot be made or
// opened is skipped without a word, so logging never changes an exchange's result.
void writeLog(const Session& s) {
  if (s.logLevel <= 0 || s.logDir.isEmpty()) return;
  if (!QDir().mkpath(s.logDir)) return;
  const QDateTime now = QDateTime::currentDateTime();
  QFile f(s.logDir + QStringLiteral("/kelvox_") + now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
  if (!f.open(QIODevice::Append)) return;
  // Never the key, never file contents.
  const QString line = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + s.sender + QLatin1Char(' ') +
                       s.request.params.value(QStringLiteral("WYZ_METHOD")) + QLatin1Char(' ') +
                       s.request.params.value(QStringLiteral("WYZ_FILE_TYPE")) + QLatin1Char(' ') +
                       s.request.params.value(QStringLiteral("WYZ_FILE")) + QStringLiteral(" -> ") + s.answer.code +
                       (s.why.isEmpty() ? QString() : QStringLiteral(" (") + s.why + QLatin1Char(')')) +
                       QStringLiteral("\r\n");
  f.write(orvan::cp949::encode(line));
}

// libcurl write callback: appends each chunk to the QByteArray given as CURLOPT_WRITEDATA;
// returning the full size tells libcurl every byte was taken.
size_t collectBody(char* data, size_t size, size_t n, void* user) {
  static_cast<QByteArray*>(user)->append(data, qsizetype(size * n));
  return size * n;
}

// Called once per header line; the status line has no colon and is skipped. Names are lowered, so
// lookups must use lower-case names; a repeated header keeps its last value.
size_t collectHeader(char* data, size_t size, size_t n, void* user) {
  const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
  const int colon = line.indexOf(':');
  if (colon > 0) {
    auto* headers = static_cast<QMap<QByteArray, QByteArray>*>(user);
    headers->insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
  }
  return size * n;
}

// Owns the easy handle and the header list so every return path of overHttps frees both; h is null
// when curl_easy_init fails.
struct CurlHandle {
  CURL* h = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(headers);
    if (h) curl_easy_cleanup(h);
  }
};

// One POST: the sealed data as body, the sender, values and proof as headers. Outcomes: a
// transport failure gives 9001 with libcurl's words in why; HTTP 401 gives 1007; any status other
// than 200, or no result-code header, gives 9002; otherwise the server's code, its decoded values
// and the body.
Answer overHttps(Session& s) {
  static std::once_flag once;
  // curl_global_init must run once per process before easy handles are used; call_once makes
  // concurrent first callers wait for it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CurlHandle c;
  if (!c.h) return Answer{QString::fromLatin1(kUnreachable), {}, {}};
  const QByteArray url = s.url.toUtf8();
  const QByteArray sender = QByteArray(kSenderHeader) + ": " + s.sender.toLatin1();
  const QByteArray params = QByteArray(kParamsHeader) + ": " + EncodeParams(s.request.params);
  // The proof covers the body's length, which the server takes from the declared length, so it is
  // set on a copy from the data actually sent.
  Request proven = s.request;
  proven.length = s.request.data.size();
  const QByteArray proof = QByteArray(kProofHeader) + ": " +
                           MakeProof(proven, s.key, QDateTime::currentSecsSinceEpoch());
  c.headers = curl_slist_append(c.headers, sender.constData());
  c.headers = curl_slist_append(c.headers, params.constData());
  c.headers = curl_slist_append(c.headers, proof.constData());
  c.headers = curl_slist_append(c.headers, "Content-Type: application/octet-stream");
  // An empty "Expect:" stops libcurl from adding "Expect: 100-continue" to large bodies, so the
  // body goes out without waiting for the server's go-ahead.
  c.headers = curl_slist_append(c.headers, "Expect:");
  QByteArray body;
  QMap<QByteArray, QByteArray> headers;
  curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
  // Only https is allowed, whatever the configured address says.
  curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c.h, CURLOPT_POST, 1L);
  // libcurl reads the body from this buffer without copying it, so s.request.data must stay
  // untouched until curl_easy_perform returns.
  curl_easy_setopt(c.h, CURLOPT_POSTFIELDS, s.request.data.constData());
  curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(s.request.data.size()));
  curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
  curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c.h, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(c.h, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(c.h, CURLOPT_TIMEOUT, s.timeoutSeconds);
  curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, s.verifyPeer ? 1L : 0L);
  // 2 checks the certificate's name against the host; 0 turns the check off.
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, s.verifyHost ? 2L : 0L);
  const QByteArray ca = QFile::encodeName(s.caFile);
  if (!s.caFile.isEmpty()) curl_easy_setopt(c.h, CURLOPT_CAINFO, ca.constData());
  // libcurl fills this buffer with details of a failure; when it stays empty the code's generic
  // text is logged instead.
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(c.h);
  if (rc != CURLE_OK) {
    s.why = QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
    return Answer{QString::fromLatin1(kUnreachable), {}, {}};
  }
  long status = 0;
  curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &status);
  const QByteArray code = headers.value(QByteArray(kCodeHeader).toLower());
  // Checked before the code header, since the refusal carries no result code.
  if (status == 401) {
    s.why = QStringLiteral("the server refused the key's proof");
    return Answer{QString::fromLatin1(kNotProven), {}, {}};
  }
  if (status != 200 || code.isEmpty()) {
    s.why = QStringLiteral("HTTP %1").arg(status);
    return Answer{QString::fromLatin1(kNotUnderstood), {}, {}};
  }
  Answer a;
  a.code = QString::fromLatin1(code);
  a.params = DecodeParams(headers.value(QByteArray(kParamsHeader).toLower()));
  a.data = body;
  return a;
}

// One exchange of the session's request, logged.
Answer exchange(Session& s) {
  // Cleared so the log line shows only this exchange's transport words.
  s.why.clear();
  try {
    // With a local store, org.conf is read afresh at each request, so a key added to the file
    // counts without a new handle.
    if (!s.storeRoot.isEmpty()) {
      const QString orgConf = s.appDir + QStringLiteral("conf/org.conf");
      const Store store(s.storeRoot, [orgConf](const QString& sender) {
        return SenderKey(ReadConfLines(orgConf), sender);
      });
      s.answer = store.handle(s.request);
    } else {
      s.answer = overHttps(s);
    }
  } catch (...) {
    // Any exception from the store or transport becomes 9002 rather than crossing the C boundary.
    s.answer = Answer{QString::fromLatin1(kNotUnderstood), {}, {}};
  }
  writeLog(s);
  return s.answer;
}

}  // namespace
}  // namespace kelvox

using namespace kelvox;

extern "C" int32_t Cms_Init(const char* appDir, const char* mode) {
  try {
    auto s = std::make_unique<Session>();
    s->appDir = text(appDir);
    if (s->appDir.isEmpty()) return -1;
    // The trailing slash lets conf paths and relative store paths be appended directly.
    if (!s->appDir.endsWith(QLatin1Char('/'))) s->appDir += QLatin1Char('/');
    bool ok = false;
    const auto wyz = ReadConfLines(s->appDir + QStringLiteral("conf/wyznet.conf"), &ok);
    if (!ok) return -1;
    const auto org = ReadConfLines(s->appDir + QStringLiteral("conf/org.conf"), &ok);
    if (!ok) return -1;
    const QString address = wyz.value(text(mode) == QLatin1String("test") ? QStringLiteral("TEST_URL")
                                                                            : QStringLiteral("URL"));
    s->storeRoot = localRoot(address, s->appDir);
    if (s->storeRoot.isEmpty()) {
      if (!address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return -1;
      s->url = address;
    }
    bool numberOk = false;
    const long timeout = org.value(QStringLiteral("TIMEOUT")).toLong(&numberOk);
    if (numberOk && timeout > 0) s->timeoutSeconds = timeout;
    s->logLevel = org.value(QStringLiteral("LOG_LEVEL")).toInt();
    s->logDir = org.value(QStringLiteral("LOG_DIR"));
    s->verifyPeer = flag(org, "VERIFY_CERT", true);
    s->verifyHost = flag(org, "VERIFY_HOST", true);
    const QString ca = s->appDir + QStringLiteral("conf/evidence-ca.pem");
    if (QFileInfo::exists(ca)) s->caFile = ca;
    std::lock_guard lock(g_mutex);
    const int32_t handle = g_next++;
    g_sessions[handle] = std::move(s);
    return handle;
  } catch (...) {
    return -1;
  }
}

// The key is read from org.conf at each call, so a sender added later is found without a new
// handle. A new transaction drops the values and data of any earlier request, and the answer reads
// 9003 until Cms_TX runs.
extern "C" int32_t Cms_Init_TX(int32_t handle, const char* senderId) {
  std::lock_guard lock(g_mutex);
  Session* s = find(handle);
  if (!s) return -1;
  const auto key = SenderKey(ReadConfLines(s->appDir + QStringLiteral("conf/org.conf")), text(senderId));
  if (!key) return -2;
  // Kept normalised so the header, the proof and the seal's associated data all carry the same
  // form of the ID.
  s->sender = NormalisedId(text(senderId));
  s->key = *key;
  s->request = Request{s->sender, {}, {}};
  s->answer = Answer{QString::fromLatin1(kNoExchange), {}, {}};
  s->inTransaction = true;
  return 1;
}

// Keys are trimmed and upper-cased, so "wyz_method" and "WYZ_METHOD" set the same value; a
// repeated key replaces the earlier value. Values set before Cms_Init_TX are discarded by it.
extern "C" int32_t Cms_Set(int32_t handle, const char* key, const char* value) {
  std::lock_guard lock(g_mutex);
  Session* s = find(handle);
  if (!s) return -1;
  const QString k = text(key).trimmed().toUpper();
  if (k.isEmpty()) return -2;
  s->request.params.insert(k, text(value));
  return 1;
}

extern "C" int32_t Cms_SetFile_Encrypt(int32_t handle, const char* key, const char* path, int32_t encrypt) {
  std::lock_guard lock(g_mutex);
  Session* s = find(handle);
  if (!s) return -1;
  if (!s->inTransaction) return -2;
  if (encrypt != 1) return -4;  // the server takes sealed files only
  QFile f(text(path));
  if (!f.open(QIODevice::ReadOnly)) return -3;
  const QByteArray plain = f.readAll();
  // readAll reports a read failure only through error(), so a partly read file is never sealed.
  if (f.error() != QFileDevice::NoError) return -3;
  s->request.data = Seal(plain, s->key, s->sender);
  // Replaces any data set earlier in the transaction; an empty seal is reported as unreadable.
  return s->request.data.isEmpty() ? -3 : 1;
}

// Opens the last answer's data, writes it atomically and, after a DOWNLOAD, confirms its arrival
// with a RECEIVED exchange; returns the plain size, e.g. 2048 for a 2048-byte file.
extern "C" int32_t Cms_SaveFile_Encrypt(int32_t handle, const char* key, const char* path, int32_t encrypt) {
  std::lock_guard lock(g_mutex);
  Session* s = find(handle);
  if (!s) return -1;
  if (s->answer.data.isEmpty()) return -2;
  const auto plain = Open(s->answer.data, s->key, s->sender);
  if (!plain) return -3;
  const QString target = text(path);
  if (!orvan::WriteFileAtomically(target, *plain)) return -4;
  if (s->request.params.value(QStringLiteral("WYZ_METHOD")) == QLatin1String("DOWNLOAD")) {
    // Only a file stored here leaves the server's waiting files; without the
    // server's note of it the file is not kept, and comes again next time.
    Session note = *s;
    note.request.params = {{QStringLiteral("WYZ_TXNAME"), QStringLiteral("FILE")},
                           {QStringLiteral("WYZ_METHOD"), QStringLiteral("RECEIVED")},
                           {QStringLiteral("WYZ_FILE"), s->answer.params.value(QStringLiteral("WYZ_FILE"))}};
    // RECEIVED carries no body, so its proof covers a length of 0.
    note.request.data.clear();
    if (exchange(note).code != QLatin1String(kDone)) {
      // The server still lists the file as waiting, so the copy here is removed too and both sides
      // stay in step.
      QFile::remove(target);
      return -5;
    }
  }
  return int32_t(plain->size());
}

// g_mutex is held only for the lookup; the exchange itself runs without it, so a slow server does
// not hold up calls on other handles.
extern "C" int32_t Cms_TX(int32_t handle) {
  Session* s = nullptr;
  {
    std::lock_guard lock(g_mutex);
    s = find(handle);
    if (!s) return -1;
    if (!s->inTransaction) return -2;
  }
  s->answer = exchange(*s);
  // Only 9001 and 9002 count as no answer; every server code, 1001 to 1007 included, gives 1.
  const bool answered = s->answer.code != QLatin1String(kUnreachable) && s->answer.code != QLatin1String(kNotUnderstood);
  return answered ? 1 : -3;
}

extern "C" const char* Cms_ResCode(int32_t handle) {
  std::lock_guard lock(g_mutex);
  Session* s = find(handle);
  if (!s) return "";
  // Rebuilt on each call; the pointer stays valid until the next Cms_ResCode on this handle or
  // Cms_Final.
  s->codeText = s->answer.code.toLatin1();
  return s->codeText.constData();
}

extern "C" const char* Cms_Response(int32_t handle, const char* key, int32_t index) {
  std::lock_guard lock(g_mutex);
  Session* s = find(handle);
  if (!s) return "";
  // The key is matched in the same trimmed capitals form as Cms_Set; a missing value gives "".
  s->responseText = orvan::cp949::encode(s->answer.params.value(text(key).trimmed().toUpper()));
  return s->responseText.constData();
}

extern "C" void Cms_Final(int32_t handle) {
  std::lock_guard lock(g_mutex);
  // Erasing an unknown handle does nothing.
  g_sessions.erase(handle);
}
