// evidenceserver: a small evidence server on the loopback interface for
// tests and demonstrations. It keeps the uploads it accepts, and hands out
// the files placed for a sender under <folder>/<sender>/waiting/<type>/.
// It also plays the clearing institution of post-audit requests: it queues
// requests on command and answers each post-audit answer it receives.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>
#include <cstdio>

#include "certificate.h"
#include "clearing.h"
#include "server.h"

// The two clearing commands are tried first and end without serving; any other run needs --keys
// and starts the server.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Loopback HTTPS evidence server"));
  p.addHelpOption();
  // A relative folder resolves against the working directory, through the absoluteFilePath calls
  // below.
  const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Store folder"), QStringLiteral("dir"),
                                  QStringLiteral("EvidenceServer"));
  // With port 0 the system picks a free port, and the line printed at startup reports which one it
  // chose.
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
  // The clearing institution's commands: they change the folder and end.
  const QCommandLineOption queueAudit(QStringLiteral("queue-postaudit"),
                                      QStringLiteral("Queue a post-audit request for the sender and end"),
                                      QStringLiteral("sender"));
  const QCommandLineOption customer(QStringLiteral("customer"), QStringLiteral("Customer of the request"),
                                    QStringLiteral("code"));
  const QCommandLineOption bank(QStringLiteral("bank"), QStringLiteral("Bank of the request"), QStringLiteral("code"));
  const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("Request date (YYYYMMDD, default today)"),
                                QStringLiteral("date"));
  const QCommandLineOption van(QStringLiteral("van"), QStringLiteral("VAN ID of the request"), QStringLiteral("id"),
                               QStringLiteral("ORVANVAN"));
  const QCommandLineOption item(QStringLiteral("item"),
                                QStringLiteral("An item: payer number,account[,kind 1 or 2] (repeatable)"),
                                QStringLiteral("item"));
  const QCommandLineOption refuse(QStringLiteral("refuse-postaudit"),
                                  QStringLiteral("Refuse items of the sender's next answers (--code) and end"),
                                  QStringLiteral("sender"));
  const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("item number=response code (repeatable)"),
                                QStringLiteral("n=code"));
  p.addOptions({folder, port, keys, cert, key, idle, queueAudit, customer, bank, date, van, item, refuse, code});
  p.process(app);

  // Prints the reason and returns 1, so each check can end with `return die(...)`.
  auto die = [](const QString& why) {
    std::fprintf(stderr, "evidenceserver: %s\n", qPrintable(why));
    return 1;
  };
  if (p.isSet(queueAudit)) {
    evidenceserver::AuditRequest r;
    r.custNo = p.value(customer);
    r.bank = p.value(bank);
    r.vanId = p.value(van);
    // Without --date, today's local date is used in the form YYYYMMDD.
    r.date = p.isSet(date) ? p.value(date) : QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (const QString& i : p.values(item)) {
      // "P1,ACC" keeps the default kind "1", and "P1,ACC,2" sets kind 2. Parts after the third are
      // ignored, and a single part ends the run.
      const QStringList parts = i.split(QLatin1Char(','));
      if (parts.size() < 2) return die(QStringLiteral("--item wants payer number,account"));
      evidenceserver::AuditItem a;
      a.payerNo = parts[0];
      a.account = parts[1];
      if (parts.size() > 2) a.gubn = parts[2];
      r.items.push_back(a);
    }
    // Checked after the items are parsed, so a malformed --item is reported before missing
    // options.
    if (r.custNo.isEmpty() || r.bank.isEmpty() || r.items.empty())
      return die(QStringLiteral("--customer, --bank and at least one --item are required"));
    QString why;
    const QString name = evidenceserver::QueueAuditRequest(QFileInfo(p.value(folder)).absoluteFilePath(),
                                                           p.value(queueAudit), r, &why);
    if (name.isEmpty()) return die(why);
    // On success the queued file's name goes to standard output.
    std::printf("%s\n", qPrintable(name));
    return 0;
  }
  if (p.isSet(refuse)) {
    QMap<int, QString> codes;
    for (const QString& c : p.values(code)) {
      // "3=E001" refuses item 3 with E001. Text without '=', or a number that does not parse such
      // as "=X", ends the run. With no --code at all, the empty map clears the refusals.
      const int eq = c.indexOf(QLatin1Char('='));
      bool ok = false;
      const int n = c.left(eq).toInt(&ok);
      if (eq < 0 || !ok) return die(QStringLiteral("--code wants number=code"));
      codes.insert(n, c.mid(eq + 1));
    }
    QString why;
    if (!evidenceserver::SetAuditRefusals(QFileInfo(p.value(folder)).absoluteFilePath(), p.value(refuse), codes, &why))
      return die(why);
    return 0;
  }
  if (!p.isSet(keys)) return die(QStringLiteral("--keys is required"));
  const QString root = QFileInfo(p.value(folder)).absoluteFilePath();
  if (!QDir().mkpath(root)) return die(QStringLiteral("cannot create ") + root);
  // By default the certificate and key live inside the store folder.
  const QString certPath = p.isSet(cert) ? p.value(cert) : root + QStringLiteral("/server.pem");
  const QString keyPath = p.isSet(key) ? p.value(key) : root + QStringLiteral("/server.key");
  // If either file is missing, a new pair is made and both files are rewritten.
  if (!QFileInfo::exists(certPath) || !QFileInfo::exists(keyPath)) {
    QString why;
    if (!evidenceserver::MakeCertificate(certPath, keyPath, &why)) return die(why);
  }
  QFile c(certPath);
  QFile k(keyPath);
  if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return die(QStringLiteral("cannot read the certificate or key"));
  const QSslCertificate certificate(&c, QSsl::Pem);
  // EC is tried first, since MakeCertificate makes EC keys. If that fails, the file is rewound and
  // read again as RSA, because the first read consumed it.
  QSslKey privateKey(&k, QSsl::Ec, QSsl::Pem);
  if (privateKey.isNull()) {
    k.seek(0);
    privateKey = QSslKey(&k, QSsl::Rsa, QSsl::Pem);
  }
  if (certificate.isNull() || privateKey.isNull()) return die(QStringLiteral("unusable certificate or key"));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificate);
  tls.setPrivateKey(privateKey);
  // Clients are not asked for certificates of their own.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);

  bool ok = false;
  const int wanted = p.value(port).toInt(&ok);
  // The range is checked before the quint16 cast, so a value such as 70000 is refused instead of
  // wrapping.
  if (!ok || wanted < 0 || wanted > 65535) return die(QStringLiteral("bad port"));
  const int idleSeconds = p.value(idle).toInt(&ok);
  if (!ok || idleSeconds <= 0) return die(QStringLiteral("bad idle time"));
  evidenceserver::Server server(root, p.value(keys), idleSeconds);
  QString why;
  if (!server.listen(tls, quint16(wanted), &why)) return die(why);
  // The first line tells a test which port it got.
  std::printf("evidenceserver: https://127.0.0.1:%u/webapi\n", unsigned(server.port()));
  // Flushed at once because standard output to a pipe is block-buffered, and a test waiting for
  // this line would otherwise stall.
  std::fflush(stdout);
  return app.exec();
}
