#include "common/paths.h"

#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>

#include <sodium.h>
#include <stdexcept>

namespace orvan {
namespace {
Paths g_paths;
StartupFlags g_flags;
const QString kGeneral = QStringLiteral("General");

QByteArray complement(const QByteArray& b) {
  QByteArray out = b;
  for (auto& c : out) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return out;
}

void moveOldIni() {
  const QString old = QDir::current().filePath(QStringLiteral("Data/Orvan.ini"));
  if (!QFile::exists(old) || QFileInfo(old).absoluteFilePath() == QFileInfo(g_paths.iniPath).absoluteFilePath())
    return;
  const QByteArray password = IniFile(g_paths.iniPath).readRaw(kGeneral, QStringLiteral("Password"));
  QFile::remove(g_paths.iniPath);
  if (!QFile::copy(old, g_paths.iniPath)) return;  // the old file stays for the next start
  QFile::remove(old);
  IniFile(g_paths.iniPath).writeRaw(kGeneral, QStringLiteral("Password"), password);
}
}  // namespace

QString Paths::logFile() const { return applicationDir + Today().toString(QStringLiteral("yyyyMM")) + QStringLiteral(".log"); }

const Paths& paths() { return g_paths; }
StartupFlags& flags() { return g_flags; }

void InitPaths(const QString& applicationDir, const QString& executableName) {
  Installation in;
  in.programDir = in.libraryDir = in.resourceDir = in.dataDir = in.configDir = WithSeparator(applicationDir);
  InitPaths(in, executableName);
}

void InitPaths(const Installation& installation, const QString& executableName) {
  if (installation.installed) {
    QDir().mkpath(installation.dataDir);
    QDir().mkpath(installation.configDir);
  }
  Paths p;
  p.applicationDir = WithSeparator(installation.dataDir);
  p.configDir = WithSeparator(installation.configDir);
  p.libraryDir = WithSeparator(installation.libraryDir);
  p.resourceDir = WithSeparator(installation.resourceDir);
  p.executableName = executableName;
  p.dataDir = p.applicationDir + QStringLiteral("Data/");
  p.iniPath = p.configDir + executableName.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".ini");
  p.terminalProgram = p.applicationDir + QStringLiteral("Lunaris/Lunaris");
  p.terminalIni = p.applicationDir + QStringLiteral("Lunaris/Lunaris.ini");
  p.sendDir = p.applicationDir + QStringLiteral("Send/");
  p.recvDir = p.applicationDir + QStringLiteral("Recv/");
  p.resultDir = p.applicationDir + QStringLiteral("Result/");
  p.scriptDir = p.applicationDir + QStringLiteral("Script/");
  p.sendTempDir = p.applicationDir + QStringLiteral("SendTemp/");
  p.noticeFile = p.applicationDir + QStringLiteral("Result/Notice.inf");
  g_paths = p;
  moveOldIni();
  g_flags = StartupFlags{};
  g_flags.radezuName = ReadIniSwitch(QStringLiteral("RadezuName"));
  g_flags.joheungNumber = ReadIniSwitch(QStringLiteral("JoheungNumber"));
  g_flags.peopleLocalOnly = ReadIniSwitch(QStringLiteral("PeopleLocalOnly"));
  g_flags.useNewCmsLayout = ReadIniSwitch(QStringLiteral("UseNewCmsLayout"));
}

void PublishDirectories(const QString& send, const QString& recv, const QString& result, const QString& script) {
  g_paths.sendDir = WithSeparator(send);
  g_paths.recvDir = WithSeparator(recv);
  g_paths.resultDir = WithSeparator(result);
  g_paths.scriptDir = WithSeparator(script);
}

QString TerminalProgramPath() {
  const QString kept =
      IniFile(paths().iniPath).readString(QStringLiteral("General"), QStringLiteral("TerminalProgram")).trimmed();
  if (kept.isEmpty()) return paths().terminalProgram;
  return QDir::isAbsolutePath(kept) ? kept : paths().applicationDir + kept;
}

QString HelpFilePath() { return paths().resourceDir + QStringLiteral("Orvan.hlp"); }

QString NoticeFilePath() { return g_paths.noticeFile; }
bool NoticeFileExists() { return QFile::exists(NoticeFilePath()); }

namespace {

const QByteArray kHashPrefix = QByteArrayLiteral("$argon2id$");

QByteArray storedPassword() { return IniFile(g_paths.iniPath).readRaw(kGeneral, QStringLiteral("Password")); }

bool sodiumReady() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

bool HasProgramPassword() { return !storedPassword().isEmpty(); }

bool CheckProgramPassword(const QString& entry) {
  const QByteArray stored = storedPassword();
  if (stored.isEmpty()) return entry.isEmpty();
  const QByteArray typed = cp949::encode(entry);
  if (stored.startsWith(kHashPrefix)) {
    if (!sodiumReady()) return false;
    const QByteArray hash = stored + '\0';  // the library reads up to the NUL
    return crypto_pwhash_str_verify(hash.constData(), typed.constData(), quint64(typed.size())) == 0;
  }
  if (complement(stored) != typed) return false;
  WriteProgramPassword(entry);  // the old form goes the first time it is proven
  return true;
}

void WriteProgramPassword(const QString& password) {
  IniFile ini(g_paths.iniPath);
  if (password.isEmpty()) {
    ini.writeRaw(kGeneral, QStringLiteral("Password"), {});
    return;
  }
  const QByteArray bytes = cp949::encode(password);
  char hash[crypto_pwhash_STRBYTES];
  if (!sodiumReady() || crypto_pwhash_str(hash, bytes.constData(), quint64(bytes.size()),
                                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("the password could not be hashed");
  ini.writeRaw(kGeneral, QStringLiteral("Password"), QByteArray(hash));
}

bool ReadIniSwitch(const QString& key) { return IniFile(g_paths.iniPath).readBool(kGeneral, key, false); }

void WriteIniSwitch(const QString& key, bool value) { IniFile(g_paths.iniPath).writeBool(kGeneral, key, value); }

}  // namespace orvan
