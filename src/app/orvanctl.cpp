// orvanctl: the program's operations without windows, for scheduled runs,
// support and black-box tests.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/ctl.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/userinput.h"
#include "db/engine.h"
#include "comm/ediconfig.h"
#include "platform/appdir.h"
#include "recv/recvdispatch.h"

int main(int argc, char** argv) {
  orvan::KeepNewFilesPrivate();
  // Printing lays text out, which needs the fonts of a GUI application; it
  // stays off screen, as orvanctl never opens a window.
  std::unique_ptr<QCoreApplication> application;
  if (argc > 1 && qstrcmp(argv[1], "print") == 0) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication& app = *application;
  QTextStream out(stdout);
  QTextStream err(stderr);
  try {
    orvan::InitPaths(orvan::ResolveInstallation(), QStringLiteral("Orvan"));
    orvan::TightenPrivateFiles();
    // The same settings and directories as the program itself.
    orvan::InitProgramSettings();
    orvan::InstallReceiveProcessing();
    orvan::SetPasswordPrompt(orvan::AskDatabasePassword);
    int rc = orvan::RunCtl(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
  } catch (const std::exception& e) {
    err << "orvanctl: " << e.what() << '\n';
    return 1;
  }
}
