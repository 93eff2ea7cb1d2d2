#pragma once
// The fixed paths, the program's ini switches and the program password, set
// once while the program initialises.
#include <QString>

#include "platform/appdir.h"

namespace orvan {

struct Paths {
  QString applicationDir;   // with a trailing "/": the user's data
  QString dataDir;          // applicationDir + "Data/"
  QString configDir;        // the settings folder (the application folder unless installed)
  QString libraryDir;       // the transport, account-number and upgrade libraries
  QString resourceDir;      // the picture bundle
  QString iniPath;          // configDir + the executable's name with ".ini"
  QString terminalProgram;  // applicationDir + "Lunaris/Lunaris"
  QString terminalIni;      // applicationDir + "Lunaris/Lunaris.ini"
  QString sendDir, recvDir, resultDir, scriptDir;  // published by the communication settings
  QString sendTempDir;      // applicationDir + "SendTemp/"
  QString noticeFile;       // applicationDir + "Result/Notice.inf"
  QString executableName;   // the program's file name ("Orvan")

  // applicationDir + "YYYYMM.log" of the current month.
  QString logFile() const;
};

struct StartupFlags {
  bool radezuName = false;
  bool joheungNumber = false;
  bool peopleLocalOnly = false;
  bool useNewCmsLayout = false;
  bool testMode = false;  // the TEST argument of the main window
};

const Paths& paths();
StartupFlags& flags();

// Sets every path from the application directory and the executable's name,
// moves an old "Data/Orvan.ini" (relative to the current directory) over the
// ini file keeping the password, and reads the ini switches.
// Everything, the programs' own files included, is looked for in that one
// folder.
void InitPaths(const QString& applicationDir, const QString& executableName = QStringLiteral("Orvan"));
// The programs' start-up: the folders of the installation (ResolveInstallation),
// the data and settings folders created when missing.
void InitPaths(const Installation& installation, const QString& executableName = QStringLiteral("Orvan"));
// Publishes the communication directories (each gets one trailing "/").
void PublishDirectories(const QString& send, const QString& recv, const QString& result, const QString& script);

// The terminal program ("온라인 (PC 뱅킹)"): the path kept in section General,
// key TerminalProgram, of the ini file (relative to the application folder
// when not absolute), else the one beside the program.
QString TerminalProgramPath();
// The help file: the user guide beside the program.
QString HelpFilePath();

QString NoticeFilePath();
bool NoticeFileExists();

// Ini file, section General. The program password is kept as a salted,
// slow hash of its UTF-8 bytes; the forms of older versions are still
// accepted and replaced by the current one the first time they check.
struct StoredPassword {
  // Unreadable: the ini file exists but cannot be read (reason says why);
  // Damaged: a hash is stored but cut or changed in its structure. Neither
  // is "no password": nothing is accepted until it is mended.
  enum State { None, Set, Damaged, Unreadable } state = None;
  QByteArray value;
  QString reason;
};
StoredPassword ReadStoredPassword();
// True unless no password is stored (a damaged or unreadable one counts).
bool HasProgramPassword();
// True when the entry is the program password; with none stored only the
// empty entry is.
bool CheckProgramPassword(const QString& entry);
// An empty password removes it.
void WriteProgramPassword(const QString& password);
bool ReadIniSwitch(const QString& key);  // RadezuName, JoheungNumber, PeopleLocalOnly, UseNewCmsLayout, HouseTradeType
void WriteIniSwitch(const QString& key, bool value);

}  // namespace orvan
