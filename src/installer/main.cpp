// Repolt: the upgrade installer. Started by the program with the product
// code and the program file, in the application directory.
#include <QApplication>
#include <QDir>

#include <sys/stat.h>

#include "widgets/guiservices.h"
#include "installer/TRepoltDlg.h"

int main(int argc, char** argv) {
  // Started by the program, which keeps its own files private; the program
  // files this installs are for everyone who runs them.
  ::umask(022);
  QApplication app(argc, argv);
  // Unattended installs (and tests) answer every box with OK on standard error.
  if (qEnvironmentVariable("ORVAN_UNATTENDED") != QLatin1String("1")) orvan::InstallGuiServices();
  orvan::UpgradeInstaller::Options o;
  o.workDir = QDir::currentPath();
  o.arguments = app.arguments().mid(1);
  orvan::TRepoltDlg dlg(std::move(o));
  dlg.exec();
  return 0;
}
