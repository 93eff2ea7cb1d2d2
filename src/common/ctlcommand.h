#pragma once
// A command of orvanctl as a subsystem offers it; the shell lists them.
#include <QStringList>
#include <QTextStream>

namespace orvan {

struct CtlContext {
  QStringList args;  // after the command name
  QTextStream& out;
  QTextStream& err;
};

struct CtlCommand {
  const char* name;
  const char* usage;
  int (*run)(CtlContext& ctx);
};

}  // namespace orvan
