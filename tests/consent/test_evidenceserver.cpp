// The upload over HTTPS to the evidence server, started on loopback with a
// certificate it makes; verification stays on throughout.
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "consent/evidencetest.h"
#include "core.h"

namespace orvan {
namespace {

// Runs the evidence server as a child process on loopback and drives it two ways: through the
// client library's calls, and through raw HTTP requests built by hand so each case can set its own
// proof, key, sender and body length. SetUp starts the server on port 0, reads the URL it prints
// on its first output line, and writes that URL into the client configuration, so every test
// depends on SetUp having found a port. The helpers build a request, sign it with a key at a
// chosen time, send its bytes over TLS whose only CA is the server's own certificate, and read
// back the HTTP status and result code. The store folder under home() is shared by server and
// test: tests look there for what was held, waiting or delivered.
class EvidenceServerTest : public test::EvidenceTest {
 protected:
  void SetUp() override {
    EvidenceTest::SetUp();
    institution(1, QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("제출"));
    a = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("100"), QStringLiteral("A1"),
                QStringLiteral("800101"));
    evidence(a, QStringLiteral("1"), QStringLiteral("C001_26_A1.jpg"), QByteArray(3000, 'x'));
    registerKey();
    // The server's key file has a single entry, SEND01 to KEY1, so proofs made with KEY2 or for
    // SEND02 have no matching key.
    writeFile(QStringLiteral("server/keys.conf"), "SEND01=KEY1\r\n");
    // Port 0 lets the server take a free port, which is then known only from the URL it prints.
    // The idle limit of 2 seconds keeps the idle-connection test short.
    server_.setProgram(qEnvironmentVariable("ORVAN_STAGE_DIR") + QStringLiteral("/evidenceserver"));
    server_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--folder"),
                          home() + QStringLiteral("server/store"), QStringLiteral("--keys"),
                          home() + QStringLiteral("server/keys.conf"), QStringLiteral("--cert"),
                          home() + QStringLiteral("server/server.pem"), QStringLiteral("--key"),
                          home() + QStringLiteral("server/server.key"), QStringLiteral("--idle-seconds"),
                          QStringLiteral("2")});
    server_.start();
    ASSERT_TRUE(server_.waitForStarted(10000));
    QByteArray first;
    while (!first.contains('\n') && server_.waitForReadyRead(20000)) first += server_.readAllStandardOutput();
    // The first output line must carry the listening URL; if it does not, the assertion prints
    // stdout and stderr to show why the server did not come up.
    const auto m = QRegularExpression(QStringLiteral("(https://127\\.0\\.0\\.1:\\d+/webapi)")).match(QString::fromLatin1(first));
    ASSERT_TRUE(m.hasMatch()) << first.toStdString() << server_.readAllStandardError().toStdString();
    url_ = m.captured(1);
    // Points the library's configuration at this run's port; every test that calls the library
    // relies on it.
    writeFile(QStringLiteral("conf/wyznet.conf"), ("url=" + url_ + "\r\ntest_url=" + url_ + "\r\n").toUtf8());
    // The raw-socket helpers connect by port alone, taken back out of the URL.
    port_ = quint16(QUrl(url_).port());
  }
  void TearDown() override {
    // Killed, then waited for, so the process has ended before the base TearDown runs.
    server_.kill();
    server_.waitForFinished(5000);
    EvidenceTest::TearDown();
  }
  void trustServer() {
    // QFile::copy does not overwrite, so any earlier CA file is removed first; with the server's
    // certificate as CA the library's TLS check can pass, and without it the upload fails with
    // 9001.
    QFile::remove(home() + QStringLiteral("conf/evidence-ca.pem"));
    ASSERT_TRUE(QFile::copy(home() + QStringLiteral("server/server.pem"), home() + QStringLiteral("conf/evidence-ca.pem")));
  }
  QStringList held() const {
    // Uploads from SEND01 of type KQ110 are looked for in this folder; an empty list means nothing
    // was held.
    return QDir(home() + QStringLiteral("server/store/SEND01/received/KQ110")).entryList(QDir::Files);
  }

  // A TLS connection to the server that trusts its certificate.
  std::unique_ptr<QSslSocket> connectToServer() {
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration tls = socket->sslConfiguration();
    // The server's certificate replaces the CA list, so the handshake can succeed only against
    // this server.
    tls.setCaCertificates(QSslCertificate::fromPath(home() + QStringLiteral("server/server.pem")));
    socket->setSslConfiguration(tls);
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port_);
    // The name checked against the certificate is localhost, not the address dialled.
    socket->setPeerVerifyName(QStringLiteral("localhost"));
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a void function; after a
    // failed handshake the socket is still returned and the caller's own checks fail.
    EXPECT_TRUE(socket->waitForEncrypted(10000)) << socket->errorString().toStdString();
    return socket;
  }
  // The bytes of one request as the client library sends it.
  static QByteArray requestBytes(const kelvox::Request& r) {
    // Content-Length is taken from r.length, not from the size of r.data, so a test can announce a
    // large body and send little or none of it. The proof header is left out when the proof is
    // null, which gives the unproven cases.
    return "POST /webapi HTTP/1.1\r\nHost: 127.0.0.1\r\n" + QByteArray(kelvox::kSenderHeader) + ": " +
           r.sender.toLatin1() + "\r\n" + kelvox::kParamsHeader + ": " + kelvox::EncodeParams(r.params) + "\r\n" +
           (r.proof.isNull() ? QByteArray() : kelvox::kProofHeader + QByteArray(": ") + r.proof + "\r\n") +
           "Content-Length: " + QByteArray::number(r.length) + "\r\n\r\n" + r.data;
  }
  // The status line's code and the answer's result code.
  std::pair<int, QByteArray> send(const QByteArray& bytes) {
    auto socket = connectToServer();
    socket->write(bytes);
    QByteArray answer;
    // Reads until the server closes or stays silent for 10 seconds.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(10000))
      answer += socket->readAll();
    // Catches bytes that arrived together with the close.
    answer += socket->readAll();
    const auto m = QRegularExpression(QStringLiteral("^HTTP/1.1 (\\d+)")).match(QString::fromLatin1(answer));
    const auto code = QRegularExpression(QStringLiteral("X-Wyz-Rescode: (\\d+)")).match(QString::fromLatin1(answer));
    // A missing status line gives 0 and a missing X-Wyz-Rescode header an empty code; refused
    // requests are expected to carry no result code.
    return {m.hasMatch() ? m.captured(1).toInt() : 0, code.captured(1).toLatin1()};
  }
  static kelvox::Request request(const char* method, const char* file, const char* type = "") {
    kelvox::Request r{QStringLiteral("SEND01"),
                      {{QStringLiteral("WYZ_TXNAME"), QStringLiteral("FILE")},
                       {QStringLiteral("WYZ_METHOD"), QString::fromLatin1(method)}},
                      {},
                      {},
                      0};
    // An empty file or type is left out of the parameters instead of being sent empty; the test
    // looks only at the first character.
    if (*file) r.params.insert(QStringLiteral("WYZ_FILE"), QString::fromLatin1(file));
    if (*type) r.params.insert(QStringLiteral("WYZ_FILE_TYPE"), QString::fromLatin1(type));
    return r;
  }
  static kelvox::Request proven(kelvox::Request r, const char* key, qint64 shift = 0) {
    // The proof is made over the request as it stands, with the given key and the current time
    // moved by shift seconds: -600 gives a proof ten minutes old.
    r.proof = kelvox::MakeProof(r, QString::fromLatin1(key), QDateTime::currentSecsSinceEpoch() + shift);
    return r;
  }
  // The server's peak memory, from the kernel's account of it.
  qint64 serverPeakKiB() const {
    // Linux only: VmHWM in /proc/<pid>/status is the process's peak resident size in kB. Returns
    // -1 when the file cannot be read or has no such line.
    QFile f(QStringLiteral("/proc/%1/status").arg(server_.processId()));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const auto m = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
  }

  QProcess server_;
  QString url_;
  quint16 port_ = 0;
  SelectedConsent a;
};

