// Batches of the banks with forms of their own on their whole road through
// the windows: typed into the batch and lines windows, sent through the
// send/receive window into the embedded mailbox, answered there by the local
// VAN operator with the second record of each block refused, and received.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "comm/TfmEdi.h"
#include "comm/exchangetest.h"
#include "mailboxtest.h"
#include "transfer/TfmTrans.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// One bank's case: name becomes the test-name suffix through the generator below, bank becomes the
// institution's BankID.
struct BankWay {
  const char* name;
  const char* bank;
  // "State CodeG" of the lines once received, in line order.
  QStringList received;
};

class BankEndToEndTest : public MailboxTest, public ::testing::WithParamInterface<BankWay> {};

TEST_P(BankEndToEndTest, TypedSentAnsweredAndReceived) {
  const BankWay& c = GetParam();
  // The institution's RecvName FR0001 is the name the mailbox answer is expected under.
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, LocalBank, CorCode, Pass, "
                     "SendName, RecvName, BCode) VALUES ('1', 1, '본사 급여', ?, '123-456789-012', '001', "
                     "'1234567890', '1234', 'FS0001', 'FR0001', 'B1')"),
      {QString::fromLatin1(c.bank)});
  // Reloads the data module's tables so the windows opened next see the institution inserted by
  // plain SQL.
  ASSERT_TRUE(dm_->ReopenAllTables());

  auto batches = std::make_unique<TfmTrans>(*dm_);
  batches->show();
  QApplication::processEvents();
  batches->BtnInsertClick();
  batches->passBox()->setText(QStringLiteral("1234"));
  batches->trsDateBox()->setDate(today());
  batches->trsEndDateBox()->setDate(today());
  ASSERT_TRUE(batches->Save(true)) << prompter_.lastText().toStdString();
  const int batchId = scalar(QStringLiteral("SELECT ID FROM Trans")).toInt();
  std::vector<TypedLine> typed;
  // Three lines of 10,000 won each, typed with a thousands separator as a user would type them.
  for (const char* account : {"123456789011", "123456789012", "123456789014"})
    typed.push_back({{QStringLiteral("BankId"), QStringLiteral("04")},
                     {QStringLiteral("BankNo"), QString::fromLatin1(account)},
                     {QStringLiteral("TrsWon"), QStringLiteral("10,000")},
                     {QStringLiteral("CodeD"), QStringLiteral("01")}});
  typeLines(*batches, typed);
  // State 1 once the lines are saved, 2 after sending, 3 after receiving.
  ASSERT_EQ(totals(batchId)[0], 1);

  {
    auto edi = openEdi(kModeSend);
    edi->sendButton()->click();
    EXPECT_EQ(edi->statusLabel()->text(), QStringLiteral("송신 성공.")) << prompter_.texts().join('\n').toStdString();
    edi->exitButton()->click();
  }
  EXPECT_EQ(totals(batchId)[0], 2);
  vanop::AnswerOptions refusals;
  refusals.refusals.insert(2, QStringLiteral("0012"));
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), refusals, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  // Exactly one answer file, named after the institution's RecvName.
  ASSERT_EQ(answered.written, QStringList{QStringLiteral("FR0001")});
  {
    auto edi = openEdi(kModeReceive);
    EXPECT_FALSE(edi->statusIsError()) << edi->statusLabel()->text().toStdString();
    edi->exitButton()->click();
  }
  EXPECT_EQ(totals(batchId)[0], 3);
  QStringList lines;
  for (int id = 1; id <= 3; ++id) {
    const LineRow l = line(batchId, id);
    lines << QString::number(l.state) + QLatin1Char(' ') + l.codeG;
  }
  EXPECT_EQ(lines, c.received);
}

// Every bank expects the same outcome: all three lines answered with state 3, only the refused
// second one flagged N.
const BankWay kWays[] = {
    {"bank21", "21", {"3 Y", "3 N", "3 Y"}},
    {"bank03", "03", {"3 Y", "3 N", "3 Y"}},
    {"bank07", "07", {"3 Y", "3 N", "3 Y"}},
    {"nacf", "11", {"3 Y", "3 N", "3 Y"}},
};

INSTANTIATE_TEST_SUITE_P(Banks, BankEndToEndTest, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
