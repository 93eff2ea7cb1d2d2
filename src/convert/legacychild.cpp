#include "convert/legacychild.h"

#include <fcntl.h>
#include <freexl.h>
#include <iconv.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace orvan {
namespace {

// Where the child finds its workbook: the descriptor it was handed, opened
// again by the library through this one name (the only one it may open).
constexpr int kPipeFd = 0;
constexpr int kFileFd = 1;
constexpr int kReopenedFd = 2;
const char kWorkbookName[] = "/dev/fd/1";

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// The code pages the library converts from; their converters are loaded
// now, while files may still be opened, and kept.
void loadConverters() {
  static const char* const pages[] = {"ASCII",  "CP1250", "CP1251", "CP1252", "CP1253", "CP1254", "CP1255", "CP1256",
                                      "CP1257", "CP1258", "CP1361", "CP437",  "CP720",  "CP737",  "CP775",  "CP850",
                                      "CP852",  "CP855",  "CP857",  "CP858",  "CP860",  "CP861",  "CP862",  "CP863",
                                      "CP864",  "CP865",  "CP866",  "CP869",  "CP874",  "CP932",  "CP936",  "CP949",
                                      "CP950",  "UTF-16LE"};
  for (const char* page : pages) (void)::iconv_open("UTF-8", page);
}

// Memory the process already maps (its size now, in bytes).
long long mappedNow() {
  long long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * ::sysconf(_SC_PAGESIZE);
}

bool allow(scmp_filter_ctx ctx, int call, std::initializer_list<scmp_arg_cmp> args = {}) {
  return seccomp_rule_add_array(ctx, SCMP_ACT_ALLOW, call, unsigned(args.size()), args.begin()) == 0;
}

bool installFilter() {
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (!ctx) return false;
  const auto name = scmp_datum_t(reinterpret_cast<uintptr_t>(kWorkbookName));
  const scmp_arg_cmp noExec = SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
  bool ok = seccomp_attr_set(ctx, SCMP_FLTATR_CTL_NNP, 1) == 0 &&
            // The workbook, opened again by name, read-only; no other name.
            allow(ctx, SCMP_SYS(openat), {SCMP_A1(SCMP_CMP_EQ, name), SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE, O_RDONLY)}) &&
            allow(ctx, SCMP_SYS(read), {SCMP_A0(SCMP_CMP_EQ, kFileFd)}) &&
            allow(ctx, SCMP_SYS(read), {SCMP_A0(SCMP_CMP_EQ, kReopenedFd)}) &&
            allow(ctx, SCMP_SYS(lseek), {SCMP_A0(SCMP_CMP_EQ, kReopenedFd)}) &&
            allow(ctx, SCMP_SYS(fstat), {SCMP_A0(SCMP_CMP_EQ, kReopenedFd)}) &&
            allow(ctx, SCMP_SYS(newfstatat), {SCMP_A0(SCMP_CMP_EQ, kReopenedFd)}) &&
            // Closing it again lets no other file in: the name stays the one.
            allow(ctx, SCMP_SYS(close), {SCMP_A0(SCMP_CMP_EQ, kReopenedFd)}) &&
            // The pipe to the parent.
            allow(ctx, SCMP_SYS(write), {SCMP_A0(SCMP_CMP_EQ, kPipeFd)}) &&
            // Memory, never executable.
            allow(ctx, SCMP_SYS(brk)) && allow(ctx, SCMP_SYS(mmap), {noExec}) &&
            allow(ctx, SCMP_SYS(mprotect), {noExec}) && allow(ctx, SCMP_SYS(munmap)) &&
            allow(ctx, SCMP_SYS(mremap)) && allow(ctx, SCMP_SYS(madvise)) &&
            // The end, and what the allocator and a signal's return need.
            allow(ctx, SCMP_SYS(exit)) && allow(ctx, SCMP_SYS(exit_group)) && allow(ctx, SCMP_SYS(rt_sigreturn)) &&
            allow(ctx, SCMP_SYS(futex)) && allow(ctx, SCMP_SYS(sched_yield)) && allow(ctx, SCMP_SYS(getpid)) &&
            allow(ctx, SCMP_SYS(gettid)) && allow(ctx, SCMP_SYS(sigaltstack)) &&
            seccomp_load(ctx) == 0;
  seccomp_release(ctx);
  return ok;
}

}  // namespace

