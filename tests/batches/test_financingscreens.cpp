// Pictures of the e-receivable and loan windows holding a few lines, for a
// person to look at: run only with SCREENSHOT_DIR set.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QTableView>
#include <gtest/gtest.h>

#include "batchtest.h"
#include "db/table.h"
#include "loan/TfmCHBTrade.h"
#include "loan/TfmCHBTradeSub.h"
#include "receivable/TfmCTrade.h"
#include "receivable/TfmCTradeSub.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

// An empty subclass, so these pictures get their own suite name while keeping BatchTest's
// database, helpers and dm_.
class FinancingScreenshots : public BatchTest {};

TEST_F(FinancingScreenshots, BatchAndLinesWindowsOfBothBusinesses) {
  const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
  // Ordinary test runs leave this variable unset and skip here, so nothing is written to disk
  // unless a directory is given.
  if (dir.isEmpty()) GTEST_SKIP() << "SCREENSHOT_DIR not set";
  // A single application font set before any window is built draws the text in every picture with
  // the same face and size.
  QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
  // Institutions 3 and 7 match the KiGwanID values of the batches inserted below, so each window
  // has an institution row behind its batches.
  addInstitution(3, QStringLiteral("전자 외상"), QStringLiteral("21"), QStringLiteral("2121"), QStringLiteral("001"),
                 QStringLiteral("5"));
  addInstitution(7, QStringLiteral("구매 대출"), QStringLiteral("21"), QStringLiteral("7777"), QStringLiteral("001"),
                 QStringLiteral("7"));
  // Batch 5's TxtTotWon is the sum of its three lines: 1234567890123 + 500000 + 700 =
  // 1234568390823, a thirteen-digit figure for the grid to fit.
  sql("INSERT INTO CTrade (ID, KiGwanID, BankID, InfoDate, ProcDate, RecvDate, State, TxtTotCnt, TxtTotWon, Comment) "
      "VALUES (5, 3, '21', '2026-12-14', '2026-12-15', NULL, 1, 3, 1234568390823, '12월 외상'), "
      "(6, 3, '21', '2026-12-01', '2026-12-02', '2026-12-03', 3, 2, 700000, '')");
  // Batch 5 gets two lines at state 1 and one at state 0, with both Gubun codes '1' and '2'.
  sql("INSERT INTO CTradeSub (CTradeID, ID, YSangNo, Gubun, YSangWon, SaNo, YSangBankNo, EndDate, ResultBankNo, State, "
      "Result) VALUES (5, 1, '2026121400001', '1', 1234567890123, '1234567890', '210123456789', '2027-03-31', "
      "'100-20-300400', 1, ''), (5, 2, '2026121400002', '2', 500000, '2345678901', '210123456780', '2027-01-15', "
      "'100-20-300400', 1, ''), (5, 3, '2026121400003', '1', 700, '2345678901', '210123456781', '2027-01-15', "
      "'100-20-300401', 0, '')");
  // TxTotCnt 2 and TxTotWon 900000 equal the two lines below: one line with a loan price of 900000
  // and one with 0.
  sql("INSERT INTO CHBTrade (ID, KiGwanID, BankID, InfoDate, ProcDate, State, TxTotCnt, TxTotWon) VALUES "
      "(42, 7, '21', '2026-12-14', '2026-12-14', 1, 2, 900000)");
  sql("INSERT INTO CHBTradeSub (CHBTradeID, ID, MainNo, SubNo, TaxNo, TaxGubun, TaxDt, TaxMoney, GoodsName, RfndFDt, "
      "RfndTDt, RfndPrice, TranDt, SungIn, DaeChulBNo, DaeChulPrice, DaeChulLstDt, JiGubBNo, NotCode, NotRslt, State) "
      "VALUES (42, 1, '1234567890', '2345678901', 'T20261201001', '0', '2026-12-01', 1100000, '전자부품 일괄 납품분', "
      "'2026-12-14', '2026-12-14', 1000000, '2026-12-15', '2', '210-12-345678', 900000, '2027-03-15', '100-20-300400', "
      "'', '', 1), (42, 2, '1234567890', '3456789012', 'T20261202002', '1', '2026-12-02', 500000, '사무용 의자', "
      "'2026-12-14', '2026-12-14', 500000, '2026-12-16', '4', '', 0, NULL, '100-20-300400', '7', '수량 부족', 1)");
  reload();
  // Every picture uses the same size, and processEvents lets layout and painting finish before
  // grab(); a failed save makes the EXPECT fail.
  auto shoot = [&](QWidget& w, const char* name) {
    w.resize(1120, 620);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name)));
  };
  {
    // Each window lives in its own block, so it is destroyed before the next one opens.
    TfmCTrade w(*dm_);
    shoot(w, "ctrade_batches.png");
  }
  // The batch table is placed on batch 5 before the lines window is built, so that window shows
  // the batch with three lines.
  ASSERT_TRUE(dm_->tblCTrade().locate({QStringLiteral("ID")}, {5}));
  {
    TfmCTradeSub s(*dm_);
    shoot(s, "ctrade_lines.png");
  }
  {
    TfmCHBTrade w(*dm_);
    shoot(w, "chbtrade_batches.png");
  }
  ASSERT_TRUE(dm_->tblCHBTrade().locate({QStringLiteral("ID")}, {42}));
  {
    // This window is driven by hand instead of through shoot, because it needs a row picked and a
    // second picture in entry mode.
    TfmCHBTradeSub s(*dm_);
    s.resize(1120, 620);
    s.show();
    QApplication::processEvents();
    // Grid row 1 and table row ID 2 are both set, so the picture marks the refused line with its
    // reason.
    s.grid()->selectRow(1);
    dm_->tblCHBTradeSub().locate({QStringLiteral("ID")}, {2});
    QApplication::processEvents();
    EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/chbtrade_lines.png")));
    // The entry picture is taken after BtnEditClick; BtnCancelClick then leaves entry mode without
    // saving anything.
    s.BtnEditClick();
    QApplication::processEvents();
    EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/chbtrade_lines_entry.png")));
    s.BtnCancelClick();
  }
}

}  // namespace
