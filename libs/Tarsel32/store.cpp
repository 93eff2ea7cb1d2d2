#include "store.h"
#include "platform/atomicfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>

#include <curl/curl.h>

namespace tarsel {
namespace {

class MailboxStore : public Store {
 public:
  explicit MailboxStore(QString root) : root_(std::move(root)) {}

  bool list(const QString& dir, QStringList& names, bool folders) override {
    names.clear();
    QDir d(root_ + dir);
    if (!d.exists()) return true;
    for (const QFileInfo& fi : d.entryInfoList((folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot, QDir::Name))
      names << fi.fileName();
    return true;
  }

  bool get(const QString& path, QByteArray& data) override {
    QFile f(root_ + path);
    if (!f.open(QIODevice::ReadOnly)) {
      fail(Failure::Transfer, QStringLiteral("%1: %2").arg(f.fileName(), f.errorString()));
      return false;
    }
    data = f.readAll();
    return true;
  }

  bool put(const QString& path, const QByteArray& data) override {
    const QString file = root_ + path;
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
      fail(Failure::Unreachable, QStringLiteral("%1: 폴더를 만들 수 없습니다").arg(QFileInfo(file).absolutePath()));
      return false;
    }
    QString error;
    if (!orvan::WriteFileAtomically(file, data, &error)) {
      fail(Failure::Transfer, error);
      return false;
    }
    return true;
  }

  bool move(const QString& from, const QString& to) override {
    const QString target = root_ + to;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::rename(root_ + from, target)) {
      fail(Failure::Transfer, QStringLiteral("%1 → %2: 옮길 수 없습니다").arg(root_ + from, target));
      return false;
    }
    return true;
  }

 private:
  QString root_;
};

size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * n));
  return size * n;
}

struct Upload {
  const QByteArray* data;
  qsizetype at = 0;
};

size_t feed(char* buffer, size_t size, size_t n, void* user) {
  auto* u = static_cast<Upload*>(user);
  const qsizetype count = std::min<qsizetype>(static_cast<qsizetype>(size * n), u->data->size() - u->at);
  memcpy(buffer, u->data->constData() + u->at, static_cast<size_t>(count));
  u->at += count;
  return static_cast<size_t>(count);
}

class CurlList {
 public:
  ~CurlList() { curl_slist_free_all(list_); }
  void add(const QByteArray& command) { list_ = curl_slist_append(list_, command.constData()); }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// One easy handle for the whole exchange, so that every step reuses the
// connection and its login.
class NetworkStore : public Store {
 public:
  NetworkStore(const OperatorSettings& s, const QString& loginId, const QByteArray& password, NetworkPrompts prompts)
      : settings_(s), user_(loginId.toUtf8()), password_(password), prompts_(std::move(prompts)) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    curl_ = curl_easy_init();
    const bool sftp = s.backend == OperatorSettings::Sftp;
    QString base = s.remoteDir;
    if (!base.startsWith(QLatin1Char('/'))) base.prepend(QLatin1Char('/'));
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    base_ = base + loginId + QLatin1Char('/');
    origin_ = QByteArray(sftp ? "sftp://" : "ftp://") + QUrl::toAce(s.host) +
              (s.port > 0 ? ":" + QByteArray::number(s.port) : QByteArray());
  }
  ~NetworkStore() override {
    if (curl_) curl_easy_cleanup(curl_);
  }

  bool list(const QString& dir, QStringList& names, bool /*folders*/) override {
    names.clear();
    QByteArray body;
    prepare(url(dir + QLatin1Char('/')));
    curl_easy_setopt(curl_, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl_);
    // A folder the operator has not made yet holds nothing.
    if (rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FTP_COULDNT_RETR_FILE)
      return true;
    if (!check(rc)) return false;
    for (QByteArray line : body.split('\n')) {
      line = line.trimmed();
      if (line.isEmpty() || line == "." || line == "..") continue;
      const int slash = line.lastIndexOf('/');  // some servers answer NLST with paths
      names << QString::fromUtf8(slash >= 0 ? line.mid(slash + 1) : line);
    }
    names.sort();
    return true;
  }

