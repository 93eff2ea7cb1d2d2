#pragma once
#include <QString>

namespace orvan {

// Where a program finds its own files and where it keeps the user's. Run
// from the build (or any folder holding the programs) everything sits in
// that folder; installed under a prefix (programs in <prefix>/bin, the
// libraries in <prefix>/lib/orvan, the resources in <prefix>/share/orvan)
// the user's data go to $XDG_DATA_HOME/Orvan and the settings to
// $XDG_CONFIG_HOME/Orvan. $ORVAN_HOME moves data and settings into one
// folder of the user's choice (portable mode); the programs' own files are
// never looked for there.
struct Installation {
  bool installed = false;
  QString programDir;   // the executables
  QString libraryDir;   // the transport, account-number and upgrade libraries
  QString resourceDir;  // the picture bundle
  QString dataDir;      // the application folder: database, Send, Recv, Result, logs
  QString configDir;    // the ini file and the registry
};  // every folder with a trailing "/"

// Resolved afresh on every call, so that a test may change the environment.
Installation ResolveInstallation();
// The same for a program in programDir (tests point it at an installed tree).
Installation ResolveInstallation(const QString& programDir);

// The application directory with a trailing "/": ResolveInstallation().dataDir.
QString ResolveApplicationDir();

// Appends "/" to the trimmed folder unless it already ends in one.
QString WithSeparator(const QString& folder);

}  // namespace orvan
