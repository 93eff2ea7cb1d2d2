/*
 * Gives each test program one private PostgreSQL server, made on the first call to get(), which is
 * the only attempt. A missing server package or Qt driver is recorded as an absence reason, and a
 * failed start as an error. start() reuses a cluster made once by initdb in the temporary folder,
 * keyed by server version and account. It copies that cluster into a fresh folder, runs postgres
 * there on a Unix socket, and waits until an admin connection opens. stop() runs from a Qt post
 * routine and again from the holder's destructor. newDatabase() creates per-test databases through
 * the admin connection.
 */
#include "pgserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvan::test {

namespace {

// Name of the admin connection to the "postgres" database in Qt's registry; admin() and stop()
// look it up by this name.
const QString kAdmin = QStringLiteral("orvan-test-server-admin");
// libpq derives the socket file name from the port, as .s.PGSQL.5432 inside the socket folder.
constexpr int kPort = 5432;  // names the socket only: the server listens on no network port

// The account the server runs as: ourselves, or "nobody" when we are root.
struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  // True only when we run as root and a "nobody" account exists; the child then drops to uid/gid
  // before exec.
  bool change = false;
};

// As root with no "nobody" account, root is returned with change false.
Account serverAccount() {
  Account a;
  a.uid = geteuid();
  a.gid = getegid();
  if (a.uid != 0) return a;
  if (const passwd* p = getpwnam("nobody")) {
    a.uid = p->pw_uid;
    a.gid = p->pw_gid;
    a.change = true;
  }
  return a;
}

// Runs a program as the account, its output into the log; returns the
// child's id (keep) or waits and returns its exit status (!keep, -1 when
// it could not run).
int launch(const Account& as, const QStringList& command, const QString& log, bool keep) {
  // The strings and argv are built before fork, so the child itself only makes system calls before
  // exec.
  std::vector<std::string> args;
  for (const QString& a : command) args.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string logPath = log.toStdString();
  // Taken before fork so the child can tell whether its parent has already died.
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Opened for append, so the output of successive programs sharing one log accumulates (cp and
    // postgres both write server.log).
    int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    // Standard input comes from /dev/null, so the program never reads the test's terminal.
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (as.change) {
      // Groups are cleared and the gid set before the uid, since after setuid the process can no
      // longer change them; 126 marks a failed drop.
      if (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0) _exit(126);
    }
    // A test program that dies takes its server with it.
    if (keep) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Covers a parent that died between fork and prctl, when no death signal would come.
      if (getppid() != parent) _exit(1);
    }
    execv(argv[0], argv.data());
    // Reached only if execv fails; a caller that waits sees 127.
    _exit(127);
  }
  if (keep) return pid;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString findBinDir() {
  QDir root(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  // Sorted by numeric value, highest first: by name "10", "16", "9.6" become 16, 10, 9.6. The
  // first with both initdb and postgres executable wins.
  std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
  for (const QString& v : versions) {
    const QString bin = root.filePath(v + QStringLiteral("/bin"));
    if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && QFileInfo(bin + QStringLiteral("/postgres")).isExecutable())
      return bin;
  }
  return {};
}

// Does nothing unless the account changes. It uses lchown below the top folder, so symlinks
// themselves change owner, not their targets. An iteration error also gives false.
bool chownTree(const QString& path, const Account& as) {
  if (!as.change) return true;
  std::error_code ec;
  if (chown(QFile::encodeName(path).constData(), as.uid, as.gid) != 0) return false;
  for (auto& e : std::filesystem::recursive_directory_iterator(path.toStdString(), ec))
    if (lchown(e.path().c_str(), as.uid, as.gid) != 0) return false;
  return !ec;
}

QString readLog(const QString& path) {
  QFile f(path);
  // Only the last 2000 characters are kept, to keep error messages short.
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).right(2000) : QString();
}

}  // namespace

struct TestServerHolder {
  std::unique_ptr<TestServer> server;
  bool tried = false;
  QString absent;
  QString error;
  // Stops a server still running at static destruction; stop() skips the Qt SQL calls once the
  // application object is gone.
  ~TestServerHolder() {
    if (server) server->stop();
  }
};

static TestServerHolder& holder() {
  static TestServerHolder h;
  return h;
}

TestServer* TestServer::get() {
  TestServerHolder& h = holder();
  if (!h.tried) {
    h.tried = true;
    const QString bin = findBinDir();
    if (bin.isEmpty()) {
      h.absent = QStringLiteral("the PostgreSQL server (Debian package postgresql) is not installed");
    } else if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
      h.absent = QStringLiteral("Qt's PostgreSQL driver (Debian package libqt6sql6-psql) is not installed");
    } else {
      auto s = std::unique_ptr<TestServer>(new TestServer);
      s->bin_ = bin;
      QString error;
      if (s->start(&error)) {
        h.server = std::move(s);
        // Stopped while the application still stands: Qt's connection
        // registry is gone by the time static objects are destroyed.
        qAddPostRoutine([] {
          if (holder().server) holder().server->stop();
        });
      } else {
        // Also kills a server that started but never answered, and removes its folder.
        s->stop();
        h.error = error;
      }
    }
  }
  return h.server.get();
}

QString TestServer::absentReason() { return holder().absent; }
QString TestServer::startError() { return holder().error; }