  bool get(const QString& path, QByteArray& data) override {
    data.clear();
    prepare(url(path));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &data);
    return check(curl_easy_perform(curl_));
  }

  bool put(const QString& path, const QByteArray& data) override {
    // Uploaded under a hidden name and renamed when complete, so that the
    // operator never picks up half a file.
    const QString dir = path.section(QLatin1Char('/'), 0, -2);
    const QString name = path.section(QLatin1Char('/'), -1);
    const QString part = dir + QStringLiteral("/.") + name + QStringLiteral(".part");
    Upload upload{&data};
    prepare(url(part));
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, feed);
    curl_easy_setopt(curl_, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_easy_setopt(curl_, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    if (check(curl_easy_perform(curl_)) && move(part, path)) return true;
    // Half a file left on the server would stay there for ever (and keep a
    // full disk full); removed where the server still lets us.
    removeQuietly(part);
    return false;
  }

  bool move(const QString& from, const QString& to) override {
    const bool sftp = settings_.backend == OperatorSettings::Sftp;
    CurlList commands;
    // Run after changing into the login's folder (FTP) or with absolute
    // paths (SFTP); "*" lets an existing folder pass.
    QString folder;
    for (const QString& part : to.section(QLatin1Char('/'), 0, -2).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      folder += (folder.isEmpty() ? QString() : QStringLiteral("/")) + part;
      commands.add(sftp ? QByteArray("*mkdir " + quoted(base_ + folder)) : QByteArray("*MKD " + folder.toUtf8()));
    }
    if (sftp) {
      commands.add("*rm " + quoted(base_ + to));
      commands.add("rename " + quoted(base_ + from) + ' ' + quoted(base_ + to));
    } else {
      commands.add("*DELE " + to.toUtf8());
      commands.add("RNFR " + from.toUtf8());
      commands.add("RNTO " + to.toUtf8());
    }
    prepare(url(QString()));
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, sftp ? CURLOPT_QUOTE : CURLOPT_POSTQUOTE, commands.get());
    return check(curl_easy_perform(curl_));
  }

 private:
  static QByteArray quoted(const QString& path) { return '"' + path.toUtf8() + '"'; }

  enum class HostKey { Unchecked, Known, NotTrusted, Changed };

  static QString keyTypeName(curl_khtype type) {
    switch (type) {
      case CURLKHTYPE_RSA1: return QStringLiteral("ssh-rsa1");
      case CURLKHTYPE_RSA: return QStringLiteral("ssh-rsa");
      case CURLKHTYPE_DSS: return QStringLiteral("ssh-dss");
      case CURLKHTYPE_ECDSA: return QStringLiteral("ecdsa-sha2");
      case CURLKHTYPE_ED25519: return QStringLiteral("ssh-ed25519");
      default: return QStringLiteral("unknown");
    }
  }

  // Every connection of the store meets the server's key here. A key the
  // file does not know is shown to the person at the keyboard once per
  // store; a changed key is refused without asking, as it may be an
  // impostor.
  static int onHostKey(CURL*, const struct curl_khkey*, const struct curl_khkey* found, enum curl_khmatch match,
                       void* self) {
    auto* store = static_cast<NetworkStore*>(self);
    const QByteArray blob = found->len ? QByteArray(found->key, qsizetype(found->len))
                                       : QByteArray::fromBase64(QByteArray(found->key));
    store->fingerprint_ = KeyFingerprint(blob);
    store->server_ = store->settings_.port > 0 && store->settings_.port != 22
                         ? QStringLiteral("[%1]:%2").arg(store->settings_.host).arg(store->settings_.port)
                         : store->settings_.host;
    switch (match) {
      case CURLKHMATCH_OK:
        store->hostKey_ = HostKey::Known;
        return CURLKHSTAT_FINE;
      case CURLKHMATCH_MISMATCH:
        store->hostKey_ = HostKey::Changed;
        return CURLKHSTAT_REJECT;
      default:
        break;
    }
    if (store->hostKey_ == HostKey::Unchecked && store->prompts_.trustHostKey &&
        store->prompts_.trustHostKey(store->server_, keyTypeName(found->keytype), store->fingerprint_)) {
      store->hostKey_ = HostKey::Known;
      return CURLKHSTAT_FINE_ADD_TO_FILE;
    }
    // Accepted earlier in this store but not found in the file (it could
    // not be written): still trusted for this exchange.
    if (store->hostKey_ == HostKey::Known) return CURLKHSTAT_FINE;
    store->hostKey_ = HostKey::NotTrusted;
    return CURLKHSTAT_REJECT;
  }

  // A failure already recorded stays the one reported.
  void removeQuietly(const QString& relative) {
    const Failure failure = failure_;
    const QString error = error_;
    const bool sftp = settings_.backend == OperatorSettings::Sftp;
    CurlList commands;
    commands.add(sftp ? QByteArray("rm " + quoted(base_ + relative)) : QByteArray("DELE " + relative.toUtf8()));
    prepare(url(QString()));
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, sftp ? CURLOPT_QUOTE : CURLOPT_POSTQUOTE, commands.get());
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, static_cast<long>(qMax(1, settings_.timeoutSeconds)));
    curl_easy_perform(curl_);
    failure_ = failure;
    error_ = error;
  }

  QByteArray url(const QString& relative) const {
    QByteArray u = origin_;
    const QString path = base_ + relative;
    for (const QString& part : path.split(QLatin1Char('/')))
      if (!part.isEmpty()) u += '/' + QUrl::toPercentEncoding(part);
    if (relative.isEmpty() || relative.endsWith(QLatin1Char('/'))) u += '/';
    return u;
  }

  void prepare(const QByteArray& u) {
    curl_easy_reset(curl_);
    url_ = u;
    curl_easy_setopt(curl_, CURLOPT_URL, url_.constData());
    curl_easy_setopt(curl_, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password_.constData());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.timeoutSeconds));
    // A stalled line ends the step instead of blocking the window forever.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.timeoutSeconds));
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
    errorBuffer_[0] = 0;
    if (settings_.backend == OperatorSettings::Sftp) {
      if (!settings_.keyFile.isEmpty()) {
        // With a key file the stored password is never offered as a login
        // password: it is not the key's passphrase, and a server that also
        // takes passwords would log in by the wrong means.
        curl_easy_setopt(curl_, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_AGENT));
        keyFile_ = settings_.keyFile.toLocal8Bit();
        curl_easy_setopt(curl_, CURLOPT_SSH_PRIVATE_KEYFILE, keyFile_.constData());
        if (QFileInfo::exists(settings_.keyFile + QStringLiteral(".pub"))) {
          publicKeyFile_ = (settings_.keyFile + QStringLiteral(".pub")).toLocal8Bit();
          curl_easy_setopt(curl_, CURLOPT_SSH_PUBLIC_KEYFILE, publicKeyFile_.constData());
        }
        if (!passphraseAsked_ && KeyNeedsPassphrase(settings_.keyFile)) {
          passphraseAsked_ = true;
          const std::optional<QByteArray> given =
              prompts_.keyPassphrase ? prompts_.keyPassphrase(settings_.keyFile) : std::nullopt;
          passphraseMissing_ = !given;
          passphrase_ = given.value_or(QByteArray());
        }
        if (!passphrase_.isEmpty()) curl_easy_setopt(curl_, CURLOPT_KEYPASSWD, passphrase_.constData());
      } else {
        curl_easy_setopt(curl_, CURLOPT_SSH_AUTH_TYPES,
                         static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD | CURLSSH_AUTH_AGENT));
      }
      const QString known = settings_.knownHosts.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts")
                                                           : settings_.knownHosts;
      QDir().mkpath(QFileInfo(known).absolutePath());
      knownHosts_ = known.toLocal8Bit();
      curl_easy_setopt(curl_, CURLOPT_SSH_KNOWNHOSTS, knownHosts_.constData());
      curl_easy_setopt(curl_, CURLOPT_SSH_KEYFUNCTION, onHostKey);
      curl_easy_setopt(curl_, CURLOPT_SSH_KEYDATA, this);
    } else {
      curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
      curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
      if (!settings_.caFile.isEmpty()) {
        caFile_ = settings_.caFile.toLocal8Bit();
        curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile_.constData());
      }
    }
  }

  bool check(CURLcode rc) {
    if (rc == CURLE_OK) return true;
    // The clerk reads what kind of failure it was and what to look at; the
    // transport's own words (and the hidden work file they may name) go to
    // the log only.
    const QString detail = QStringLiteral("%1 (%2)").arg(
        QString::fromUtf8(errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(rc)), QString::fromUtf8(url_));
    switch (rc) {
      case CURLE_LOGIN_DENIED:
        if (passphraseMissing_)
          fail(Failure::LoginDenied,
               QStringLiteral("키 파일 %1의 암호를 입력하지 않아 로그인하지 못했습니다. 송수신을 다시 하여 암호를 입력하거나, "
                              "키를 SSH 에이전트에 등록하십시오.")
                   .arg(settings_.keyFile),
               detail);
        else
          fail(Failure::LoginDenied,
               settings_.keyFile.isEmpty()
                   ? QStringLiteral("중계 서버가 로그인을 거부했습니다. 사용자 ID와 비밀번호를 확인하십시오.")
                   : QStringLiteral("중계 서버가 로그인을 거부했습니다. 사용자 ID와 키 파일, 키 파일의 암호를 확인하십시오."),
               detail);
        break;
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT:
      case CURLE_OPERATION_TIMEDOUT:
        fail(Failure::Unreachable,
             QStringLiteral("중계 서버에 연결할 수 없습니다. 서버 주소와 포트, 네트워크 연결을 확인하십시오."), detail);
        break;
      case CURLE_PEER_FAILED_VERIFICATION:
        if (settings_.backend != OperatorSettings::Sftp)
          fail(Failure::Unreachable,
               QStringLiteral("중계 서버의 인증서를 신뢰할 수 없습니다. 인증서(CA 파일) 설정을 확인하십시오."), detail);
        else if (hostKey_ == HostKey::Changed)
          fail(Failure::Unreachable,
               QStringLiteral("경고: 중계 서버 %1의 호스트 키가 저장된 키와 다릅니다 (지금 받은 키의 지문 %2). 서버가 바뀌었거나 "
                              "다른 서버가 중계 서버를 가장하고 있을 수 있으므로 접속하지 않았습니다. 중계 서버 관리자에게 "
                              "새 지문을 확인한 뒤 known_hosts 파일(%3)에서 이 서버의 줄을 지우십시오.")
                   .arg(server_, fingerprint_, QString::fromLocal8Bit(knownHosts_)),
               detail);
        else if (hostKey_ == HostKey::NotTrusted)
          fail(Failure::Unreachable,
               QStringLiteral("처음 접속하는 중계 서버 %1의 호스트 키(지문 %2)를 승인하지 않아 접속하지 않았습니다. 중계 서버 "
                              "관리자에게 받은 지문과 같은지 확인한 뒤 송수신 창에서 다시 접속하여 승인하십시오.")
                   .arg(server_, fingerprint_),
               detail);
        else
          fail(Failure::Unreachable,
               QStringLiteral("중계 서버의 호스트 키를 확인할 수 없습니다. known_hosts 설정(%1)을 확인하십시오.")
                   .arg(QString::fromLocal8Bit(knownHosts_)),
               detail);
        break;
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_USE_SSL_FAILED:
      case CURLE_SSH:
        fail(Failure::Unreachable, QStringLiteral("중계 서버와 보안 연결을 맺지 못했습니다. 서버 설정을 확인하십시오."),
             detail);
        break;
      case CURLE_REMOTE_DISK_FULL:
        fail(Failure::Transfer, QStringLiteral("중계 서버의 디스크가 가득 찼습니다. 중계 서버 관리자에게 알리십시오."),
             detail);
        break;
      case CURLE_SEND_ERROR:
      case CURLE_RECV_ERROR:
      case CURLE_PARTIAL_FILE:
      case CURLE_GOT_NOTHING:
        fail(Failure::Transfer, QStringLiteral("중계 서버와의 연결이 끊어졌습니다. 잠시 후 다시 하십시오."), detail);
        break;
      default:
        fail(Failure::Transfer, QStringLiteral("중계 서버와 파일을 주고받지 못했습니다."), detail);
        break;
    }
    return false;
  }

  OperatorSettings settings_;
  QByteArray user_, password_, origin_, url_, knownHosts_, caFile_, keyFile_, publicKeyFile_, passphrase_;
  NetworkPrompts prompts_;
  HostKey hostKey_ = HostKey::Unchecked;
  QString server_, fingerprint_;
  bool passphraseAsked_ = false, passphraseMissing_ = false;
  QString base_;
  CURL* curl_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::unique_ptr<Store> OpenMailbox(const QString& root, const QString& loginId) {
  QString r = QDir::cleanPath(root);
  if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
  return std::make_unique<MailboxStore>(r + loginId + QLatin1Char('/'));
}

