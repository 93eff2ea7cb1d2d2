/*
 * Resolves the program's folders from the executable's location and the environment. Every folder
 * starts as the program folder. They switch to the prefix layout when the program sits in a "bin"
 * folder whose parent holds the data directory. ORVAN_HOME, when set, then overrides the data and
 * config folders.
 */
#include "platform/appdir.h"

#include "platform/process.h"

#include <QDir>
#include <QFileInfo>

#ifndef ORVAN_INSTALL_LIBDIR
#define ORVAN_INSTALL_LIBDIR "lib/orvan"
#endif
#ifndef ORVAN_INSTALL_DATADIR
#define ORVAN_INSTALL_DATADIR "share/orvan"
#endif

namespace orvan {
namespace {

QString xdgDir(const char* variable, const char* fallback) {
  QString base = qEnvironmentVariable(variable);
  // A relative XDG directory is to be ignored, as the desktop conventions say.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QLatin1String(fallback);
  return WithSeparator(QDir::cleanPath(base) + QStringLiteral("/Orvan"));
}

}  // namespace

QString WithSeparator(const QString& folder) {
  // Trimmed first, so surrounding spaces go; an empty folder becomes "/".
  QString f = folder.trimmed();
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

Installation ResolveInstallation(const QString& programDir) {
  Installation in;
  in.programDir = WithSeparator(QDir::cleanPath(programDir));
  in.libraryDir = in.resourceDir = in.dataDir = in.configDir = in.programDir;
  // An installed program sits in <prefix>/bin beside the prefix's share
  // folder of its resources; the build's staged folder has neither.
  const QDir bin(in.programDir);
  // programDir already ends in "/", so "/opt/x/bin/" plus ".." cleans to "/opt/x".
  const QString prefix = QDir::cleanPath(in.programDir + QStringLiteral(".."));
  if (bin.dirName() == QLatin1String("bin") &&
      QFileInfo(prefix + QStringLiteral("/" ORVAN_INSTALL_DATADIR)).isDir()) {
    in.installed = true;
    in.libraryDir = WithSeparator(prefix + QStringLiteral("/" ORVAN_INSTALL_LIBDIR));
    in.resourceDir = WithSeparator(prefix + QStringLiteral("/" ORVAN_INSTALL_DATADIR));
    in.dataDir = xdgDir("XDG_DATA_HOME", "/.local/share");
    in.configDir = xdgDir("XDG_CONFIG_HOME", "/.config");
  }
  const QString home = qEnvironmentVariable("ORVAN_HOME");
  // Made absolute against the current directory, and applied whether installed or not; library and
  // resource folders stay where they were resolved.
  if (!home.isEmpty()) in.dataDir = in.configDir = WithSeparator(QDir(home).absolutePath());
  return in;
}

Installation ResolveInstallation() { return ResolveInstallation(QFileInfo(ExecutablePath()).absolutePath()); }

QString ResolveApplicationDir() { return ResolveInstallation().dataDir; }

}  // namespace orvan
