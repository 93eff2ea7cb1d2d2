// Pictures of the batch window and the lines window holding a small batch,
// for a person to look at: run only with SCREENSHOT_DIR set.
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include "transfer/TfmTranSub.h"
#include "transfer/TfmTrans.h"
#include "batchtest.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

// Adds nothing to BatchTest; it only gives these pictures a test name of their own.
class BatchScreenshots : public BatchTest {};

TEST_F(BatchScreenshots, BatchAndLinesWindows) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  // A fixed application font, set before any window is built, keeps the Korean text of every
  // picture in one face and size.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  addBatch(10, QStringLiteral("05"), 1, today(), QStringLiteral("C"), QStringLiteral("12월 급여"));
  addBatch(11, QStringLiteral("04"), 3, QDate(2026, 12, 1), QStringLiteral("F"), QStringLiteral("상여금"));
  // Batch 11 gets a receive date straight in the table, which makes it the received batch whose
  // result view is pictured below.
  sql(QStringLiteral("UPDATE Trans SET RecvDate = '2026-12-02' WHERE ID = 11"));
  addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1250000, 1, {}, 0, QStringLiteral("800101"),
          QStringLiteral("홍길동"));
  addLine(10, 2, QStringLiteral("88"), QStringLiteral("123-45-678901"), 3400000, 1, {}, 0, {}, QStringLiteral("김철수"));
  addLine(10, 3, QStringLiteral("20"), QStringLiteral("123-456789-012"), 987654321, 0, {}, 0,
          QStringLiteral("123-45-67890"), QStringLiteral("이영희"));
  addLine(11, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 500000, 3, QStringLiteral("Y"));
  addLine(11, 2, QStringLiteral("20"), QStringLiteral("123-456789-012"), 250000, 3, QStringLiteral("N"), 250000, {},
          QStringLiteral("박민수"));
  // The header totals are written by hand to match the lines: batch 10 holds 3 lines, 1,250,000 +
  // 3,400,000 + 987,654,321 = 992,304,321, and batch 11 holds 500,000 OK and 250,000 failed,
  // 750,000 in all.
  sql(QStringLiteral("UPDATE Trans SET TxTotCnt = 3, TxTotWon = 992304321 WHERE ID = 10"));
  sql(QStringLiteral("UPDATE Trans SET TxTotCnt = 2, TxTotWon = 750000, TotCnt = 2, TotWon = 750000, OkCnt = 1, "
                     "OkWon = 500000, FailCnt = 1, FailWon = 250000 WHERE ID = 11"));
  // Comes after the direct SQL writes so the windows below are built from the rows as they now
  // stand.
  reload();
  {
    TfmTrans w(*dm_);
    w.resize(1100, 520);
    w.show();
    // Lets the shown window lay itself out and paint before grab() takes the picture; the same
    // holds after each show() and button click below.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/trans_batches.png")));
    w.BtnInsertClick();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/trans_batches_entry.png")));
    // Leaves the entry state before the block ends and the window is destroyed.
    w.BtnCancelClick();
  }
  // The result view of the received batch, as the user guide shows it.
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {11}));
  {
    // Opened while batch 11 is the current row of tblTrans, after the locate above.
    TfmTransRes r(*dm_);
    r.show();
    QApplication::processEvents();
    EXPECT_TRUE(r.grab().save(dir + QStringLiteral("/trans_results.png")));
  }
  // Batch 10, with its three lines, becomes current so the lines window lists them.
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  TfmTranSub s(*dm_);
  s.show();
  QApplication::processEvents();
  EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/trans_lines.png")));
  s.BtnInsertClick();
  QApplication::processEvents();
  EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/trans_lines_entry.png")));
  s.BtnCancelClick();
}

}  // namespace
