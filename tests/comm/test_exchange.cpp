// Whole exchanges of the send/receive flow through the embedded mailbox:
// batches prepared, sent and marked, failed sends, the test mode, the
// receive directory's leftovers, and the headless commands.
#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>

#include "app/ctl.h"
#include "comm/edilib.h"
#include "comm/exchange.h"
#include "comm/sendjournal.h"
#include "comm/exchangetest.h"
#include "platform/registry.h"
#include "recv/recvdispatch.h"
#include "sftpserver.h"

namespace orvan::test {
namespace {

// A plain send through the embedded mailbox, taken step by step: the transfer dates are checked,
// the files are prepared, and one exchange is made. Each step must succeed before the next one
// means anything, so the early steps are ASSERTs.
TEST_F(ExchangeTest, ABatchEnteredBySqlGoesToTheMailboxAndIsMarkedSent) {
  readyBatch();
  TEdiSession s(*dm_, report_, kModeSend, false);
  ASSERT_TRUE(s.CheckTransferDates());
  ASSERT_TRUE(s.PrepareSendFiles());
  // The prepared bytes are read before Communicate. The exchange moves the staged file into Old,
  // and the later checks compare the copy the mailbox received and the copy in Old against these
  // bytes.
  const QByteArray prepared = read(paths().sendDir + "FB0001");
  ASSERT_FALSE(prepared.isEmpty());
  EXPECT_FALSE(s.Communicate());  // nothing to receive in a plain send
  EXPECT_TRUE(s.sent());
  EXPECT_TRUE(s.sendRecorded());

  EXPECT_EQ(delivered(), QStringList({"FB0001"}));
  EXPECT_EQ(deliveredBytes("FB0001"), prepared);
  EXPECT_EQ(read(paths().sendDir + "Old/FB0001"), prepared);
  EXPECT_TRUE(files(paths().sendTempDir).isEmpty());
  // State 1 is what readyBatch leaves and 2 is the marked value. The batch row and both of its
  // lines must all reach 2.
  EXPECT_EQ(state("Trans", 1), 2);
  EXPECT_EQ(lineState(1, 1), 2);
  EXPECT_EQ(lineState(1, 2), 2);
  const QStringList t = report_.texts();
  // Only the last three status texts are compared, so earlier preparation messages may change
  // freely. Their order fixes the marking step between the send in progress and the success
  // message.
  EXPECT_EQ(t.mid(t.size() - 3), QStringList({"송신 처리중입니다.", "송신 상태를 기록합니다.", "송신 성공."}));
  EXPECT_EQ(LastEdiOperation(), kEdiSend);
}

// What went to the bank stays on record: a second send of the same file
// name keeps the first copy beside the new one.
TEST_F(ExchangeTest, SentCopiesOfOneNameAreAllKept) {
  // Two rounds each send FB0001. The amounts are 1500000 and then 1500001, so the two prepared
  // files differ, and the ASSERT_NE below proves it before the copies are told apart.
  QList<QByteArray> sent;
  for (int round = 0; round < 2; ++round) {
    addBatch(1, "FB0001");
    addLine(1, 1, 1500000 + round);
    TEdiSession s(*dm_, report_, kModeSend, false);
    ASSERT_TRUE(s.PrepareSendFiles());
    sent << read(paths().sendDir + "FB0001");
    s.Communicate();
    ASSERT_TRUE(s.sendRecorded());
    // Emptying both tables lets the second round reuse batch ID 1 and the name FB0001, so its copy
    // collides by name with the first one in Old.
    sql(QStringLiteral("DELETE FROM TranSub"));
    sql(QStringLiteral("DELETE FROM Trans"));
  }
  // The second copy is stored under the suffix _2 instead of overwriting the first. Each copy
  // keeps the bytes of its own round.
  EXPECT_EQ(files(paths().sendDir + "Old"), QStringList({"FB0001", "FB0001_2"}));
  ASSERT_NE(sent[0], sent[1]);
  EXPECT_EQ(read(paths().sendDir + "Old/FB0001"), sent[0]);
  EXPECT_EQ(read(paths().sendDir + "Old/FB0001_2"), sent[1]);
}

// The program stopped after the library took the send and before the rows
// were marked: the next send settles the record from the transport log, and
// what may already be at the bank goes again only when the user says so.
TEST_F(ExchangeTest, ASendNeverRecordedIsSettledNotSentAgainUnseen) {
  // One case per way the next send can settle a record left by a killed program. The flags give
  // the expected question, the result of PrepareSendFiles and the final row state.
  struct Case {
    const char* name;
    int startedAfterLogMs;  // when the record was made, against the logged send
    Button answer;          // to the question, when it is asked
    bool asked, prepared;
    int stateAfter;
  };
  // With -1000 the record starts one second before the log file was last written, so the logged
  // send is newer than the record and counts as its delivery. With +1000 the log predates the
  // record and cannot speak for it, so the user's answer decides. Cancel leaves the rows at 1, Yes
  // prepares again, and No marks the rows 2.
  const Case cases[] = {
      {"the log shows it delivered: marked, not sent again", -1000, Cancel, false, false, 2},
      {"the log cannot tell, the user stops", 1000, Cancel, true, false, 1},
      {"the log cannot tell, the user sends again", 1000, Yes, true, true, 1},
      {"the log cannot tell, the user says it went", 1000, No, true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from empty tables, no pending journal entries and an empty mailbox sent
    // folder, so one case's send never accounts for another's.
    for (const char* t : {"Trans", "TranSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    for (const InFlightSend& left : SendJournal(*dm_).Pending()) SendJournal(*dm_).Abandon(left.id);
    QDir(mailbox() + "sent").removeRecursively();
    readyBatch();
    SentRows written;
    qint64 size = 0;
    {
      // This first session really sends. That leaves FB0001 delivered and the transport log
      // written, which are the traces the next session must read.
      TEdiSession first(*dm_, report_, kModeSend, false);
      ASSERT_TRUE(first.PrepareSendFiles());
      written = first.preparation().written();
      size = QFileInfo(paths().sendDir + "FB0001").size();
      first.Communicate();
      ASSERT_TRUE(first.sendRecorded());
    }
    ASSERT_EQ(delivered(), QStringList({"FB0001"}));
    // As the database stands when the program is killed before marking.
    const QDateTime logged = QFileInfo(home() + "Tarsel32.log").lastModified();
    // The rows are rolled back to 1, and a journal row is written by hand that names FB0001 with
    // the exact size sent and the row ids the first preparation wrote. Together these rebuild the
    // database of a program killed between the send and the marking.
    sql(QStringLiteral("UPDATE Trans SET State = 1"));
    sql(QStringLiteral("UPDATE TranSub SET State = 1"));
    QStringList rows;
    for (qint64 r : written.rows.value(QStringLiteral("Trans"))) rows << QString::number(r);
    QStringList lines;
    for (qint64 r : written.rows.value(QStringLiteral("TranSub"))) lines << QString::number(r);
    sql(QStringLiteral("INSERT INTO SendJournal (Started, Files, Rows) VALUES (?, ?, ?)"),
        {logged.addMSecs(c.startedAfterLogMs).toString(Qt::ISODateWithMs),
         QStringLiteral("[{\"name\":\"FB0001\",\"size\":%1}]").arg(size),
         QStringLiteral("{\"Trans\":[%1],\"TranSub\":[%2]}").arg(rows.join(','), lines.join(','))});

    bool asked = false;
    TEdiSession next(*dm_, report_, kModeSend, false);
    // AskUncertainSend is called in place of a dialog. The lambda records that it ran, checks that
    // the question names the file, and returns the case's answer.
    next.AskUncertainSend = [&](const QString& text) {
      asked = true;
      EXPECT_TRUE(text.contains(QStringLiteral("FB0001"))) << text.toStdString();
      return c.answer;
    };
    EXPECT_EQ(next.PrepareSendFiles(), c.prepared);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(state("Trans", 1), c.stateAfter);
    EXPECT_EQ(lineState(1, 1), c.stateAfter);
    // The journal row survives only when the user was asked and cancelled. Every other outcome
    // settles it and removes it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SendJournal")).toInt(), c.answer == Cancel && c.asked ? 1 : 0);
    // Even in the Yes case the file is only prepared, because Communicate is never called here, so
    // the mailbox still holds a single delivery.
    EXPECT_EQ(delivered(), QStringList({"FB0001"}));  // nothing went out twice unasked
  }
}

// A send of two files whose outcome is read back from the transport log:
// the files it lists as sent are marked, file by file, and only a send the
// log cannot account for is asked about.
TEST_F(ExchangeTest, AnUnfinishedSendIsSettledFileByFileFromTheTransportLog) {
  // result is the library outcome written into the log line: 2 for success and -1 for a cut or
  // failed send. In the never-logged case no line exists, and the 0 is unused.
  const struct {
    const char* name;
    QStringList logged;  // sent files in the log line; none: no line at all
    bool line;
    int result;
    bool perFile;  // the record knows each file's rows (older records do not)
    bool asked;
    int state1, state2;
  } cases[] = {
      {"both arrived", {"FB0001", "FB0002"}, true, 2, true, false, 2, 2},
      {"cut during the second", {"FB0001"}, true, -1, true, false, 2, 1},
      {"failed before any file", {}, true, -1, true, false, 1, 1},
      {"never logged", {}, false, 0, true, true, 1, 1},
      {"cut, but the record cannot tell the files apart", {"FB0001"}, true, -1, false, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the transport log leaves the line written in this case as the only one the next
    // session can read.
    for (const char* t : {"Trans", "TranSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    for (const InFlightSend& left : SendJournal(*dm_).Pending()) SendJournal(*dm_).Abandon(left.id);
    QFile::remove(home() + "Tarsel32.log");
    addBatch(1, "FB0001");
    addLine(1, 1, 1000);
    addBatch(2, "FB0002");
    addLine(2, 1, 2000);
    addLine(2, 2, 3000);
    {
      TEdiSession first(*dm_, report_, kModeSend, false);
      ASSERT_TRUE(first.PrepareSendFiles());
      const TSendPreparation& p = first.preparation();
      // FB0002 must carry both lines of batch 2, so a send that marked only one of them would
      // show.
      ASSERT_EQ(p.writtenByFile().value("FB0002").count("TranSub"), 2);
      // Begin records a send about to start, and no exchange follows. With perFile false an empty
      // per-file map is passed, so the record cannot tell which rows belong to which file.
      SendJournal(*dm_).Begin(paths().sendDir, p.written(), c.perFile ? p.writtenByFile() : QHash<QString, SentRows>{});
    }
    if (c.line) {
      QJsonArray sent;
      for (const QString& f : c.logged)
        sent.append(QJsonObject{{"direction", 0}, {"name", f}, {"size", QFileInfo(paths().sendDir + f).size()}});
      // The line is stamped one second after now, which makes it newer than the record just begun.
      writeFile("Tarsel32.log", QJsonDocument(QJsonObject{{"time", QDateTime::currentDateTime().addSecs(1).toString(Qt::ISODateWithMs)},
                                                          {"operation", QStringLiteral("송신")},
                                                          {"result", c.result},
                                                          {"files", sent}})
                                        .toJson(QJsonDocument::Compact) +
                                    '\n');
    }
    bool asked = false;
    TEdiSession next(*dm_, report_, kModeSend, false);
    next.AskUncertainSend = [&](const QString&) {
      asked = true;
      return Cancel;
    };
    // The return value is not compared. Each outcome is read from the row states and the journal
    // count.
    next.PrepareSendFiles();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(state("Trans", 1), c.state1);
    EXPECT_EQ(lineState(1, 1), c.state1);
    EXPECT_EQ(state("Trans", 2), c.state2);
    EXPECT_EQ(lineState(2, 2), c.state2);
    // Only an asked case keeps the record, because the lambda always answers Cancel.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SendJournal").toInt(), c.asked ? 1 : 0);
  }
}

// A real SFTP server on loopback whose connection is cut while the second of
// two send files travels: the first file is at the bank and its batch is
// marked sent, the second batch waits, nothing half-sent stays on the
// server, and the next send delivers only the second, without a question.
TEST_F(ExchangeTest, ASendCutDuringItsSecondFileMarksTheFirstAndSendsOnlyTheSecondNext) {
  // The test needs the system's sftp-server binary and is skipped where it is missing.
  const QString sftpServer = QStringLiteral("/usr/lib/openssh/sftp-server");
  if (!QFileInfo(sftpServer).isExecutable()) GTEST_SKIP() << "no sftp-server";
  const QString conf = home() + "sshd";
  QDir().mkpath(conf);
  // Serves SFTP; the first time the second file is opened, the session and
  // its connection are killed while the file's data still travels.
  const QString script = conf + "/cutting-sftp";
  // On its first run the wrapper starts sftp-server with INFO logging sent to stderr and pipes
  // that stderr through a fifo. When a log line shows FB0002.part being opened, it creates
  // cut.done and kills both the server and its parent session. Every later connection sees
  // cut.done and runs the plain server. The exec 3<&0 hands the real stdin to the background
  // server, because a non-interactive sh gives background jobs /dev/null as stdin.
  writeFile("sshd/cutting-sftp",
            QStringLiteral("#!/bin/sh\n"
                           "if [ -e '%1/cut.done' ]; then exec '%2'; fi\n"
                           "fifo='%1/log.'$$\n"
                           "mkfifo \"$fifo\"\n"
                           "exec 3<&0\n"
                           "'%2' -e -l INFO <&3 2>\"$fifo\" &\n"
                           "server=$!\n"
                           "while IFS= read -r line; do\n"
                           "  case \"$line\" in *open*FB0002.part*) touch '%1/cut.done'; kill -9 $server $PPID; break;; esac\n"
                           "done < \"$fifo\"\n"
                           "wait $server\n"
                           "rm -f \"$fifo\"\n")
                .arg(conf, sftpServer)
                .toUtf8());
  // The wrapper must be executable for the server to run it as its SFTP subsystem.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SftpServer server;
  QString why;
  // A start that fails for something missing is a skip, and any other failure fails the test.
  if (!server.start(conf, &why, script)) {
    if (why.contains("missing")) GTEST_SKIP() << why.toStdString();
    FAIL() << why.toStdString();
  }
  const QString root = home() + "server";
  const QString login = SftpServer::userName();
  QDir().mkpath(root);
  // Integers are stored as integer values and everything else as strings, under the Operator
  // subkey of the library key. Port and Timeout therefore go in as integers.
  auto op = [](const QString& name, const QVariant& value) {
    if (value.typeId() == QMetaType::Int)
      Registry::user().writeInteger(EdiLibraryKey() + "\\Operator", name, value.toInt());
    else
      Registry::user().writeString(EdiLibraryKey() + "\\Operator", name, value.toString());
  };
  Registry::user().writeString(EdiUserInfoKey(), "LoginID", login);
  op("Backend", "SFTP");
  op("Host", "127.0.0.1");
  op("Port", server.port());
  op("RemoteDir", root);
  op("KnownHosts", server.knownHosts());
  op("KeyFile", server.keyFile());
  op("Timeout", 10);

  // A small first file, and a second long enough to be cut on its way.
  addBatch(1, "FB0001");
  addLine(1, 1, 1500000);
  addBatch(2, "FB0002");
  // The 60000 lines of batch 2 are inserted in one transaction. They make FB0002 large enough that
  // the kill lands while its data is still moving.
  ASSERT_TRUE(dm_->db().transaction());
  {
    QSqlQuery ins(dm_->db());
    ASSERT_TRUE(ins.prepare(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, TrsWon, "
                                           "State, CodeD, TrsDate, Ninja) VALUES (2, ?, '04', '110-222-3333', '홍길동', "
                                           "'P001', ?, 1, '40', '14', '급여')")));
    // Line IDs run from 1 to 60000 and amounts from 1001 to 61000.
    for (int i = 1; i <= 60000; ++i) {
      ins.bindValue(0, i);
      ins.bindValue(1, 1000 + i);
      ASSERT_TRUE(ins.exec());
    }
  }
  ASSERT_TRUE(dm_->db().commit());

  // Every complete copy the server holds of a file, over all exchanges.
  auto onServer = [&](const QString& name) {
    int n = 0;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
      if (QFileInfo(it.next()).fileName() == name) ++n;
    return n;
  };
  // These are the names of any .part files left under the root. A transfer cut midway must not
  // leave one behind.
  auto parts = [&] {
    QStringList out;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
      if (it.next().endsWith(".part")) out << it.fileName();
    return out;
  };
  bool asked = false;
  {
    TEdiSession s(*dm_, report_, kModeSend, false);
    s.AskUncertainSend = [&](const QString&) {
      asked = true;
      return Cancel;
    };
    ASSERT_TRUE(s.PrepareSendFiles());
    s.Communicate();
    // The exchange as a whole reports no send, yet the checks below expect the batch of FB0001 to
    // be marked from what reached the server.
    EXPECT_FALSE(s.sent());
  }
  ASSERT_TRUE(QFileInfo::exists(conf + "/cut.done")) << "the connection was never cut";
  EXPECT_EQ(onServer("FB0001"), 1);
  EXPECT_EQ(onServer("FB0002"), 0);
  EXPECT_TRUE(parts().isEmpty()) << parts().join(' ').toStdString();
  EXPECT_EQ(state("Trans", 1), 2);
  EXPECT_EQ(lineState(1, 1), 2);
  EXPECT_EQ(state("Trans", 2), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TranSub WHERE TransID = 2 AND State = 1").toInt(), 60000);
  // No journal row is left, so the next send has nothing uncertain to ask about.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SendJournal").toInt(), 0);
  EXPECT_EQ(files(paths().sendDir + "Old"), QStringList({"FB0001"}));  // the record of what the bank got

  {
    TEdiSession s(*dm_, report_, kModeSend, false);
    s.AskUncertainSend = [&](const QString&) {
      asked = true;
      return Cancel;
    };
    ASSERT_TRUE(s.PrepareSendFiles());
    // Batch 1 is already marked, so only FB0002 is prepared again.
    EXPECT_EQ(files(paths().sendDir), QStringList({"FB0002"}));
    s.Communicate();
    EXPECT_TRUE(s.sent() && s.sendRecorded());
  }
  // asked is shared by both sessions and stays false across them.
  EXPECT_FALSE(asked);
  EXPECT_EQ(onServer("FB0001"), 1);
  EXPECT_EQ(onServer("FB0002"), 1);
  EXPECT_EQ(state("Trans", 2), 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TranSub WHERE TransID = 2 AND State = 2").toInt(), 60000);
}

// With the send already prepared, clearing LoginID makes the library refuse with -10. The staged
// copy stays in the temp directory and nothing reaches Old or the mailbox. The rows stay at 1, so
// a later send takes them again.
TEST_F(ExchangeTest, AFailedSendLeavesTheBatchesAndTheStagedCopies) {
  readyBatch();
  TEdiSession s(*dm_, report_, kModeSend, false);
  ASSERT_TRUE(s.PrepareSendFiles());
  Registry::user().writeString(EdiUserInfoKey(), "LoginID", "");  // the library refuses: -10
  EXPECT_FALSE(s.Communicate());
  EXPECT_FALSE(s.sent());
  EXPECT_EQ(LastEdiResult(), -10);
  EXPECT_EQ(report_.last().text, QStringLiteral("송신 실패."));
  EXPECT_TRUE(report_.last().error);
  EXPECT_EQ(files(paths().sendTempDir), QStringList({"FB0001"}));
  EXPECT_TRUE(files(paths().sendDir + "Old").isEmpty());
  EXPECT_TRUE(delivered().isEmpty());
  EXPECT_EQ(state("Trans", 1), 1);
  EXPECT_EQ(lineState(1, 1), 1);
}

// The fourth constructor argument enables the test mode. In every mode Communicate first shows
// exactly one question, and its answer decides whether the library is used.
TEST_F(ExchangeTest, TestModeAnsweredYesOrNo) {
  struct Case {
    const char* name;
    int mode;
    Button answer;
    bool fileInRecv, fileWaiting;
    bool result, libraryCalled;
    // fileInRecv puts a leftover in the receive directory and fileWaiting puts a file in the
    // mailbox inbox. libraryCalled is read from the last library operation, which ClearEdiResult
    // resets before each case.
    const char* status;  // last status, empty: not compared
  };
  const Case cases[] = {
      {"send, Yes: recorded without the library", kModeSend, Yes, false, false, false, false, "송신 성공."},
      {"send, No: through the library", kModeSend, No, false, false, false, true, "송신 성공."},
      {"receive, Yes: the files already there", kModeReceive, Yes, true, true, true, false, ""},
      {"receive, Yes, nothing there", kModeReceive, Yes, false, true, false, false, "수신 처리할 파일이 없습니다."},
      {"receive, No: the leftovers moved, the waiting file fetched", kModeReceive, No, true, true, true, true, ""},
      {"re-receive, No, nothing kept", kModeReReceive, No, false, false, false, true, "수신 처리할 파일이 없습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All directories the cases write to are emptied, and the report, prompter and library result
    // are reset, so each case sees only its own files and messages.
    for (const char* t : {"Trans", "TranSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    for (const QString& dir :
         QStringList{paths().recvDir, paths().recvDir + "Old/", paths().sendDir + "Old/", mailbox() + "inbox/"})
      for (const QString& f : files(dir)) QFile::remove(dir + f);
    QDir(mailbox() + "sent").removeRecursively();
    QDir(mailbox() + "received").removeRecursively();
    report_.clear();
    prompter_.clear();
    ClearEdiResult();
    readyBatch();
    if (c.fileInRecv) writeFile("Recv/FB1102", "left over");
    if (c.fileWaiting) waiting("FB1103", "waiting");

    TEdiSession s(*dm_, report_, c.mode, true);
    // Only a send needs prepared files before Communicate.
    if (c.mode == kModeSend) {
      ASSERT_TRUE(s.PrepareSendFiles());
    }
    prompter_.answer(c.answer);
    EXPECT_EQ(s.Communicate(), c.result);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text,
              QStringLiteral("이 프로그램은 장애처리용으로 실행되었습니다.\r\rEDI 망에 접속하지 않고 처리를 "
                             "진행하시겠습니까?\r"));
    EXPECT_EQ(LastEdiOperation() != kEdiNone, c.libraryCalled);
    if (*c.status) {
      EXPECT_EQ(report_.last().text, QString::fromUtf8(c.status));
    }
    if (c.mode == kModeSend) {
      // Whether or not the library ran, a send in test mode marks the batch and archives its file.
      EXPECT_EQ(state("Trans", 1), 2);
      EXPECT_EQ(files(paths().sendDir + "Old"), QStringList({"FB0001"}));
      EXPECT_EQ(delivered().size(), c.libraryCalled ? 1 : 0);
    } else {
      EXPECT_EQ(state("Trans", 1), 1);
      // Test mode keeps what is there; a real receive moves it aside first.
      EXPECT_EQ(QFile::exists(paths().recvDir + "FB1102"), c.fileInRecv && c.answer == Yes);
      EXPECT_EQ(files(paths().recvDir + "Old").size(), c.fileInRecv && c.answer == No ? 1 : 0);
      EXPECT_EQ(QFile::exists(paths().recvDir + "FB1103"), c.libraryCalled && c.fileWaiting);
    }
  }
}

TEST_F(ExchangeTest, LeftoversOfAnEarlierReceiveAreMovedAsideNotDeleted) {
  // The fixed clock makes the archive name predictable: 2026-12-11 09:30:05 becomes the stamp
  // 20261211093005, appended after an underscore and followed by .unprocessed.
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
  writeFile("Recv/FB1102", "fetched last time, never processed");
  waiting("FB1103", "new result");
  TEdiSession s(*dm_, report_, kModeReceive, false);
  EXPECT_TRUE(s.Communicate());
  EXPECT_EQ(files(paths().recvDir), QStringList({"FB1103"}));
  EXPECT_EQ(read(paths().recvDir + "Old/FB1102_20261211093005.unprocessed"), QByteArray("fetched last time, never processed"));
  ASSERT_EQ(s.movedLeftovers().size(), 1);
  EXPECT_EQ(s.movedLeftovers()[0].archivedAs, QStringLiteral("FB1102_20261211093005.unprocessed"));
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].InfoName, QStringLiteral("FB1102"));
  EXPECT_EQ(report_.remarks[0], QStringLiteral("Old 폴더로 옮김: FB1102_20261211093005.unprocessed"));

  // The processing that follows lists them again after the grid is cleared.
  report_.clear();
  // The stub only reports a status. The check that follows is that the moved leftover is listed
  // again after the report is cleared.
  SetReceiveProcessor([](TFbDM&, TEdiReport& r) {
    r.ShowStatus(QStringLiteral("수신 자료 처리 완료."));
    return true;
  });
  EXPECT_TRUE(s.ProcessReceivedFiles());
  ASSERT_GE(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].InfoName, QStringLiteral("FB1102"));
}

// One connection both sends and receives. The old OLD001 goes to Old, FB1103 arrives, the batch is
// marked and a single combined status ends the run.
TEST_F(ExchangeTest, SendAndReceiveInOneConnection) {
  readyBatch();
  writeFile("Recv/OLD001", "leftover");
  waiting("FB1103", "result");
  TEdiSession s(*dm_, report_, kModeSendReceive, false);
  ASSERT_TRUE(s.PrepareSendFiles());
  EXPECT_TRUE(s.Communicate());
  EXPECT_TRUE(s.sent());
  EXPECT_EQ(delivered(), QStringList({"FB0001"}));
  EXPECT_EQ(state("Trans", 1), 2);
  EXPECT_EQ(files(paths().recvDir), QStringList({"FB1103"}));
  EXPECT_EQ(files(paths().recvDir + "Old").size(), 1);
  EXPECT_EQ(report_.last().text, QStringLiteral("송수신 성공."));
}

TEST_F(ExchangeTest, ASendAndReceiveThatSendsNothingMarksNothing) {
  readyBatch();
  waiting("FB1103", "result");
  TEdiSession s(*dm_, report_, kModeSendReceive, false);
  ASSERT_TRUE(s.PrepareSendFiles());
  // The files vanish before the exchange: the library sends nothing (0).
  QFile::remove(paths().sendDir + "FB0001");
  // The receive succeeded, so Communicate returns true. But nothing was sent, so the batch stays
  // at 1 and the combined status reports failure.
  EXPECT_TRUE(s.Communicate());  // the receive went through
  EXPECT_FALSE(s.sent());
  EXPECT_EQ(state("Trans", 1), 1);
  EXPECT_EQ(report_.last().text, QStringLiteral("송수신 실패."));
}

TEST_F(ExchangeTest, UnknownReceivedFilesAreListed) {
  // Registering cm2201 as a receive name makes CM2201 known despite the case difference. Only
  // XYZ001 is listed, with Kind and Count both -1.
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName) VALUES ('1', 2, '지점', '26', 'cm2201')");
  for (const char* name : {"FB1102", "CM2201", "fb790", "XYZ001"}) writeFile(QStringLiteral("Recv/") + name, "x");
  TEdiSession s(*dm_, report_, kModeReceive, false);
  s.ListUnknownReceivedFiles();
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("알수없음"));
  EXPECT_EQ(report_.rows[0].InfoName, QStringLiteral("XYZ001"));
  EXPECT_EQ(report_.rows[0].Kind, -1);
  EXPECT_EQ(report_.rows[0].Count, -1);
  EXPECT_EQ(report_.remarks[0], QStringLiteral("수신 대상 파일 아님"));
}

// The first line matches a consent with Status 2 column by column. The second line joins to the
// same text as that consent but differs per column. The third line's register row has Status 1,
// and the line is still returned. The not-ready line and batch 2 are not returned.
TEST_F(ExchangeTest, UnconsentedLinesCompareEveryColumnOnItsOwn) {
  addBatch(1, "FB0001", "26", 1, "B");
  addLine(1, 1, 100, 1, "1234", "5");   // consented
  addLine(1, 2, 100, 1, "123", "45");   // joined texts equal those of the consent, columns not
  addLine(1, 3, 100, 1, "999", "");     // no consent at all
  addLine(1, 4, 100, 0, "888", "");     // not ready
  addBatch(2, "FB0002", "26", 1, "C");  // no collection
  addLine(2, 1, 100, 1, "777", "");
  // Every line is moved to bank 04 so the register rows, all with Bankcd 04, match on bank code.
  sql("UPDATE TranSub SET BankId = '04'");
  sql("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status, DisplayBankno) "
      "VALUES ('CORP01', '04', '1234', '5', 2, '1234'), ('CORP01', '04', '999', '', 1, '999')");
  const QList<UnconsentedLine> lines = FindUnconsentedLines(dm_->db());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].bankNo, QStringLiteral("123"));
  EXPECT_EQ(lines[0].napbuNo, QStringLiteral("45"));
  EXPECT_EQ(lines[0].giganId, QStringLiteral("CORP01"));
  EXPECT_EQ(lines[0].bankCode, QStringLiteral("04"));
  EXPECT_EQ(lines[1].bankNo, QStringLiteral("999"));
}

TEST_F(ExchangeTest, NacfDateChecksStopTheSend) {
  // With the clock at 2026-12-11, a transfer date of the 18th is seven days ahead. That exceeds
  // the range for this batch and the check fails with an error status.
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
  addBatch(1, "FB0001", "11", 1, "C", QDate(2026, 12, 18));  // 7 days ahead
  TEdiSession s(*dm_, report_, kModeSend, false);
  prompter_.answer(No);
  EXPECT_FALSE(s.CheckTransferDates());
  EXPECT_EQ(report_.last().text, QStringLiteral("이체일자 범위를 초과한 자료가 있습니다."));
  EXPECT_TRUE(report_.last().error);

  // Moving the date to the 17th passes the range check, because the message that follows is a
  // different one. Batch 2, already at state 2 for the same date, triggers the same-day warning.
  // The check fails when the user answers No and passes when the user answers Yes.
  sql("UPDATE Trans SET TrsDate = ?", {QStringLiteral("2026-12-17")});
  addBatch(2, "FB0002", "26", 2, "C", QDate(2026, 12, 17));  // sent for the same day
  prompter_.answer(No);
  EXPECT_FALSE(s.CheckTransferDates());
  EXPECT_EQ(report_.last().text, QStringLiteral("동일한 이체일로 송신된 이체자료가 있습니다."));
  prompter_.answer(Yes);
  EXPECT_TRUE(s.CheckTransferDates());
}

// --- orvanctl ---------------------------------------------------------------

class CtlExchangeTest : public ExchangeTest {
 protected:
  // The orvanctl command runs in this process against the fixture's database and Data folder. The
  // result holds the exit code and the captured output and error text.
  CtlRun runCtl(const QStringList& args) { return RunCtlInstead(dm_, home() + "Data/", args); }
};

// Exit code 0 means a send went through and 1 means nothing to send or a failed send. With --test
// the library is never called, yet the batch is marked and archived. The grid row is printed as
// tab-separated fields.
TEST_F(CtlExchangeTest, SendPrintsTheStatusesAndExitsByTheOutcome) {
  readyBatch();
  CtlRun r = runCtl({"send", "--test"});
  EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("송신 처리 준비중입니다.\n자금이체 자료 확인중입니다.\n자금이체 파일 생성중입니다.\n"))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("본사 급여\tFB0001\t2\t자금 이체\n"))) << r.out.toStdString();
  EXPECT_TRUE(r.out.endsWith("송신 상태를 기록합니다.\n송신 성공.\n")) << r.out.toStdString();
  EXPECT_EQ(LastEdiOperation(), kEdiNone);
  EXPECT_TRUE(delivered().isEmpty());
  EXPECT_EQ(files(paths().sendDir + "Old"), QStringList({"FB0001"}));
  EXPECT_EQ(state("Trans", 1), 2);

