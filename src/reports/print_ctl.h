#pragma once
// orvanctl print: a batch's report to PDF or its lines to a text file.
#include "common/ctlcommand.h"

namespace orvan {

int CtlPrint(CtlContext& ctx);

}  // namespace orvan
