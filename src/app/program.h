#pragma once
#include <QStringList>
#include <functional>

namespace orvan {

class InstanceLock;

// What the start-up checks ask of the machine: the program passes the real
// process tests, the tests their stand-ins.
struct StartChecks {
  std::function<bool()> dataManagerRunning;
  std::function<bool()> secondCopyRunning;
};
StartChecks MachineStartChecks();

// The checks before any window; false ends the program. A copy past its
// start-up holds `lock`: then the program ends without a word. Otherwise it
// waits for the data-management program and for other copies to end (the
// user may give up), asks the program password, and only then takes the
// lock, so that a copy still waiting at its password box does not make a
// later one end silently.
bool PassStartChecks(InstanceLock& lock, const StartChecks& checks);

// The program entry of Orvan: the start-up checks, the password, the
// splash, the data module and the main window; returns the exit code.
int RunOrvan(int argc, char** argv);

}  // namespace orvan
