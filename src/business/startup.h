#pragma once
// The start-up decisions of the main window that need no window: the first
// start's business selection and the business mask.
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

#include "platform/registry.h"

namespace orvan {

// The stored BusinessMask; nullopt when the key does not exist (opened
// without creating it, as the business selection dialog does).
std::optional<qint32> ReadBusinessMask(const Registry& reg);
bool WriteBusinessMask(Registry& reg, qint32 mask);

struct StartupSelection {
  bool firstKeyOpened = false;   // false: the main window stops setting up
  bool optionKeyOpened = false;  // false: BusinessMask is 0 and set-up stops
  qint32 mask = 0;
};

// Steps of the main window's creation: the business selection on a first
// start (or with the MENUSET argument), STARTING = "NO" afterwards, and
// the selection once more when no business is chosen.
StartupSelection RunBusinessSelection(Registry& reg, bool menuSetArgument,
                                      const std::function<void()>& showBusinessSelection);

}  // namespace orvan
