/*
 * The windowless entry point. RunCtl first strips every --database option from the arguments and
 * sets the database for the run. It then answers help and --version, or matches the first
 * remaining word against the command table and calls that command's handler with the words after
 * it. Commands that write the database in bulk run only after taking a work lock and then an
 * office lock, each tried within the unattended wait. Failing to get either lock returns 1 without
 * running the command.
 */
#include "app/ctl.h"

#include <QHash>

#include "common/calendar.h"
#include "common/paths.h"
#include "common/userinput.h"
#include "common/worklock.h"
#include "comm/exchange.h"

#include "batches/list_ctl.h"
#include "db/dbinit.h"
#include "db/dbcopy.h"
#include "db/engine.h"
#include "db/officelock.h"
#include "transfer/transconvert.h"
#include "reports/print_ctl.h"
#include "maint/maintcommands.h"
#include "consent/postaudit.h"

#ifndef ORVAN_VERSION
// The version that --version prints when the build defines none.
#define ORVAN_VERSION "0.0.0"
#endif

namespace orvan {
namespace {

// These three spellings count only as the first argument; after a command name only --help and -h
// are looked for.
bool isHelp(const QString& arg) {
  return arg == QLatin1String("--help") || arg == QLatin1String("-h") || arg == QLatin1String("help");
}

// The command lines come from CtlCommands, so a new table entry appears here without editing this
// text. RunCtl writes this to out when help is asked for and to err after a usage error.
void overview(QTextStream& s) {
  s << "usage: orvanctl COMMAND [ARGUMENTS]\n"
       "       orvanctl [COMMAND] --help\n"
       "       orvanctl --version\n"
       "\n"
       "The operations of Orvan without windows, on the application folder\n"
       "(" << paths().applicationDir << ").\n"
       "\n"
       "Commands:\n";
  for (const CtlCommand& c : CtlCommands()) s << "  " << c.usage << '\n';
  s << "\n"
       "Exit status: 0 done, 1 failed, 2 usage error.\n"
       "Options: --database URL works on that database instead of the one set up\n"
       "         (postgresql://USER@HOST:PORT/NAME, or sqlite for the embedded file);\n"
       "         the password comes from ~/.pgpass or is asked for.\n"
       "Environment: ORVAN_HOME keeps data and settings in that folder instead.\n"
       "             ORVAN_DATABASE: the database, as --database.\n"
       "             ORVAN_LOCK_WAIT: seconds to wait for an exchange, backup, restore,\n"
       "             reorganise or import already running (60).\n";
}

// The commands that write the database as a whole or in bulk, with the
// name the lock gives them; they wait for one another.
QString lockedWork(const QString& command) {
  // A command missing from this map gets an empty string, which RunCtl reads as "no lock"; for
  // example, list and print run unlocked. The Korean value is the name the locks are created with.
  static const QHash<QString, QString> work = {
      {QStringLiteral("send"), QStringLiteral("송신")},           {QStringLiteral("receive"), QStringLiteral("수신")},
      {QStringLiteral("exchange"), QStringLiteral("송수신")},     {QStringLiteral("import"), QStringLiteral("자료 가져오기")},
      {QStringLiteral("backup"), QStringLiteral("자료 백업")},    {QStringLiteral("restore"), QStringLiteral("자료 복구")},
      {QStringLiteral("reorganise"), QStringLiteral("자료 재정리")},
      {QStringLiteral("postaudit"), QStringLiteral("사후점검 자료 수신")},
  };
  return work.value(command);
}

}  // namespace

const QList<CtlCommand>& CtlCommands() {
  // Help lists the commands in this order. RunCtl runs the first entry whose name equals the
  // command, so a second entry with the same name would never run. The line breaks inside a usage
  // keep continuation lines under the descriptions.
  static const QList<CtlCommand> commands = {
      {"holidays", "holidays YEAR         list the bank holidays of the year that fall on weekdays", CtlHolidays},
      {"init", "init                  create or upgrade the database of the application folder", CtlInit},
      {"send", "send [--test] [--resend-uncertain | --uncertain-were-sent]\n                        prepare the send files of every ready batch and send them", CtlSend},
      {"receive", "receive [--test]      receive the waiting files and process them", CtlReceive},
      {"exchange", "exchange              send, then receive; for scheduled runs (one at a time)", CtlExchange},
      {"list", "list [BUSINESS] [--state N] [--date FROM..TO] [--json]\n                        the batches with their numbers, institutions, counts, amounts and states", CtlList},
      {"import", "import --layout NAME FILE --batch ID [--business transfer|cms|trade|receivable|loan|purchase]\n                        convert a file into lines of a batch (fund transfers unless told)", CtlImport},
      {"export", "export --batch ID [--business KEY] FILE.xlsx\n                        write the lines of a batch to a workbook (fund transfers unless told)", CtlExport},
      {"print", "print --batch ID [--business trans|cms|trade|receivable|loan|purchase|collection|note] [--style full|summary|list] [--data all|ok|failed]\n"
                "      (--pdf FILE | --text FILE) [--overwrite]\n"
                "                        a batch's report to PDF, or its lines to a text file", CtlPrint},
      {"backup", "backup [FOLDER]       back the database up into FOLDER (the application folder)", CtlBackup},
      {"restore", "restore FILE          restore the database from a backup (FB*.zip or FB*.001)", CtlRestore},
      {"reorganise", "reorganise            pour the database into a fresh one of the current schema", CtlReorganise},
      {"password", "password reset        set a new program password, typed twice on standard input", CtlPassword},
      {"postaudit", "postaudit fetch       fetch post-audit requests and responses; exit 3 when requests wait", CtlPostAudit},
      {"database", "database copy --to URL\n                        copy the database file into an empty PostgreSQL database, checked table by table", CtlDatabase},
  };
  return commands;
}

int RunCtl(const QStringList& given, QTextStream& out, QTextStream& err) {
  // --database URL, anywhere: the database of this run (and of it only:
  // the address given before is back when it ends).
  struct Restore {
    // Captured at construction and put back by the destructor on every return, including the early
    // usage errors.
    QString before = DatabaseOverride();
    ~Restore() { SetDatabaseOverride(before); }
  } restore;
  QStringList arguments;
  // Both forms are removed wherever they appear, and with several the last one stays in force;
  // "list --database=sqlite trans" leaves "list trans".
  for (int i = 0; i < given.size(); ++i) {
    QString url;
    if (given[i] == QLatin1String("--database")) {
      if (i + 1 >= given.size()) {
        err << "orvanctl: --database needs an address\n";
        return 2;
      }
      url = given[++i];
    } else if (given[i].startsWith(QLatin1String("--database="))) {
      // 11 is the length of "--database=".
      url = given[i].mid(11);
    } else {
      arguments << given[i];
      continue;
    }
    QString why;
    // "sqlite", in any letter case, is taken without parsing; any other address must parse, or the
    // parser's reason is printed with status 2.
    if (url.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) != 0 && !DatabaseUrl::parse(url, &why)) {
      err << "orvanctl: " << why << '\n';
      return 2;
    }
    SetDatabaseOverride(url);
  }
  // Only options, or nothing at all, is a usage error.
  if (arguments.isEmpty()) {
    overview(err);
    return 2;
  }
  const QString& first = arguments.first();
  if (isHelp(first)) {
    overview(out);
    return 0;
  }
  if (first == QLatin1String("--version")) {
    out << "orvanctl " << ORVAN_VERSION << '\n';
    return 0;
  }
  for (const CtlCommand& c : CtlCommands()) {
    if (first != QLatin1String(c.name)) continue;
    const QStringList rest = arguments.mid(1);
    // This is checked before any lock is taken, so asking for a command's help never waits on or
    // blocks other work.
    if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
      out << "usage: orvanctl " << c.usage << "\n\nExit status: 0 done, 1 failed, 2 usage error.\n";
      return 0;
    }
    CtlContext ctx{rest, out, err};
    const QString work = lockedWork(first);
    // Unlocked commands return here, without touching either lock.
    if (work.isEmpty()) return c.run(ctx);
    WorkLock lock(work);
    QString holder;
    // If the work lock is still held by others when the wait ends, the command does not run; err
    // names the holder and the status is 1.
    if (!lock.tryLock(&holder, UnattendedLockWaitMs())) {
      err << "orvanctl: " << WorkLockBusyText(holder) << '\n';
      return 1;
    }
    // Clerks on one server: one of this work at a time in the office.
    OfficeLock office(work);
    // The office lock is tried only once the work lock is held. Both lock objects stay alive until
    // c.run returns.
    if (!office.tryLock(&holder, UnattendedLockWaitMs())) {
      // Turns the message's "\r\r" into ": " so it fits on one line of err.
      err << "orvanctl: " << OfficeLockBusyText(holder).replace(QStringLiteral("\r\r"), QStringLiteral(": ")) << '\n';
      return 1;
    }
    return c.run(ctx);
  }
  // A first word that names no command, such as "orvanctl foo", is reported and followed by the
  // full overview, with status 2.
  err << "orvanctl: unknown command " << first << "\n\n";
  overview(err);
  return 2;
}

}  // namespace orvan
