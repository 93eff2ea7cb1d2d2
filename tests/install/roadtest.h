#pragma once
// The staged programs run on a fresh application folder of their own, with
// the settings where the programs put them: the headless road of a batch.
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvan::test {

inline QString stageDir() { return qEnvironmentVariable("ORVAN_STAGE_DIR"); }

struct Ran {
  int rc = -1;
  QString out, err;
};

class RoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The settings live where the programs put them on their own: no
    // registry file is named for them.
    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove(QStringLiteral("ORVAN_REGISTRY"));
    env_.insert(QStringLiteral("ORVAN_HOME"), home());
  }
  QString home() const { return dir_.path() + QLatin1Char('/'); }

  Ran run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setWorkingDirectory(home());
    p.start(stageDir() + QLatin1Char('/') + program, args);
    Ran r;
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
      ADD_FAILURE() << program.toStdString() << " did not run";
      return r;
    }
    r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }

  // A statement on the application folder's database between the programs'
  // runs; the connection is closed again so that they find it free.
  void sql(const QString& statement) { column(statement); }
  // The first column of a query's rows, as text.
  QStringList column(const QString& statement) {
    QStringList out;
    {
      QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("road"))
                            ? QSqlDatabase::database(QStringLiteral("road"), false)
                            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("road"));
      db.setDatabaseName(home() + QStringLiteral("Data/Orvan.db"));
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
      while (q.next()) out << q.value(0).toString();
      q.finish();
      db.close();
    }
    return out;
  }

  void TearDown() override { QSqlDatabase::removeDatabase(QStringLiteral("road")); }

  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

}  // namespace orvan::test
