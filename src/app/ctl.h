#pragma once
// The commands of orvanctl, gathered from the subsystems that offer them; a
// command returns the process exit status.
#include "common/ctlcommand.h"

namespace orvan {

const QList<CtlCommand>& CtlCommands();
int RunCtl(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace orvan
