#pragma once
// The child process that reads a legacy .xls workbook. The reading library
// can be made to write outside its buffers by a hostile file, so the child
// is confined before the library sees a byte: it may read the workbook it
// was handed, write the pipe to its parent, manage its memory and exit;
// anything else (opening another file, starting a program, a socket) ends
// it. It runs with no new privileges and with limits on memory and CPU time.
//
// What the child sends: typed cells, each kind, row (32 bits), column (16
// bits), size (32 bits) and bytes, then an end mark. Its exit status says
// why it stopped early.
#include <sys/types.h>

namespace orvan {

enum LegacyRecord : unsigned char { kLegacyInt = 1, kLegacyDouble, kLegacyText, kLegacyEnd = 0xFF };
enum LegacyExit { kLegacyOk = 0, kLegacyNotSheet = 2, kLegacyNoSheets, kLegacyNoSelect, kLegacyNoSize, kLegacyPipe,
                  kLegacyNotConfined };

// The limits the child runs under.
inline constexpr int kLegacyCpuSeconds = 10;
inline constexpr long long kLegacyMemoryBytes = 1LL << 30;  // beyond what the process already maps

// In the forked child: puts the pipe at descriptor 0 and the workbook at 1,
// closes everything else and confines the process. False when the
// confinement could not be put in place (the child must not go on then).
bool ConfineLegacyReader(int fileFd, int pipeFd);

// In the forked child: confines it, reads the workbook and sends its cells;
// never returns.
[[noreturn]] void RunLegacyReader(int fileFd, int pipeFd);

// Why a child that did not exit by itself stopped, for the refusal.
const char* LegacyStopReason(int signal);

}  // namespace orvan
