// The main window and its windows as a user meets them: the batch window
// after another process changed the batches, the frame's size and place,
// windows opening over their owner.
#include <QApplication>
#include <QHeaderView>
#include <QProcess>
#include <QScreen>
#include <QTableView>
#include <gtest/gtest.h>

#include "app/TfmMain.h"
#include "business/business.h"
#include "business/startup.h"
#include "comm/ediconfig.h"
#include "db/dbtest.h"
#include "platform/registry.h"
#include "widgets/windowplacement.h"

using namespace orvan;
using namespace orvan::test;

namespace {

QString stageDir() { return qEnvironmentVariable("ORVAN_STAGE_DIR"); }

class WindowsFitTest : public DbTest {
 protected:
  std::unique_ptr<TfmMain> start() {
    Registry reg = Registry::user();
    reg.writeString(kFirstKey, QStringLiteral("STARTING"), QStringLiteral("NO"));
    WriteBusinessMask(reg, 1);
    auto w = std::make_unique<TfmMain>(dm_.get(), QStringList{});
    w->FormCreate();
    return w;
  }
  // What the batch window's grid shows in the state column of its first row.
  static QString shownState(TfmMain& w) {
    QWidget* child = w.activeChild();
    if (!child) return QStringLiteral("no window");
    auto* grid = child->findChild<QTableView*>(QStringLiteral("GridTrans"));
    if (!grid || !grid->model() || grid->model()->rowCount() == 0) return QStringLiteral("no rows");
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("상 태"))
        return grid->model()->index(0, c).data().toString();
    return QStringLiteral("no state column");
  }
  int run(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.start(stageDir() + QLatin1Char('/') + program, args);  // ORVAN_HOME and ORVAN_REGISTRY are inherited
    if (!p.waitForFinished(120000)) return -1;
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
  }
};

TEST_F(WindowsFitTest, AReopenedBatchWindowShowsWhatOrvanctlReceivedMeanwhile) {
  InitEdiConfig();
  Registry::user().writeString(EdiUserInfoKey(), QStringLiteral("LoginID"), QStringLiteral("ORV01"));
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, SendName) VALUES ('1', 1, ?, '25', 'FB1102', 'FB0001')"),
      {QStringLiteral("본사 급여")});
  sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, TrsNo, "
                     "CodeB, ReTrs, VANCODE, State, SendName, BCode) VALUES (1, 1, 'C', 'CORP01', '25', 'pw12', "
                     "'2026-12-14', '2026-12-14', '123-45-678901', '1', '2', '1', 'VELTA', 1, 'FB0001', 'BCODE00001')"));
  sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, TrsWon, State, CodeD, TrsDate, "
                     "Ninja) VALUES (1, 1, '04', '110-222-3333', ?, 'P001', 1500, 1, '40', '14', ?)"),
      {QStringLiteral("홍길동"), QStringLiteral("급여")});

  auto w = start();
  w->show();
  w->FormShow();  // opens the table objects
  ASSERT_TRUE(w->OpenBusinessWindow(QStringLiteral("Trans")));
  EXPECT_EQ(shownState(*w), QStringLiteral("송신대기"));
  ASSERT_TRUE(w->CloseActiveChild());
  QApplication::processEvents();

  // The send, the bank's answer and the receive, all by other processes
  // while the program keeps its database open.
  QString out;
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("send")}, &out), 0) << out.toStdString();
  ASSERT_EQ(run(QStringLiteral("vanoperator"), {}, &out), 0) << out.toStdString();
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("receive")}, &out), 0) << out.toStdString();

  ASSERT_TRUE(w->OpenBusinessWindow(QStringLiteral("Trans")));
  EXPECT_EQ(shownState(*w), QStringLiteral("수신완료"));
  ASSERT_TRUE(w->CloseActiveChild());
}

TEST_F(WindowsFitTest, TheFrameFitsTheScreenAndOpensWhereItWasLeft) {
  struct Case {
    QRect screen;
    QSize expected;
  };
  // A 1280x800 screen shows the business windows whole; a small one bounds the frame.
  for (const Case& c : {Case{{0, 0, 1280, 800}, {1240, 760}}, Case{{0, 0, 1024, 600}, {1008, 560}},
                        Case{{0, 0, 1920, 1080}, {1240, 760}}})
    EXPECT_EQ(TfmMain::DefaultSize(c.screen), c.expected) << c.screen.width();

  {
    auto w = start();
    w->PlaceOnScreen();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w->size(), TfmMain::DefaultSize(available));
    w->resize(900, 640);
    w->move(available.topLeft() + QPoint(40, 30));
    w->SavePlacement();
  }
  auto again = start();
  again->PlaceOnScreen();
  EXPECT_EQ(again->size(), QSize(900, 640));
  EXPECT_EQ(again->pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(40, 30));

  // A place on a screen that is gone falls back to the default.
  again->move(-5000, -5000);
  again->SavePlacement();
  auto third = start();
  third->PlaceOnScreen();
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(third->frameGeometry()));
}

TEST(WindowPlacement, CentresOnTheOwnerWithinTheScreen) {
  struct Case {
    QRect window, owner, screen, expected;
  };
  const QRect screen(0, 0, 1280, 800);
  for (const Case& c : {
           Case{{0, 0, 400, 300}, {100, 100, 1000, 600}, screen, {400, 250, 400, 300}},
           // An owner near the edge: the window is pulled back onto the screen.
           Case{{0, 0, 1040, 660}, {600, 400, 600, 400}, screen, {240, 140, 1040, 660}},
           // Larger than the screen: its top left corner stays reachable.
           Case{{0, 0, 1400, 900}, {0, 0, 1280, 800}, screen, {0, 0, 1400, 900}},
       })
    EXPECT_EQ(CentredWithin(c.window, c.owner, c.screen), c.expected);
}

TEST(WindowPlacement, AModalWindowOpensCentredOnItsOwner) {
  InstallWindowPlacement();
  QWidget owner;
  owner.setGeometry(200, 100, 800, 600);
  owner.show();
  // Shaped like the lines window: a plain widget with dialog flags.
  QWidget lines(&owner, Qt::Dialog);
  lines.resize(400, 300);
  lines.show();
  EXPECT_EQ(lines.frameGeometry().center(), owner.frameGeometry().center());
  // Moved by the user afterwards, it stays where it is put when shown again.
  lines.hide();
  lines.move(10, 10);
  lines.show();
  EXPECT_EQ(lines.pos(), QPoint(10, 10));
}

}  // namespace
