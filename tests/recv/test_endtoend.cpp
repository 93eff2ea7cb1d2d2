// A fund-transfer batch on its whole road, driven through the windows as a
// user would: typed into the batch and lines windows, sent through the
// send/receive window over the real transport library into the embedded
// mailbox, answered there by the local VAN operator with two lines refused,
// received through the same window, and looked at again in the batch window.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "common/paths.h"
#include "transfer/TfmTrans.h"
#include "transfer/TfmTranSub.h"
#include "batches/batchwidgets.h"
#include "comm/TfmEdi.h"
#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "comm/exchangetest.h"
#include "platform/registry.h"
#include "mailboxtest.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

constexpr const char* kSendName = "FS0005";
constexpr const char* kRecvName = "FR0005";

// The institution of bank 05 (its own send form and result reader), the
// communication settings of a login so the transport library runs against
// its embedded mailbox, and the real receive processing.
class EndToEndTest : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, LocalBank, CorCode, Pass, "
                       "SendName, RecvName, BCode) VALUES ('1', 1, ?, '05', '123-456789-012', '001', '1234567890', "
                       "'1234', ?, ?, 'B1')"),
        {QStringLiteral("본사 급여"), QString::fromLatin1(kSendName), QString::fromLatin1(kRecvName)});
    ASSERT_TRUE(dm_->ReopenAllTables());
  }
  QString batchStateText(const TfmTrans& w) const { return w.grid()->model()->index(0, 6).data().toString(); }
};

TEST_F(EndToEndTest, BatchTypedSentAnsweredWithTwoRefusalsAndReceived) {
  struct Line {
    const char *bank, *account, *won;
    const char* stored;  // the account as the lines window keeps it
  };
  const Line lines[] = {
      {"04", "123456789011", "10,000", "123-45-6789-011"},
      {"04", "123456789012", "20,000", "123-45-6789-012"},
      {"20", "12345678903", "30,000", "123-45-678903"},
      {"04", "123456789014", "40,000", "123-45-6789-014"},
  };

  // 1. The batch window stays open the whole way, as it would in the main window.
  auto batches = std::make_unique<TfmTrans>(*dm_);
  batches->show();
  QApplication::processEvents();
  batches->BtnInsertClick();
  ASSERT_TRUE(batches->entering());
  batches->passBox()->setText(QStringLiteral("1234"));
  batches->trsDateBox()->setDate(today());
  batches->trsEndDateBox()->setDate(today());
  ASSERT_TRUE(batches->Save(true)) << prompter_.lastText().toStdString();
  const int batchId = scalar(QStringLiteral("SELECT ID FROM Trans")).toInt();

  std::vector<TypedLine> typed;
  for (const Line& l : lines)
    typed.push_back({{QStringLiteral("BankId"), QString::fromLatin1(l.bank)},
                     {QStringLiteral("BankNo"), QString::fromLatin1(l.account)},
                     {QStringLiteral("TrsWon"), QString::fromLatin1(l.won)}});
  typeLines(*batches, typed);
  EXPECT_TRUE(prompter_.shown().empty()) << prompter_.texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(totals(batchId)[0], 1);
  EXPECT_EQ(totals(batchId)[7], 4);       // TxTotCnt
  EXPECT_EQ(totals(batchId)[8], 100000);  // TxTotWon
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(line(batchId, i + 1).state, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BankNo FROM TranSub WHERE TransID = ? AND ID = ?"), {batchId, i + 1})
                  .toString(),
              QString::fromLatin1(lines[i].stored));
  }
  EXPECT_EQ(batchStateText(*batches), QStringLiteral("송신대기"));

  // 2. The send: prepared on opening, out on the button, into the mailbox.
  {
    auto edi = openEdi(kModeSend);
    ASSERT_EQ(edi->statusLabel()->text(), QStringLiteral("\"송신\" 버튼을 누르세요."));
    EXPECT_EQ(ediRow(*edi, 0), QStringList({"본사 급여", kSendName, "4", "자금 이체"}));
    edi->sendButton()->click();
    EXPECT_EQ(edi->statusLabel()->text(), QStringLiteral("송신 성공."));
    EXPECT_FALSE(edi->statusIsError());
    edi->exitButton()->click();
    EXPECT_FALSE(edi->isVisible());
  }
  const QStringList exchanges = foldersIn(mailbox() + QStringLiteral("sent"));
  ASSERT_EQ(exchanges.size(), 1);
  EXPECT_EQ(filesIn(mailbox() + QStringLiteral("sent/") + exchanges[0]), QStringList{kSendName});
  EXPECT_EQ(filesIn(paths().sendDir + QStringLiteral("Old")), QStringList{kSendName});
  EXPECT_EQ(totals(batchId)[0], 2);
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(State) FROM (SELECT State FROM TranSub ORDER BY ID)"))
                .toString(),
            QStringLiteral("2,2,2,2"));
  EXPECT_EQ(batchStateText(*batches), QStringLiteral("송신완료"));

  // 3. The VAN operator refuses lines 2 and 4 with their codes.
  vanop::AnswerOptions refusals;
  refusals.refusals.insert(2, QStringLiteral("0001"));
  refusals.refusals.insert(4, QStringLiteral("0003"));
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), refusals, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(answered.written, QStringList{kRecvName});

  // 4. The receive runs on opening: fetched, read, archived.
  {
    auto edi = openEdi(kModeReceive);
    EXPECT_FALSE(edi->statusIsError()) << edi->statusLabel()->text().toStdString();
    EXPECT_EQ(ediRow(*edi, 0), QStringList({"본사 급여", kRecvName, "4", "자금 이체"}));
    EXPECT_EQ(edi->grid()->rowCount(), 1);
    edi->exitButton()->click();
  }
  EXPECT_TRUE(filesIn(paths().recvDir).isEmpty()) << filesIn(paths().recvDir).join(' ').toStdString();
  const QStringList archived = filesIn(paths().recvDir + QStringLiteral("Old"));
  ASSERT_EQ(archived.size(), 1);
  EXPECT_TRUE(archived[0].startsWith(QString::fromLatin1(kRecvName))) << archived[0].toStdString();
  EXPECT_TRUE(filesIn(mailbox() + QStringLiteral("inbox")).isEmpty());

  // State, TotCnt, TotWon, OkCnt, OkWon, FailCnt, FailWon, TxTotCnt, TxTotWon.
  EXPECT_EQ(totals(batchId), (std::vector<qint64>{3, 4, 100000, 2, 40000, 2, 60000, 4, 100000}));
  struct Result {
    const char *codeG, *codeH;
    qint64 miWon;
  };
  const Result results[] = {{"Y", "0000", 0}, {"N", "0001", 20000}, {"Y", "0000", 0}, {"N", "0003", 40000}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    const LineRow l = line(batchId, i + 1);
    EXPECT_EQ(l.state, 3);
    EXPECT_EQ(l.codeG, QString::fromLatin1(results[i].codeG));
    EXPECT_EQ(l.codeH.trimmed(), QString::fromLatin1(results[i].codeH));
    EXPECT_EQ(l.miWon, results[i].miWon);
  }

  // 5. The batch window that stood open shows the received batch and its figures.
  EXPECT_EQ(batchStateText(*batches), QStringLiteral("수신완료"));
  std::vector<std::pair<QString, QString>> shown;
  bool viewed = false;
  SetModalRunner([&](QWidget& window) {
    auto* view = qobject_cast<TfmTransRes*>(&window);
    ASSERT_NE(view, nullptr);
    viewed = true;
    for (const char* row : {"송 신 불 가", "송 신 대 기", "송 신 완 료", "수 신 완 료", "정 상 처 리", "미   처   리"})
      shown.push_back({view->figure(0, QString::fromUtf8(row), 0), view->figure(0, QString::fromUtf8(row), 1)});
    for (const char* row : {"총   의   뢰", "정 상 처 리", "미   처   리"})
      shown.push_back({view->figure(1, QString::fromUtf8(row), 0), view->figure(1, QString::fromUtf8(row), 1)});
  });
  batches->BtnResultClick();
  ASSERT_TRUE(viewed);
  const std::vector<std::pair<QString, QString>> expected = {
      // by state: not sendable, waiting, sent, received, accepted, refused
      {"0", "₩0"}, {"0", "₩0"}, {"0", "₩0"}, {"4", "₩100,000"}, {"2", "₩40,000"}, {"2", "₩60,000"},
      // as the bank reported: requested, accepted, refused
      {"4", "₩100,000"}, {"2", "₩40,000"}, {"2", "₩60,000"}};
  EXPECT_EQ(shown, expected);
}

