// The send/receive window in its four modes: the opening flow, the grid,
// the buttons, the consent list, and a look at it (SCREENSHOT_DIR).
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "comm/TfmEdi.h"
#include "common/worklock.h"
#include "comm/exchangetest.h"

namespace orvan::test {
namespace {

// Runs `act` on the modal dialog of that name once it is up (the send
// window itself is modal too).
void whenModal(const QString& name, std::function<void(QDialog*)> act) {
  // Polls every 20 ms for the active modal widget, because the dialog only appears once the code
  // under test enters its own modal loop, so the caller registers this before that code runs. The
  // timer has no parent and is freed by deleteLater once it has matched.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->objectName() == name) {
      // Stopping before `act` runs keeps a later tick from calling `act` a second time while the
      // same dialog is still up and closing.
      timer->stop();
      timer->deleteLater();
      // This is null if the modal widget with that name is not a QDialog; the callers check for
      // that.
      act(qobject_cast<QDialog*>(w));
    }
  });
  timer->start();
}

// Send/receive window tests on top of the exchange fixture, with receive processing replaced so
// each test can see whether a receive ran and what it found.
class EdiWindowTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // The replacement records the names in the receive folder when it is called, then reports one
    // row and a status text. `processedFiles_` is set only here, so an empty optional proves that
    // no receive took place.
    SetReceiveProcessor([this](TFbDM&, TEdiReport& r) {
      processedFiles_ = files(paths().recvDir);
      r.ShowRecvInfo({QStringLiteral("본사 급여"), QStringLiteral("FB1102"), 1, 3});
      r.ShowStatus(QStringLiteral("수신 자료 처리 완료."));
      return true;
    });
  }
  // The window is shown and events are pumped a few times so that anything it starts once shown
  // (the receive modes run at once) has finished before the test looks. It returns only then, so a
  // modal dialog raised during opening must already be handled by `whenModal`.
  std::unique_ptr<TfmEdi> open(int mode, bool testMode = false) {
    auto w = std::make_unique<TfmEdi>(*dm_, mode, testMode);
    w->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return w;
  }
  static QString cell(const TfmEdi& w, int row, int column) {
    const QTableWidgetItem* it = w.grid()->item(row, column);
    // A missing item reads as an empty string, so an empty row compares as four empty cells.
    return it ? it->text() : QString();
  }
  static QStringList row(const TfmEdi& w, int r) {
    QStringList out;
    // Always the grid's four columns, in order.
    for (int c = 0; c < 4; ++c) out << cell(w, r, c);
    return out;
  }
  // Reset between passes of a looped test, since one fixture serves every pass.
  std::optional<QStringList> processedFiles_;
};

TEST_F(EdiWindowTest, SendModeShowsTheFilesThenSendsOnTheButton) {
  // One batch with two lines, so the grid shows one row whose count cell is "2".
  addBatch(1, "FB0001");
  addLine(1, 1, 1500000);
  addLine(1, 2, 250000);
  auto w = open(kModeSend);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("송신"));
  EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("송신 자료 내역 : "));
  EXPECT_EQ(w->sendButton()->text(), QStringLiteral(" 송 신"));
  EXPECT_TRUE(w->sendButton()->isVisible() && w->sendButton()->isEnabled());
  EXPECT_TRUE(w->stopButton()->isVisible() && w->stopButton()->isEnabled());
  EXPECT_FALSE(w->exitButton()->isVisible());
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("\"송신\" 버튼을 누르세요."));
  EXPECT_FALSE(w->statusIsError());

  const QTableWidget* g = w->grid();
  const QStringList headings{"기  관  구  분", "정 보 명", "건 수", "비    고"};
  const int widths[] = {129, 77, 55, 221};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(g->horizontalHeaderItem(c)->text(), headings[c]);
    EXPECT_EQ(g->columnWidth(c), widths[c]) << c;
    const Qt::Alignment h = Qt::Alignment(g->horizontalHeaderItem(c)->textAlignment()) & Qt::AlignHorizontal_Mask;
    // Only the horizontal bits are compared: the last heading is left aligned, the other three are
    // centred.
    EXPECT_EQ(h, c == 3 ? Qt::AlignLeft : Qt::AlignHCenter) << c;
  }
  EXPECT_EQ(g->rowHeight(0), 18);
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(row(*w, 0), QStringList({"본사 급여", "FB0001", "2", "자금 이체"}));
  const Qt::Alignment expected[] = {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
  // Per cell: the two name columns are centred, the count is right aligned and the remark is left
  // aligned.
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(Qt::Alignment(g->item(0, c)->textAlignment()) & Qt::AlignHorizontal_Mask, expected[c]) << c;

  // The click runs the whole exchange before it returns, so the result can be checked on the next
  // line.
  w->sendButton()->click();
  EXPECT_FALSE(w->sendButton()->isVisible());
  EXPECT_FALSE(w->stopButton()->isVisible());
  EXPECT_TRUE(w->exitButton()->isVisible() && w->exitButton()->isEnabled());
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("송신 성공."));
  EXPECT_EQ(delivered(), QStringList({"FB0001"}));
  // Batch 1's Trans row moves from 1 to 2 once the send is recorded.
  EXPECT_EQ(state("Trans", 1), 2);
  // Plain send mode never runs the receive step.
  EXPECT_FALSE(processedFiles_);
  w->exitButton()->click();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(EdiWindowTest, NothingToSend) {
  auto w = open(kModeSend);
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("송신할 자료가 없습니다."));
  EXPECT_FALSE(w->sendButton()->isEnabled());
  EXPECT_TRUE(w->stopButton()->isVisible() && w->stopButton()->isEnabled());
  EXPECT_FALSE(w->exitButton()->isVisible());
}

