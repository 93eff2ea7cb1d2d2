// Kill -9 at random moments while the staged orvanctl sends or receives a
// batch of 100,000 lines through the local mailbox, then the program is run
// again as a user would: no file lost, no batch half marked, nothing sent or
// applied twice.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <iostream>

#include "comm/exchangetest.h"
#include "kill/killsupport.h"

namespace orvan::test {
namespace {

constexpr int kLines = 100000;

int trials() { return KillTrials(); }

class KillTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    // A bank without a form of its own: the 80-byte form the local operator answers.
    QSqlQuery ins(dm_->db());
    ASSERT_TRUE(dm_->db().transaction());
    addBatch(1, QStringLiteral("FB0001"));
    sql(QStringLiteral("UPDATE KiGwan SET SendName = 'FB0001'"));
    ASSERT_TRUE(ins.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, TrsWon, "
                                           "State, CodeD, TrsDate, Ninja) VALUES (1, ?, '04', ?, ?, 'P001', ?, 1, "
                                           "'40', '14', ?)")));
    for (int i = 1; i <= kLines; ++i) {
      ins.bindValue(0, i);
      ins.bindValue(1, QStringLiteral("110-222-%1").arg(i, 6, 10, QLatin1Char('0')));
      ins.bindValue(2, QStringLiteral("홍길동"));
      ins.bindValue(3, 1000 + i);
      ins.bindValue(4, QStringLiteral("급여"));
      ASSERT_TRUE(ins.exec());
    }
    ASSERT_TRUE(dm_->db().commit());
    dm_.reset();
  }

  QString db() const { return home() + QStringLiteral("Data/Orvan.db"); }

  // The database file alone: the last connection closed merged its log.
  void saveDatabase(const QString& as) {
    QFile::remove(as);
    ASSERT_TRUE(QFile::copy(db(), as));
  }
  void restoreDatabase(const QString& from) {
    for (const char* s : {"", "-wal", "-shm"}) QFile::remove(db() + QLatin1String(s));
    ASSERT_TRUE(QFile::copy(from, db()));
  }
  static void emptyFolder(const QString& dir) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
  }

  QProcess* start(const QStringList& args) { return StartOrvanctl(home(), args); }
  struct Run {
    int rc;
    QString out, err;
  };
  Run run(const QStringList& args) {
    std::unique_ptr<QProcess> p(start(args));
    EXPECT_TRUE(p->waitForFinished(600000));
    return {p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()), QString::fromUtf8(p->readAllStandardError())};
  }
  // Runs the command and kills it at a random moment of a run that takes
  // `duration`; false when it ended by itself first, and then `duration`
  // learns how long a run takes now (the machine's load changes).
  bool killAtRandom(const QStringList& args, QRandomGenerator& random, int& duration) {
    const int ms = random.bounded(duration + 1);
    QElapsedTimer t;
    t.start();
    std::unique_ptr<QProcess> p(start(args));
    if (p->waitForFinished(ms)) {
      duration = std::max(1, std::min(duration, static_cast<int>(t.elapsed())));
      return false;
    }
    ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
    p->waitForFinished(60000);
    return true;
  }
  // How long an undisturbed run takes; `again` lays the same start once more.
  int elapsedOf(const QStringList& args, const std::function<void()>& again) {
    int shortest = INT_MAX;
    for (int i = 0; i < 2; ++i) {
      if (i) again();
      QElapsedTimer t;
      t.start();
      const Run r = run(args);
      EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
      shortest = std::min(shortest, static_cast<int>(t.elapsed()));
    }
    std::cout << "undisturbed " << args.join(' ').toStdString() << ": " << shortest << " ms\n";
    return shortest;
  }

  // What the database says, read beside the program: integrity, the batch's
  // state and how many of its lines share it.
  struct Seen {
    QString integrity;
    int batchState = -9;
    int linesInBatchState = -1;
    int totCnt = 0;
  };
  Seen look() {
    Seen s;
    {
      QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kill-look"));
      d.setDatabaseName(db());
      EXPECT_TRUE(d.open());
      QSqlQuery q(d);
      if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()) s.integrity = q.value(0).toString();
      if (q.exec(QStringLiteral("SELECT State, coalesce(TotCnt, 0) FROM Trans WHERE ID = 1")) && q.next()) {
        s.batchState = q.value(0).toInt();
        s.totCnt = q.value(1).toInt();
      }
      q.prepare(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = 1 AND State = ?"));
      q.addBindValue(s.batchState);
      if (q.exec() && q.next()) s.linesInBatchState = q.value(0).toInt();
      d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kill-look"));
    return s;
  }

  // Every copy of the content under the folder, by its hash.
  static int copiesOf(const QByteArray& content, const QString& dir) {
    const QByteArray want = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    int n = 0;
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly) && QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) == want) ++n;
    }
    return n;
  }
  QString sentBox() const { return home() + QStringLiteral("Mailbox/ORV01/sent"); }
  // The complete copies of the batch's file the mailbox took: a kill while
  // the library writes may leave its folder with nothing finished in it.
  QStringList deliveries() const {
    QStringList out;
    for (const QString& d : QDir(sentBox()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      if (QFileInfo(sentBox() + QLatin1Char('/') + d + QStringLiteral("/FB0001")).isFile()) out << d;
    return out;
  }
  QString inbox() const { return home() + QStringLiteral("Mailbox/ORV01/inbox"); }

  // The batch sent and the bank's answer made by the local operator; the
  // database as it stands then is saved as `sentDb`, the answer returned.
  QByteArray sendAndAnswer(const QString& sentDb) {
    EXPECT_EQ(run({QStringLiteral("send")}).rc, 0);
    QProcess op;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVAN_HOME"), home());
    env.insert(QStringLiteral("ORVAN_REGISTRY"), home() + QStringLiteral("registry.json"));
    op.setProcessEnvironment(env);
    op.start(stageDir() + QStringLiteral("/vanoperator"), {QStringLiteral("--login"), QStringLiteral("ORV01")});
    EXPECT_TRUE(op.waitForFinished(600000));
    EXPECT_EQ(op.exitCode(), 0) << op.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(inbox()).entryList(QDir::Files), QStringList({QStringLiteral("FB1102")}));
    QFile a(inbox() + QStringLiteral("/FB1102"));
    EXPECT_TRUE(a.open(QIODevice::ReadOnly));
    saveDatabase(sentDb);
    return a.readAll();
  }
  void layReceive(const QString& sentDb, const QByteArray& answer) {
    restoreDatabase(sentDb);
    for (const QString& d : QStringList{home() + QStringLiteral("Recv"), inbox(), home() + QStringLiteral("Mailbox/ORV01/received")})
      emptyFolder(d);
    QFile f(inbox() + QStringLiteral("/FB1102"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(answer);
  }
  void laySend(const QString& freshDb) {
    restoreDatabase(freshDb);
    for (const QString& d : QStringList{home() + QStringLiteral("Send"), home() + QStringLiteral("SendTemp"), sentBox()})
      emptyFolder(d);
    QFile::remove(home() + QStringLiteral("Tarsel32.log"));
  }

  // An exchange and a maintenance command started beside it `delayMs`
  // later; the command is killed after `killMs` (never when negative).
  struct Beside {
    Run exchange;
    bool maintenanceEndedLast = false;
    bool maintenanceKilled = false;
    int maintenanceRc = -1;
  };
  Beside runBeside(const QStringList& exchange, const QStringList& maintenance, int delayMs, int killMs) {
    Beside out;
    std::unique_ptr<QProcess> a(start(exchange));
    QThread::msleep(static_cast<unsigned long>(delayMs));
    std::unique_ptr<QProcess> b(start(maintenance));
    QElapsedTimer t;
    t.start();
    bool aDone = false, bDone = false;
    while (!(aDone && bDone) && t.elapsed() < 600000) {
      if (!aDone && a->waitForFinished(5)) {
        aDone = true;
        out.maintenanceEndedLast = !bDone;
      }
      if (!bDone && b->waitForFinished(5)) {
        bDone = true;
        out.maintenanceEndedLast = aDone;
      }
      if (!bDone && killMs >= 0 && t.elapsed() >= killMs) {
        ::kill(static_cast<pid_t>(b->processId()), SIGKILL);
        b->waitForFinished(60000);
        bDone = out.maintenanceKilled = true;
        out.maintenanceEndedLast = aDone;
      }
    }
    EXPECT_TRUE(aDone && bDone) << "an exchange or a maintenance command hung";
    out.exchange = {a->exitCode(), QString::fromUtf8(a->readAllStandardOutput()), QString::fromUtf8(a->readAllStandardError())};
    out.maintenanceRc = out.maintenanceKilled ? -1 : b->exitCode();
    return out;
  }
};

TEST_F(KillTest, SendsKilledAtRandomAreNeitherLostNorSentTwice) {
  const QString fresh = home() + QStringLiteral("fresh.db");
  saveDatabase(fresh);
  int duration = elapsedOf({QStringLiteral("send")}, [&] {
    restoreDatabase(fresh);
    emptyFolder(sentBox());
  });
  QRandomGenerator random(20261213);
  int killed = 0;
  for (int trial = 0; trial < trials(); ++trial) {
    SCOPED_TRACE(trial);
    restoreDatabase(fresh);
    for (const QString& d : QStringList{home() + QStringLiteral("Send"), home() + QStringLiteral("SendTemp"), sentBox()})
      emptyFolder(d);
    QFile::remove(home() + QStringLiteral("Tarsel32.log"));
    if (killAtRandom({QStringLiteral("send")}, random, duration)) ++killed;

    const Seen after = look();
    ASSERT_EQ(after.integrity, QStringLiteral("ok"));
    ASSERT_TRUE(after.batchState == 1 || after.batchState == 2) << after.batchState;
    ASSERT_EQ(after.linesInBatchState, kLines) << "lines half marked";
    const QStringList delivered = deliveries();
    ASSERT_LE(delivered.size(), 1);
    if (after.batchState == 2) ASSERT_EQ(delivered.size(), 1) << "marked sent but never delivered";

    // Again, as the user would: the program settles what it can; what it
    // cannot tell, the user answers from what the bank got.
    Run again = run({QStringLiteral("send")});
    if (again.rc != 0 && again.err.contains(QStringLiteral("--resend-uncertain"))) {
      const bool atTheBank = !deliveries().isEmpty();
      again = run({QStringLiteral("send"), atTheBank ? QStringLiteral("--uncertain-were-sent")
                                                     : QStringLiteral("--resend-uncertain")});
    }
    const Seen end = look();
    EXPECT_EQ(end.batchState, 2) << again.out.toStdString() << again.err.toStdString();
    EXPECT_EQ(end.linesInBatchState, kLines);
    EXPECT_EQ(deliveries().size(), 1) << "sent twice or never";
    // What the bank got is on record in Send/Old.
    QByteArray atBank;
    for (const QString& d : deliveries()) {
      QFile f(sentBox() + QLatin1Char('/') + d + QStringLiteral("/FB0001"));
      if (f.open(QIODevice::ReadOnly)) atBank = f.readAll();
    }
    ASSERT_FALSE(atBank.isEmpty());
    EXPECT_GE(copiesOf(atBank, home() + QStringLiteral("Send/Old")), 1);
  }
  EXPECT_GE(killed, trials() / 3) << "the kills came too late to test anything";
}

TEST_F(KillTest, ReceivesKilledAtRandomApplyOnceAndKeepEveryFile) {
  // The batch sent, and the bank's answer waiting in the mailbox.
  const QString sent = home() + QStringLiteral("sent.db");
  const QByteArray answer = sendAndAnswer(sent);
  auto lay = [&] { layReceive(sent, answer); };
  lay();
  int duration = elapsedOf({QStringLiteral("receive")}, lay);
  ASSERT_EQ(look().batchState, 3);

  QRandomGenerator random(1213);
  int killed = 0;
  for (int trial = 0; trial < trials(); ++trial) {
    SCOPED_TRACE(trial);
    lay();
    if (killAtRandom({QStringLiteral("receive")}, random, duration)) ++killed;

    const Seen after = look();
    ASSERT_EQ(after.integrity, QStringLiteral("ok"));
    ASSERT_TRUE(after.batchState == 2 || after.batchState == 3) << after.batchState;
    ASSERT_EQ(after.linesInBatchState, kLines) << "lines half applied";
    // The answer is somewhere: still with the operator, fetched, or archived.
    ASSERT_GE(copiesOf(answer, inbox()) + copiesOf(answer, home() + QStringLiteral("Recv")), 1) << "the answer was lost";

    // Again, as the user would: a file fetched and left unprocessed is
    // applied by this receive, nothing is put back by hand.
    const Run again = run({QStringLiteral("receive")});
    const Seen end = look();
    EXPECT_TRUE(QDir(home() + QStringLiteral("Recv/Old")).entryList({QStringLiteral("*.unprocessed")}).isEmpty())
        << again.out.toStdString();
    EXPECT_EQ(end.batchState, 3);
    EXPECT_EQ(end.linesInBatchState, kLines);
    EXPECT_EQ(end.totCnt, kLines);
    EXPECT_GE(copiesOf(answer, home() + QStringLiteral("Recv/Old")), 1) << "the answer was not archived";
    EXPECT_EQ(QDir(home() + QStringLiteral("Recv")).entryList(QDir::Files).size(), 0);
  }
  EXPECT_GE(killed, trials() / 3) << "the kills came too late to test anything";
}

// Backup, restore and reorganise run (and are killed) beside a receive in
// another process: the receive's results are never thrown away by a swap.
// The database always shows the work of whichever of the two finished last.
TEST_F(KillTest, MaintenanceBesideAReceiveLosesNoResult) {
  const QString sentDb = home() + QStringLiteral("sent.db");
  const QByteArray answer = sendAndAnswer(sentDb);
  layReceive(sentDb, answer);
  const QString usb = home() + QStringLiteral("usb/");
  emptyFolder(usb);
  const Run backup = run({QStringLiteral("backup"), usb});
  ASSERT_EQ(backup.rc, 0) << backup.err.toStdString();
  const QString archive = backup.out.trimmed();  // of the database before the receive
  const int duration = elapsedOf({QStringLiteral("receive")}, [&] { layReceive(sentDb, answer); });

  const struct {
    const char* what;
    QStringList args;
    bool replaces;  // the database afterwards is the archive's
  } commands[] = {{"reorganise", {QStringLiteral("reorganise")}, false},
                  {"restore", {QStringLiteral("restore"), archive}, true},
                  {"backup", {QStringLiteral("backup"), home() + QStringLiteral("usb2")}, false}};
  QDir().mkpath(home() + QStringLiteral("usb2"));
  QRandomGenerator random(1214);
  const int rounds = std::max(2, trials() / 8);
  for (const auto& c : commands) {
    for (int trial = 0; trial < rounds; ++trial) {
      SCOPED_TRACE(std::string(c.what) + " trial " + std::to_string(trial));
      layReceive(sentDb, answer);
      const bool killing = trial % 2 == 1;
      const Beside b = runBeside({QStringLiteral("receive")}, c.args, random.bounded(duration / 2 + 1),
                                 killing ? random.bounded(2 * duration + 1) : -1);
      ASSERT_EQ(b.exchange.rc, 0) << b.exchange.out.toStdString() << b.exchange.err.toStdString();
      if (!b.maintenanceKilled) EXPECT_EQ(b.maintenanceRc, 0);
      const Seen end = look();
      ASSERT_EQ(end.integrity, QStringLiteral("ok"));
      // The archive's database when the restore came last; else the results.
      const bool restored = c.replaces && !b.maintenanceKilled && b.maintenanceEndedLast;
      EXPECT_EQ(end.batchState, restored ? 2 : 3);
      EXPECT_EQ(end.linesInBatchState, kLines);
      if (!restored) EXPECT_EQ(end.totCnt, kLines);
      EXPECT_EQ(QDir(home() + QStringLiteral("Recv")).entryList(QDir::Files).size(), 0);
      EXPECT_GE(copiesOf(answer, home() + QStringLiteral("Recv/Old")), 1);
    }
  }
}

// The same beside a send: a batch delivered is marked sent (or the restore
// that came last brought the waiting batch back), and a further send never
// delivers a marked batch again.
TEST_F(KillTest, MaintenanceBesideASendNeverSendsTwice) {
  const QString fresh = home() + QStringLiteral("fresh.db");
  saveDatabase(fresh);
  const QString usb = home() + QStringLiteral("usb/");
  emptyFolder(usb);
  const Run backup = run({QStringLiteral("backup"), usb});
  ASSERT_EQ(backup.rc, 0) << backup.err.toStdString();
  const QString archive = backup.out.trimmed();  // of the waiting batch
  const int duration = elapsedOf({QStringLiteral("send")}, [&] { laySend(fresh); });

  const struct {
    const char* what;
    QStringList args;
    bool replaces;
  } commands[] = {{"reorganise", {QStringLiteral("reorganise")}, false},
                  {"restore", {QStringLiteral("restore"), archive}, true},
                  {"backup", {QStringLiteral("backup"), home() + QStringLiteral("usb2")}, false}};
  QDir().mkpath(home() + QStringLiteral("usb2"));
  QRandomGenerator random(1215);
  const int rounds = std::max(2, trials() / 8);
  for (const auto& c : commands) {
    for (int trial = 0; trial < rounds; ++trial) {
      SCOPED_TRACE(std::string(c.what) + " trial " + std::to_string(trial));
      laySend(fresh);
      const bool killing = trial % 2 == 1;
      const Beside b = runBeside({QStringLiteral("send")}, c.args, random.bounded(duration / 2 + 1),
                                 killing ? random.bounded(2 * duration + 1) : -1);
      ASSERT_EQ(b.exchange.rc, 0) << b.exchange.out.toStdString() << b.exchange.err.toStdString();
      if (!b.maintenanceKilled) EXPECT_EQ(b.maintenanceRc, 0);
      ASSERT_EQ(deliveries().size(), 1);
      const bool restored = c.replaces && !b.maintenanceKilled && b.maintenanceEndedLast;
      Seen end = look();
      ASSERT_EQ(end.integrity, QStringLiteral("ok"));
      EXPECT_EQ(end.batchState, restored ? 1 : 2);
      EXPECT_EQ(end.linesInBatchState, kLines);
      if (restored) continue;  // the user's own choice to send it again
      const Run again = run({QStringLiteral("send")});
      EXPECT_EQ(deliveries().size(), 1) << "sent twice: " << again.out.toStdString() << again.err.toStdString();
      EXPECT_EQ(look().batchState, 2);
    }
  }
}

}  // namespace
}  // namespace orvan::test
