// The legacy .xls reader's child: once confined it may read its workbook,
// write its pipe and use memory, and nothing else; a workbook that breaks the
// reading library is refused and this process goes on reading the next one.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "convert/legacychild.h"
#include "convert/sheetreader.h"
#include "convert/workbook.h"

namespace orvan {
namespace {

// How a confined child ended: when exited is true, code is its exit status; when false, the child
// was killed and code is the signal number.
struct Ending {
  bool exited;
  int code;  // exit status or signal
};

// Runs `act` in a child confined as the reader is, with the workbook at hand.
Ending confined(const std::function<int()>& act) {
  // The workbook and the pipe are opened before the fork so the child inherits them; O_CLOEXEC
  // keeps both out of any program the child might start.
  const int file = ::open(ORVAN_CONVERT_FILES "overread.xls", O_RDONLY | O_CLOEXEC);
  int fds[2];
  // {true, -1} matches no expected ending (0, 7 or SIGSYS), so a failed setup fails the case
  // instead of forking.
  if (file < 0 || ::pipe2(fds, O_CLOEXEC) != 0) return {true, -1};
  const pid_t child = ::fork();
  if (child == 0) {
    // Exit 99 means confinement could not be applied; otherwise act's return value becomes the
    // exit status, of which the parent sees only the low 8 bits.
    if (!ConfineLegacyReader(file, fds[1])) ::_exit(99);
    ::_exit(act());
  }
  ::close(file);
  ::close(fds[1]);
  int status = 0;
  // Retried on EINTR because status still holding 0 would decode as a normal exit with code 0, the
  // ending the allowed cases expect.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(fds[0]);
  // A child killed by SIGSYS gives {false, SIGSYS}; one whose act returned 7 gives {true, 7}.
  return WIFEXITED(status) ? Ending{true, WEXITSTATUS(status)} : Ending{false, WTERMSIG(status)};
}

// Allowed actions exit with 0, a refused allocation with 7, and each forbidden call must kill the
// child with SIGSYS rather than fail with an errno; the cases expect the workbook on descriptor 1
// and the pipe on descriptor 0 once confined.
TEST(LegacyConfinement, TheChildMayReadItsWorkbookAndWriteItsPipeOnly) {
  static const char kOtherName[] = "/etc/hostname";
  const struct {
    const char* what;
    std::function<int()> act;
    Ending want;
  } cases[] = {
      {"read the workbook", [] { char b[8]; return ::read(1, b, sizeof b) == 8 ? 0 : 1; }, {true, 0}},
      {"write the pipe", [] { return ::write(0, "x", 1) == 1 ? 0 : 1; }, {true, 0}},
      {"use memory", [] {
         // All 64 MiB are written so the pages are really touched, not only reserved.
         void* p = std::malloc(64 << 20);
         if (p) std::memset(p, 1, 64 << 20);
         return p ? 0 : 1;
       }, {true, 0}},
      {"more memory than allowed", [] {
         // Asks for twice kLegacyMemoryBytes; only ENOMEM yields exit 7, so a granted mapping or a
         // kill both fail the case.
         const long p = ::syscall(SYS_mmap, nullptr, size_t(kLegacyMemoryBytes) * 2, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return p == -1 && errno == ENOMEM ? 7 : 1;
       }, {true, 7}},
      {"open another file", [] { return ::open(kOtherName, O_RDONLY); }, {false, SIGSYS}},
      {"open the workbook under a name of its own", [] {
         // A path that names the already open workbook is still an open call and must kill the
         // child.
         char name[] = "/dev/fd/1";
         return ::open(name, O_RDONLY);
       }, {false, SIGSYS}},
      {"write elsewhere", [] { return int(::write(2, "x", 1)); }, {false, SIGSYS}},
      {"a socket", [] { return ::socket(AF_INET, SOCK_STREAM, 0); }, {false, SIGSYS}},
      {"start a program", [] {
         char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
         return ::execv("/bin/true", argv);
       }, {false, SIGSYS}},
      {"make memory executable", [] {
         // Returning 1 after a refused mapping does not satisfy this case; only a kill by SIGSYS
         // does.
         return ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED ? 1 : 0;
       }, {false, SIGSYS}},
      {"a child of its own", [] { return int(::fork()); }, {false, SIGSYS}},
  };
  // Every case forks a fresh child, so a killed case cannot disturb the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ending got = confined(c.act);
    EXPECT_EQ(got.exited, c.want.exited);
    EXPECT_EQ(got.code, c.want.code);
  }
}

// The hostile workbook is read in this process itself; the refusal must name the file, and a later
// read must still work.
TEST(LegacyConfinement, ABreakingWorkbookIsRefusedAndTheNextOneIsRead) {
  const QString hostile = QStringLiteral(ORVAN_CONVERT_FILES "overread.xls");
  ASSERT_TRUE(QFile::exists(hostile));
  try {
    ReadSheetFile(hostile);
    ADD_FAILURE() << "the hostile workbook was read";
  } catch (const SheetError& e) {
    EXPECT_NE(std::string(e.what()).find("overread.xls"), std::string::npos) << e.what();
  }
  // The program is well: a sound workbook reads as before.
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("sound.xls"));
  // xlwt writes a fresh .xls holding a Korean name and the number 42, which must come back as two
  // text cells.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sys, xlwt\nwb = xlwt.Workbook(encoding='utf-8')\nws = wb.add_sheet('S')\n"
                          "ws.write(0, 0, '홍길동'); ws.write(0, 1, 42)\nwb.save(sys.argv[1])\n"),
           sound});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(ReadSheetFile(sound).dense(), (QList<QStringList>{{QStringLiteral("홍길동"), QStringLiteral("42")}}));
}

}  // namespace
}  // namespace orvan