  r = runCtl({"send", "--test"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.out.endsWith("송신할 자료가 없습니다.\n")) << r.out.toStdString();

  addBatch(2, "FB0002");
  addLine(2, 1, 10);
  // An empty LoginID fails the real send and leaves batch 2 at 1. Restoring it lets the next run
  // deliver FB0002.
  Registry::user().writeString(EdiUserInfoKey(), "LoginID", "");
  r = runCtl({"send"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.out.endsWith("송신 실패.\n")) << r.out.toStdString();
  EXPECT_EQ(state("Trans", 2), 1);

  Registry::user().writeString(EdiUserInfoKey(), "LoginID", "ORV01");
  r = runCtl({"send"});
  EXPECT_EQ(r.rc, 0) << r.out.toStdString();
  EXPECT_EQ(delivered(), QStringList({"FB0002"}));
  EXPECT_EQ(state("Trans", 2), 2);

  // This run is expected to end with exit code 2, a code apart from both outcome codes above.
  EXPECT_EQ(runCtl({"send", "--now"}).rc, 2);
}

TEST_F(CtlExchangeTest, Receive) {
  // The stub processor reports a completion status, so a run ends with it only when processing was
  // reached.
  SetReceiveProcessor([](TFbDM&, TEdiReport& r) {
    r.ShowStatus(QStringLiteral("수신 자료 처리 완료."));
    return true;
  });
  CtlRun r = runCtl({"receive"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.out.endsWith("수신할 파일이 없습니다\n")) << r.out.toStdString();

  waiting("FB1102", "result");
  r = runCtl({"receive"});
  EXPECT_EQ(r.rc, 0) << r.out.toStdString();
  EXPECT_TRUE(r.out.endsWith("수신 자료 처리 완료.\n")) << r.out.toStdString();
  EXPECT_TRUE(QFile::exists(paths().recvDir + "FB1102"));

  // With --test nothing is fetched, and what already lies in Recv is processed again. Once Recv is
  // empty, the run exits with 1.
  r = runCtl({"receive", "--test"});  // the file fetched above is processed again
  EXPECT_EQ(r.rc, 0) << r.out.toStdString();
  for (const QString& f : files(paths().recvDir)) QFile::remove(paths().recvDir + f);
  r = runCtl({"receive", "--test"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.out.endsWith("수신 처리할 파일이 없습니다.\n")) << r.out.toStdString();

  // A leftover the processing leaves behind is moved aside and printed
  // once (nothing clears printed lines); parked, it fails the run.
  writeFile("Recv/OLD001", "left over");
  waiting("FB1103", "result");
  r = runCtl({"receive"});
  EXPECT_EQ(r.rc, 1) << r.out.toStdString();
  // The leftover's name is printed once as itself and once inside its archive name, and nothing
  // prints it again. Having parked it, the run exits with 1.
  EXPECT_EQ(r.out.count(QStringLiteral("OLD001")), 2) << r.out.toStdString();  // its name and its archive name
}

// A consent result whose group names an institution that does not take the
// file is not applied around: the file stays, in red, and the command fails,
// so a scheduled run does not pass over it.
TEST_F(CtlExchangeTest, AConsentResultOfAnotherInstitutionFailsTheReceiveAndStays) {
  // The real receive processing is installed. The registered institution takes TRI01 under CorCode
  // 1000000001. The first record of the file names institution code 2000000002, and both records
  // are padded to 98 bytes and end in CRLF.
  InstallReceiveProcessing();
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, CorCode, TREGISTERIN) "
                     "VALUES ('2', 11, '기관1', '04', 'R', '1000000001', 'TRI01')"));
  waiting("TRI01", QByteArray("S1E2000000002" "04").leftJustified(98, ' ') + "\r\n" +
                       QByteArray("E0000002").leftJustified(98, ' ') + "\r\n");
  const CtlRun r = runCtl({"receive"});
  EXPECT_EQ(r.rc, 1) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("기관1\tTRI01\t\t처리 안됨: 1번째 레코드: 기관코드 2000000002의 출금동의 결과는 "
                                            "이 파일(TRI01)을 받는 기관의 결과가 아닙니다")))
      << r.out.toStdString();
  // The file is left in Recv, so the next run meets it again.
  EXPECT_TRUE(QFile::exists(paths().recvDir + "TRI01"));
}

