// vanoperator [--login ID] [--refuse N[:CODE]]... [--trade-transfers] [--statements] [--watch SECONDS]
//             [--names BATCH] [--status-port N]
// With --statements it also delivers, once a day, yesterday's collection
// statement or notes statement to every institution registered for them.
// Answers what the application folder's user sent into the embedded mailbox.
// With --names it answers instead a name inquiry about the waiting
// fund-transfer batch BATCH (FB790 in the inbox; refused lines by place).
// Line N of every block is refused with CODE (default 0001); trade blocks
// are also answered with transfers and repayments when asked; without
// --watch it answers once and ends, with --watch it looks again every
// SECONDS until it is stopped. The login ID defaults to the one of the
// communication settings (on a fresh folder, the embedded mailbox's default).
// While it watches it also serves the NACF transfer-status page on the
// loopback, port N (default 18790, where the program looks; 0: not served).
#include <QCoreApplication>
#include <QTextStream>

#include "common/paths.h"
#include "comm/ediconfig.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "comm/nacfstatus.h"
#include "statuspage.h"
#include "vanoperator.h"

using namespace orvan;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList args = app.arguments().mid(1);
  vanop::AnswerOptions options;
  QString login;
  int watch = 0;
  qint64 names = -1;
  bool statements = false;
  int statusPort = kLocalNacfStatusPort;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QLatin1String("--login") && hasValue) {
      login = args[++i];
    } else if (a == QLatin1String("--refuse") && hasValue) {
      const QStringList parts = args[++i].split(QLatin1Char(':'));
      bool ok = false;
      const int n = parts.value(0).toInt(&ok);
      if (!ok || n < 1) {
        err << "vanoperator: --refuse wants a line number from 1, got " << parts.value(0) << '\n';
        return 2;
      }
      options.refusals.insert(n, parts.size() > 1 ? parts[1] : QStringLiteral("0001"));
    } else if (a == QLatin1String("--trade-transfers")) {
      options.tradeTransfers = true;
    } else if (a == QLatin1String("--statements")) {
      statements = true;
    } else if (a == QLatin1String("--watch") && hasValue) {
      watch = args[++i].toInt();
    } else if (a == QLatin1String("--names") && hasValue) {
      names = args[++i].toLongLong();
    } else if (a == QLatin1String("--status-port") && hasValue) {
      bool ok = false;
      statusPort = args[++i].toInt(&ok);
      if (!ok || statusPort < 0 || statusPort > 65535) {
        err << "vanoperator: --status-port wants a port number, got " << args[i] << '\n';
        return 2;
      }
    } else {
      err << "usage: vanoperator [--login ID] [--refuse N[:CODE]]... [--trade-transfers] [--statements] "
             "[--watch SECONDS] [--names BATCH] [--status-port N]\n";
      return 2;
    }
  }
  InitPaths(ResolveInstallation(), QStringLiteral("Orvan"));
  // Started before the program on a fresh folder, it sets up the same
  // settings the program would, so both agree on the mailbox's login.
  if (login.isEmpty()) {
    InitEdiConfig();
    EnsureMailboxLoginID();
  }
  const vanop::ResultNamer namer = vanop::NamerFromDatabase(paths().dataDir + QStringLiteral("Orvan.db"));
  const vanop::ConsentNamer consentNamer =
      vanop::ConsentNamerFromDatabase(paths().dataDir + QStringLiteral("Orvan.db"));
  if (names >= 0) {
    const QString id = login.isEmpty() ? ReadEdiLoginID().trimmed() : login;
    QString why;
    if (id.isEmpty() || !vanop::PutNameInquiry(vanop::MailboxLoginDir(paths().applicationDir, id),
                                               paths().dataDir + QStringLiteral("Orvan.db"), names, options.refusals,
                                               &why)) {
      err << "vanoperator: " << (id.isEmpty() ? QStringLiteral("no login ID") : why) << '\n';
      return 1;
    }
    out << "answered the name inquiry of batch " << names << ": FB790\n";
    return 0;
  }
  vanop::StatusServer statusServer(paths().applicationDir, options);
  if (watch > 0 && statusPort > 0) {
    QString why;
    if (statusServer.listen(quint16(statusPort), &why))
      out << "NACF transfer-status page: http://127.0.0.1:" << statusPort << kNacfStatusPath << '\n';
    else
      err << "vanoperator: the NACF transfer-status page is not served on port " << statusPort << ": " << why << '\n';
    out.flush();
    err.flush();
  }
  bool told = false;
  for (;;) {
    // The login may be set in the program while the operator watches.
    const QString id = login.isEmpty() ? ReadEdiLoginID().trimmed() : login;
    if (id.isEmpty()) {
      if (!told) err << "vanoperator: no login ID: give --login or set it in the communication settings\n";
      told = true;
      err.flush();
      if (watch <= 0) return 2;
      vanop::WaitServing(watch);
      continue;
    }
    const vanop::MailboxRun run =
        vanop::AnswerMailbox(vanop::MailboxLoginDir(paths().applicationDir, id), options, namer, consentNamer);
    for (const QString& p : run.problems) err << "vanoperator: " << p << '\n';
    if (statements) {
      const vanop::StatementDelivery d = vanop::DeliverStatements(vanop::MailboxLoginDir(paths().applicationDir, id),
                                                                  paths().dataDir + QStringLiteral("Orvan.db"),
                                                                  Today().addDays(-1));
      for (const QString& p : d.problems) err << "vanoperator: " << p << '\n';
      if (!d.written.isEmpty()) out << "delivered statements: " << d.written.join(QLatin1String(", ")) << '\n';
    }
    if (run.exchanges > 0)
      out << "answered " << run.blocks << " block(s) of " << run.exchanges
          << " exchange(s): " << run.written.join(QLatin1String(", ")) << '\n';
    out.flush();
    err.flush();
    if (watch <= 0) return run.problems.isEmpty() ? 0 : 1;
    // Tells a send-and-receive of the program that an answer is on its way.
    vanop::MarkWatching(vanop::MailboxLoginDir(paths().applicationDir, id), watch);
    vanop::WaitServing(watch);
  }
}