TEST_F(EdiWindowTest, SendAndReceiveWithNothingToSendAsksForAReceive) {
  // No comes first, so the Yes pass starts with a prompter and an optional that were cleared
  // again.
  for (Button answer : {No, Yes}) {
    SCOPED_TRACE(answer == Yes ? "Yes" : "No");
    prompter_.clear();
    processedFiles_.reset();
    waiting("FB1102", "result");
    // The answer is queued before opening, because the question is asked while the window opens.
    prompter_.answer(answer);
    auto w = open(kModeSendReceive);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("송신할 자료가 없습니다.\r\r수신 처리만 수행하시겠습니까 ?"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("송수신"));
    if (answer == No) {
      EXPECT_TRUE(w->stopButton()->isVisible() && w->stopButton()->isEnabled());
      EXPECT_FALSE(processedFiles_);
      continue;
    }
    // After Yes the window switches itself to receive mode and runs the receive at once.
    EXPECT_EQ(w->Mode(), kModeReceive);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("수신 자료 내역 : "));
    EXPECT_FALSE(w->sendButton()->isVisible());
    EXPECT_TRUE(w->exitButton()->isVisible() && w->exitButton()->isEnabled());
    ASSERT_TRUE(processedFiles_);
    EXPECT_EQ(*processedFiles_, QStringList({"FB1102"}));
    EXPECT_EQ(row(*w, 0), QStringList({"본사 급여", "FB1102", "3", "자금 이체"}));
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("수신 자료 처리 완료."));
  }
}

// Send and receive in one go from the window: the send is recorded, then
// the grid turns to what was received.
TEST_F(EdiWindowTest, SendAndReceiveSendsThenShowsTheReceivedFiles) {
  // Unlike the test above, a ready batch exists, so the send happens first and the receive follows
  // on the same click.
  readyBatch();
  waiting("FB1102", "result");
  auto w = open(kModeSendReceive);
  EXPECT_EQ(w->sendButton()->text(), QStringLiteral(" 송수신"));
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("\"송수신\" 버튼을 누르세요."));
  EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("FB0001"));
  EXPECT_FALSE(processedFiles_);
  w->sendButton()->click();
  EXPECT_EQ(delivered(), QStringList({"FB0001"}));
  EXPECT_EQ(state("Trans", 1), 2);
  ASSERT_TRUE(processedFiles_);
  EXPECT_EQ(*processedFiles_, QStringList({"FB1102"}));
  EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("수신 자료 내역 : "));
  EXPECT_EQ(row(*w, 0), QStringList({"본사 급여", "FB1102", "3", "자금 이체"}));
  EXPECT_TRUE(w->exitButton()->isVisible() && w->exitButton()->isEnabled());
}

