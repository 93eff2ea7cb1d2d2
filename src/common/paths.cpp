/*
 * Derives every fixed path from the installation's folders and keeps the paths and the start-up
 * flags in two file-level globals, which InitPaths fills before anything reads them. The ini
 * file's section General holds the switches and the program password. ReadStoredPassword sorts the
 * stored password bytes into a state. CheckProgramPassword tests an entry against them.
 * WriteProgramPassword stores a new password, and the check calls it again to replace an older
 * form it has just proven.
 */
#include "common/paths.h"

#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sodium.h>
#include <stdexcept>

namespace orvan {
namespace {
Paths g_paths;
StartupFlags g_flags;
const QString kGeneral = QStringLiteral("General");

// Turns each byte b into 255 - b, so 0x41 becomes 0xBE; applying it twice gives the bytes back.
QByteArray complement(const QByteArray& b) {
  QByteArray out = b;
  for (auto& c : out) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return out;
}

// Does nothing when there is no old file or when the old file is the ini file itself. The password
// is carried from the current file into the copied one.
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
  // Only the part of the executable's name before its first dot is kept, so "Orvan.bin" and
  // "Orvan.x.y" both give "Orvan.ini".
  p.iniPath = p.configDir + executableName.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".ini");
  p.terminalProgram = p.applicationDir + QStringLiteral("Lunaris/Lunaris");
  p.terminalIni = p.applicationDir + QStringLiteral("Lunaris/Lunaris.ini");
  p.sendDir = p.applicationDir + QStringLiteral("Send/");
  p.recvDir = p.applicationDir + QStringLiteral("Recv/");
  p.resultDir = p.applicationDir + QStringLiteral("Result/");
  p.scriptDir = p.applicationDir + QStringLiteral("Script/");
  p.sendTempDir = p.applicationDir + QStringLiteral("SendTemp/");
  p.noticeFile = p.applicationDir + QStringLiteral("Result/Notice.inf");
  // Published before moveOldIni runs and before the switches are read, because both reach the ini
  // file through g_paths.iniPath.
  g_paths = p;
  moveOldIni();
  // The flags start from their defaults on each call, so testMode is cleared as well and has to be
  // set again after InitPaths.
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
  // A relative kept path such as "bin/term" becomes applicationDir + "bin/term". The ini file is
  // read anew on each call, so a changed setting applies without a restart.
  if (kept.isEmpty()) return paths().terminalProgram;
  return QDir::isAbsolutePath(kept) ? kept : paths().applicationDir + kept;
}

QString HelpFilePath() { return paths().resourceDir + QStringLiteral("Orvan.hlp"); }

// Fixed from applicationDir by InitPaths, so it does not follow a result folder set later by
// PublishDirectories.
QString NoticeFilePath() { return g_paths.noticeFile; }
bool NoticeFileExists() { return QFile::exists(NoticeFilePath()); }

