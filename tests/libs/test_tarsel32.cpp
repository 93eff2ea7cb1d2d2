// The transport library through its C entry points: result codes, the
// options it honours, its dialogs, and a round trip with an SFTP server
// started on loopback.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <thread>

#include <pwd.h>
#include <unistd.h>

#include "comm/ediconfig.h"
#include "platform/cp949.h"
#include "platform/registry.h"
#include "tarsel32.h"
#include "sftpserver.h"
#include "testsupport.h"

namespace orvan {
namespace {

// Program key passed to every entry point; the library reads its settings under it, and a null key
// or a key with no settings both give -777.
const char* const kKey = "Orvan.exe";

// Polls every 20 ms for the active modal widget and, once one other than `besides` is up, stops
// and schedules deletion of the timer, then runs `act` on it exactly once. It must be armed before
// the blocking call that opens the dialog, because the timer only fires inside that dialog's event
// loop. A second dialog opened over an open one is caught by passing the open one as `besides`, so
// the outer dialog is not taken for it. Each call answers one dialog, so every blocking call needs
// its own.
void whenModal(std::function<void(QWidget*)> act, QWidget* besides = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act, besides] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w != besides) {
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

// Saved when ORVAN_SCREENSHOT_DIR is set, to look at the dialogs.
void screenshot(QWidget* w, const QString& name) {
  // An unset or empty variable saves nothing, so ordinary runs write no images.
  const QString dir = qEnvironmentVariable("ORVAN_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w->grab().save(dir + "/" + name + ".png");
}

// Each test starts from the base fixture's folder, the settings InitEdiConfig writes, and login ID
// ORV01, whose embedded mailbox is what box() names.
class Tarsel32Test : public test::AppFolderTest {
 protected:
  void SetUp() override {
    test::AppFolderTest::SetUp();
    InitEdiConfig();
    user("LoginID", "ORV01");
  }
  // Test settings go straight into the user registry. Login-level values go under EdiUserInfoKey,
  // and flags are stored as integers 1 or 0. Transport settings go under the Operator sub-key of
  // EdiLibraryKey.
  void user(const QString& name, const QString& value) { Registry::user().writeString(EdiUserInfoKey(), name, value); }
  void flag(const QString& name, bool on) { Registry::user().writeInteger(EdiUserInfoKey(), name, on ? 1 : 0); }
  void op(const QString& name, const QString& value) {
    Registry::user().writeString(EdiLibraryKey() + "\\Operator", name, value);
  }
  void opInt(const QString& name, int value) { Registry::user().writeInteger(EdiLibraryKey() + "\\Operator", name, value); }
  // Both listings are sorted by name, so tests compare them with QStringList in alphabetical
  // order. folders() leaves out "." and "..".
  QStringList files(const QString& dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }
  QStringList folders(const QString& dir) const {
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  // The trailing slash lets callers append "sent/", "inbox/" or a file name directly.
  QString box() const { return home() + "Mailbox/ORV01/"; }
  // What the library noted about its last exchange.
  std::string lastNote() const {
    // Trimming drops the final newline, which would otherwise leave an empty last element instead
    // of the last entry.
    const QList<QByteArray> lines = readFile("Tarsel32.log").trimmed().split('\n');
    return lines.last().toStdString();
  }
};

// Each case names the entry point to call and the code it must return: 0 when there is simply
// nothing to do, -10 for a bad login ID, -20 for an unusable folder, -1 for a network backend with
// no address, and -777 when no settings exist.
TEST_F(Tarsel32Test, ResultCodesForMissingSettings) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int32_t (*call)(const char*);
    int32_t expected;
  };
  const Case cases[] = {
      {"nothing to send", [] {}, &Send, 0},
      {"nothing waiting", [] {}, &Receive, 0},
      {"nothing kept for a re-receive", [] {}, &ReReceive, 0},
      {"no login ID", [this] { user("LoginID", ""); }, &Send, -10},
      {"login ID that is no folder name", [this] { user("LoginID", "../x"); }, &Receive, -10},
      {"no send directory", [this] { user("SendDir", ""); }, &Send, -20},
      {"receive directory is the root", [this] { user("RecvDir", "/"); }, &Receive, -20},
      {"network without an address", [this] { op("Backend", "FTPS"); }, &Receive, -1},
      {"no settings", [] { Registry::user().deleteKey(EdiCommKey()); }, &Receive, -777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from fresh library settings and login ORV01, and only then applies its own
    // change.
    Registry::user().deleteKey(EdiLibraryKey());
    InitEdiConfig();
    user("LoginID", "ORV01");
    c.arrange();
    EXPECT_EQ(c.call(kKey), c.expected);
  }
  EXPECT_EQ(Send(nullptr), -777);
  EXPECT_EQ(Send("Other.exe"), -777);  // another program's settings do not exist
}

// Builds one header line: the count of bytes that follow, zero-padded to ten digits, ten blanks,
// the login left-justified to ten, then fixed fields and CRLF. For example, neHead(160, "ORV01")
// announces two 80-byte records, each 78 characters plus CRLF. A login longer than ten characters
// is not cut.
QByteArray neHead(int following, const QByteArray& login) {
  return "<<NEHEAD>>1N" + QByteArray::number(following).rightJustified(10, '0') + QByteArray(10, ' ') +
         login.leftJustified(10, ' ') + "FB1101" + "001" + QByteArray("0000000088").leftJustified(10, ' ') + "\r\n";
}

// Every case sends GOOD01 next to FB1101. An accepted send returns 2 and empties Send. A refusal
// returns the case's negative code and leaves both files, so one bad file stops the whole send.
TEST_F(Tarsel32Test, HeaderChecksRefuseTheWholeSend) {
  const QByteArray record = QByteArray(78, 'D') + "\r\n";
  struct Case {
    const char* name;
    bool headerVal;
    QByteArray content;
    int32_t expected;
  };
  // Header blocks are checked one by one. In the first case, the first header announces 160 bytes
  // for its two records and a second header announces 80 bytes for one record. In the length case,
  // 80 is announced but 160 bytes follow, giving -40.
  const Case cases[] = {
      {"two good blocks", true, neHead(160, "ORV01") + record + record + neHead(80, "ORV01") + record, 1},
      {"no header line", true, record, -40},
      {"length field disagrees", true, neHead(80, "ORV01") + record + record, -40},
      {"other login ID", true, neHead(80, "ORV02") + record, -40},
      {"values unchecked without HeaderValCheck", false, neHead(80, "ORV02") + record, 1},
      {"purchase-card header", true, "<<HEADER>>" + record, 1},
  };
  // HeaderCheck stays on throughout. Only HeaderValCheck varies, and it decides whether the login
  // inside the header must match.
  flag("HeaderCheck", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flag("HeaderValCheck", c.headerVal);
    writeFile("Send/GOOD01", neHead(80, "ORV01") + record);
    writeFile("Send/FB1101", c.content);
    // A table value of 1 only marks acceptance. The call then returns 2 because GOOD01 goes too.
    EXPECT_EQ(Send(kKey), c.expected < 0 ? c.expected : 2);
    EXPECT_EQ(files(home() + "Send").size(), c.expected < 0 ? 2 : 0);  // a refused send leaves everything
  }
}

TEST_F(Tarsel32Test, OptionsForSendingAndReceiving) {
  // DeleteCheck off keeps the source file. CompressCheck on stores it gzipped in the mailbox under
  // sent/<stamp>/.
  flag("DeleteCheck", false);
  flag("CompressCheck", true);
  const QByteArray content = QByteArray("<<NEHEAD>>") + QByteArray(500, 'x');
  writeFile("Send/FB1101", content);
  ASSERT_EQ(Send(kKey), 1);
  EXPECT_EQ(files(home() + "Send"), QStringList{"FB1101"});  // kept without DeleteCheck
  // value(0) gives an empty name when no stamp folder exists, so the existence assert fails
  // instead of indexing past the list.
  const QString sent = box() + "sent/" + folders(box() + "sent").value(0) + "/FB1101.gz";
  ASSERT_TRUE(QFile::exists(sent));
  // The system gzip must restore the original bytes exactly, within ten seconds.
  QProcess gunzip;
  gunzip.start("gzip", {"-dc", sent});
  ASSERT_TRUE(gunzip.waitForFinished(10000));
  EXPECT_EQ(gunzip.readAllStandardOutput(), content);

  // AppendCheck on adds the received bytes after the existing file ("old;" + "new"); off replaces
  // it. Both files are rewritten on each pass, so each pass receives exactly one file.
  for (bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "replace");
    flag("AppendCheck", append);
    writeFile("Recv/FB1102", "old;");
    writeFile("Mailbox/ORV01/inbox/FB1102", "new");
    ASSERT_EQ(Receive(kKey), 1);
    EXPECT_EQ(readFile("Recv/FB1102"), append ? QByteArray("old;new") : QByteArray("new"));
  }

  // ResultCheck writes the exchange's list beside the other results.
  const QString result = cp949::decode(readFile("Result/SRRESULT.TXT"));
  // The result file is CP949-encoded, so it is decoded before its Korean text is searched.
  EXPECT_TRUE(result.contains("수신 FB1102 3")) << result.toStdString();
}

TEST_F(Tarsel32Test, PasswordIsAskedWhenPasswordCheckIsOn) {
  // The stored password is kept scrambled, as the library expects to read it.
  user("Password", ScramblePassword("secret"));
  flag("PasswordCheck", true);
  // A wrong answer gives -888. The right one lets Send go on, and with nothing in Send it returns
  // 0.
  for (const auto& [word, expected] : {std::pair{"wrong", -888}, std::pair{"secret", 0}}) {
    const char* typed = word;  // clang 14 cannot capture a structured binding
    whenModal([typed](QWidget* w) {
      auto* dialog = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->setTextValue(typed);
      dialog->accept();
    });
    EXPECT_EQ(Send(kKey), expected) << typed;
  }
  // Cancelling the prompt is treated like a wrong password.
  whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(Receive(kKey), -888);
}

TEST_F(Tarsel32Test, EnvSetupSavesEveryValueAndRefusesDangerousFolders) {
  // Closing the settings dialog without accepting returns 0 and saves nothing.
  whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(EnvSetup(kKey), 0);

  // The nested watcher passes the settings dialog as `besides`, so it waits for the message box
  // that accept raises for a receive folder equal to the program folder. After that refusal the
  // dialog must stay open. The test then fills valid values and accepts again.
  whenModal([this](QWidget* w) {
    screenshot(w, "envsetup-line");
    w->findChild<QLineEdit*>("RecvDir")->setText(home());
    whenModal([](QWidget* message) {
      EXPECT_NE(qobject_cast<QMessageBox*>(message), nullptr);
      // qt_msgbox_label is Qt's object name for the message text, so the wording is checked only
      // when that child is found.
      if (auto* label = message->findChild<QLabel*>("qt_msgbox_label"))
        EXPECT_TRUE(label->text().contains("프로그램 폴더")) << label->text().toStdString();
      static_cast<QDialog*>(message)->accept();
    }, w);
    static_cast<QDialog*>(w)->accept();
    EXPECT_TRUE(w->isVisible());  // still open after the refusal
    // A blank-only folder is stored as empty; see the registry check below.
    w->findChild<QLineEdit*>("RecvDir")->setText("  ");
    w->findChild<QLineEdit*>("LoginID")->setText("BANK77");
    w->findChild<QLineEdit*>("Connect1")->setText("인터넷망");
    w->findChild<QLineEdit*>("Password")->setText("pw1");
    auto* backend = w->findChild<QComboBox*>("Backend");
    // The combo shows a Korean label, but the registry receives the short name FTPS.
    backend->setCurrentIndex(backend->findText("FTPS 서버"));
    w->findChild<QLineEdit*>("Host")->setText("ftp.example.test");
    w->findChild<QSpinBox*>("ServerPort")->setValue(2121);
    w->findChild<QLineEdit*>("RemoteDir")->setText("/edi");
    w->findChild<QCheckBox*>("HeaderCheck")->setChecked(true);
    if (auto* tabs = w->findChild<QTabWidget*>()) {
      // The tab switch only changes what the second screenshot shows.
      tabs->setCurrentIndex(3);
      screenshot(w, "envsetup-server");
    }
    static_cast<QDialog*>(w)->accept();
  });
  ASSERT_EQ(EnvSetup(kKey), 1);
  const Registry reg = Registry::user();
  EXPECT_EQ(reg.readString(EdiUserInfoKey(), "LoginID"), QString("BANK77"));
  EXPECT_EQ(reg.readString(EdiUserInfoKey(), "RecvDir"), QString());  // empty: the program publishes its default
  EXPECT_EQ(reg.readString(EdiCommKey(), "Connect1"), QString("인터넷망"));
  // The password is saved scrambled, and unscrambling it must give back the typed text.
  EXPECT_EQ(UnscramblePassword(reg.readString(EdiUserInfoKey(), "Password").value_or("")), QByteArray("pw1"));
  EXPECT_EQ(reg.readInteger(EdiUserInfoKey(), "HeaderCheck"), 1);
  EXPECT_EQ(reg.readString(EdiLibraryKey() + "\\Operator", "Backend"), QString("FTPS"));
  EXPECT_EQ(reg.readString(EdiLibraryKey() + "\\Operator", "Host"), QString("ftp.example.test"));
  // The spin box's value is saved under the registry name Port.
  EXPECT_EQ(reg.readInteger(EdiLibraryKey() + "\\Operator", "Port"), 2121);
}

TEST_F(Tarsel32Test, ResultListsShowTheExchangedFiles) {
  whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  // With no exchange recorded yet, the list dialog returns 0.
  EXPECT_EQ(ResultReceive(kKey), 0);  // no exchange yet: an empty list

  writeFile("Send/FB1101", "<<NEHEAD>>a");
  writeFile("Send/CMS001", "<<NEHEAD>>bb");
  ASSERT_EQ(Send(kKey), 2);
  writeFile("Mailbox/ORV01/inbox/FB1102", "result");
  // Null count pointers are allowed. In every SendReceive in this file the result equals files
  // sent plus files received: 0+1, 0+2, and 1+0 in the SFTP test.
  ASSERT_EQ(SendReceive(kKey, nullptr, nullptr), 1);
  writeFile("Mailbox/ORV01/inbox/EB2201", "x");
  writeFile("Mailbox/ORV01/inbox/FB7901", "yy");
  // Both counts start at 7 to show the call overwrites them.
  int32_t s = 7, r = 7;
  ASSERT_EQ(SendReceive(kKey, &s, &r), 2);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(r, 2);

  // ResultReceive shows only the latest exchange: its two received files, with the file name in
  // column 2 and the direction in column 1. It returns 1 here, against 0 for the empty list.
  whenModal([](QWidget* w) {
    screenshot(w, "resultreceive");
    auto* table = w->findChild<QTableWidget*>("Files");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 2)->text(), QString("EB2201"));
    EXPECT_EQ(table->item(0, 1)->text(), QString("수신"));
    EXPECT_TRUE(w->findChild<QLabel*>("Summary")->text().contains("송수신"));
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_EQ(ResultReceive(kKey), 1);

  // GetResultReceive collects received files across exchanges, newest exchange first, and returns
  // 3, its row count. Files only sent, such as CMS001, are absent.
  whenModal([](QWidget* w) {
    screenshot(w, "getresultreceive");
    auto* table = w->findChild<QTableWidget*>("Files");
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row) names << table->item(row, 2)->text();
    EXPECT_EQ(names, QStringList({"EB2201", "FB7901", "FB1102"}));  // newest exchange first, no sent files
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_EQ(GetResultReceive(kKey), 3);
}

// One send-and-receive on the embedded mailbox brings the local operator's
// answer when the operator is watching (its heartbeat is fresh), instead of
// returning before it answered; without a watching operator nothing waits.
TEST_F(Tarsel32Test, SendReceiveWaitsForAWatchingLocalOperator) {
  // The heartbeat line starts with a time in epoch seconds, set `age` seconds in the past. An age
  // of 0 counts as watching; 600 counts as stale.
  auto heartbeat = [&](qint64 age) {
    writeFile("Mailbox/ORV01/operator.watching",
              QByteArray::number(QDateTime::currentSecsSinceEpoch() - age) + " 2\n");
  };
  struct Case {
    const char* name;
    qint64 heartbeatAge;  // -1: no operator ever watched
    int answerAfterMs;
    int32_t received;
    bool waited;
  } cases[] = {
      {"watching operator answers after a moment", 0, 1500, 1, true},
      {"no operator", -1, 1500, 0, false},
      {"operator that stopped watching long ago", 600, 1500, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the previous case's heartbeat keeps "no operator" truly without one.
    QFile::remove(box() + "operator.watching");
    if (c.heartbeatAge >= 0) heartbeat(c.heartbeatAge);
    writeFile("Send/FB1101", "<<NEHEAD>>a");
    // The inbox must exist before the answer thread renames its file into it.
    QDir().mkpath(box() + "inbox");
    // The operator's answer appears whole (renamed into the inbox) a moment
    // after the send.
    std::thread answer([&] {
      // The thread captures the loop's case by reference, so it is joined within the same
      // iteration.
      std::this_thread::sleep_for(std::chrono::milliseconds(c.answerAfterMs));
      QFile f(box() + "answer.tmp");
      if (f.open(QIODevice::WriteOnly)) f.write("result");
      f.close();
      QFile::rename(box() + "answer.tmp", box() + "inbox/FB1102");
    });
    QElapsedTimer took;
    took.start();
    // r starts at -9 so that a call which never set it cannot pass as 0.
    int32_t s = 0, r = -9;
    SendReceive(kKey, &s, &r);
    const qint64 elapsed = took.elapsed();
    answer.join();
    EXPECT_EQ(s, 1);
    EXPECT_EQ(r, c.received);
    // A call that waited cannot return before the answer is written at 1500 ms. One that did not
    // wait returns well before that.
    EXPECT_EQ(elapsed >= c.answerAfterMs, c.waited) << elapsed;
    SendReceive(kKey, nullptr, nullptr);  // takes a late answer away for the next case
  }
}

TEST_F(Tarsel32Test, SftpRoundTripWithALoopbackServer) {
  const QString root = home() + "server";
  QDir().mkpath(root);
  test::SftpServer server;
  QString why;
  // A missing server tool skips the test; any other start failure fails it.
  if (!server.start(dir_->path(), &why)) {
    if (why.contains("missing")) GTEST_SKIP() << why.toStdString();
    FAIL() << why.toStdString();
  }
  const QString login = test::SftpServer::userName();
  // On the server, each login has its own mailbox under RemoteDir, laid out like the local one:
  // sent/<stamp>, inbox, received/<stamp>.
  const QString mine = root + "/" + login;
  flag("MessageCheck", false);
  user("LoginID", login);
  op("Backend", "SFTP");
  op("Host", "127.0.0.1");
  opInt("Port", server.port());
  op("RemoteDir", root);
  op("KnownHosts", server.knownHosts());
  op("KeyFile", server.keyFile());
  opInt("Timeout", 10);

  // The content is converted by test::cp, so non-ASCII bytes must survive the upload unchanged.
  const QByteArray content = QByteArray("<<NEHEAD>>") + test::cp("전송 자료");
  writeFile("Send/FB1101", content);
  writeFile("Send/CMS001", "<<NEHEAD>>cms");
  // On failure, the library's last log entry is printed.
  ASSERT_EQ(Send(kKey), 2) << lastNote();
  const QStringList stamps = folders(mine + "/sent");
  ASSERT_EQ(stamps.size(), 1);
  const QString delivered = mine + "/sent/" + stamps[0];
  // Hidden is included so that leftover partial-upload files starting with a dot would show up
  // too.
  EXPECT_EQ(QDir(delivered).entryList(QDir::Files | QDir::Hidden), QStringList({"CMS001", "FB1101"}));  // no parts left
  QFile sent(delivered + "/FB1101");
  ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
  EXPECT_EQ(sent.readAll(), content);

  EXPECT_EQ(Receive(kKey), 0) << lastNote();  // no inbox on the server yet
  QDir().mkpath(mine + "/inbox");
  for (const char* name : {"FB1102", "EB2201"}) {
    QFile w(mine + "/inbox/" + name);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(QByteArray("result of ") + name);
  }
  // Receiving moves the files. Both arrive in Recv, the server inbox empties, and one stamped
  // received folder holds them.
  ASSERT_EQ(Receive(kKey), 2) << lastNote();
  EXPECT_EQ(files(home() + "Recv"), QStringList({"EB2201", "FB1102"}));
  EXPECT_EQ(readFile("Recv/FB1102"), QByteArray("result of FB1102"));
  EXPECT_TRUE(files(mine + "/inbox").isEmpty());
  EXPECT_EQ(folders(mine + "/received").size(), 1);

  // With the local copies deleted, ReReceive fetches the kept copies again and returns 2.
  QFile::remove(home() + "Recv/FB1102");
  QFile::remove(home() + "Recv/EB2201");
  ASSERT_EQ(ReReceive(kKey), 2) << lastNote();
  EXPECT_EQ(readFile("Recv/EB2201"), QByteArray("result of EB2201"));

  int32_t s = 0, r = 0;
  writeFile("Send/FB1103", "<<NEHEAD>>again");
  // FB1103 is sent and nothing is waiting, so the result is 1.
  EXPECT_EQ(SendReceive(kKey, &s, &r), 1) << lastNote();
  EXPECT_EQ(s, 1);
  EXPECT_EQ(r, 0);

  // A host key the client does not know, a user key the server does not
  // accept and a closed port all fail, and quickly.
  QElapsedTimer clock;
  // One clock covers all three failing calls. With Timeout 10 they must finish within 15 seconds
  // together.
  clock.start();
  // The known-hosts text is kept before the file is emptied. With no line for the host, the
  // library asks, and the answer is No.
  QFile known(server.knownHosts());
  ASSERT_TRUE(known.open(QIODevice::ReadWrite));
  const QByteArray knownText = known.readAll();
  known.resize(0);
  known.close();
  // The clerk is told the kind of failure in Korean; the transport's own
  // words, with the address they name, stay in the log's detail.
  auto told = [&](const char* kind) {
    // Each log line is a JSON object. "note" is what the clerk sees and "detail" keeps the
    // transport's message.
    const QJsonObject last =
        QJsonDocument::fromJson(readFile("Tarsel32.log").trimmed().split('\n').last()).object();
    const QString note = last.value("note").toString();
    EXPECT_TRUE(note.contains(QString::fromUtf8(kind))) << note.toStdString();
    EXPECT_FALSE(note.contains("sftp://")) << note.toStdString();
    EXPECT_TRUE(last.value("detail").toString().contains("sftp://")) << last.value("detail").toString().toStdString();
  };
  whenModal([](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
  EXPECT_EQ(Receive(kKey), -1) << lastNote();
  told("중계 서버");
  // Restoring the known hosts lets the next failure be the login, not the host key.
  ASSERT_TRUE(known.open(QIODevice::WriteOnly));
  known.write(knownText);
  known.close();
  // Renaming the server's authorized_keys makes it refuse the key, which gives -10.
  ASSERT_TRUE(QDir(dir_->path()).rename("authorized_keys", "authorized_keys.off"));
  EXPECT_EQ(Receive(kKey), -10) << lastNote();
  told("로그인을 거부했습니다");
  ASSERT_TRUE(QDir(dir_->path()).rename("authorized_keys.off", "authorized_keys"));
  // Nothing listens on loopback port 1, so the connection fails with -1.
  opInt("Port", 1);
  EXPECT_EQ(Receive(kKey), -1) << lastNote();
  told("연결할 수 없습니다");
  EXPECT_LT(clock.elapsed(), 15000);
}

// What ssh-keygen shows as a public key file's fingerprint ("SHA256:…").
QString fingerprintOf(const QString& publicKeyFile) {
  // ssh-keygen -l prints bits, fingerprint, comment and type separated by spaces, and section(1,1)
  // takes the fingerprint. When ssh-keygen is missing the result is empty, which the startsWith
  // assert catches.
  QProcess p;
  p.start(QStandardPaths::findExecutable("ssh-keygen"), {"-l", "-E", "sha256", "-f", publicKeyFile});
  p.waitForFinished();
  return QString::fromLatin1(p.readAllStandardOutput()).section(' ', 1, 1);
}

// The first connection to a server whose key no line knows shows its
// fingerprint and asks; the answer is kept in the program's own known_hosts,
// and a key that changed later is refused with a warning, without asking.
TEST_F(Tarsel32Test, AnUnknownSftpHostKeyIsShownAndAskedOnceAndAChangedKeyIsRefused) {
  const QString root = home() + "server";
  QDir().mkpath(root);
  test::SftpServer server;
  QString why;
  if (!server.start(dir_->path(), &why)) {
    if (why.contains("missing")) GTEST_SKIP() << why.toStdString();
    FAIL() << why.toStdString();
  }
  flag("MessageCheck", false);
  flag("ErrorCheck", false);
  user("LoginID", test::SftpServer::userName());
  op("Backend", "SFTP");
  op("Host", "127.0.0.1");
  opInt("Port", server.port());
  op("RemoteDir", root);
  op("KeyFile", server.keyFile());
  opInt("Timeout", 10);
  const QString fingerprint = fingerprintOf(dir_->path() + "/host_key.pub");
  ASSERT_TRUE(fingerprint.startsWith("SHA256:")) << fingerprint.toStdString();
  // The program's own file, which the test server pre-filled beside it.
  const QString own = home() + "known_hosts";
  // Removing the program's own known_hosts, which the server had pre-filled, leaves the host
  // unknown.
  ASSERT_EQ(QFileInfo(server.knownHosts()).absoluteFilePath(), QFileInfo(own).absoluteFilePath());
  QFile::remove(own);

  // Answers the host-key question with `yes`, keeping what it was asked.
  QStringList asked;
  // Each call arms one watcher for the next exchange only. It records the question text before
  // clicking.
  auto answer = [&](bool yes) {
    whenModal([&asked, yes](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      asked << box->text();
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
  };
  // Refusing gives -1. The question must show the SHA256 fingerprint and the bracketed host:port
  // form, and nothing is written to known_hosts.
  answer(false);
  EXPECT_EQ(Receive(kKey), -1) << lastNote();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(fingerprint)) << asked[0].toStdString();
  EXPECT_TRUE(asked[0].contains(QString("[127.0.0.1]:%1").arg(server.port()))) << asked[0].toStdString();
  EXPECT_NE(QString::fromStdString(lastNote()).indexOf("승인하지 않아"), -1) << lastNote();
  EXPECT_FALSE(readFile("known_hosts").contains("127.0.0.1"));

  // Accepting lets the exchange go on, nothing is waiting so it returns 0, and the host line is
  // saved.
  answer(true);
  EXPECT_EQ(Receive(kKey), 0) << lastNote();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(readFile("known_hosts").contains("127.0.0.1"));

  // Known now: the next exchange asks nothing.
  EXPECT_EQ(Receive(kKey), 0) << lastNote();
  EXPECT_EQ(asked.size(), 2);

  // The server's key changes (or another server answers in its place).
  QFile hostKey(dir_->path() + "/host_key.pub");
  ASSERT_TRUE(hostKey.open(QIODevice::ReadOnly));
  const QList<QByteArray> real = hostKey.readAll().split(' ');
  // The blob from host_key.pub's second field is decoded, one byte near its end has bits flipped,
  // and the result is written as the only line for this host with the same key type.
  QByteArray other = QByteArray::fromBase64(real.value(1));
  other[other.size() - 3] = char(other[other.size() - 3] ^ 0x5a);
  QFile known(own);
  ASSERT_TRUE(known.open(QIODevice::WriteOnly));
  known.write(QString("[127.0.0.1]:%1 ").arg(server.port()).toLatin1() + real.value(0) + ' ' + other.toBase64() + '\n');
  known.close();
  // A mismatch gives -1 without a question. The note names the mismatch and the server's real
  // fingerprint.
  EXPECT_EQ(Receive(kKey), -1) << lastNote();
  EXPECT_EQ(asked.size(), 2);
  EXPECT_NE(QString::fromStdString(lastNote()).indexOf("다릅니다"), -1) << lastNote();
  EXPECT_NE(QString::fromStdString(lastNote()).indexOf(fingerprint), -1) << lastNote();
}

// A key file kept under a passphrase: the passphrase is asked for, and the
// stored password is never offered in its place.
TEST_F(Tarsel32Test, AnSftpKeyWithAPassphraseIsAskedForAndWithoutItTheLoginSaysWhy) {
  const QString root = home() + "server";
  QDir().mkpath(root);
  test::SftpServer server;
  QString why;
  if (!server.start(dir_->path(), &why)) {
    if (why.contains("missing")) GTEST_SKIP() << why.toStdString();
    FAIL() << why.toStdString();
  }
  // Both forms of an encrypted key: the one ssh-keygen writes by default
  // and PEM; only they log in.
  const QString keys[] = {dir_->path() + "/locked_key", dir_->path() + "/locked_pem"};
  QFile authorized(dir_->path() + "/authorized_keys");
  // Opening WriteOnly replaces the file's earlier contents, leaving only the two generated public
  // keys.
  ASSERT_TRUE(authorized.open(QIODevice::WriteOnly));
  for (const QString& key : keys) {
    QStringList args = {"-q", "-t", "ecdsa", "-b", "256", "-N", "open sesame", "-f", key};
    // The second key is written in PEM instead of ssh-keygen's default format.
    if (key.endsWith("pem")) args << "-m" << "PEM";
    ASSERT_EQ(QProcess::execute(QStandardPaths::findExecutable("ssh-keygen"), args), 0);
    QFile publicKey(key + ".pub");
    ASSERT_TRUE(publicKey.open(QIODevice::ReadOnly));
    authorized.write(publicKey.readAll());
  }
  authorized.close();
  flag("MessageCheck", false);
  flag("ErrorCheck", false);
  user("LoginID", test::SftpServer::userName());
  op("Backend", "SFTP");
  op("Host", "127.0.0.1");
  opInt("Port", server.port());
  op("RemoteDir", root);
  // The server's known_hosts is set here, so no host-key question comes before the passphrase
  // prompt.
  op("KnownHosts", server.knownHosts());
  opInt("Timeout", 10);

  const struct {
    const char* what;
    std::optional<QString> typed;  // nullopt: cancelled
    int32_t result;
    const char* said;
  } cases[] = {
      {"cancelled", std::nullopt, -10, "암호를 입력하지 않아"},
      {"wrong", QString("open sesam"), -10, "키 파일의 암호를 확인하십시오"},
      {"right", QString("open sesame"), 0, ""},
  };
  // Every case runs against both key forms: six receives in all.
  for (const QString& key : keys)
  for (const auto& c : cases) {
    SCOPED_TRACE(key.toStdString() + ": " + c.what);
    op("KeyFile", key);
    QString label;
    // typed is copied from the case; label is written through a reference and read after Receive
    // returns.
    whenModal([&label, typed = c.typed](QWidget* w) {
      auto* dialog = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      label = dialog->labelText();
      if (!typed) return dialog->reject();
      dialog->setTextValue(*typed);
      dialog->accept();
    });
    EXPECT_EQ(Receive(kKey), c.result) << lastNote();
    // The prompt must name the key file's path.
    EXPECT_TRUE(label.contains(key)) << label.toStdString();
    EXPECT_NE(QString::fromStdString(lastNote()).indexOf(QString::fromUtf8(c.said)), -1) << lastNote();
  }
}

}  // namespace
}  // namespace orvan
