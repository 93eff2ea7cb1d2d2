/*
 * Loads the transport library on first use and calls its entry points by name, keeping the kind,
 * the result and the library's failure note of the last call in file-level state. The Last*
 * accessors and EdiResultMessage read that state. library() searches a list of folders and caches
 * the first copy it loads; entry() resolves a symbol through it. call() and EdiSendReceive run an
 * entry with the program key, then takeReason. SetEdiLibraryDirectory drops the cache so that the
 * next call searches again.
 */
#include "comm/edilib.h"

#include <QFileInfo>
#include <QLibrary>
#include <cstdint>
#include <memory>

#include "common/paths.h"
#include "comm/ediconfig.h"
#include "platform/appdir.h"
#include "platform/cp949.h"
#include "platform/process.h"

namespace orvan {
namespace {

// g_kind holds the EdiKind of the last wrapper call; g_result holds its raw result, or
// kEdiLibraryMissing when the entry could not be resolved.
int g_kind = 0;
int g_result = 0;
QString g_directory;
std::unique_ptr<QLibrary> g_library;
QString g_loadError;
QString g_reason;

using PlainEntry = int32_t (*)(const char*);
using SendReceiveEntry = int32_t (*)(const char*, int32_t*, int32_t*);

// Folders are searched in this order: the one set by SetEdiLibraryDirectory, the configured
// library folder, then the executable's folder.
QLibrary* library() {
  if (g_library && g_library->isLoaded()) return g_library.get();
  QStringList dirs;
  if (!g_directory.isEmpty()) dirs << WithSeparator(g_directory);
  if (!paths().libraryDir.isEmpty()) dirs << paths().libraryDir;
  dirs << WithSeparator(QFileInfo(ExecutablePath()).absolutePath());
  g_loadError.clear();
  for (const QString& dir : dirs) {
    const QString file = dir + EdiLibraryFileName();
    if (!QFileInfo::exists(file)) continue;
    auto lib = std::make_unique<QLibrary>(file);
    // The first folder that holds the file decides: if loading fails there, the search stops with
    // the loader's error rather than trying the next folder.
    if (lib->load()) {
      g_library = std::move(lib);
      return g_library.get();
    }
    g_loadError = lib->errorString();
    return nullptr;
  }
  // This is reached only when no folder holds the file, so the message lists every folder tried.
  g_loadError = QStringLiteral("%1 파일이 없습니다 (%2)").arg(EdiLibraryFileName(), dirs.join(QStringLiteral(", ")));
  return nullptr;
}

template <typename Fn>
Fn entry(const char* name) {
  QLibrary* lib = library();
  // A missing library and a missing symbol both give null, which the callers turn into
  // kEdiLibraryMissing.
  return lib ? reinterpret_cast<Fn>(lib->resolve(name)) : nullptr;
}

using NoteEntry = int32_t (*)(char*, int32_t);

// Asked right after each call: the library keeps only its last note.
void takeReason() {
  g_reason.clear();
  // Results of 0 or more carry no note, so LastEdiReason stays empty after a success and after
  // "nothing to do".
  if (g_result >= 0) return;
  if (!g_library || !g_library->isLoaded()) {
    // When the library never loaded (result -999), the loader's message stands in for the
    // library's note.
    g_reason = g_loadError;
    return;
  }
  auto fn = reinterpret_cast<NoteEntry>(g_library->resolve("LastResultNote"));
  if (!fn) return;
  // The first call passes no buffer and returns the note's length; the second call gets one extra
  // byte for the terminator, which truncate drops again. For example, a size of 12 gives a 13-byte
  // buffer cut back to 12.
  const int32_t size = fn(nullptr, 0);
  if (size <= 0) return;
  QByteArray buffer(size + 1, '\0');
  fn(buffer.data(), size + 1);
  buffer.truncate(size);
  g_reason = cp949::decode(buffer).trimmed();
}

bool call(int kind, const char* name) {
  g_kind = kind;
  auto fn = entry<PlainEntry>(name);
  g_result = fn ? fn(EdiProgramKey) : kEdiLibraryMissing;
  takeReason();
  // Only a positive result counts as success; 0 reports false.
  return g_result > 0;
}

}  // namespace

int LastEdiOperation() { return g_kind; }
int LastEdiResult() { return g_result; }
void ClearEdiResult() {
  g_kind = 0;
  g_result = 0;
  g_reason.clear();
}

QString LastEdiReason() { return g_result < 0 ? g_reason : QString(); }

QString EdiLibraryFileName() { return QStringLiteral("libTarsel32.so"); }

void SetEdiLibraryDirectory(const QString& dir) {
  g_directory = dir;
  g_library.reset();  // looked for again on the next call; a loaded copy stays mapped
}

bool EdiLibraryAvailable(QString* error) {
  const bool ok = library() != nullptr;
  if (!ok && error) *error = g_loadError;
  return ok;
}

bool EdiEnvSetup() { return call(kEdiEnvSetup, "EnvSetup"); }
bool EdiSend() { return call(kEdiSend, "Send"); }
bool EdiReceive() { return call(kEdiReceive, "Receive"); }
bool EdiReReceive() { return call(kEdiReReceive, "ReReceive"); }
void EdiResultReceive() { call(kEdiResultReceive, "ResultReceive"); }
void EdiGetResultReceive() { call(kEdiResultReceive, "GetResultReceive"); }

bool EdiSendReceive(bool& sendOk, bool& receiveOk) {
  g_kind = kEdiSendReceive;
  int32_t sendResult = -1;
  int32_t receiveResult = -1;
  auto fn = entry<SendReceiveEntry>("SendReceive");
  g_result = fn ? fn(EdiProgramKey, &sendResult, &receiveResult) : kEdiLibraryMissing;
  // The combined result is taken before the per-side failures below overwrite g_kind and g_result.
  const bool overall = g_result > 0;
  takeReason();
  // Without the entry point both sides report -999, so both flags come out false.
  if (!fn) sendResult = receiveResult = kEdiLibraryMissing;
  // 0 from the send side means the files prepared for it did not go out;
  // counting that as sent would mark the batches sent that the bank never got.
  sendOk = sendResult > 0;
  // A receive result of 0, meaning nothing to fetch, still counts as received, unlike the send
  // side.
  receiveOk = receiveResult >= 0;
  if (!sendOk) {
    g_kind = kEdiSend;
    g_result = sendResult;
  }
  // This is checked after the send side, so when both sides fail the receive failure is the one
  // left in g_kind and g_result.
  if (!receiveOk) {
    g_kind = kEdiReceive;
    g_result = receiveResult;
  }
  return overall;
}

QString EdiResultMessage() { return EdiResultMessage(g_kind, g_result); }

QString EdiResultMessage(int kind, int code) {
  if (kind == kEdiNone) return QStringLiteral("오류없음");
  if (code > 0) {
    switch (kind) {
      case kEdiSend: return QStringLiteral("송신 완료");
      case kEdiReceive:
      case kEdiReReceive: return QStringLiteral("수신 완료");
      case kEdiResultReceive: return QStringLiteral("송수신 결과 파일 수신 완료");
      case kEdiEnvSetup: return QStringLiteral("정상 처리 되었습니다.");
      default: return QStringLiteral("?????");
    }
  }
  if (code == 0) {
    switch (kind) {
      case kEdiReceive:
      case kEdiReReceive:
      case kEdiResultReceive: return QStringLiteral("수신할 파일이 없습니다");
      case kEdiSend: return QStringLiteral("송신할 파일이 없습니다");
      case kEdiEnvSetup: return QStringLiteral("취소되었습니다.");
      default: return QStringLiteral("?????");
    }
  }
  // Negative codes map the same way for every kind; only -10 depends on whether the call was a
  // receive.
  switch (code) {
    case -1:
    case -999: return QStringLiteral("처리가 중단되었습니다");
    case -10:
      return kind == kEdiReceive ? QStringLiteral("수신 자료 처리중 오류 발생")
                                 : QStringLiteral("사용자 ID가 등록되어 있지 않습니다");
    case -20: return QStringLiteral("디렉토리 설정이 되어 있지 않습니다");
    case -30: return QStringLiteral("헤더 생성 오류 발생");
    case -40: return QStringLiteral("헤더 검사 오류 발생");
    case -50: return QStringLiteral("송신 파일 Merge 오류 발생");
    case -60: return QStringLiteral("송신 파일 압축 오류 발생");
    case -777: return QStringLiteral("프로그램 오류 발생 (Registry 관련)");
    case -888: return QStringLiteral("비밀번호 기능 이용시 비밀번호 입력 실패");
    default: return QStringLiteral("?????");
  }
}

}  // namespace orvan