// Started for fault handling: the window asks before the exchange; Yes
// records the send without the network, No goes through the library.
TEST_F(EdiWindowTest, TestModeAsksBeforeTheSend) {
  for (Button answer : {Yes, No}) {
    SCOPED_TRACE(answer == Yes ? "Yes" : "No");
    // Each pass empties both tables, the mailbox's sent folder and the sent-files folder, so the
    // second pass does not see the first pass's results.
    for (const char* t : {"Trans", "TranSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    QDir(mailbox() + "sent").removeRecursively();
    QDir(paths().sendDir + "Old").removeRecursively();
    readyBatch();
    prompter_.clear();
    auto w = open(kModeSend, true);
    // Here the question comes on the click, not on opening, so the answer is queued after `open`.
    prompter_.answer(answer);
    w->sendButton()->click();
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_TRUE(prompter_.shown()[0].text.startsWith(QStringLiteral("이 프로그램은 장애처리용으로 실행되었습니다.")));
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("송신 성공."));
    EXPECT_EQ(state("Trans", 1), 2);
    // Both answers move the prepared file to the Old folder; only No hands it to the mailbox.
    EXPECT_EQ(files(paths().sendDir + "Old"), QStringList({"FB0001"}));
    EXPECT_EQ(delivered(), answer == Yes ? QStringList() : QStringList({"FB0001"}));
  }
}

TEST_F(EdiWindowTest, ReceiveModesRunAtOnce) {
  struct Case {
    int mode;
    const char* caption;
  };
  for (const Case& c : {Case{kModeReceive, "수신"}, Case{kModeReReceive, "재수신"}}) {
    SCOPED_TRACE(c.caption);
    processedFiles_.reset();
    // The receive folder is emptied so the processor sees only the file that was just made to
    // wait.
    for (const QString& f : files(paths().recvDir)) QFile::remove(paths().recvDir + f);
    waiting("FB1102", "result");
    auto w = open(c.mode);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("수신 자료 내역 : "));
    EXPECT_FALSE(w->sendButton()->isVisible());
    EXPECT_FALSE(w->stopButton()->isVisible());
    EXPECT_TRUE(w->exitButton()->isVisible() && w->exitButton()->isEnabled());
    ASSERT_TRUE(processedFiles_);
    EXPECT_EQ(*processedFiles_, QStringList({"FB1102"}));
  }
  // Nothing waiting: the library's text, nothing processed.
  processedFiles_.reset();
  // Both the receive folder and the mailbox inbox are emptied, so the library finds nothing to
  // fetch.
  for (const QString& f : files(paths().recvDir)) QFile::remove(paths().recvDir + f);
  for (const QString& f : files(mailbox() + "inbox")) QFile::remove(mailbox() + "inbox/" + f);
  auto w = open(kModeReceive);
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("수신할 파일이 없습니다"));
  EXPECT_FALSE(processedFiles_);
}

TEST_F(EdiWindowTest, UnconsentedCollectionLinesAreConfirmedFirst) {
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "OK" : "cancel");
    sql("DELETE FROM Trans");
    sql("DELETE FROM TranSub");
    // A version-1 batch with code "B" whose line the window counts as lacking consent, which
    // brings up the preview dialog while the window opens.
    addBatch(1, "FB0001", "26", 1, "B");  // send version 1
    addLine(1, 1, 1000, 1, "110-222-3333", "P001");
    QString caption;
    int rows = 0;
    // Registered before `open` because the preview is modal and appears during opening. It records
    // the caption and the row count of its grid, then accepts or rejects according to the pass.
    whenModal(QStringLiteral("TfmRegisterPreview"), [&](QDialog* d) {
      ASSERT_NE(d, nullptr);
      caption = d->windowTitle();
      if (auto* t = d->findChild<QTableWidget*>("UnconsentedGrid")) rows = t->rowCount();
      if (accept)
        d->accept();
      else
        d->reject();
    });
    auto w = open(kModeSend);
    EXPECT_EQ(caption, QStringLiteral("출금이체 자료중 출금동의 안된 자료"));
    EXPECT_EQ(rows, 1);
    if (accept) {
      EXPECT_TRUE(w->sendButton()->isEnabled());
      EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("FB0001"));
    } else {
      EXPECT_FALSE(w->sendButton()->isEnabled());
      EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("송신취소 되었습니다."));
      EXPECT_EQ(w->grid()->rowCount(), 1);
      // On cancel the grid keeps a single row with an empty first cell.
      EXPECT_TRUE(cell(*w, 0, 0).isEmpty());
    }
  }
}

