/*
 * Provides the two ways upgrade files are read: a folder on disk or a URL reached through libcurl.
 * MakeSource picks one by the location's scheme; both copy "<product>/<name>" into the caller's
 * device, count bytes against the caller's limit and report a Fetch value that client.cpp turns
 * into a result code. FolderSource reads the file directly in 16 KiB chunks. CurlSource makes a
 * fresh easy handle per fetch, applies the protocol, certificate and timeout rules from its
 * SourcePolicy, and learns about oversize or failed writes through the Sink its write callback
 * fills in.
 */
#include "source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace zandor {
namespace {

class FolderSource : public UpgradeSource {
 public:
  explicit FolderSource(QString root) : root_(std::move(root)) {}

  // A missing product folder is Unreachable, a missing file inside it NotFound. The limit is
  // checked before each write, so a chunk that crosses it is never written: with limit 1024, a
  // 20000-byte file fails on its first 16384-byte read with nothing written.
  Fetch fetch(const QString& product, const QString& name, QIODevice& out, qint64 limit) override {
    const QDir dir(QDir(root_).filePath(product));
    if (!dir.exists()) return Fetch::Unreachable;
    QFile in(dir.filePath(name));
    if (!in.exists()) return Fetch::NotFound;
    if (!in.open(QIODevice::ReadOnly)) return Fetch::Interrupted;
    qint64 total = 0;
    char buf[16384];
    for (;;) {
      const qint64 n = in.read(buf, sizeof buf);
      if (n < 0) return Fetch::Interrupted;
      if (n == 0) break;
      total += n;
      if (total > limit) return Fetch::TooLarge;
      if (out.write(buf, n) != n) return Fetch::WriteFailed;
    }
    return Fetch::Ok;
  }

 private:
  QString root_;
};

// State shared between fetch and writeChunk through CURLOPT_WRITEDATA; the flags tell fetch why
// libcurl stopped.
struct Sink {
  QIODevice* out;
  qint64 limit;
  qint64 total = 0;
  bool tooLarge = false;
  bool writeFailed = false;
};

// Returning fewer bytes than offered makes libcurl abort the transfer with a write error; the flag
// records which limit or failure caused it.
size_t writeChunk(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<Sink*>(user);
  const qint64 n = qint64(size * count);
  s->total += n;
  if (s->total > s->limit) {
    s->tooLarge = true;
    return 0;
  }
  if (s->out->write(data, n) != n) {
    s->writeFailed = true;
    return 0;
  }
  return size_t(n);
}

class CurlSource : public UpgradeSource {
 public:
  CurlSource(QString base, SourcePolicy policy) : base_(std::move(base)), policy_(std::move(policy)) {
    // A function-local static, so curl_global_init runs once per process, on the first CurlSource
    // made.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    // The base gets a trailing "/" so appending "FB/MANIFEST.INI" forms a path below it.
    if (!base_.endsWith(QLatin1Char('/'))) base_ += QLatin1Char('/');
  }

  Fetch fetch(const QString& product, const QString& name, QIODevice& out, qint64 limit) override {
    // Product and name are percent-encoded, so a "/" in either cannot add a path segment.
    const QByteArray url = base_.toUtf8() + QUrl::toPercentEncoding(product) + '/' + QUrl::toPercentEncoding(name);
    CURL* curl = curl_easy_init();
    if (!curl) return Fetch::Unreachable;
    Sink sink{&out, limit};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // HTTP statuses of 400 and above become CURLE_HTTP_RETURNED_ERROR, with the status read below.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Where a source may lead: its own protocol, and on a redirect HTTPS only.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, policy_.allowHttp ? "https,http" : "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = QFile::encodeName(policy_.caFile);
    // An empty caFile leaves libcurl's default authorities in force.
    if (!policy_.caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    // Timeouts then work without signals, as libcurl requires in threaded programs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // A server that stops sending for half a minute has broken off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    const CURLcode rc = curl_easy_perform(curl);
    long http = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
    curl_easy_cleanup(curl);
    // The sink is checked first: its aborts surface from libcurl as a plain write error, which
    // would otherwise fall to Interrupted.
    if (sink.tooLarge) return Fetch::TooLarge;
    if (sink.writeFailed) return Fetch::WriteFailed;
    switch (rc) {
      case CURLE_OK: return Fetch::Ok;
      case CURLE_HTTP_RETURNED_ERROR:
        // Only 404 and 410 mean the file is absent; any other HTTP error counts as the source
        // being unreachable.
        return (http == 404 || http == 410) ? Fetch::NotFound : Fetch::Unreachable;
      case CURLE_REMOTE_FILE_NOT_FOUND:
      case CURLE_FILE_COULDNT_READ_FILE: return Fetch::NotFound;
      // Also the result of a redirect to a protocol the options above exclude.
      case CURLE_UNSUPPORTED_PROTOCOL: return Fetch::Refused;
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CACERT_BADFILE:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_ISSUER_ERROR: return Fetch::Certificate;
      case CURLE_URL_MALFORMAT:
      case CURLE_COULDNT_RESOLVE_PROXY:
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT:
      case CURLE_LOGIN_DENIED:
      case CURLE_REMOTE_ACCESS_DENIED:
      case CURLE_SSL_CONNECT_ERROR: return Fetch::Unreachable;
      default: return Fetch::Interrupted;
    }
  }

 private:
  QString base_;
  SourcePolicy policy_;
};

}  // namespace

std::unique_ptr<UpgradeSource> MakeSource(const QString& location, const SourcePolicy& policy) {
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
  const auto m = scheme.match(location);
  if (!m.hasMatch()) return std::make_unique<FolderSource>(location);
  const QString name = m.captured(1).toLower();
  // A file URL is turned into a local path for the folder source.
  if (name == QLatin1String("file")) return std::make_unique<FolderSource>(QUrl(location).toLocalFile());
  if (name == QLatin1String("https") || (name == QLatin1String("http") && policy.allowHttp))
    return std::make_unique<CurlSource>(location, policy);
  // Any other scheme, and "http" without allowHttp, gives no source.
  return nullptr;
}

}  // namespace zandor
