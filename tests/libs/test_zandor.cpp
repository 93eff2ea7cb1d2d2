// The upgrade client library through its C entry points: the schedule, the
// manifest of the upgrade source, the versions it compares and the files
// it leaves for the installer, from a local folder and over the network.
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

#include "platform/inifile.h"
#include "platform/registry.h"
#include "testsupport.h"
#include "zandor.h"

namespace orvan {
namespace {

// Every setting the library reads for product FB sits under this user registry key; each installed
// component gets a subkey named after it, holding its folder (Dir) and its installed version
// (Ver).
const QString kKey = QStringLiteral("Software\\REPOLTGRADE\\FB");

// The schedule's dates are stored as eight-digit yyyyMMdd strings, so tests compare against this
// form; on 9 March 2026 it yields "20260309".
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

// Each test gets a fresh home folder whose server/ subfolder is only created once something is
// offered, so a test that offers nothing sees a missing source; the helpers build the source's FB
// folder and its MANIFEST.INI, and start() signs whatever the manifest holds before asking for an
// upgrade.
class ZandorTest : public test::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    server = home() + QStringLiteral("server/");
    Registry reg = Registry::user();
    reg.writeString(kKey, QStringLiteral("Source"), server);
    // An EXE interval with an UpdateDt long past leaves the schedule due, which the tests that are
    // not about the schedule rely on to reach the source.
    reg.writeString(kKey, QStringLiteral("Interval1"), QStringLiteral("EXE"));
    reg.writeString(kKey, QStringLiteral("UpdateDt"), QStringLiteral("20000101"));
    reg.writeString(kKey + QStringLiteral("\\Setup.exe"), QStringLiteral("Dir"), home());
    reg.writeString(kKey + QStringLiteral("\\Setup.exe"), QStringLiteral("Ver"), QStringLiteral("1.0.0.1"));
    reg.writeString(kKey + QStringLiteral("\\Tarsel32.dll"), QStringLiteral("Dir"), home());
    reg.writeString(kKey + QStringLiteral("\\Tarsel32.dll"), QStringLiteral("Ver"), QStringLiteral("1.0.0.0"));
    // The test's own release key; the library trusts it through the
    // environment instead of the key it was built with.
    releaseKey = keyPair(QStringLiteral("release"));
    // The variable carries the bytes of release.pub, written by keyPair just before; TearDown
    // removes it so that no later test trusts this pair.
    qputenv("ORVAN_UPGRADE_PUBLIC_KEY", readFile(QStringLiteral("keys/release.pub")));
  }
  void TearDown() override {
    qunsetenv("ORVAN_UPGRADE_PUBLIC_KEY");
    AppFolderTest::TearDown();
  }
  // Runs the signing tool whose path the build passes as ORVAN_UPGRADESIGN and returns its exit
  // code, or -1 when it does not finish within 30 seconds; a tool that cannot start also gives -1,
  // since waitForFinished then returns false.
  static int tool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ORVAN_UPGRADESIGN), args);
    return p.waitForFinished(30000) ? p.exitCode() : -1;
  }
  // A key pair made by the release tooling; returns the secret key's path.
  QString keyPair(const QString& name) {
    QDir().mkpath(home() + QStringLiteral("keys"));
    const QString secret = home() + QStringLiteral("keys/") + name + QStringLiteral(".key");
    // keygen takes the secret key's path, then the public key's; a nonzero exit marks the test
    // failed, but the path is returned all the same.
    EXPECT_EQ(tool({QStringLiteral("keygen"), secret, home() + QStringLiteral("keys/") + name + QStringLiteral(".pub")}), 0);
    return secret;
  }
  // The release tooling signs the manifest as it stands.
  void sign(const QString& secret = {}) {
    // With no manifest there is nothing to sign, so tests whose source is missing can still go
    // through start(); the ASSERT inside this void helper ends only this call, not the test.
    if (QFile::exists(server + QStringLiteral("FB/MANIFEST.INI")))
      ASSERT_EQ(tool({QStringLiteral("sign"), secret.isEmpty() ? releaseKey : secret,
                      server + QStringLiteral("FB/MANIFEST.INI")}),
                0);
  }

  // Puts a file on the upgrade source and lists it with its size and hash.
  void offerFile(const QString& name, const QByteArray& data) {
    // Each offered file sits in the FB subfolder of the source, beside MANIFEST.INI.
    const QString path = server + QStringLiteral("FB/") + name;
    QDir().mkpath(server + QStringLiteral("FB"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    manifest().writeString(QStringLiteral("Files"), name,
                           QStringLiteral("%1,%2").arg(data.size()).arg(QString::fromLatin1(
                               QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())));
  }
  // A component section gives the version offered and the comma-joined names of its files; the
  // "file not described" case shows that each name also needs a Files entry from offerFile.
  void offerComponent(const QString& component, const QString& ver, const QStringList& files) {
    QDir().mkpath(server + QStringLiteral("FB"));
    manifest().writeString(component, QStringLiteral("Ver"), ver);
    manifest().writeString(component, QStringLiteral("Files"), files.join(QLatin1Char(',')));
  }
  // A new IniFile on the source's manifest path for each call, so a test that deletes the folder
  // and offers again starts from an empty manifest.
  IniFile manifest() const { return IniFile(server + QStringLiteral("FB/MANIFEST.INI")); }
  // A newer program and a table.
  void offerNewProgram() {
    offerFile(QStringLiteral("Orvan"), "program 1.0.0.2");
    offerFile(QStringLiteral("BlankDb.bin"), "blank");
    offerComponent(QStringLiteral("Setup.exe"), QStringLiteral("1.0.0.2"), {QStringLiteral("Orvan"), QStringLiteral("BlankDb.bin")});
  }
  QStringList upgradeFolder() const {
    // Hidden files and folders are listed too, sorted by name, so a leftover subfolder such as
    // old/ or a dot-file shows in the comparisons.
    return QDir(home() + QStringLiteral("Upgrade")).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  int start(const char* login = "") {
    // The manifest is signed again on every call, so whatever a test wrote into it since the last
    // call carries a valid signature; the signature tests call StartUpgradeNow directly to keep
    // their spoiling.
    sign();
    return StartUpgrade("FB", login);
  }

  QString server;
  QString releaseKey;
};

TEST_F(ZandorTest, NewerProgramIsFetchedWithItsInfoFile) {
  offerNewProgram();
  offerFile(QStringLiteral("Tarsel32.dll"), "same lib");
  offerComponent(QStringLiteral("Tarsel32.dll"), QStringLiteral("1.0.0.0"), {QStringLiteral("Tarsel32.dll")});
  // A file and a subfolder from an earlier run are planted to show that a successful fetch leaves
  // neither behind.
  writeFile(QStringLiteral("Upgrade/stale.txt"), "from an earlier run");
  writeFile(QStringLiteral("Upgrade/old/x"), "x");

  EXPECT_EQ(start("VAN01"), 1);
  EXPECT_EQ(upgradeFolder(), (QStringList{QStringLiteral("BlankDb.bin"), QStringLiteral("Orvan"), QStringLiteral("UPGRADE.INI")}));
  EXPECT_EQ(readFile(QStringLiteral("Upgrade/Orvan")), QByteArray("program 1.0.0.2"));
  IniFile info(home() + QStringLiteral("Upgrade/UPGRADE.INI"));
  EXPECT_EQ(info.readString(QStringLiteral("UPGRADE"), QStringLiteral("Product")), QStringLiteral("FB"));
  EXPECT_EQ(info.readString(QStringLiteral("UPGRADE"), QStringLiteral("LoginID")), QStringLiteral("VAN01"));
  // FileCount counts the two fetched files, Orvan and BlankDb.bin, not UPGRADE.INI itself.
  EXPECT_EQ(info.readInteger(QStringLiteral("UPGRADE"), QStringLiteral("FileCount")), 2);
  EXPECT_EQ(info.readString(QStringLiteral("Components"), QStringLiteral("Setup.exe")), QStringLiteral("1.0.0.2"));
  EXPECT_FALSE(info.valueExists(QStringLiteral("Components"), QStringLiteral("Tarsel32.dll")));
  // A look at the source that went through records today as CheckDt.
  EXPECT_EQ(Registry::user().readString(kKey, QStringLiteral("CheckDt")), today());
}

TEST_F(ZandorTest, VersionsDecide) {
  struct Case {
    const char* offered;
    const char* component;
    int want;
  } cases[] = {
      {"1.0.0.1", "Setup.exe", 2},  // the installed one
      {"1.0.0.0", "Setup.exe", 2},  // older
      {"1.0.0.10", "Setup.exe", 1},
      {"0.0.0.1", "Kelvox.dll", 1},  // a component not installed yet
  };
  // Removing the manifest first keeps an earlier case's component section from being offered
  // again.
  for (const Case& c : cases) {
    QFile::remove(server + QStringLiteral("FB/MANIFEST.INI"));
    offerFile(QStringLiteral("Orvan"), "program");
    offerComponent(QString::fromLatin1(c.component), QString::fromLatin1(c.offered), {QStringLiteral("Orvan")});
    EXPECT_EQ(start(), c.want) << c.component << " " << c.offered;
    // A fetch leaves two entries, Orvan and UPGRADE.INI; the folder is removed after each case so
    // that the next one counts from zero.
    EXPECT_EQ(upgradeFolder().size(), c.want == 1 ? 2 : 0) << c.component << " " << c.offered;
    QDir(home() + QStringLiteral("Upgrade")).removeRecursively();
  }
}

TEST_F(ZandorTest, TheScheduleComesFirst) {
  Registry reg = Registry::user();
  const QDate now = QDate::currentDate();
  // Qt numbers Monday 1 to Sunday 7; dayOfWeek() % 7 + 1 turns that into Sunday 1 to Saturday 7,
  // so a Sunday gives "1" and a Saturday "7", the numbering Interval2 is written in here.
  const QString weekdayToday = QString::number(now.dayOfWeek() % 7 + 1);
  const QString weekdayTomorrow = QString::number(now.addDays(1).dayOfWeek() % 7 + 1);
  struct Case {
    QString i1, i2, updateDt, checkDt, failDt;
    int want;
  } cases[] = {
      // Not due: answered without the source, which does not exist here.
      {QString(), QString(), QStringLiteral("20000101"), QString(), QString(), 2},
      {QStringLiteral("WEEK"), weekdayToday, today(), QString(), QString(), 2},
      {QStringLiteral("WEEK"), weekdayToday, QStringLiteral("20000101"), today(), QString(), 2},
      {QStringLiteral("EXE"), QString(), today(), QString(), today(), 2},  // failed today: tomorrow again
      // Due: the missing source is reported.
      {QStringLiteral("WEEK"), weekdayToday, QStringLiteral("20000101"), QString(), QString(), 12},
      {QStringLiteral("WEEK"), weekdayTomorrow, now.addDays(-8).toString(QStringLiteral("yyyyMMdd")), QString(), QString(), 12},
      {QStringLiteral("MONTH"), QString::number(now.day()), now.addDays(-1).toString(QStringLiteral("yyyyMMdd")), QString(), QString(), 12},
      {QStringLiteral("EXE"), QString(), today(), today(), now.addDays(-1).toString(QStringLiteral("yyyyMMdd")), 12},
  };
  for (const Case& c : cases) {
    // All five values are rewritten each round, empty ones included, so no case inherits a date
    // from the one before; no source exists yet, so a due schedule shows as 12 and one not due as
    // 2.
    reg.writeString(kKey, QStringLiteral("Interval1"), c.i1);
    reg.writeString(kKey, QStringLiteral("Interval2"), c.i2);
    reg.writeString(kKey, QStringLiteral("UpdateDt"), c.updateDt);
    reg.writeString(kKey, QStringLiteral("CheckDt"), c.checkDt);
    reg.writeString(kKey, QStringLiteral("FailDt"), c.failDt);
    EXPECT_EQ(start(), c.want) << c.i1.toStdString() << " " << c.i2.toStdString() << " " << c.updateDt.toStdString();
    // "Upgrade now" looks whatever the schedule says.
    EXPECT_EQ(StartUpgradeNow("FB", ""), 12);
  }
  // A look that found nothing new counts for the schedule.
  offerNewProgram();
  offerComponent(QStringLiteral("Setup.exe"), QStringLiteral("1.0.0.1"), {QStringLiteral("Orvan")});
  reg.writeString(kKey, QStringLiteral("Interval1"), QStringLiteral("WEEK"));
  reg.writeString(kKey, QStringLiteral("Interval2"), weekdayToday);
  reg.writeString(kKey, QStringLiteral("UpdateDt"), QStringLiteral("20000101"));
  reg.writeString(kKey, QStringLiteral("CheckDt"), QString());
  reg.writeString(kKey, QStringLiteral("FailDt"), QString());
  // Nothing new gives 2, yet CheckDt is set; with a WEEK schedule on today's weekday that is
  // enough to skip the source for the rest of the day.
  EXPECT_EQ(start(), 2);
  EXPECT_EQ(reg.readString(kKey, QStringLiteral("CheckDt")), today());
  QDir(server).removeRecursively();
  // The source is gone, so a 12 here would mean the library looked again.
  EXPECT_EQ(start(), 2);  // not asked again today
}

TEST_F(ZandorTest, LoginIdsTheSourceAllows) {
  offerNewProgram();
  // The list has a space after its comma and holds a Hangul name, so both the trimming and
  // non-ASCII logins are exercised.
  manifest().writeString(QStringLiteral("Upgrade"), QStringLiteral("LoginIDs"), QStringLiteral("VAN01, 홍길동"));
  EXPECT_EQ(start("VAN02"), 10);
  // An empty login is refused once the source names allowed logins.
  EXPECT_EQ(start(""), 10);
  EXPECT_TRUE(upgradeFolder().isEmpty());
  // Logins are matched regardless of case: "VAN01" in the list lets "van01" through.
  EXPECT_EQ(start("van01"), 1);
  // The Hangul name goes through test::cp before the C entry point; calling StartUpgrade directly
  // is enough because the manifest is unchanged since the last start() signed it.
  EXPECT_EQ(StartUpgrade("FB", test::cp("홍길동").constData()), 1);
  // An empty product name is answered with 10 as well.
  EXPECT_EQ(StartUpgrade("", "VAN01"), 10);
}

TEST_F(ZandorTest, FailuresLeaveNothingForTheInstaller) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    int want;
  } cases[] = {
      {"source folder missing", [&] { QDir(server).removeRecursively(); }, 12},
      {"manifest missing", [&] { QFile::remove(server + QStringLiteral("FB/MANIFEST.INI")); }, 12},
      {"changed file",
       [&] {
         QFile f(server + QStringLiteral("FB/Orvan"));
         f.open(QIODevice::WriteOnly);
         f.write("program 1.0.0.X");
       },
       20},
      {"shorter file",
       [&] {
         QFile f(server + QStringLiteral("FB/Orvan"));
         f.open(QIODevice::WriteOnly);
         // 7 bytes against the 15 announced, reported as 11.
         f.write("program");
       },
       11},
      {"longer than announced",
       [&] {
         QFile f(server + QStringLiteral("FB/Orvan"));
         f.open(QIODevice::WriteOnly);
         // 24 bytes against the 15 announced, reported as 14.
         f.write("program 1.0.0.2 and more");
       },
       14},
      {"file missing at the source", [&] { QFile::remove(server + QStringLiteral("FB/Orvan")); }, 17},
      {"file not described", [&] { manifest().deleteKey(QStringLiteral("Files"), QStringLiteral("Orvan")); }, 17},
      {"a name reaching outside",
       [&] { manifest().writeString(QStringLiteral("Setup.exe"), QStringLiteral("Files"), QStringLiteral("../Orvan")); }, 11},
      {"the info file's own name",
       [&] { manifest().writeString(QStringLiteral("Setup.exe"), QStringLiteral("Files"), QStringLiteral("upgrade.ini")); }, 11},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh source with the newer program and then spoils one thing;
    // start() re-signs after the spoiling, so the signature is always valid and only the spoiled
    // part is judged.
    QDir(server).removeRecursively();
    offerNewProgram();
    writeFile(QStringLiteral("Upgrade/stale.txt"), "x");
    c.spoil();
    // CheckDt is cleared so that the previous case's outcome cannot keep the schedule from
    // looking.
    Registry::user().writeString(kKey, QStringLiteral("CheckDt"), QString());
    EXPECT_EQ(start(), c.want) << c.what;
    // Nothing of this attempt is left for the installer to find, and a
    // weekly or monthly schedule tries again at the next start.
    for (const QString& n : upgradeFolder()) EXPECT_EQ(n, QStringLiteral("stale.txt")) << c.what;
    // readString returns an optional; an absent CheckDt and an empty one both count as not set.
    EXPECT_EQ(Registry::user().readString(kKey, QStringLiteral("CheckDt")).value_or(QString()), QString()) << c.what;
  }
}