// The one message a failed upload must add to the prompter, once per attempt.
const QString kFailed = QStringLiteral("증빙자료 전송에 실패 하였습니다.\r\n고객센터에 문의하십시오.");

TEST_F(EvidenceServerTest, TheServerHoldsWhatOpensToTheUploadFile) {
  trustServer();
  // The upload needs the CA file; without trustServer it fails as in the untrusted case below.
  ASSERT_TRUE(UploadSelectedEvidence(*dm_, {a}));
  ASSERT_EQ(held().size(), 1);
  const QString name = held().first();
  QFile f(home() + QStringLiteral("server/store/SEND01/received/KQ110/") + name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // What the server keeps is sealed: opened with KEY1 for SEND01 it must equal the upload file
  // left in AUTHTEMP under the same name.
  EXPECT_EQ(kelvox::Open(f.readAll(), QStringLiteral("KEY1"), QStringLiteral("SEND01")),
            readFile(QStringLiteral("AUTHTEMP/") + name));
  // A state starting A1:1:, against A1:0: after a failed upload.
  EXPECT_EQ(states().first().left(5), QStringLiteral("A1:1:"));

  // Files the server holds for the sender come down one by one.
  writeFile(QStringLiteral("server/store/SEND01/waiting/KQ410/REQ1.dat"), "request one");
  const QString found = EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01"));
  EXPECT_EQ(found, QStringLiteral("REQ1.dat"));
  EXPECT_EQ(EvidenceDownload(found, home() + QStringLiteral("AUTHTEMP"), home(), QStringLiteral("SEND01")),
            QStringLiteral("0000"));
  EXPECT_EQ(readFile(QStringLiteral("AUTHTEMP/REQ1.dat")), QByteArray("request one"));
  // Once downloaded the file is no longer listed, and search answers with an error code instead of
  // a name.
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01")), QStringLiteral("ERR04=1004"));
}

TEST_F(EvidenceServerTest, AWrongKeyOrAnUntrustedServerChangesNothing) {
  // Each case pairs a cause of failure with the code search must report for it.
  const struct {
    const char* why;
    bool trusted;
    const char* key;
    const char* code;
  } cases[] = {
      {"untrusted certificate", false, "KEY1", "9001"},
      {"wrong key", true, "KEY2", "1007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts without a CA file and rebuilds org.conf with its own key, so the first case
    // cannot leave state for the second.
    QFile::remove(home() + QStringLiteral("conf/evidence-ca.pem"));
    if (c.trusted) trustServer();
    QFile::remove(home() + QStringLiteral("conf/org.conf"));
    ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("SEND01"), QString::fromLatin1(c.key)));
    const int before = int(prompter_.texts().size());
    EXPECT_FALSE(UploadSelectedEvidence(*dm_, {a}));
    EXPECT_EQ(prompter_.texts().mid(before), QStringList{kFailed});
    // The failure leaves the send state at 0.
    EXPECT_EQ(states(), QStringList{QStringLiteral("A1:0:")});
    EXPECT_TRUE(held().isEmpty());
    EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01")),
              QStringLiteral("ERR04=") + QLatin1String(c.trusted ? "1007" : "9001"));
  }
  // The library's log says why the server was refused, never the key.
  const QByteArray log = readFile(QStringLiteral("conf/log/kelvox_") +
                                  QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
  EXPECT_TRUE(log.contains("UPLOAD KQ110")) << log.toStdString();
  EXPECT_TRUE(log.contains("-> 9001 (SSL certificate problem")) << log.toStdString();
  // Matching on KEY covers both KEY1 and KEY2, so no key may be written to the log.
  EXPECT_FALSE(log.contains("KEY"));
}