namespace {

// The stored forms: "utf8:" + an Argon2id string over the password's UTF-8
// bytes (the current one); an Argon2id string alone over its CP949 bytes,
// in which every character outside CP949 had become "?"; and, oldest, the
// CP949 bytes each complemented. The older two are replaced the first time
// they are proven.
const QByteArray kHashPrefix = QByteArrayLiteral("$argon2id$");
const QByteArray kUtf8Prefix = QByteArrayLiteral("utf8:");

bool sodiumReady() {
  // The static makes sodium_init run once; a return of 1, meaning already initialised, also counts
  // as ready.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// A whole Argon2id string as the library writes it; anything cut or
// changed in its structure is damage, not a password that differs.
bool wellFormedHash(const QByteArray& hash) {
  // Requires version 19, cost numbers without a leading zero, a 22-character salt and a
  // 43-character hash, with nothing before or after.
  static const QRegularExpression re(QStringLiteral(
      "^\\$argon2id\\$v=19\\$m=[1-9][0-9]{0,9},t=[1-9][0-9]{0,9},p=[1-9][0-9]{0,2}\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}$"));
  return re.match(QString::fromLatin1(hash)).hasMatch();
}

bool verify(const QByteArray& hash, const QByteArray& typed) {
  if (!sodiumReady()) return false;
  const QByteArray text = hash + '\0';  // the library reads up to the NUL
  return crypto_pwhash_str_verify(text.constData(), typed.constData(), quint64(typed.size())) == 0;
}

}  // namespace

StoredPassword ReadStoredPassword() {
  StoredPassword out;
  const IniFile ini(g_paths.iniPath);
  // An unreadable file is told apart from an empty value, so that it is never taken for no
  // password.
  if (!ini.readable(&out.reason)) {
    out.state = StoredPassword::Unreadable;
    return out;
  }
  out.value = ini.readRaw(kGeneral, QStringLiteral("Password"));
  // The forms are tried from the current one down. After "utf8:", the rest is checked as a hash. A
  // value starting with the Argon2id marker is checked whole. Any other non-empty value is taken
  // as the complemented form.
  if (out.value.isEmpty()) {
    out.state = StoredPassword::None;
  } else if (out.value.startsWith(kUtf8Prefix)) {
    out.state = wellFormedHash(out.value.mid(kUtf8Prefix.size())) ? StoredPassword::Set : StoredPassword::Damaged;
  } else if (out.value.startsWith(kHashPrefix)) {
    out.state = wellFormedHash(out.value) ? StoredPassword::Set : StoredPassword::Damaged;
  } else {
    out.state = StoredPassword::Set;  // the complemented form has no structure to check
  }
  return out;
}

bool HasProgramPassword() { return ReadStoredPassword().state != StoredPassword::None; }

bool CheckProgramPassword(const QString& entry) {
  const StoredPassword stored = ReadStoredPassword();
  switch (stored.state) {
    case StoredPassword::Unreadable:
    case StoredPassword::Damaged: return false;
    case StoredPassword::None: return entry.isEmpty();
    case StoredPassword::Set: break;
  }
  // The current form is verified over the UTF-8 bytes and is not rewritten.
  if (stored.value.startsWith(kUtf8Prefix)) return verify(stored.value.mid(kUtf8Prefix.size()), entry.toUtf8());
  // The older forms were made from CP949 bytes, so the entry is encoded the same way before it is
  // compared.
  const QByteArray typed = cp949::encode(entry);
  const bool proven = stored.value.startsWith(kHashPrefix) ? verify(stored.value, typed) : complement(stored.value) == typed;
  if (!proven) return false;
  // Rewrites the password in the UTF-8 form; if that fails, the exception thrown leaves this call
  // instead of a result.
  WriteProgramPassword(entry);  // an older form goes the first time it is proven
  return true;
}

void WriteProgramPassword(const QString& password) {
  IniFile ini(g_paths.iniPath);
  if (password.isEmpty()) {
    ini.writeRaw(kGeneral, QStringLiteral("Password"), {});
    return;
  }
  const QByteArray bytes = password.toUtf8();
  // crypto_pwhash_str_alg writes a NUL-terminated string that fits this buffer and draws a new
  // random salt on each call.
  char hash[crypto_pwhash_STRBYTES];
  if (!sodiumReady() || crypto_pwhash_str_alg(hash, bytes.constData(), quint64(bytes.size()),
                                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                              crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("the password could not be hashed");
  if (!ini.writeRaw(kGeneral, QStringLiteral("Password"), kUtf8Prefix + QByteArray(hash)))
    throw std::runtime_error("the password could not be stored in " + QFile::encodeName(g_paths.iniPath).toStdString());
}

bool ReadIniSwitch(const QString& key) { return IniFile(g_paths.iniPath).readBool(kGeneral, key, false); }

void WriteIniSwitch(const QString& key, bool value) { IniFile(g_paths.iniPath).writeBool(kGeneral, key, value); }

}  // namespace orvan
