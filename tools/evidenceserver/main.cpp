// evidenceserver: a small evidence server on the loopback interface for
// tests and demonstrations. It keeps the uploads it accepts, and hands out
// the files placed for a sender under <folder>/<sender>/waiting/<type>/.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>
#include <cstdio>

#include "certificate.h"
#include "server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Loopback HTTPS evidence server"));
  p.addHelpOption();
  const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Store folder"), QStringLiteral("dir"),
                                  QStringLiteral("EvidenceServer"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free one)"),
                                QStringLiteral("n"), QStringLiteral("8443"));
  const QCommandLineOption keys(QStringLiteral("keys"), QStringLiteral("SENDERID=KEY lines (an org.conf)"),
                                QStringLiteral("file"));
  const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Certificate (PEM), made when missing"),
                                QStringLiteral("file"));
  const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Private key (PEM), made when missing"),
                               QStringLiteral("file"));
  const QCommandLineOption idle(QStringLiteral("idle-seconds"),
                                QStringLiteral("Close a connection that sends nothing for this long"),
                                QStringLiteral("n"), QStringLiteral("20"));
  p.addOptions({folder, port, keys, cert, key, idle});
  p.process(app);

  auto die = [](const QString& why) {
    std::fprintf(stderr, "evidenceserver: %s\n", qPrintable(why));
    return 1;
  };
  if (!p.isSet(keys)) return die(QStringLiteral("--keys is required"));
  const QString root = QFileInfo(p.value(folder)).absoluteFilePath();
  if (!QDir().mkpath(root)) return die(QStringLiteral("cannot create ") + root);
  const QString certPath = p.isSet(cert) ? p.value(cert) : root + QStringLiteral("/server.pem");
  const QString keyPath = p.isSet(key) ? p.value(key) : root + QStringLiteral("/server.key");
  if (!QFileInfo::exists(certPath) || !QFileInfo::exists(keyPath)) {
    QString why;
    if (!evidenceserver::MakeCertificate(certPath, keyPath, &why)) return die(why);
  }
  QFile c(certPath);
  QFile k(keyPath);
  if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return die(QStringLiteral("cannot read the certificate or key"));
  const QSslCertificate certificate(&c, QSsl::Pem);
  QSslKey privateKey(&k, QSsl::Ec, QSsl::Pem);
  if (privateKey.isNull()) {
    k.seek(0);
    privateKey = QSslKey(&k, QSsl::Rsa, QSsl::Pem);
  }
  if (certificate.isNull() || privateKey.isNull()) return die(QStringLiteral("unusable certificate or key"));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificate);
  tls.setPrivateKey(privateKey);
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);

  bool ok = false;
  const int wanted = p.value(port).toInt(&ok);
  if (!ok || wanted < 0 || wanted > 65535) return die(QStringLiteral("bad port"));
  const int idleSeconds = p.value(idle).toInt(&ok);
  if (!ok || idleSeconds <= 0) return die(QStringLiteral("bad idle time"));
  evidenceserver::Server server(root, p.value(keys), idleSeconds);
  QString why;
  if (!server.listen(tls, quint16(wanted), &why)) return die(why);
  // The first line tells a test which port it got.
  std::printf("evidenceserver: https://127.0.0.1:%u/webapi\n", unsigned(server.port()));
  std::fflush(stdout);
  return app.exec();
}