// The program initialisation of orvanctl is that of Orvan: an empty folder
// gets the settings and the communication directories.
TEST(OrvanctlInit, AnEmptyFolderGetsTheSettingsAndDirectories) {
  // init runs as a child process with ORVAN_HOME and ORVAN_REGISTRY pointing into a temporary
  // folder, so it writes its folders and registry file there. The wait is capped at 60 seconds.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = stageDir() + "/orvanctl";
  ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ORVAN_HOME", dir.path());
  env.insert("ORVAN_REGISTRY", dir.path() + "/registry.json");
  p.setProcessEnvironment(env);
  p.start(program, {"init"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  for (const char* d : {"Send", "Recv", "Result", "Data"}) EXPECT_TRUE(QDir(dir.path() + "/" + d).exists()) << d;
  // The test process then points its own ORVAN_REGISTRY at the file the child wrote, so
  // Registry::user() reads the settings init created. The variable is unset afterwards.
  qputenv("ORVAN_REGISTRY", (dir.path() + "/registry.json").toUtf8());
  const Registry reg = Registry::user();
  EXPECT_TRUE(reg.keyExists(EdiCommKey()));
  EXPECT_TRUE(reg.keyExists(EdiUserInfoKey()));
  EXPECT_EQ(reg.readString(EdiCommKey(), "Connect1").value_or(""), QStringLiteral("01421망"));
  EXPECT_EQ(reg.readString(EdiUserInfoKey(), "SendDir").value_or(""), QStringLiteral("Send"));
  qunsetenv("ORVAN_REGISTRY");
}

}  // namespace
}  // namespace orvan::test
