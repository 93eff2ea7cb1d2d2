// The editors' table helpers over a grid: amounts of the selected rows,
// deleting the selected rows and the scan for bad accounts.
#include <QFile>
#include <QTableView>
#include <gtest/gtest.h>

#include "widgets/fbenter.h"
#include "common/paths.h"
#include "batchtest.h"
#include "db/table.h"
#include "db/tablemodel.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

// Fixture holding batch 10 with four lines whose amounts are 100, 200, 300 and 400 in ID order,
// shown in a grid that selects whole rows and allows several at once.
class TableHelpersTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    addBatch(10, QStringLiteral("05"), 1);
    addLine(10, 1, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 100, 1);
    addLine(10, 2, QStringLiteral("04"), QStringLiteral("12"), 200, 1);
    addLine(10, 3, QStringLiteral("99"), QStringLiteral("123-45-6789-012"), 300, 1);
    addLine(10, 4, QStringLiteral("20"), QStringLiteral("123-45-678901"), 400, 1);
    reload();
    // The title is set because each deletion's log entry names the window by it, as the log check
    // in the delete test expects.
    form_.setWindowTitle(QStringLiteral("자금 이체 - 거래인 정보"));
    // The model shows only BankId and TrsWon; the grid is its parent, so it is freed with the
    // grid.
    model_ = new DbTableModel(&lines(), {QStringLiteral("BankId"), QStringLiteral("TrsWon")}, &grid_);
    grid_.setModel(model_);
    grid_.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_.setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  DbTable& lines() { return dm_->tblTranSub(); }
  void select(std::initializer_list<int> rows) {
    for (int r : rows)
      grid_.selectionModel()->select(model_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  QString amounts() { return scalar(QStringLiteral("SELECT group_concat(TrsWon) FROM (SELECT TrsWon FROM TranSub ORDER BY ID)")).toString(); }

  // The delete helper is called on an instance, while the amount and scan helpers are static.
  TfmFB_Enter form_;
  QTableView grid_;
  DbTableModel* model_ = nullptr;
};

TEST_F(TableHelpersTest, AmountOfTheSelectedRowsOrTheCurrentOne) {
  select({1, 3});
  prompter_.type(QStringLiteral("2,500"));
  TfmFB_Enter::ChangeSelectedAmounts(lines(), &grid_, QStringLiteral("TrsWon"));
  EXPECT_EQ(amounts(), QStringLiteral("100,2500,300,2500"));
  EXPECT_TRUE(grid_.selectionModel()->selectedRows().isEmpty());
  ASSERT_EQ(prompter_.inputs().size(), 1u);
  EXPECT_EQ(prompter_.inputs()[0].caption, QStringLiteral("이체금액 입력"));

  lines().moveTo(0);
  prompter_.type(QStringLiteral("77"));
  TfmFB_Enter::ChangeSelectedAmounts(lines(), &grid_, QStringLiteral("TrsWon"));
  EXPECT_EQ(amounts(), QStringLiteral("77,2500,300,2500"));

  // Each text is refused with the same message and no amount changes: letters, infinity, NaN, an
  // exponent, a fraction, a negative and a number beyond 64 bits.
  for (const char* bad : {"abc", "inf", "nan", "1e9", "1000.6", "-5", "12345678901234567890"}) {
    prompter_.type(QString::fromLatin1(bad));
    TfmFB_Enter::ChangeSelectedAmounts(lines(), &grid_, QStringLiteral("TrsWon"));
    EXPECT_EQ(prompter_.lastText(), QStringLiteral("이체금액이 적절하지 않습니다.")) << bad;
    EXPECT_EQ(amounts(), QStringLiteral("77,2500,300,2500")) << bad;
  }
  prompter_.cancelInput();
  TfmFB_Enter::ChangeSelectedAmounts(lines(), &grid_, QStringLiteral("TrsWon"));
  EXPECT_EQ(amounts(), QStringLiteral("77,2500,300,2500"));
}

TEST_F(TableHelpersTest, DeleteTheSelectedRowsAfterTheQuestionAndLogIt) {
  select({0, 2});
  prompter_.answer(No);
  form_.DeleteSelectedRows(lines(), &grid_);
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("선택된 2 개의 자료를 삭제하시겠습니까?"));
  EXPECT_EQ(count(QStringLiteral("TranSub")), 4);
  prompter_.answer(Yes);
  form_.DeleteSelectedRows(lines(), &grid_);
  EXPECT_EQ(amounts(), QStringLiteral("200,400"));
  EXPECT_TRUE(grid_.selectionModel()->selectedRows().isEmpty());
  prompter_.answer(Yes);
  form_.DeleteSelectedRows(lines(), &grid_);  // the current row
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("선택된 1 개의 자료를 삭제하시겠습니까?"));
  EXPECT_EQ(count(QStringLiteral("TranSub")), 1);
  // The log is read whole and each expected entry counted as an exact line ending in CRLF.
  QFile log(paths().logFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  EXPECT_EQ(text.count(orvan::test::cp("     --> 자금 이체 - 거래인 정보 자료삭제 2 건\r\n")), 2);
  EXPECT_EQ(text.count(orvan::test::cp("     --> 자금 이체 - 거래인 정보 자료삭제 1 건\r\n")), 1);
}

TEST_F(TableHelpersTest, AccountScanStopsOnEachFaultFromTheCursorOn) {
  lines().moveTo(0);
  TfmFB_Enter::FindNextAccountError(lines(), QStringLiteral("BankId"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("계좌번호 오류가 발견되었습니다."));
  EXPECT_EQ(lines().recNo(), 1);
  // A scan that starts on a faulty record reports that record itself.
  lines().moveTo(2);
  TfmFB_Enter::FindNextAccountError(lines(), QStringLiteral("BankId"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("은행코드 오류가 발견되었습니다."));
  EXPECT_EQ(lines().recNo(), 2);
  // From the last record, which has no fault, the scan reports none and leaves the cursor where it
  // was.
  lines().moveTo(3);
  TfmFB_Enter::FindNextAccountError(lines(), QStringLiteral("BankId"));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("커서 이후의 계좌번호 오류가 발견되지 않았습니다."));
  EXPECT_EQ(lines().recNo(), 3);
}

}  // namespace
