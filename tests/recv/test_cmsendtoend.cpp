// A CMS request batch on its whole road, driven through the windows: typed
// into the batch and lines windows, sent through the send/receive window
// over the real transport library into the embedded mailbox, answered there
// by the local VAN operator with one line refused, received through the
// same window, and its counts looked at in the result view.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

#include "batches/batchwidgets.h"
#include "cms/TfmCMS.h"
#include "cms/TfmCMSSub.h"
#include "comm/TfmEdi.h"
#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "comm/exchangetest.h"
#include "common/paths.h"
#include "platform/registry.h"
#include "mailboxtest.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

class CmsEndToEndTest : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    // A CMS institution of bank 26 (the 80-byte general form) beside a
    // fund-transfer institution of the same number.
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, CorCode, Pass, SendName, "
                       "RecvName, BCode) VALUES ('2', 3, ?, '26', '100-200-300400', 'CMS0001', '1234', 'CS0003', "
                       "'CR0003', 'B1'), ('1', 3, ?, '26', '100-200-300400', 'CMS0001', '1234', 'FS0003', 'FR0003', "
                       "'B1')"),
        {QStringLiteral("수납 기관"), QStringLiteral("급여 기관")});
    // The rows above were written with raw SQL, so all tables are reopened before any window reads
    // the two new institutions.
    ASSERT_TRUE(dm_->ReopenAllTables());
  }
};

// The test follows one batch from entry to results; its state goes from 1 after typing, to 2 after
// sending, to 3 on each line after receipt.
TEST_F(CmsEndToEndTest, RequestTypedSentAnsweredWithARefusalAndReceived) {
  auto batches = std::make_unique<TfmCMS>(*dm_);
  batches->show();
  QApplication::processEvents();
  // Save(true) must succeed; if it does not, the last prompt's text is printed to show why.
  batches->BtnInsertClick();
  batches->passBox()->setText(QStringLiteral("1234"));
  ASSERT_TRUE(batches->Save(true)) << prompter_.lastText().toStdString();
  // The fixture starts with no batches, so the single row in Cms is the one just saved.
  const int batchId = scalar(QStringLiteral("SELECT ID FROM Cms")).toInt();

  // Two new registrations and a termination.
  struct Line {
    const char *bank, *account, *kind;
  };
  // The kinds "1", "1" and "2" make two new registrations and one termination, which match the "신규
  // 의뢰" 2 and "해지 의뢰" 1 expected at the end.
  const Line lines[] = {{"04", "123456789011", "1"}, {"04", "123456789012", "1"}, {"20", "12345678903", "2"}};
  std::vector<TypedLine> typed;
  for (const Line& l : lines)
    typed.push_back({{QStringLiteral("BankID"), QString::fromLatin1(l.bank)},
                     {QStringLiteral("BankNo"), QString::fromLatin1(l.account)},
                     {QStringLiteral("CodeF"), QString::fromLatin1(l.kind)}});
  typeLines(*batches, typed);
  // Typing three valid lines must not raise any prompt; any prompt texts that appear are printed.
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT State FROM Cms")).toInt(), 1);

  {
    auto edi = openEdi(kModeSend);
    ASSERT_EQ(edi->statusLabel()->text(), QStringLiteral("\"송신\" 버튼을 누르세요."));
    // Only the part '2' institution is listed for sending, under its SendName CS0003 and KiGwanID
    // 3; the fund-transfer twin with FS0003 does not appear in row 0.
    EXPECT_EQ(ediRow(*edi, 0), QStringList({"수납 기관", "CS0003", "3", "수납(CMS) 신청"}));
    edi->sendButton()->click();
    EXPECT_EQ(edi->statusLabel()->text(), QStringLiteral("송신 성공."));
    edi->exitButton()->click();
  }
  // A successful send moves the batch from state 1 to state 2.
  EXPECT_EQ(scalar(QStringLiteral("SELECT State FROM Cms")).toInt(), 2);

  vanop::AnswerOptions refusals;
  refusals.refusals.insert(2, QStringLiteral("0012"));
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), refusals, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  // The operator writes exactly one answer, named after the CMS institution's RecvName; nothing is
  // written for FR0003.
  ASSERT_EQ(answered.written, QStringList{QStringLiteral("CR0003")});

  {
    auto edi = openEdi(kModeReceive);
    EXPECT_FALSE(edi->statusIsError()) << edi->statusLabel()->text().toStdString();
    EXPECT_EQ(ediRow(*edi, 0), QStringList({"수납 기관", "CR0003", "3", "수납(CMS) 신청"}));
    edi->exitButton()->click();
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || ':' || CodeG || ':' || TRIM(CodeH) || ':' || State, ',') "
                                  "FROM (SELECT * FROM CmsSub ORDER BY ID)"))
                .toString(),
            QStringLiteral("1:Y:0000:3,2:N:0012:3,3:Y:0000:3"));

  std::vector<std::pair<QString, QString>> shown;
  // The result window is modal, so the runner reads the figures from both of its tables while it
  // is open instead of waiting for a user.
  SetModalRunner([&](QWidget& window) {
    auto* view = qobject_cast<TfmCMSRes*>(&window);
    ASSERT_NE(view, nullptr);
    for (const char* row : {"수신 완료 건수", "정 상 건 수", "불 능 건 수", "신규등록", "해지등록"})
      shown.push_back({QString::fromUtf8(row), view->figure(0, QString::fromUtf8(row), 0)});
    for (const char* row : {"총 의 뢰 건 수", "신규 의뢰", "해지 의뢰", "정상 처리 건수", "신규 처리", "해지 처리",
                            "불 능 건 수"})
      shown.push_back({QString::fromUtf8(row), view->figure(1, QString::fromUtf8(row), 0)});
  });
  // The batch is located by its ID first, so the result button opens the view for this batch.
  ASSERT_TRUE(dm_->tblCms().locate({QStringLiteral("ID")}, {batchId}));
  batches->BtnResultClick();
  const std::vector<std::pair<QString, QString>> expected = {
      {"수신 완료 건수", "3"}, {"정 상 건 수", "2"}, {"불 능 건 수", "1"}, {"신규등록", "1"}, {"해지등록", "1"},
      {"총 의 뢰 건 수", "3"}, {"신규 의뢰", "2"},   {"해지 의뢰", "1"},   {"정상 처리 건수", "2"},
      {"신규 처리", "1"},      {"해지 처리", "1"},   {"불 능 건 수", "1"}};
  EXPECT_EQ(shown, expected);
}

}  // namespace
