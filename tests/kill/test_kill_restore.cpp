// Kill -9 at random moments while the staged orvanctl restores a backup of
// 100,000 transfer lines: the data folder always holds one whole database,
// the old or the restored one, never none and never a mixture.
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

#include "comm/exchangetest.h"
#include "kill/killsupport.h"
#include "maint/backup.h"
#include "maint/dbarchive.h"

namespace orvan::test {
namespace {

constexpr int kLines = 100000;

class KillRestoreTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    QSqlQuery ins(dm_->db());
    ASSERT_TRUE(dm_->db().transaction());
    sql(QStringLiteral("INSERT INTO Trans (ID, Comment) VALUES (1, 'backed up')"));
    ASSERT_TRUE(ins.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, ExName, TrsWon) VALUES (1, ?, ?, ?)")));
    for (int i = 1; i <= kLines; ++i) {
      ins.bindValue(0, i);
      ins.bindValue(1, QStringLiteral("홍길동"));
      ins.bindValue(2, 1000 + i);
      ASSERT_TRUE(ins.exec());
    }
    ASSERT_TRUE(dm_->db().commit());
    QDir().mkpath(home() + QStringLiteral("usb"));
    ASSERT_TRUE(BackupDatabase(home() + QStringLiteral("Data/"), home() + QStringLiteral("usb")));
    archive_ = home() + QStringLiteral("usb/") + BackupFileName();
    // The data as they are now differ from the backup in every line.
    sql(QStringLiteral("UPDATE Trans SET Comment = 'current'"));
    sql(QStringLiteral("UPDATE TranSub SET TrsWon = TrsWon + 1"));
    dm_.reset();
  }

  QProcess* start(const QStringList& args) { return StartOrvanctl(home(), args); }

  // Which whole database the folder holds: "backed up" or "current";
  // anything else (missing, damaged, mixed) is a failure.
  QString state() {
    const QString path = home() + QStringLiteral("Data/Orvan.db");
    if (!QFileInfo::exists(path)) return QStringLiteral("missing");
    const QString name = QStringLiteral("kill-check");
    QString out;
    {
      QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      d.setDatabaseName(path);
      if (!d.open()) return QStringLiteral("unopenable");
      QSqlQuery q(d);
      q.exec(QStringLiteral("PRAGMA integrity_check"));
      if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        out = QStringLiteral("damaged");
      } else {
        q.exec(QStringLiteral("SELECT Comment FROM Trans WHERE ID = 1"));
        const QString comment = q.next() ? q.value(0).toString() : QString();
        const int offset = comment == QLatin1String("current") ? 1 : 0;
        q.exec(QStringLiteral("SELECT COUNT(*), SUM(TrsWon = 1000 + ID + %1) FROM TranSub").arg(offset));
        out = q.next() && q.value(0).toInt() == kLines && q.value(1).toInt() == kLines ? comment
                                                                                        : QStringLiteral("mixed");
      }
      d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
  }

  // The data changed again since the backup, as a user would change them.
  void makeCurrent() {
    const QString name = QStringLiteral("kill-change");
    {
      QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      d.setDatabaseName(home() + QStringLiteral("Data/Orvan.db"));
      ASSERT_TRUE(d.open());
      QSqlQuery q(d);
      ASSERT_TRUE(d.transaction());
      ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Trans SET Comment = 'current'")));
      ASSERT_TRUE(q.exec(QStringLiteral("UPDATE TranSub SET TrsWon = 1001 + ID")));
      ASSERT_TRUE(d.commit());
      d.close();
    }
    QSqlDatabase::removeDatabase(name);
  }

  QString archive_;
};

TEST_F(KillRestoreTest, KilledRestoresLeaveTheOldOrTheNewDatabaseWhole) {
  // How long an undisturbed restore takes, on a copy of the folder's state.
  ASSERT_EQ(state(), QStringLiteral("current"));
  QElapsedTimer t;
  t.start();
  {
    std::unique_ptr<QProcess> p(start({QStringLiteral("restore"), archive_}));
    ASSERT_TRUE(p->waitForFinished(600000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  }
  int duration = std::max(1, int(t.elapsed()));
  std::cout << "undisturbed restore: " << duration << " ms\n";
  ASSERT_EQ(state(), QStringLiteral("backed up"));

  QRandomGenerator random(20261213);
  int killed = 0;
  QStringList seen;
  for (int i = 0; i < KillTrials(); ++i) {
    makeCurrent();
    QElapsedTimer run;
    run.start();
    std::unique_ptr<QProcess> p(start({QStringLiteral("restore"), archive_}));
    if (!p->waitForFinished(random.bounded(duration + 1))) {
      ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
      p->waitForFinished(60000);
      ++killed;
    } else {
      // Ended by itself first: restores run faster now, kill earlier.
      duration = std::max(1, std::min(duration, int(run.elapsed())));
    }
    const QString s = state();
    ASSERT_TRUE(s == QLatin1String("backed up") || s == QLatin1String("current")) << "trial " << i << ": " << s.toStdString();
    seen << s;
  }
  std::cout << killed << " of " << KillTrials() << " restores killed; " << seen.count(QStringLiteral("current"))
            << " left the old database\n";
  // The program still works on what was left: a last restore completes.
  std::unique_ptr<QProcess> p(start({QStringLiteral("restore"), archive_}));
  ASSERT_TRUE(p->waitForFinished(600000));
  EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  EXPECT_EQ(state(), QStringLiteral("backed up"));
}

}  // namespace
}  // namespace orvan::test