TEST_F(EvidenceServerTest, OnlyTheHolderOfTheKeyListsFetchesOrClosesWaitingFiles) {
  const QString waiting = QStringLiteral("server/store/SEND01/waiting/KQ410/REQ1.dat");
  writeFile(waiting, "request one");
  // Nine requests that must each get 401: no proof, a proof made with KEY2, one 600 seconds old,
  // and ones whose sender or method was changed after signing, so the proof no longer fits the
  // request sent.
  const struct {
    const char* why;
    kelvox::Request request;
  } refused[] = {
      {"search without proof", request("SEARCH", "", "KQ410")},
      {"download without proof", request("DOWNLOAD", "REQ1.dat")},
      {"received without proof", request("RECEIVED", "REQ1.dat")},
      {"search with a wrong key", proven(request("SEARCH", "", "KQ410"), "KEY2")},
      {"download with a wrong key", proven(request("DOWNLOAD", "REQ1.dat"), "KEY2")},
      {"received with a wrong key", proven(request("RECEIVED", "REQ1.dat"), "KEY2")},
      {"received with a stale proof", proven(request("RECEIVED", "REQ1.dat"), "KEY1", -600)},
      {"another sender's proof", [] {
         kelvox::Request r = proven(request("RECEIVED", "REQ1.dat"), "KEY1");
         r.sender = QStringLiteral("SEND02");
         return r;
       }()},
      {"a download's proof on a received", [] {
         kelvox::Request r = proven(request("DOWNLOAD", "REQ1.dat"), "KEY1");
         r.params[QStringLiteral("WYZ_METHOD")] = QStringLiteral("RECEIVED");
         return r;
       }()},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.why);
    // The file is read back after each refusal, so no refused request may close or change it.
    const auto [status, code] = send(requestBytes(c.request));
    EXPECT_EQ(status, 401);
    EXPECT_TRUE(code.isEmpty());
    EXPECT_EQ(readFile(waiting), QByteArray("request one"));
  }
  // No refused request may create the delivered folder.
  EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("server/store/SEND01/delivered")));

  // With the key the same requests are answered, each proof once.
  const QByteArray search = requestBytes(proven(request("SEARCH", "", "KQ410"), "KEY1"));
  // Replaying the same bytes is refused: a proof is accepted once.
  EXPECT_EQ(send(search), std::make_pair(200, QByteArray("0000")));
  EXPECT_EQ(send(search).first, 401);
  const QByteArray received = requestBytes(proven(request("RECEIVED", "REQ1.dat"), "KEY1"));
  EXPECT_EQ(send(received), std::make_pair(200, QByteArray("0000")));
  // The file is written again after being marked received, so the replayed RECEIVED has something
  // it could close; it must leave it as written.
  writeFile(waiting, "request again");
  EXPECT_EQ(send(received).first, 401);
  EXPECT_EQ(readFile(waiting), QByteArray("request again"));

  // The library proves its key by itself; a wrong key is told as such.
  trustServer();
  // The library signs its own requests; with KEY1 configured and the server trusted it finds the
  // rewritten REQ1.dat.
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01")), QStringLiteral("REQ1.dat"));
  QFile::remove(home() + QStringLiteral("conf/org.conf"));
  ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("SEND01"), QStringLiteral("KEY2")));
  // The same 1007 as the failed upload made with KEY2.
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01")), QStringLiteral("ERR04=1007"));
}