bool TestServer::start(QString* error) {
  const Account as = serverAccount();
  // A cluster made once per server version and account and copied for
  // every program: making one takes seconds, copying it a moment.
  const QString version = QFileInfo(bin_).dir().dirName();
  // Keyed by uid too, so clusters made as different accounts are not shared.
  const QString cache = QDir::tempPath() + QStringLiteral("/orvan-test-pgcluster-%1-%2").arg(version).arg(as.uid);
  // Only a cluster that initdb completed is ever renamed into the cache, so the presence of
  // PG_VERSION marks a usable one.
  if (!QFileInfo::exists(cache + QStringLiteral("/data/PG_VERSION"))) {
    // Built in a folder named after our process and renamed into place, so other programs never
    // see a half-made cluster.
    QString tmp = cache + QStringLiteral(".%1").arg(getpid());
    QDir(tmp).removeRecursively();
    QDir().mkpath(tmp);
    chownTree(tmp, as);
    const QString log = tmp + QStringLiteral("/initdb.log");
    // Trust authentication for user orvan lets the addresses carry no password.
    int rc = launch(as,
                    {bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"), tmp + QStringLiteral("/data"),
                     QStringLiteral("-U"), QStringLiteral("orvan"), QStringLiteral("-A"), QStringLiteral("trust"),
                     QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                    log, false);
    if (rc != 0) {
      *error = QStringLiteral("initdb failed (%1): %2").arg(rc).arg(readLog(log));
      QDir(tmp).removeRecursively();
      return false;
    }
    // Another test program may have made it meanwhile: either copy serves.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(cache).constData()) != 0)
      QDir(tmp).removeRecursively();
  }
  // Each program gets its own folder for the data copy, the socket and the log; mkdtemp creates it
  // owner-only.
  QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/orvan-pg-XXXXXX"));
  if (!mkdtemp(pattern.data())) {
    *error = QStringLiteral("no temporary folder");
    return false;
  }
  base_ = QFile::decodeName(pattern);
  chownTree(base_, as);
  const QString log = base_ + QStringLiteral("/server.log");
  // Copied as the server account with -a, so owner and modes carry over and the server accepts the
  // data folder.
  int rc = launch(as, {QStringLiteral("/bin/cp"), QStringLiteral("-a"), cache + QStringLiteral("/data"), base_ + QStringLiteral("/data")},
                  log, false);
  if (rc != 0) {
    *error = QStringLiteral("copying the cluster failed: ") + readLog(log);
    return false;
  }
  // An empty listen_addresses leaves only the socket in base_; durability settings are off for
  // speed.
  pid_ = launch(as,
                {bin_ + QStringLiteral("/postgres"), QStringLiteral("-D"), base_ + QStringLiteral("/data"), QStringLiteral("-k"),
                 base_, QStringLiteral("-p"), QString::number(kPort), QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                 QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"),
                 QStringLiteral("-c"), QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                 QStringLiteral("max_connections=60")},
                log, true);
  if (pid_ < 0) {
    *error = QStringLiteral("the server did not start");
    return false;
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdmin);
  // A host name that is a folder path makes libpq connect through the socket in it.
  db.setHostName(base_);
  db.setPort(kPort);
  db.setUserName(QStringLiteral("orvan"));
  db.setDatabaseName(QStringLiteral("postgres"));
  // Up to 300 tries 50 ms apart before giving up.
  for (int i = 0; i < 300; ++i) {
    if (db.open()) return true;
    int status = 0;
    // If postgres has already exited, waiting stops; pid_ is reset so stop() signals no reaped
    // process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    QThread::msleep(50);
  }
  *error = QStringLiteral("the server does not answer: ") + db.lastError().text() + QLatin1Char('\n') + readLog(log);
  return false;
}

void TestServer::stop() {
  // Qt's SQL calls are made only while the application object exists.
  if (QCoreApplication::instance() && QSqlDatabase::contains(kAdmin)) {
    QSqlDatabase::database(kAdmin, false).close();
    QSqlDatabase::removeDatabase(kAdmin);
  }
  if (pid_ > 0) {
    // SIGQUIT is PostgreSQL's immediate shutdown; waitpid then reaps the process.
    kill(pid_, SIGQUIT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // ORVAN_TEST_SERVER_KEEP keeps the folder, with the server's log, to
  // read what it refused.
  if (!base_.isEmpty() && !qEnvironmentVariableIsSet("ORVAN_TEST_SERVER_KEEP")) {
    std::error_code ec;
    std::filesystem::remove_all(base_.toStdString(), ec);
    // Cleared so a second stop() removes nothing again.
    base_.clear();
  }
}

bool TestServer::admin(const QString& sql, QString* error) {
  // Uses the admin connection without opening it, so a closed one makes exec fail.
  QSqlQuery q(QSqlDatabase::database(kAdmin, false));
  if (q.exec(sql)) return true;
  if (error) *error = q.lastError().text();
  return false;
}

QString TestServer::newDatabase() {
  // E.g. t4321_1: lower-case letters, digits and an underscore, so the name needs no quoting.
  const QString name = QStringLiteral("t%1_%2").arg(getpid()).arg(++serial_);
  QString error;
  // An empty address on failure; the error text is dropped.
  if (!admin(QStringLiteral("CREATE DATABASE %1").arg(name), &error)) return {};
  return address(name);
}

QString TestServer::address(const QString& database) const {
  return QStringLiteral("postgresql://orvan@/%1?host=%2&port=%3").arg(database, base_).arg(kPort);
}

}  // namespace orvan::test