// A batch no file carries is a red row with its reason; without an
// institution name it still gets a first cell, so the next row does not
// take its place.
TEST_F(EdiWindowTest, BatchesLeftBehindAreShownInRed) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "no institution name");
    for (const char* t : {"Trans", "TranSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    // With a blank institution name the first cell falls back to "알수없음".
    if (!named) sql(QStringLiteral("UPDATE KiGwan SET KiGwanName = ''"));
    addBatch(1, "FB0001", "21", 1, "A");  // bank 21 has no form for this kind and code
    addLine(1, 1, 1000);
    // Giving batch 1's lines this code, at bank 21, leaves the batch without a form, so no file
    // carries it.
    sql(QStringLiteral("UPDATE TranSub SET CodeD = '01' WHERE TransID = 1"));
    addBatch(2, "FB0002");
    addLine(2, 1, 1000);
    prompter_.clear();
    auto w = open(kModeSend);
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(row(*w, 0).mid(0, 2), QStringList({named ? "본사 급여" : "알수없음", "FB0001"}));
    EXPECT_TRUE(cell(*w, 0, 3).startsWith(QStringLiteral("송신 안됨: ")));
    EXPECT_EQ(w->grid()->item(0, 3)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(cell(*w, 1, 1), QStringLiteral("FB0002"));
    EXPECT_EQ(cell(*w, 1, 3), QStringLiteral("자금 이체"));
    EXPECT_TRUE(w->sendButton()->isEnabled());

    // The whole reason, which the column cuts, on a double click.
    emit w->grid()->cellDoubleClicked(0, 3);
    // The message box shows the same full text as the cell, which the narrow column cuts off.
    EXPECT_EQ(prompter_.lastText(), cell(*w, 0, 3));
  }
}

TEST_F(EdiWindowTest, AFailedDateCheckLeavesOnlyClosing) {
  // A transfer date nine days ahead fails the date check while the window opens. The queued No
  // answers the question the window asks about it.
  addBatch(1, "FB0001", "11", 1, "C", Today().addDays(9));
  prompter_.answer(No);
  auto w = open(kModeSend);
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("이체일자 범위를 초과한 자료가 있습니다."));
  EXPECT_TRUE(w->statusIsError());
  EXPECT_FALSE(w->sendButton()->isEnabled());
  // The failed check stops send preparation before any file is written.
  EXPECT_TRUE(files(paths().sendDir).isEmpty());
  w->stopButton()->click();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(EdiWindowTest, AFailedExchangeShowsTheLibrarysReasonAfterTheStatus) {
  addBatch(1, "FB0001");
  addLine(1, 1, 1500000);
  struct Case {
    int mode;
    const char* status;
  };
  // The receive's own text for the library's -10 ("수신 자료 처리중 오류 발생")
  // would name the wrong cause: the reason stands in its place.
  for (const Case& c : {Case{kModeSend, "송신 실패."}, Case{kModeReceive, "수신 실패."}}) {
    SCOPED_TRACE(c.mode);
    // A login that cannot name a mailbox folder: the library refuses and says why.
    Registry::user().writeString(EdiUserInfoKey(), "LoginID", "../up");
    auto w = open(c.mode);
    // The receive mode runs on opening; only the send needs the button.
    if (c.mode == kModeSend) w->sendButton()->click();
    EXPECT_EQ(w->statusLabel()->text(),
              QString::fromUtf8(c.status) + QStringLiteral(" 사유: 사용자 ID \"../up\"는 쓸 수 없는 문자를 담고 있습니다"));
    EXPECT_TRUE(w->statusIsError());
  }
  // Neither failed pass moves the batch past state 1.
  EXPECT_EQ(state("Trans", 1), 1);
}

TEST_F(EdiWindowTest, AnExchangeRunningElsewhereKeepsTheWindowFromStarting) {
  addBatch(1, "FB0001");
  addLine(1, 1, 1500000);
  {
    // Another holder keeps the lock until the end of this block.
    WorkLock other(QStringLiteral("자료 재정리"));  // orvanctl reorganise, say
    ASSERT_TRUE(other.tryLock());
    auto w = open(kModeSend);
    EXPECT_TRUE(w->statusLabel()->text().startsWith(QStringLiteral("송수신 또는 자료 정리 작업이 진행중입니다: 자료 재정리 (")))
        << w->statusLabel()->text().toStdString();
    EXPECT_FALSE(w->sendButton()->isEnabled());
    EXPECT_TRUE(files(paths().sendDir).isEmpty());  // nothing prepared under the other's feet
    w->stopButton()->click();
  }
  // Once the other holder has released the lock, the window prepares normally.
  auto w = open(kModeSend);
  EXPECT_TRUE(w->sendButton()->isEnabled());
  // While the window is open, orvanctl waits its turn.
  WorkLock ctl(QStringLiteral("송수신"));
  QString holder;
  EXPECT_FALSE(ctl.tryLock(&holder));
  EXPECT_TRUE(holder.startsWith(QStringLiteral("송수신 ("))) << holder.toStdString();
}

// --- A look at the real thing (runs when SCREENSHOT_DIR is set) --------------

TEST_F(EdiWindowTest, Screenshots) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // The test is skipped when SCREENSHOT_DIR is unset.
  if (dir.isEmpty()) GTEST_SKIP() << "set SCREENSHOT_DIR to write the pictures";
  QDir().mkpath(dir);
  const QFont oldFont = QApplication::font();
  // A fixed font gives pictures that do not depend on the machine's default font. The old font is
  // put back at the end.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  auto save = [&](QWidget* w, const QString& name) {
    // Pending paint events are processed first, so the picture shows the latest state.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name)) << name.toStdString();
  };

  addBatch(1, "FB0001");
  addLine(1, 1, 1500000);
  addLine(1, 2, 250000);
  // A second batch at bank 21 adds another row to the send picture.
  addBatch(2, "FB2101", "21");
  addLine(2, 1, 1000);
  // Institution 2 with a code-B batch whose line has CodeD "40"; the preview handled just below
  // comes up when the send window opens.
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName) VALUES ('1', 2, '서울 지점 수납', '26', "
      "'CM0001')");
  sql("INSERT INTO Trans (ID, KiGwanID, CodeA, BankID, State, SendName, BCode) VALUES (3, 2, 'B', '26', 1, 'FB2601', "
      "'B2')");
  sql("INSERT INTO TranSub (TransID, ID, BankId, BankNo, NapbuNo, TrsWon, State, CodeD) "
      "VALUES (3, 1, '04', '123-456', 'N1', 5000, 1, '40')");
  {
    whenModal(QStringLiteral("TfmRegisterPreview"), [&](QDialog* d) {
      save(d, QStringLiteral("edi_unconsented.png"));
      d->accept();
    });
    auto w = open(kModeSend);
    save(w.get(), QStringLiteral("edi_mode1_ready.png"));
    w->sendButton()->click();
    save(w.get(), QStringLiteral("edi_mode1_sent.png"));
  }
  waiting("FB1102", "result");
  // A file under a name that is not expected adds a second entry to the receive picture.
  waiting("ZZ0001", "unknown");
  {
    auto w = open(kModeReceive);
    save(w.get(), QStringLiteral("edi_mode2.png"));
  }
  // One queued Yes serves any question raised by the windows opened below.
  prompter_.answer(Yes);
  {
    auto w = open(kModeSendReceive);
    save(w.get(), QStringLiteral("edi_mode3_receive_only.png"));
  }
  {
    auto w = open(kModeReReceive);
    save(w.get(), QStringLiteral("edi_mode4.png"));
  }
  {
    // An empty login makes the send-and-receive attempt fail, giving the failure picture.
    Registry::user().writeString(EdiUserInfoKey(), "LoginID", "");
    addBatch(4, "FB0004");
    addLine(4, 1, 10);
    auto w = open(kModeSendReceive);
    save(w.get(), QStringLiteral("edi_mode3_ready.png"));
    w->sendButton()->click();
    save(w.get(), QStringLiteral("edi_mode3_failed.png"));
  }
  QApplication::setFont(oldFont);
}

}  // namespace
}  // namespace orvan::test
