#include "app/ctl.h"

#include "common/calendar.h"
#include "comm/exchange.h"

#include "db/dbinit.h"

namespace orvan {

const QList<CtlCommand>& CtlCommands() {
  static const QList<CtlCommand> commands = {
      {"holidays", "holidays YEAR         list the bank holidays of the year that fall on weekdays", CtlHolidays},
      {"init", "init                  create or upgrade the database of the application folder", CtlInit},
      {"send", "send [--test] [--resend-uncertain | --uncertain-were-sent]\n                        prepare the send files of every ready batch and send them", CtlSend},
      {"receive", "receive [--test]      receive the waiting files and process them", CtlReceive},
  };
  return commands;
}

int RunCtl(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  auto usage = [&] {
    err << "usage: orvanctl COMMAND [ARGUMENTS]\n";
    for (const CtlCommand& c : CtlCommands()) err << "  " << c.usage << '\n';
    return 2;
  };
  if (arguments.isEmpty()) return usage();
  for (const CtlCommand& c : CtlCommands()) {
    if (arguments.first() == QLatin1String(c.name)) {
      CtlContext ctx{arguments.mid(1), out, err};
      return c.run(ctx);
    }
  }
  err << "orvanctl: unknown command " << arguments.first() << '\n';
  return usage();
}

}  // namespace orvan
