// A post-audit request from the clearing institution to its response, over
// HTTPS against the local evidence server: queued there, fetched at
// start-up, answered with files attached in the item window, accepted or
// refused item by item.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "consent/TfmSahooMain.h"
#include "consent/TfmSahooSub.h"
#include "consent/evidencetest.h"
#include "consent/postaudit.h"

namespace orvan {
namespace {

class PostAuditEndToEndTest : public test::EvidenceTest {
 protected:
  // Starts the evidence server on port 0 so it picks a free port, then reads the real URL from its
  // first line of output.
  void SetUp() override {
    EvidenceTest::SetUp();
    institution(1, QStringLiteral("C001"), QStringLiteral("26"), QStringLiteral("일부면제"));
    registerKey();
    // The server's key file accepts SEND01 with key KEY1.
    writeFile(QStringLiteral("server/keys.conf"), "SEND01=KEY1\r\n");
    server_.setProgram(program());
    server_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--folder"), store(),
                          QStringLiteral("--keys"), home() + QStringLiteral("server/keys.conf"), QStringLiteral("--cert"),
                          home() + QStringLiteral("server/server.pem"), QStringLiteral("--key"),
                          home() + QStringLiteral("server/server.key")});
    server_.start();
    ASSERT_TRUE(server_.waitForStarted(10000));
    QByteArray first;
    while (!first.contains('\n') && server_.waitForReadyRead(20000)) first += server_.readAllStandardOutput();
    const auto m =
        QRegularExpression(QStringLiteral("(https://127\\.0\\.0\\.1:\\d+/webapi)")).match(QString::fromLatin1(first));
    ASSERT_TRUE(m.hasMatch()) << first.toStdString();
    const QByteArray url = m.captured(1).toLatin1();
    // Both the live and the test URL point at this local server.
    writeFile(QStringLiteral("conf/wyznet.conf"), "url=" + url + "\r\ntest_url=" + url + "\r\n");
    // QFile::copy will not overwrite an existing file, so the old certificate is removed first.
    // The server's own certificate serves as the trusted CA.
    QFile::remove(home() + QStringLiteral("conf/evidence-ca.pem"));
    ASSERT_TRUE(QFile::copy(home() + QStringLiteral("server/server.pem"), home() + QStringLiteral("conf/evidence-ca.pem")));
  }
  void TearDown() override {
    server_.kill();
    // Waits for the process to end before the base class tears the home folder down.
    server_.waitForFinished(5000);
    EvidenceTest::TearDown();
  }
  static QString program() { return qEnvironmentVariable("ORVAN_STAGE_DIR") + QStringLiteral("/evidenceserver"); }
  QString store() const { return home() + QStringLiteral("server/store"); }
  // The clearing institution's commands.
  void clearing(const QStringList& args) {
    QProcess p;
    p.start(program(), QStringList{QStringLiteral("--folder"), store()} + args);
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  void queueRequest() {
    // Queues one request for SEND01: customer C001, bank 26, date 20261210, with three items.
    clearing({QStringLiteral("--queue-postaudit"), QStringLiteral("SEND01"), QStringLiteral("--customer"),
              QStringLiteral("C001"), QStringLiteral("--bank"), QStringLiteral("26"), QStringLiteral("--date"),
              QStringLiteral("20261210"), QStringLiteral("--item"), QStringLiteral("100-1,111-222"),
              QStringLiteral("--item"), QStringLiteral("P2,A2,2"), QStringLiteral("--item"), QStringLiteral("P3,A3")});
  }
  // The staged orvanctl on this application folder (the test's ORVAN_HOME).
  int ctl() {
    QProcess p;
    p.start(qEnvironmentVariable("ORVAN_STAGE_DIR") + QStringLiteral("/orvanctl"),
            {QStringLiteral("postaudit"), QStringLiteral("fetch")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
    return p.exitCode();
  }
  QString state(int id) {
    return scalar(QStringLiteral("select SahooState from SahooMain where Sahooid = ?"), {id}).toString();
  }
  // Every item gets a date, a kind and a file through the item window.
  void attachAll(int id) {
    // A 900-byte file used as the evidence for every row.
    writeFile(QStringLiteral("pick/scan.jpg"), QByteArray(900, 's'));
    TfmSahooSub sub(*dm_, id);
    QTableWidget* g = sub.grid();
    ASSERT_EQ(g->rowCount(), 3);
    for (int r = 0; r < g->rowCount(); ++r) {
      g->item(r, TfmSahooSub::colAuthDate)->setText(QStringLiteral("20261201"));
      sub.kindCellClick(r);
      sub.kindChosen(0);  // "서면"
      // The file is queued in the prompter before the double-click, which asks it for a file.
      prompter_.chooseFile(home() + QStringLiteral("pick/scan.jpg"));
      sub.fileCellDoubleClick(r);
    }
    sub.btnSaveClick();
    EXPECT_EQ(prompter_.texts().last(), QStringLiteral("증빙 자료 등록이 완료 되었습니다."));
    for (int r = 0; r < g->rowCount(); ++r)
      EXPECT_EQ(g->item(r, TfmSahooSub::colFileCheck)->text(), QStringLiteral("파일정상"));
  }
  QProcess server_;
};

TEST_F(PostAuditEndToEndTest, RequestFetchedAtStartUpIsAnsweredAndAccepted) {
  queueRequest();
  // Nothing has been fetched yet, so nothing is pending.
  EXPECT_EQ(PendingPostAuditRequests(*dm_), 0);

  // The start-up check opens the window on the new request.
  int shownRows = -1;
  QString shownTitle;
  // Runs once the modal loop has started. It records the active window and accepts it, so
  // StartupPostAuditCheck can return.
  QTimer::singleShot(0, [&] {
    if (auto* w = qobject_cast<TfmSahooMain*>(QApplication::activeModalWidget())) {
      shownTitle = w->windowTitle();
      shownRows = w->grid()->rowCount();
      w->accept();
    }
  });
  ASSERT_TRUE(StartupPostAuditCheck(*dm_, nullptr));
  EXPECT_EQ(shownTitle, QStringLiteral("사후증빙자료관리"));
  EXPECT_EQ(shownRows, 1);
  EXPECT_TRUE(prompter_.texts().contains(
      QStringLiteral("금결원으로 부터 요청된 사후점검 자료가 존재합니다.\r\n사후점검 자료 관리로 이동합니다.")));
  const int id = scalar(QStringLiteral("select max(Sahooid) from SahooMain")).toInt();
  EXPECT_EQ(state(id), QStringLiteral("0"));
  EXPECT_EQ(ctl(), kCtlPostAuditWaiting);

  // An item without its file holds the answer back.
  EXPECT_FALSE(SendPostAuditAnswer(*dm_, id));
  EXPECT_TRUE(prompter_.texts().last().startsWith(QStringLiteral("증빙 요청일자가 입력이 안된 자료가")));
  EXPECT_EQ(state(id), QStringLiteral("0"));

  attachAll(id);
  ASSERT_TRUE(SendPostAuditAnswer(*dm_, id));
  EXPECT_EQ(state(id), QStringLiteral("1"));
  // The sent answer lands in the server's received/KQ420 folder under the name
  // PostAuditAnswerFileName gives.
  EXPECT_EQ(QDir(store() + QStringLiteral("/SEND01/received/KQ420")).entryList(QDir::Files),
            QStringList{QStringLiteral("FB042020261210_C001.dat")});

  // The response arrives through orvanctl as a scheduled exchange fetches it.
  EXPECT_EQ(ctl(), 0);
  EXPECT_EQ(state(id), QStringLiteral("3"));
  TfmSahooMain w(*dm_);
  w.conditionCombo()->setCurrentIndex(1);  // "전체 자료"
  ASSERT_EQ(w.grid()->rowCount(), 1);
  EXPECT_EQ(w.grid()->item(0, TfmSahooMain::colState)->text(), QStringLiteral("정상처리완료"));
  TfmSahooSub sub(*dm_, id);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(sub.grid()->item(r, TfmSahooSub::colReturn)->text(), QStringLiteral("정상자료"));
}

TEST_F(PostAuditEndToEndTest, ARefusedItemIsShownAsAnErrorAndTheRequestCanBeAnsweredAgain) {
  queueRequest();
  EXPECT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ410")), QStringLiteral("0000"));
  const int id = scalar(QStringLiteral("select max(Sahooid) from SahooMain")).toInt();
  attachAll(id);
  // From now on the institution refuses item 2 with code E102.
  clearing({QStringLiteral("--refuse-postaudit"), QStringLiteral("SEND01"), QStringLiteral("--code"),
            QStringLiteral("2=E102")});
  ASSERT_TRUE(SendPostAuditAnswer(*dm_, id));
  // The response type is KQ421, as opposed to the request type KQ410.
  EXPECT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ421")), QStringLiteral("0000"));
  EXPECT_EQ(state(id), QStringLiteral("2"));
  {
    TfmSahooSub sub(*dm_, id);
    EXPECT_EQ(sub.grid()->item(0, TfmSahooSub::colReturn)->text(), QStringLiteral("정상자료"));
    EXPECT_EQ(sub.grid()->item(1, TfmSahooSub::colReturn)->text(), QStringLiteral("오류자료"));
    TfmSahooMain w(*dm_);
    w.show();  // the list loads on show: "미처리 자료" keeps the refused request
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->item(0, TfmSahooMain::colState)->text(), QStringLiteral("전송자료오류"));
  }
  // A refused request still counts as waiting for orvanctl.
  EXPECT_EQ(ctl(), kCtlPostAuditWaiting);

  // Answered again once the institution no longer refuses: accepted.
  clearing({QStringLiteral("--refuse-postaudit"), QStringLiteral("SEND01")});
  ASSERT_TRUE(SendPostAuditAnswer(*dm_, id));
  EXPECT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ421")), QStringLiteral("0000"));
  EXPECT_EQ(state(id), QStringLiteral("3"));
}

TEST_F(PostAuditEndToEndTest, AnAnswerTheServerDoesNotTakeLeavesTheRequestAsItWas) {
  queueRequest();
  ASSERT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ410")), QStringLiteral("0000"));
  const int id = scalar(QStringLiteral("select max(Sahooid) from SahooMain")).toInt();
  attachAll(id);
  // With the server gone, the send fails, and neither the state nor SendDate may change.
  server_.kill();
  server_.waitForFinished(5000);
  EXPECT_FALSE(SendPostAuditAnswer(*dm_, id));
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("증빙자료 전송에 실패 하였습니다.\r\n고객센터에 문의하십시오."));
  EXPECT_EQ(state(id), QStringLiteral("0"));
  EXPECT_TRUE(scalar(QStringLiteral("select coalesce(SendDate, '') from SahooMain where Sahooid = ?"), {id})
                  .toString()
                  .isEmpty());
}

TEST_F(PostAuditEndToEndTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Screenshots are taken only when SCREENSHOT_DIR names a folder.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  // A fixed font keeps the captured images the same from run to run.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  queueRequest();
  ASSERT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ410")), QStringLiteral("0000"));
  const int id = scalar(QStringLiteral("select max(Sahooid) from SahooMain")).toInt();
  writeFile(QStringLiteral("pick/scan.jpg"), QByteArray(900, 's'));
  {
    TfmSahooMain w(*dm_);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/postaudit_main.png")));
  }
  TfmSahooSub sub(*dm_, id);
  sub.show();
  sub.grid()->item(0, TfmSahooSub::colAuthDate)->setText(QStringLiteral("20261201"));
  sub.kindCellClick(0);
  sub.kindChosen(0);
  prompter_.chooseFile(home() + QStringLiteral("pick/scan.jpg"));
  sub.fileCellDoubleClick(0);
  // Clicks row 1's kind cell without choosing a kind before the window is captured.
  sub.kindCellClick(1);
  QApplication::processEvents();
  EXPECT_TRUE(sub.grab().save(dir + QStringLiteral("/postaudit_items.png")));
}

}  // namespace
}  // namespace orvan