// Only a manifest signed with the release key counts, and only files that
// match it; whatever was refused leaves nothing behind.
TEST_F(ZandorTest, OnlyASignedManifestAndItsFilesAreTaken) {
  // A second pair made by the same tooling but not named in the environment, so its signatures
  // must be refused.
  const QString other = keyPair(QStringLiteral("other"));
  const QString manifestPath = server + QStringLiteral("FB/MANIFEST.INI");
  // The signing tool leaves its signature here; removing it is the "no signature" case, answered
  // with 18.
  const QString signaturePath = server + QStringLiteral("FB/MANIFEST.SIG");
  auto replace = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  struct Case {
    const char* what;
    std::function<void()> spoil;
    int want;
  } cases[] = {
      {"no signature", [&] { QFile::remove(signaturePath); }, 18},
      {"signed with another key", [&] { sign(other); }, 19},
      {"a signature that is no signature", [&] { replace(signaturePath, "not base64 at all!\r\n"); }, 19},
      {"the package changed and the manifest hashed again",
       [&] {
         // The package is replaced and offerFile rewrites its Files entry with the new size and
         // hash after signing, so the files match the manifest but the manifest no longer matches
         // its signature: 19.
         replace(server + QStringLiteral("FB/Orvan"), "evil program");
         offerFile(QStringLiteral("Orvan"), "evil program");
       },
       19},
      {"a version raised after signing",
       [&] { manifest().writeString(QStringLiteral("Setup.exe"), QStringLiteral("Ver"), QStringLiteral("9.0.0.0")); }, 19},
      {"the package changed under a signed manifest",
       [&] { replace(server + QStringLiteral("FB/Orvan"), "evil!!! 1.0.0.2"); }, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(server).removeRecursively();
    offerNewProgram();
    // Signed once here with the release key; each spoiling after it is made without signing again.
    sign();
    writeFile(QStringLiteral("Upgrade/stale.txt"), "x");
    c.spoil();
    Registry::user().writeString(kKey, QStringLiteral("CheckDt"), QString());
    // StartUpgradeNow looks whatever the schedule says and, unlike start(), does not re-sign, so
    // each spoiling stays as made.
    EXPECT_EQ(StartUpgradeNow("FB", ""), c.want);
    for (const QString& n : upgradeFolder()) EXPECT_EQ(n, QStringLiteral("stale.txt"));
    EXPECT_EQ(Registry::user().readString(kKey, QStringLiteral("CheckDt")).value_or(QString()), QString());
  }
  // The same source, signed by the release key, is taken.
  QDir(server).removeRecursively();
  offerNewProgram();
  // start() signs with the release key, and the same kind of source refused above is taken.
  EXPECT_EQ(start(), 1);
  ASSERT_TRUE(QFile::exists(manifestPath));
}

// A loopback server: HTTPS with a certificate of its own (whose CA file the
// test names) and plain HTTP beside it; "/redir/..." on the HTTPS side
// sends to the same path on the plain side.
class UpgradeServer {
 public:
  // Makes a self-signed P-256 certificate valid for two days, then starts a Python server on it;
  // returns false when openssl or Python fails or the line with the ports does not arrive.
  bool start(const QString& root, const QString& folder) {
    const QString cert = folder + QStringLiteral("/cert.pem");
    const QString key = folder + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return false;
    // The certificate signs itself, so the same file serves as the CA file a test gives the
    // library.
    caFile = cert;
    static const char* script = R"(
import http.server, ssl, sys, threading
root, cert, key = sys.argv[1:4]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, *a):
        pass
    def do_GET(self):
        if self.path.startswith('/redir/'):
            self.send_response(302)
            self.send_header('Location', 'http://127.0.0.1:%d/%s' % (plain.server_port, self.path[7:]))
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        super().do_GET()
plain = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
tls = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
tls.socket = context.wrap_socket(tls.socket, server_side=True)
threading.Thread(target=plain.serve_forever, daemon=True).start()
print(tls.server_port, plain.server_port, flush=True)
tls.serve_forever()
)";
    // Both servers bind port 0 so the system picks free ports; the plain one runs on a daemon
    // thread while the TLS one blocks; path[7:] drops "/redir/", so /redir/FB/MANIFEST.INI is sent
    // to the plain server's /FB/MANIFEST.INI.
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), root, cert, key});
    if (!process.waitForStarted(10000)) return false;
    QByteArray line;
    while (!line.contains('\n') && process.waitForReadyRead(20000)) line += process.readAllStandardOutput();
    // The script prints "tlsport plainport" once both listen; output is gathered until a newline
    // arrives or 20 seconds pass with nothing new.
    const QList<QByteArray> ports = line.trimmed().split(' ');
    if (ports.size() != 2) return false;
    // Both URLs end in a slash, the same form as the folder source the library appends FB/ to.
    https = QStringLiteral("https://127.0.0.1:%1/").arg(QString::fromLatin1(ports[0]));
    http = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(ports[1]));
    return true;
  }
  ~UpgradeServer() {
    // Killing the Python process stops both servers, since the plain one runs on a daemon thread
    // of the same process.
    process.kill();
    process.waitForFinished(5000);
  }
  QProcess process;
  QString https, http, caFile;
};

