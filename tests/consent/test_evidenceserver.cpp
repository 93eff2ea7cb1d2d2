// The upload over HTTPS to the evidence server, started on loopback with a
// certificate it makes; verification stays on throughout.
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "consent/evidencetest.h"
#include "core.h"

namespace orvan {
namespace {

class EvidenceServerTest : public test::EvidenceTest {
 protected:
  void SetUp() override {
    EvidenceTest::SetUp();
    institution(1, QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("제출"));
    a = consent(QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("100"), QStringLiteral("A1"),
                QStringLiteral("800101"));
    evidence(a, QStringLiteral("1"), QStringLiteral("C001_26_A1.jpg"), QByteArray(3000, 'x'));
    registerKey();
    writeFile(QStringLiteral("server/keys.conf"), "SEND01=KEY1\r\n");
    server_.setProgram(qEnvironmentVariable("ORVAN_STAGE_DIR") + QStringLiteral("/evidenceserver"));
    server_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--folder"),
                          home() + QStringLiteral("server/store"), QStringLiteral("--keys"),
                          home() + QStringLiteral("server/keys.conf"), QStringLiteral("--cert"),
                          home() + QStringLiteral("server/server.pem"), QStringLiteral("--key"),
                          home() + QStringLiteral("server/server.key")});
    server_.start();
    ASSERT_TRUE(server_.waitForStarted(10000));
    QByteArray first;
    while (!first.contains('\n') && server_.waitForReadyRead(20000)) first += server_.readAllStandardOutput();
    const auto m = QRegularExpression(QStringLiteral("(https://127\\.0\\.0\\.1:\\d+/webapi)")).match(QString::fromLatin1(first));
    ASSERT_TRUE(m.hasMatch()) << first.toStdString() << server_.readAllStandardError().toStdString();
    url_ = m.captured(1);
    writeFile(QStringLiteral("conf/wyznet.conf"), ("url=" + url_ + "\r\ntest_url=" + url_ + "\r\n").toUtf8());
  }
  void TearDown() override {
    server_.kill();
    server_.waitForFinished(5000);
    EvidenceTest::TearDown();
  }
  void trustServer() {
    QFile::remove(home() + QStringLiteral("conf/evidence-ca.pem"));
    ASSERT_TRUE(QFile::copy(home() + QStringLiteral("server/server.pem"), home() + QStringLiteral("conf/evidence-ca.pem")));
  }
  QStringList held() const {
    return QDir(home() + QStringLiteral("server/store/SEND01/received/KQ110")).entryList(QDir::Files);
  }

  QProcess server_;
  QString url_;
  SelectedConsent a;
};

const QString kFailed = QStringLiteral("증빙자료 전송에 실패 하였습니다.\r\n고객센터에 문의하십시오.");

TEST_F(EvidenceServerTest, TheServerHoldsWhatOpensToTheUploadFile) {
  trustServer();
  ASSERT_TRUE(UploadSelectedEvidence(*dm_, {a}));
  ASSERT_EQ(held().size(), 1);
  const QString name = held().first();
  QFile f(home() + QStringLiteral("server/store/SEND01/received/KQ110/") + name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(kelvox::Open(f.readAll(), QStringLiteral("KEY1"), QStringLiteral("SEND01")),
            readFile(QStringLiteral("AUTHTEMP/") + name));
  EXPECT_EQ(states().first().left(5), QStringLiteral("A1:1:"));

  // Files the server holds for the sender come down one by one.
  writeFile(QStringLiteral("server/store/SEND01/waiting/KQ410/REQ1.dat"), "request one");
  const QString found = EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01"));
  EXPECT_EQ(found, QStringLiteral("REQ1.dat"));
  EXPECT_EQ(EvidenceDownload(found, home() + QStringLiteral("AUTHTEMP"), home(), QStringLiteral("SEND01")),
            QStringLiteral("0000"));
  EXPECT_EQ(readFile(QStringLiteral("AUTHTEMP/REQ1.dat")), QByteArray("request one"));
  EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01")), QStringLiteral("ERR04=1004"));
}

TEST_F(EvidenceServerTest, AWrongKeyOrAnUntrustedServerChangesNothing) {
  const struct {
    const char* why;
    bool trusted;
    const char* key;
    const char* code;
  } cases[] = {
      {"untrusted certificate", false, "KEY1", "9001"},
      {"wrong key", true, "KEY2", "1002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    QFile::remove(home() + QStringLiteral("conf/evidence-ca.pem"));
    if (c.trusted) trustServer();
    QFile::remove(home() + QStringLiteral("conf/org.conf"));
    ASSERT_TRUE(WriteEvidenceConf(QStringLiteral("SEND01"), QString::fromLatin1(c.key)));
    const int before = int(prompter_.texts().size());
    EXPECT_FALSE(UploadSelectedEvidence(*dm_, {a}));
    EXPECT_EQ(prompter_.texts().mid(before), QStringList{kFailed});
    EXPECT_EQ(states(), QStringList{QStringLiteral("A1:0:")});
    EXPECT_TRUE(held().isEmpty());
    EXPECT_EQ(EvidenceSearch(QStringLiteral("KQ410"), home(), QStringLiteral("SEND01")),
              QStringLiteral("ERR04=") + QLatin1String(c.trusted ? "1004" : "9001"));
  }
  // The library's log says why the server was refused, never the key.
  const QByteArray log = readFile(QStringLiteral("conf/log/kelvox_") +
                                  QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
  EXPECT_TRUE(log.contains("UPLOAD KQ110")) << log.toStdString();
  EXPECT_TRUE(log.contains("-> 9001 (SSL certificate problem")) << log.toStdString();
  EXPECT_FALSE(log.contains("KEY"));
}

}  // namespace
}  // namespace orvan
