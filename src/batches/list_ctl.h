#pragma once
#include "common/ctlcommand.h"

namespace orvan {

// orvanctl list [BUSINESS] [--state N] [--date FROM..TO] [--json]
int CtlList(CtlContext& ctx);

}  // namespace orvan
