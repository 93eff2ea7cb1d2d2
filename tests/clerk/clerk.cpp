// One clerk's Orvan on a shared server, as a process of its own: the tests
// of two clerks at once start two of these.
//   orvanclerk keys URL TABLE N           issues N keys, one a line
//   orvanclerk save URL BATCH TEXT GO     reads batch BATCH of the fund
//                                         transfers, types TEXT as its
//                                         comment, saves once the file GO
//                                         exists: "saved" or "refused: why"
//   orvanclerk exchange URL HOLD_MS       takes the office's exchange lock and
//                                         holds it: "locked", or "busy: holder"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <cstdio>

#include "db/engine.h"
#include "db/fbdm.h"
#include "db/officelock.h"

using namespace orvan;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments().mid(1);
  QTextStream out(stdout);
  if (a.size() < 2) {
    std::fprintf(stderr, "usage: orvanclerk keys|save|exchange URL ...\n");
    return 2;
  }
  SetDatabaseOverride(a[1]);
  const QString dir = QDir::tempPath() + QStringLiteral("/orvanclerk-%1/").arg(QCoreApplication::applicationPid());
  try {
    if (a[0] == QLatin1String("exchange") && a.size() == 3) {
      OfficeLock lock(QStringLiteral("송수신"));
      QString holder;
      if (!lock.tryLock(&holder, 0)) {
        out << "busy: " << holder << Qt::endl;
        return 1;
      }
      out << "locked" << Qt::endl;
      QThread::msleep(a[2].toInt());
      return 0;
    }
    TFbDM dm(dir);
    dm.keyGen().setSleeper([](int) {});
    if (a[0] == QLatin1String("keys") && a.size() == 4) {
      for (int i = 0, n = a[3].toInt(); i < n; ++i) out << dm.NextKey(a[2]) << '\n';
      out.flush();
    } else if (a[0] == QLatin1String("save") && a.size() == 5) {
      DbTable& t = dm.tblTrans();
      t.open();
      if (!t.locate({QStringLiteral("ID")}, {a[2].toInt()})) {
        out << "no batch " << a[2] << Qt::endl;
        return 1;
      }
      t.edit();
      t.setValue(QStringLiteral("Comment"), a[3]);
      out << "editing" << Qt::endl;
      while (!QFileInfo::exists(a[4])) QThread::msleep(10);
      try {
        t.post();
        out << "saved" << Qt::endl;
      } catch (const DbError& e) {
        out << "refused: " << e.text() << Qt::endl;
      }
    } else {
      std::fprintf(stderr, "orvanclerk: unknown command\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanclerk: %s\n", e.what());
    QDir(dir).removeRecursively();
    return 1;
  }
  QDir(dir).removeRecursively();
  return 0;
}
