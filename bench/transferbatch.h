/*
 * Builds a benchmark database inside a temporary folder: the constructor sets the registry
 * variable and paths, opens the data store there and initialises the schema. It then inserts, in
 * one transaction, batch 1 with kLines lines in the given state and batch 2 with state -1 and no
 * lines. After the commit, the table layer is told about the outside write and every table is
 * reopened, so the object is ready to use once it is constructed.
 */
#pragma once
// A fund-transfer database for the benchmarks: batch 1 with 10,000 lines in
// the given state (a fifth of them refused, every seventh without a payer
// number) and batch 2 without lines, in a temporary application folder.
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "common/paths.h"
#include "db/dbinit.h"
#include "db/fbdm.h"
#include "db/table.h"

namespace orvan::bench {

constexpr int kLines = 10000;

// Members are destroyed in reverse order, so dm is released before dir removes the folder that
// holds its files.
struct TransferBatch {
  QTemporaryDir dir;
  std::unique_ptr<TFbDM> dm;
  explicit TransferBatch(int state) {
    // Set before InitPaths and the database are created, so the registry file is placed inside
    // this batch's temporary folder.
    qputenv("ORVAN_REGISTRY", (dir.path() + QStringLiteral("/registry.json")).toUtf8());
    InitPaths(dir.path() + QStringLiteral("/"), QStringLiteral("Orvan"));
    dm = std::make_unique<TFbDM>(dir.path() + QStringLiteral("/Data/"));
    // The key generator's sleeper is replaced by a lambda that does nothing, so any wait it asks
    // for takes no time.
    dm->keyGen().setSleeper([](int) {});
    InitializeDatabase(*dm);
    QSqlDatabase db = dm->db();
    DbTransaction tx(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, BankID, TrsDate, State) VALUES "
                             "(1, 1, 'C', '05', '2026-12-14', ?), (2, 1, 'C', '05', '2026-12-14', -1)"));
    q.bindValue(0, state);
    q.exec();
    q.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, Jumin, TrsWon, State, "
                             "CodeD, CodeG, CodeH, Ninja, GuBunJa) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?)"));
    const QString names[] = {QStringLiteral("홍길동"), QStringLiteral("김철수"), QStringLiteral("이영희")};
    for (int i = 1; i <= kLines; ++i) {
      const QVariantList v = {i, i % 2 ? QStringLiteral("04") : QStringLiteral("88"),
                              QStringLiteral("110-%1").arg(100000 + i), names[i % 3],
                              i % 7 ? QStringLiteral("P%1").arg(i) : QString(), QStringLiteral("800101"), qint64(1000 + i),
                              state, i % 5 ? QStringLiteral("Y") : QStringLiteral("N"),
                              i % 5 ? QStringLiteral("0000") : QStringLiteral("0001"), QStringLiteral("급여"),
                              QStringLiteral("T%1").arg(i)};
      // Values are bound by position, in the order of the twelve placeholders above.
      for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
      q.exec();
    }
    tx.commit();
    // The rows were written with plain queries rather than through the table layer, so it is told
    // of an outside write and the tables are reopened after the commit.
    DbTable::noteExternalWrite();
    dm->ReopenAllTables();
  }
};

}  // namespace orvan::bench
