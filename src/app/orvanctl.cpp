// orvanctl: the program's operations without windows, for scheduled runs,
// support and black-box tests.
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

#include "app/ctl.h"
#include "common/paths.h"
#include "comm/ediconfig.h"
#include "platform/appdir.h"
#include "recv/recvdispatch.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  try {
    orvan::InitPaths(orvan::ResolveInstallation(), QStringLiteral("Orvan"));
    // The same settings and directories as the program itself.
    orvan::InitProgramSettings();
    orvan::InstallReceiveProcessing();
    int rc = orvan::RunCtl(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
  } catch (const std::exception& e) {
    err << "orvanctl: " << e.what() << '\n';
    return 1;
  }
}