std::unique_ptr<Store> OpenNetwork(const OperatorSettings& settings, const QString& loginId, const QByteArray& password,
                                   NetworkPrompts prompts) {
  return std::make_unique<NetworkStore>(settings, loginId, password, std::move(prompts));
}

QString KeyFingerprint(const QByteArray& keyBlob) {
  return QStringLiteral("SHA256:") +
         QString::fromLatin1(QCryptographicHash::hash(keyBlob, QCryptographicHash::Sha256)
                                 .toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

bool KeyNeedsPassphrase(const QString& keyFile) {
  QFile f(keyFile);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = f.read(1 << 16);
  if (text.contains("ENCRYPTED")) return true;  // "Proc-Type: 4,ENCRYPTED", "BEGIN ENCRYPTED PRIVATE KEY"
  const QByteArray begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
  const qsizetype from = text.indexOf(begin);
  if (from < 0) return false;
  const qsizetype to = text.indexOf("-----END", from + begin.size());
  const QByteArray body = QByteArray::fromBase64(text.mid(from + begin.size(), to < 0 ? -1 : to - from - begin.size()));
  // "openssh-key-v1\0", then the cipher's name as a length-prefixed string.
  const QByteArray magic("openssh-key-v1\0", 15);
  if (!body.startsWith(magic) || body.size() < magic.size() + 4) return false;
  const quint32 n = qFromBigEndian<quint32>(body.constData() + magic.size());
  const QByteArray cipher = body.mid(magic.size() + 4, qsizetype(qMin<quint32>(n, 64)));
  return cipher != "none";
}

}  // namespace tarsel
