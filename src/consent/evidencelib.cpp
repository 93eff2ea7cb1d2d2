/*
 * Wraps an external evidence client library to upload, search for and download evidence files, and
 * reports whether the library and its two configuration files are in place. Each public call
 * builds one Transaction. The Transaction locates the library through EvidenceLibraryPath,
 * resolves its nine entry points, opens a handle on the configuration directory and finalises it
 * when it goes out of scope. Calls then follow a fixed order: begin with the sender, set the
 * transaction name, method and fields, then attach or save the file around the exchange. Failures
 * before the exchange come back as short local codes; after it, the library's own response code is
 * returned.
 */
#include "consent/evidencelib.h"

#include <QFileInfo>
#include <QLibrary>
#include <cstdint>
#include <memory>

#include "common/paths.h"
#include "platform/cp949.h"
#include "platform/process.h"

namespace orvan {
namespace {

// Set by SetEvidenceLibraryDirectory. When non-empty, this folder is searched before every other
// folder for the library.
QString g_directory;

using InitFn = int32_t (*)(const char*, const char*);
using InitTxFn = int32_t (*)(int32_t, const char*);
using SetFn = int32_t (*)(int32_t, const char*, const char*);
using FileFn = int32_t (*)(int32_t, const char*, const char*, int32_t);
using TxFn = int32_t (*)(int32_t);
using CodeFn = const char* (*)(int32_t);
using ResponseFn = const char* (*)(int32_t, const char*, int32_t);
using FinalFn = void (*)(int32_t);

// One transaction on a freshly found library; Final runs in every outcome.
class Transaction {
 public:
  // If the library is not found, fails to load or lacks any of the nine symbols, handle_ stays 0
  // and ready() is false. Every caller here checks ready() before using the other members.
  explicit Transaction(const QString& directory) {
    const QString path = EvidenceLibraryPath();
    if (path.isEmpty()) return;
    lib_ = std::make_unique<QLibrary>(path);
    if (!lib_->load()) return;
    init_ = resolve<InitFn>("Cms_Init");
    initTx_ = resolve<InitTxFn>("Cms_Init_TX");
    set_ = resolve<SetFn>("Cms_Set");
    setFile_ = resolve<FileFn>("Cms_SetFile_Encrypt");
    saveFile_ = resolve<FileFn>("Cms_SaveFile_Encrypt");
    tx_ = resolve<TxFn>("Cms_TX");
    code_ = resolve<CodeFn>("Cms_ResCode");
    response_ = resolve<ResponseFn>("Cms_Response");
    final_ = resolve<FinalFn>("Cms_Final");
    if (!init_ || !initTx_ || !set_ || !setFile_ || !saveFile_ || !tx_ || !code_ || !response_ || !final_) return;
    // The configuration directory is passed with its trailing separator and in CP949.
    handle_ = init_(cp949::encode(WithSeparator(directory)).constData(), "test");
  }
  ~Transaction() {
    // Only a positive handle is finalised, so a failed or skipped Init is never passed to Final.
    if (handle_ > 0) final_(handle_);
  }
  bool ready() const { return handle_ > 0; }
  bool begin(const QString& sender) { return initTx_(handle_, cp949::encode(sender).constData()) >= 1; }
  bool set(const char* key, const QString& value) {
    return set_(handle_, key, cp949::encode(value).constData()) >= 1;
  }
  bool setFile(const QString& path) { return setFile_(handle_, "WYZ_FILE_DATA", cp949::encode(path).constData(), 1) >= 1; }
  // Unlike begin, set and setFile, which need a result of 1 or more, saving the downloaded file
  // also accepts 0.
  bool saveFile(const QString& path) {
    return saveFile_(handle_, "WYZ_FILE_DATA", cp949::encode(path).constData(), 1) >= 0;
  }
  // The result of the exchange call itself is ignored. The outcome is read from the response code,
  // which is "0000" on success, as the search and download check.
  QString exchange() {
    tx_(handle_);
    return cp949::decode(QByteArray(code_(handle_))).trimmed();
  }
  QString response(const char* key) { return cp949::decode(QByteArray(response_(handle_, key, 0))).trimmed(); }

