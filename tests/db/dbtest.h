#pragma once
// A data module on a fresh database in a temporary application folder,
// with the key generator's pause switched off.
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

#include "db/dbinit.h"
#include "db/fbdm.h"
#include "testsupport.h"

namespace orvan::test {

class DbTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    dm_ = std::make_unique<TFbDM>(home() + QStringLiteral("Data/"));
    dm_->keyGen().setSleeper([this](int ms) { pauses_.push_back(ms); });
    ASSERT_TRUE(InitializeDatabase(*dm_).ok);
  }
  void TearDown() override {
    dm_.reset();
    AppFolderTest::TearDown();
  }

  // Runs a statement with bound values on the main connection.
  QSqlQuery sql(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q(dm_->db());
    q.prepare(statement);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    EXPECT_TRUE(q.exec()) << statement.toStdString() << ": " << q.lastError().text().toStdString();
    DbTable::noteExternalWrite();
    return q;
  }
  QVariant scalar(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q = sql(statement, values);
    return q.next() ? q.value(0) : QVariant();
  }

  std::unique_ptr<TFbDM> dm_;
  std::vector<int> pauses_;
};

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