// The network source: HTTPS with the certificate checked, plain HTTP only
// when the setting allows it, redirects only to HTTPS, file:// as a folder.
TEST_F(ZandorTest, NetworkSourcesAreHttpsOrWhatTheSettingAllows) {
  offerNewProgram();
  sign();
  Registry reg = Registry::user();
  reg.writeString(kKey, QStringLiteral("Source"), QStringLiteral("file://") + server);
  EXPECT_EQ(start(), 1);
  EXPECT_EQ(readFile(QStringLiteral("Upgrade/Orvan")), QByteArray("program 1.0.0.2"));

  UpgradeServer web;
  ASSERT_TRUE(web.start(server, home())) << web.process.readAllStandardError().toStdString();
  const struct {
    const char* what;
    QString source;
    bool trustCa, allowHttp;
    int want;
  } cases[] = {
      {"https, its CA named", web.https, true, false, 1},
      {"https, certificate not trusted", web.https, false, false, 21},
      {"http without the setting", web.http, true, false, 22},
      {"http with the setting", web.http, true, true, 1},
      {"a redirect from https to http", web.https + QStringLiteral("redir/"), true, false, 22},
      {"a redirect to http even with the setting", web.https + QStringLiteral("redir/"), true, true, 22},
      {"another protocol", QStringLiteral("ftp://127.0.0.1/"), true, true, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each case, since a success leaves three entries behind.
    QDir(home() + QStringLiteral("Upgrade")).removeRecursively();
    reg.writeString(kKey, QStringLiteral("Source"), c.source);
    // An empty CAFile leaves the library without the test's certificate, so the TLS handshake
    // fails: 21.
    reg.writeString(kKey, QStringLiteral("CAFile"), c.trustCa ? web.caFile : QString());
    // AllowHttp "1" permits plain HTTP, but the redirect cases show it never extends to a redirect
    // away from HTTPS; other protocols get 22 either way.
    reg.writeString(kKey, QStringLiteral("AllowHttp"), c.allowHttp ? QStringLiteral("1") : QString());
    EXPECT_EQ(StartUpgradeNow("FB", ""), c.want);
    // Three entries after a fetch: Orvan, BlankDb.bin and UPGRADE.INI.
    EXPECT_EQ(upgradeFolder().size(), c.want == 1 ? 3 : 0);
  }
  reg.writeString(kKey, QStringLiteral("Source"), web.https);
  reg.writeString(kKey, QStringLiteral("CAFile"), web.caFile);
  // The manifest still lists BlankDb.bin and its signature is unchanged, so the failure comes from
  // the download's 404, reported as 17.
  QFile::remove(server + QStringLiteral("FB/BlankDb.bin"));
  EXPECT_EQ(StartUpgradeNow("FB", ""), 17);  // 404
  EXPECT_TRUE(upgradeFolder().isEmpty());
  // With the server gone the connection is refused, reported like a missing folder, 12.
  web.process.kill();
  web.process.waitForFinished();
  EXPECT_EQ(StartUpgradeNow("FB", ""), 12);  // nobody listening
}

}  // namespace
}  // namespace orvan