bool ConfineLegacyReader(int fileFd, int pipeFd) {
  // Out of the way first, then into their places; nothing else stays open.
  const int pipeHigh = ::fcntl(pipeFd, F_DUPFD, 100);
  const int fileHigh = ::fcntl(fileFd, F_DUPFD, 100);
  if (pipeHigh < 0 || fileHigh < 0 || ::dup2(pipeHigh, kPipeFd) != kPipeFd || ::dup2(fileHigh, kFileFd) != kFileFd)
    return false;
  ::close_range(kFileFd + 1, ~0U, 0);
  loadConverters();

  // Memory beyond what is mapped now (a sanitizer's reservations included)
  // and CPU time; past either the child ends.
  const rlimit memory{rlim_t(mappedNow() + kLegacyMemoryBytes), rlim_t(mappedNow() + kLegacyMemoryBytes)};
  const rlimit cpu{rlim_t(kLegacyCpuSeconds), rlim_t(kLegacyCpuSeconds + 1)};
  // One descriptor more than it holds: the workbook's one opening by name.
  const rlimit files{rlim_t(kReopenedFd + 1), rlim_t(kReopenedFd + 1)};
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0 ||
      ::setrlimit(RLIMIT_CORE, &none) != 0 || ::setrlimit(RLIMIT_NOFILE, &files) != 0 ||
      ::setrlimit(RLIMIT_NPROC, &none) != 0)
    return false;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return installFilter();
}

void RunLegacyReader(int fileFd, int pipeFd) {
  if (!ConfineLegacyReader(fileFd, pipeFd)) ::_exit(kLegacyNotConfined);
  const void* handle = nullptr;
  if (freexl_open(kWorkbookName, &handle) != FREEXL_OK) ::_exit(kLegacyNotSheet);
  unsigned short active = 0;
  freexl_get_active_worksheet(handle, &active);
  unsigned int sheetCount = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
    ::_exit(kLegacyNoSheets);
  if (active >= sheetCount) active = 0;
  if (freexl_select_active_worksheet(handle, active) != FREEXL_OK) ::_exit(kLegacyNoSelect);
  unsigned int rowCount = 0;
  unsigned short colCount = 0;
  if (freexl_worksheet_dimensions(handle, &rowCount, &colCount) != FREEXL_OK) ::_exit(kLegacyNoSize);
  for (unsigned int r = 0; r < rowCount; ++r) {
    for (unsigned short c = 0; c < colCount; ++c) {
      FreeXL_CellValue cell;
      if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) continue;
      unsigned char kind = 0;
      const void* payload = nullptr;
      uint32_t size = 0;
      int64_t i = 0;
      switch (cell.type) {
        case FREEXL_CELL_INT:
          kind = kLegacyInt;
          i = cell.value.int_value;
          payload = &i;
          size = sizeof i;
          break;
        case FREEXL_CELL_DOUBLE:
          kind = kLegacyDouble;
          payload = &cell.value.double_value;
          size = sizeof cell.value.double_value;
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          kind = kLegacyText;
          payload = cell.value.text_value ? cell.value.text_value : "";
          size = uint32_t(std::strlen(static_cast<const char*>(payload)));
          break;
        default: continue;
      }
      const uint32_t row = r;
      const uint16_t col = c;
      if (!writeAll(kPipeFd, &kind, 1) || !writeAll(kPipeFd, &row, sizeof row) ||
          !writeAll(kPipeFd, &col, sizeof col) || !writeAll(kPipeFd, &size, sizeof size) ||
          !writeAll(kPipeFd, payload, size))
        ::_exit(kLegacyPipe);
    }
  }
  const unsigned char end = kLegacyEnd;
  ::_exit(writeAll(kPipeFd, &end, 1) ? kLegacyOk : kLegacyPipe);
}

const char* LegacyStopReason(int signal) {
  switch (signal) {
    case SIGSYS: return "the legacy workbook reader tried what it may not do and was stopped";
    case SIGXCPU: return "the legacy workbook reader took too long and was stopped";
    case SIGKILL: return "the legacy workbook reader hung and was stopped";
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT: return "the legacy workbook reader broke on the file";
    default: return "the legacy workbook reader was stopped";
  }
}

}  // namespace orvan