TEST_F(EvidenceServerTest, IdleAndOversizedConnectionsAreDroppedEarly) {
  // The key it made for itself is its owner's alone.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(home() + QStringLiteral("server/server.key")).constData(), &st), 0);
  // The server's private key file must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A connection that says nothing is closed (the test's server waits 2 s).
  {
    auto idle = connectToServer();
    QElapsedTimer clock;
    clock.start();
    while (idle->state() == QAbstractSocket::ConnectedState && clock.elapsed() < 15000) idle->waitForDisconnected(500);
    EXPECT_NE(idle->state(), QAbstractSocket::ConnectedState);
    EXPECT_LT(clock.elapsed(), 10000);
  }
  // A body beyond the largest upload is refused on its head.
  kelvox::Request huge = request("UPLOAD", "FB0110.dat", "KQ110");
  // 512 << 20 is 536870912 bytes announced and none sent; the signed head alone must be answered
  // with 413.
  huge.length = qint64(512) << 20;
  EXPECT_EQ(send(requestBytes(proven(huge, "KEY1"))).first, 413);

  // A body without a proof is refused before it is held: the server's
  // memory does not grow with what keeps arriving.
  const qint64 before = serverPeakKiB();
  // A value of -1 means /proc could not be read, which fails here rather than letting the memory
  // check pass by accident.
  ASSERT_GT(before, 0);
  kelvox::Request unproven = request("UPLOAD", "FB0110.dat", "KQ110");
  // 300 MiB is announced with no proof header; up to 100 MiB is then written in 1 MiB chunks,
  // stopping once the server closes.
  unproven.length = qint64(300) << 20;
  auto socket = connectToServer();
  socket->write(requestBytes(unproven));
  QByteArray answer;
  const QByteArray chunk(1 << 20, 'x');
  for (int i = 0; i < 100 && socket->state() == QAbstractSocket::ConnectedState; ++i) {
    socket->write(chunk);
    socket->waitForBytesWritten(2000);
    answer += socket->readAll();
  }
  while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(5000)) answer += socket->readAll();
  answer += socket->readAll();
  // This head is refused with 401, not 413, so the size announced is not what is refused here.
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 401")) << answer.left(100).toStdString();
  // Peak resident size may grow by under 32 MiB (32 * 1024 KiB), less than the 100 MiB the loop
  // can write.
  EXPECT_LT(serverPeakKiB() - before, 32 * 1024);
  EXPECT_TRUE(held().isEmpty());
}

}  // namespace
}  // namespace orvan