// A result file that cannot be read: the window keeps a red row naming the
// file, its institution and the reason after every status that follows,
// the file stays for another run, and a headless run says it failed.
TEST_F(EndToEndTest, ARefusedFileIsARedRowAndFailsTheHeadlessRun) {
  QDir().mkpath(mailbox() + QStringLiteral("inbox"));
  QFile inbox(mailbox() + QStringLiteral("inbox/") + QString::fromLatin1(kRecvName));
  ASSERT_TRUE(inbox.open(QIODevice::WriteOnly));
  inbox.write("garbage\r\n");
  inbox.close();

  {
    auto edi = std::make_unique<TfmEdi>(*dm_, kModeReceive, false);
    edi->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(edi->statusIsError());
    EXPECT_TRUE(edi->statusLabel()->text().startsWith(QStringLiteral("수신 자료 처리 실패."))) << edi->statusLabel()->text().toStdString();
    int found = -1;
    for (int r = 0; r < edi->grid()->rowCount(); ++r)
      if (edi->grid()->item(r, 1) && edi->grid()->item(r, 1)->text() == QString::fromLatin1(kRecvName)) found = r;
    ASSERT_GE(found, 0);
    EXPECT_EQ(edi->grid()->item(found, 0)->text(), QStringLiteral("본사 급여"));
    EXPECT_TRUE(edi->grid()->item(found, 3)->text().startsWith(QStringLiteral("처리 안됨: ")))
        << edi->grid()->item(found, 3)->text().toStdString();
    EXPECT_EQ(edi->grid()->item(found, 3)->foreground().color(), QColor(Qt::red));
    edi->exitButton()->click();
  }
  EXPECT_EQ(filesIn(paths().recvDir), QStringList{kRecvName});
  EXPECT_TRUE(filesIn(paths().recvDir + QStringLiteral("Old")).isEmpty());

  // The same file processed again headless: still refused, still there.
  const CtlRun r = RunCtlInstead(dm_, home() + QStringLiteral("Data/"), {QStringLiteral("receive"), QStringLiteral("--test")});
  EXPECT_EQ(r.rc, 1) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("본사 급여\t%1\t\t처리 안됨: ").arg(QString::fromLatin1(kRecvName))))
      << r.out.toStdString();
  EXPECT_EQ(filesIn(paths().recvDir), QStringList{kRecvName});
}