 private:
  template <typename Fn>
  Fn resolve(const char* name) {
    return reinterpret_cast<Fn>(lib_->resolve(name));
  }
  std::unique_ptr<QLibrary> lib_;
  InitFn init_ = nullptr;
  InitTxFn initTx_ = nullptr;
  SetFn set_ = nullptr;
  FileFn setFile_ = nullptr;
  FileFn saveFile_ = nullptr;
  TxFn tx_ = nullptr;
  CodeFn code_ = nullptr;
  ResponseFn response_ = nullptr;
  FinalFn final_ = nullptr;
  int32_t handle_ = 0;
};

const QString kFileMethod = QStringLiteral("FILE");

}  // namespace

QString EvidenceLibraryFileName() { return QStringLiteral("libKelvox.so"); }

void SetEvidenceLibraryDirectory(const QString& dir) { g_directory = dir; }

// Folders are searched in this order: the set directory, the library folder, the application
// folder (taken as it stands) and the executable's folder. The first folder holding the file wins;
// the result is empty when none does.
QString EvidenceLibraryPath() {
  QStringList dirs;
  if (!g_directory.isEmpty()) dirs << WithSeparator(g_directory);
  if (!paths().libraryDir.isEmpty()) dirs << WithSeparator(paths().libraryDir);
  if (!paths().applicationDir.isEmpty()) dirs << paths().applicationDir;
  dirs << WithSeparator(QFileInfo(ExecutablePath()).absolutePath());
  for (const QString& dir : dirs) {
    const QString file = dir + EvidenceLibraryFileName();
    if (QFileInfo::exists(file)) return file;
  }
  return {};
}

// Returns "1" to "7" for the step that failed before the exchange, otherwise the trimmed response
// code. For example, a missing library gives "1" and a refused WYZ_FILE gives "6".
QString EvidenceUpload(const QString& type, const QString& name, const QString& folder, const QString& sender,
                       const QString& directory) {
  Transaction t(directory);
  if (!t.ready()) return QStringLiteral("1");
  if (!t.begin(sender)) return QStringLiteral("2");
  if (!t.set("WYZ_TXNAME", kFileMethod)) return QStringLiteral("3");
  if (!t.set("WYZ_METHOD", QStringLiteral("UPLOAD"))) return QStringLiteral("4");
  if (!t.set("WYZ_FILE_TYPE", type)) return QStringLiteral("5");
  if (!t.set("WYZ_FILE", name)) return QStringLiteral("6");
  if (!t.setFile(WithSeparator(folder) + name)) return QStringLiteral("7");
  return t.exchange();
}

// Returns the server's file name for the type, or an error code. ERR00 means not ready, ERR01
// means begin failed, ERR02 means a field was refused, and ERR04= is followed by any response code
// other than "0000".
QString EvidenceSearch(const QString& type, const QString& directory, const QString& sender) {
  Transaction t(directory);
  if (!t.ready()) return QStringLiteral("ERR00");
  if (!t.begin(sender)) return QStringLiteral("ERR01");
  if (!t.set("WYZ_TXNAME", kFileMethod) || !t.set("WYZ_METHOD", QStringLiteral("SEARCH")) ||
      !t.set("WYZ_FILE_TYPE", type))
    return QStringLiteral("ERR02");
  const QString code = t.exchange();
  if (code != QLatin1String("0000")) return QStringLiteral("ERR04=") + code;
  const QString name = t.response("WYZ_FILE");
  // The name becomes a file in our folder: a server naming a path is not
  // followed there.
  if (!IsPlainEvidenceFileName(name)) return QStringLiteral("ERR04=9002");
  return name;
}

// Rejects an empty name, ".", "..", any slash or backslash, and an embedded NUL, so that the name
// joined to a folder stays inside that folder.
bool IsPlainEvidenceFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString EvidenceDownload(const QString& name, const QString& folder, const QString& directory,
                         const QString& sender) {
  // The name is checked before the library is loaded, so a bad name costs no transaction.
  if (!IsPlainEvidenceFileName(name)) return QStringLiteral("ERR02");
  Transaction t(directory);
  if (!t.ready()) return QStringLiteral("ERR00");
  if (!t.begin(sender)) return QStringLiteral("ERR01");
  if (!t.set("WYZ_TXNAME", kFileMethod) || !t.set("WYZ_METHOD", QStringLiteral("DOWNLOAD")) ||
      !t.set("WYZ_FILE", name))
    return QStringLiteral("ERR02");
  const QString code = t.exchange();
  if (code != QLatin1String("0000")) return QStringLiteral("ERR04=") + code;
  // Returns "0000" only when both the exchange and the save succeed; a failed save gives ERR05.
  return t.saveFile(WithSeparator(folder) + name) ? QStringLiteral("0000") : QStringLiteral("ERR05");
}

// Returns "1" when there is no library, "2" when conf/wyznet.conf is missing and "3" when
// conf/org.conf is missing. The checks run in that order, so the first missing part is the one
// reported; "0" means all are present.
QString EvidenceSetupStatus(const QString& directory) {
  const QString dir = WithSeparator(directory);
  if (EvidenceLibraryPath().isEmpty()) return QStringLiteral("1");
  if (!QFileInfo::exists(dir + QStringLiteral("conf/wyznet.conf"))) return QStringLiteral("2");
  if (!QFileInfo::exists(dir + QStringLiteral("conf/org.conf"))) return QStringLiteral("3");
  return QStringLiteral("0");
}

}  // namespace orvan
