#pragma once
// A data module on a fresh database in a temporary application folder,
// with the key generator's pause switched off. The database is the embedded
// file, or a fresh database of the test program's own PostgreSQL server for
// fixtures run on both engines (OnBothEngines).
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

#include "db/dbinit.h"
#include "db/engine.h"
#include "db/fbdm.h"
#include "db/sqlstatement.h"
#include "pgserver.h"
#include "testsupport.h"

namespace orvan::test {

class DbTest : public AppFolderTest {
 protected:
  virtual Engine engine() const { return Engine::SQLite; }
  bool onServer() const { return engine() == Engine::PostgreSQL; }

  // Points the program at a fresh database of the test server.
  void useServer() {
    TestServer* server = TestServer::get();
    if (!server && !TestServer::absentReason().isEmpty()) GTEST_SKIP() << TestServer::absentReason().toStdString();
    ASSERT_TRUE(server) << TestServer::startError().toStdString();
    const QString address = server->newDatabase();
    ASSERT_FALSE(address.isEmpty());
    SetDatabaseOverride(address);
  }

  void SetUp() override {
    AppFolderTest::SetUp();
    if (onServer()) {
      useServer();
      if (IsSkipped() || HasFatalFailure()) return;
    }
    dm_ = std::make_unique<TFbDM>(home() + QStringLiteral("Data/"));
    dm_->keyGen().setSleeper([this](int ms) { pauses_.push_back(ms); });
    const InitReport init = InitializeDatabase(*dm_);
    ASSERT_TRUE(init.ok) << init.failedStep.toStdString() << ": " << init.changes.join(QLatin1Char('\n')).toStdString();
  }
  void TearDown() override {
    dm_.reset();
    SetDatabaseOverride({});
    AppFolderTest::TearDown();
  }

  // Runs a statement with bound values on the main connection (as the
  // server spells it, on the server).
  QSqlQuery sql(const QString& statement, const QVariantList& values = {}) {
    if (IsPostgres(dm_->db())) {
      try {
        QSqlQuery q = ExecServerSql(dm_->db(), statement, values);
        DbTable::noteExternalWrite();
        return q;
      } catch (const DbError& e) {
        ADD_FAILURE() << e.what();
        return QSqlQuery(dm_->db());
      }
    }
    QSqlQuery q(dm_->db());
    q.prepare(statement);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    EXPECT_TRUE(q.exec()) << statement.toStdString() << ": " << q.lastError().text().toStdString();
    DbTable::noteExternalWrite();
    return q;
  }
  // Makes the engine refuse a row change with `message`: event "DELETE",
  // "INSERT" or "UPDATE" on the table, when the condition on OLD or NEW
  // holds. A fault of the database, put where a test wants one.
  void refuse(const QString& event, const QString& table, const QString& when, const QString& message) {
    static int serial = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++serial);
    if (!IsPostgres(dm_->db())) {
      sql(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
              .arg(name, event, table, when, message));
      return;
    }
    QSqlQuery q(dm_->db());
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                                      "RAISE EXCEPTION '%2'; END $f$")
                           .arg(name, message)))
        << q.lastError().text().toStdString();
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION %1()")
                           .arg(name, event, table, when)))
        << q.lastError().text().toStdString();
  }
  QVariant scalar(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q = sql(statement, values);
    return q.next() ? q.value(0) : QVariant();
  }

  std::unique_ptr<TFbDM> dm_;
  std::vector<int> pauses_;
};

// A fixture whose tests run once on each engine: TEST_P on
// `using XTest = OnBothEngines<XFixture>;` with
// INSTANTIATE_TEST_SUITE_P(Engines, XTest, BothEngines(), EngineName).
template <class Fixture>
class OnBothEngines : public Fixture, public ::testing::WithParamInterface<Engine> {
 protected:
  Engine engine() const override { return this->GetParam(); }
};

inline auto BothEngines() { return ::testing::Values(Engine::SQLite, Engine::PostgreSQL); }
inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

// A second connection on a data module's database that makes it fail as it
// does in use: holding the write lock, as a long exchange of another copy
// would, makes every write of the module fail once its wait (shortened here)
// runs out; a table moved away makes every read of it fail. Everything is
// put back when the object goes.
class DatabaseTrouble {
 public:
  explicit DatabaseTrouble(TFbDM& dm) : dm_(dm), name_(QStringLiteral("trouble-%1").arg(++serial())) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(dm.db().databaseName());
    db.open();
  }
  ~DatabaseTrouble() {
    release();
    {
      QSqlDatabase db = QSqlDatabase::database(name_);
      for (const QString& t : hidden_) QSqlQuery(db).exec(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(t));
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  void lockWrites() {
    QSqlQuery(dm_.db()).exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    EXPECT_TRUE(QSqlQuery(QSqlDatabase::database(name_)).exec(QStringLiteral("BEGIN IMMEDIATE")));
    locked_ = true;
  }
  void release() {
    if (!locked_) return;
    QSqlQuery(QSqlDatabase::database(name_)).exec(QStringLiteral("ROLLBACK"));
    QSqlQuery(dm_.db()).exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    locked_ = false;
  }
  void hide(const QString& table) {
    QSqlQuery q(QSqlDatabase::database(name_));
    EXPECT_TRUE(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(table))) << q.lastError().text().toStdString();
    hidden_ << table;
  }

 private:
  static int& serial() {
    static int n = 0;
    return n;
  }
  TFbDM& dm_;
  QString name_;
  QStringList hidden_;
  bool locked_ = false;
};

}  // namespace orvan::test