// A receive killed after the fetch leaves the file in the receive directory:
// the next receive applies it. A file that cannot be read is moved aside and
// named by every exchange that follows, until the user takes it away.
TEST_F(EndToEndTest, AFileLeftByAKilledReceiveIsAppliedByTheNextAndAnUnreadableOneIsNamedUntilRemoved) {
  sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, TrsNo, "
                     "CodeB, ReTrs, VANCODE, State, SendName, BCode) VALUES (1, 1, 'C', '1234567890', '05', '1234', ?, ?, "
                     "'123-456789-012', '1', '2', '1', 'VELTA', 1, ?, 'B1')"),
      {today().toString(Qt::ISODate), today().toString(Qt::ISODate), QString::fromLatin1(kSendName)});
  for (int i = 1; i <= 3; ++i)
    sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, TrsWon, State, TrsDate) "
                       "VALUES (1, ?, '04', ?, '김철수', ?, 1, ?)"),
        {i, QStringLiteral("123-45-6789-01%1").arg(i), 10000 * i, today().toString(Qt::ISODate)});
  const QString data = home() + QStringLiteral("Data/");
  CtlRun r = RunCtlInstead(dm_, data, {QStringLiteral("send")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  ASSERT_EQ(totals(1)[0], 2);
  const vanop::MailboxRun answered =
      vanop::AnswerMailbox(mailbox(), vanop::AnswerOptions{}, vanop::NamerFromDatabase(dm_->databasePath()));
  ASSERT_EQ(answered.written, QStringList{kRecvName});

  // Fetched by a receive that was killed before it read the file.
  const QString fetched = paths().recvDir + QString::fromLatin1(kRecvName);
  ASSERT_TRUE(QFile::rename(mailbox() + QStringLiteral("inbox/") + kRecvName, fetched));
  r = RunCtlInstead(dm_, data, {QStringLiteral("receive")});
  EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(totals(1)[0], 3);
  EXPECT_EQ(line(1, 2).state, 3);
  EXPECT_TRUE(filesIn(paths().recvDir).isEmpty());
  QStringList old = filesIn(paths().recvDir + QStringLiteral("Old"));
  ASSERT_EQ(old.size(), 1);
  EXPECT_FALSE(old[0].endsWith(QStringLiteral(".unprocessed"))) << old[0].toStdString();

  // One that cannot be read: refused, moved aside, and named from then on.
  QFile garbage(fetched);
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("garbage\r\n");
  garbage.close();
  r = RunCtlInstead(dm_, data, {QStringLiteral("receive")});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.out.contains(QStringLiteral("처리 안됨: "))) << r.out.toStdString();
  old = filesIn(paths().recvDir + QStringLiteral("Old")).filter(QStringLiteral(".unprocessed"));
  ASSERT_EQ(old.size(), 1);
  const QString named = QStringLiteral("처리하지 못해 Old 폴더에 보관중: ") + old[0];
  for (const char* command : {"send", "receive", "send"}) {
    SCOPED_TRACE(command);
    r = RunCtlInstead(dm_, data, {QLatin1String(command)});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t") + kRecvName + QStringLiteral("\t\t") + named)) << r.out.toStdString();
  }
  {
    auto edi = std::make_unique<TfmEdi>(*dm_, kModeReceive, false);
    edi->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    int found = -1;
    for (int row = 0; row < edi->grid()->rowCount(); ++row)
      if (edi->grid()->item(row, 3) && edi->grid()->item(row, 3)->text().startsWith(named)) found = row;
    QStringList shown;
    for (int row = 0; row < edi->grid()->rowCount(); ++row) shown << ediRow(*edi, row).join(QLatin1Char('|'));
    ASSERT_GE(found, 0) << shown.join(QLatin1Char('\n')).toStdString() << edi->statusLabel()->text().toStdString();
    EXPECT_EQ(edi->grid()->item(found, 3)->foreground().color(), QColor(Qt::red));
    edi->exitButton()->click();
  }
  QFile::remove(paths().recvDir + QStringLiteral("Old/") + old[0]);
  r = RunCtlInstead(dm_, data, {QStringLiteral("receive")});
  EXPECT_FALSE(r.out.contains(named)) << r.out.toStdString();
}

}  // namespace
