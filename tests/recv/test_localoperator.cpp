// The whole road on one machine: a waiting batch is written as the send
// file, marked sent, answered by the local VAN operator from the mailbox
// with refused lines, and its answer received.
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "transfer/TfmTrans.h"
#include "recvtest.h"
#include "forms/forms.h"
#include "transfer/transferforms.h"
#include "vanoperator.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Fixture for transfer batches: it stores Trans and TranSub rows, writes them through
// WriteTransferBlock, and answers them with the vanop operator functions.
class LocalOperatorTest : public RecvTest {
 protected:
  QVariantHash row(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q = sql(statement, values);
    QVariantHash h;
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i) h.insert(q.record().fieldName(i), q.value(i));
    return h;
  }

  // A waiting batch of four lines (10,000 to 40,000 won) at the given bank.
  void waitingBatch(int id, int kigwanId, const char* bank, bool chk100 = false) {
    // Chk100 is set on the bank's BankCode row first, since sendFile passes that row to the writer
    // and the form chosen can depend on its flags.
    sql(QStringLiteral("UPDATE BankCode SET Chk100 = ? WHERE ID = ?"), {chk100, bank});
    sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, TrsEndDate, BankNo, Pass, "
                       "TrsNo, CodeB, ReTrs, LocalBank, VANCODE, State, SendName, BCode, TxTotCnt, TxTotWon) "
                       "VALUES (?, ?, 'A', 'C123456789', ?, '2026-12-14', '2026-12-14', '100-200-300400', '', '1', "
                       "'1', '2', '', 'VELTA', 1, 'FS0003', 'B1', 0, 0)"),
        {id, kigwanId, bank});
    for (int i = 1; i <= 4; ++i)
      sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, TrsWon, State, CodeD, TrsDate, Jumin, "
                         "Ninja) VALUES (?, ?, '20', ?, ?, 1, '40', '14', '8001011234567', ?)"),
          {id, i, QStringLiteral("1002-333-44455%1").arg(i), qint64(i) * 10000, QStringLiteral("급여")});
  }

  QByteArray sendFile(int id, const char* bank) {
    TransferBatch b;
    b.master = row(QStringLiteral("SELECT * FROM Trans WHERE ID = ?"), {id});
    QSqlQuery q = sql(QStringLiteral("SELECT * FROM TranSub WHERE TransID = ? ORDER BY ID"), {id});
    while (q.next()) {
      QVariantHash h;
      for (int i = 0; i < q.record().count(); ++i) h.insert(q.record().fieldName(i), q.value(i));
      b.lines << h;
    }
    b.bank = row(QStringLiteral("SELECT * FROM BankCode WHERE ID = ?"), {bank});
    b.loginId = QStringLiteral("ORVAN01");
    QByteArray out;
    QString error;
    // A write failure is reported with its error text, but the output is returned either way.
    EXPECT_TRUE(WriteTransferBlock(b, out, nullptr, &error)) << error.toStdString();
    return out;
  }

  vanop::AnswerOptions refuse2And4() {
    vanop::AnswerOptions o;
    o.refusals.insert(2, QStringLiteral("0001"));
    o.refusals.insert(4, QStringLiteral("0003"));
    return o;
  }
};

TEST_F(LocalOperatorTest, SentBatchAnsweredWithTwoRefusedLinesEndsReceived) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  waitingBatch(17, 3, "26");
  const QString login = vanop::MailboxLoginDir(home(), QStringLiteral("ORVAN01"));
  // The send file sits in a timestamp-named exchange folder under the mailbox's sent folder, and
  // takes the name FS0003 from the batch's SendName.
  const QString sent = login + QStringLiteral("sent/20261214090000000/");
  QDir().mkpath(sent);
  {
    QFile f(sent + QStringLiteral("FS0003"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sendFile(17, "26"));
  }
  ASSERT_TRUE(dm_->MarkSent());
  // The batch window's table stands open while the answer comes in.
  DbTable& batches = dm_->tblTrans();
  batches.open();
  ASSERT_TRUE(batches.locate({QStringLiteral("ID")}, {17}));

  const vanop::ResultNamer namer = vanop::NamerFromDatabase(dm_->databasePath());
  const vanop::MailboxRun answered = vanop::AnswerMailbox(login, refuse2And4(), namer);
  EXPECT_TRUE(answered.problems.isEmpty()) << answered.problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(answered.written, QStringList{QStringLiteral("FR026")});
  // An exchange is answered once.
  EXPECT_EQ(vanop::AnswerMailbox(login, refuse2And4(), namer).exchanges, 0);

  // The operator's answer is read from the mailbox inbox under FR026, the name given to
  // institution 3, and copied into the receive directory where run() picks it up.
  QFile::copy(login + QStringLiteral("inbox/FR026"), recvDir_ + QStringLiteral("FR026"));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  // The 40,000 and 60,000 here are the processed and refused sums from refuse2And4, beside the
  // four lines and 100,000 requested.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 4, 100000, 2, 40000, 2, 60000, 4, 100000}));
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0001"));
  EXPECT_EQ(line(17, 4).codeH, QStringLiteral("0003"));
  EXPECT_EQ(line(17, 4).miWon, 40000);
  EXPECT_EQ(line(17, 3).codeG, QStringLiteral("Y"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE State = 3")).toInt(), 4);
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].Count, 4);

  // What the batch window's result view shows of it.
  ASSERT_TRUE(batches.locate({QStringLiteral("ID")}, {17}));
  TfmTransRes view(*dm_);
  // The view shows four lines received and none sent. The requested 100,000 splits into 2 lines
  // and 40,000 processed, and 2 lines and 60,000 unprocessed.
  EXPECT_EQ(view.figure(0, QStringLiteral("수 신 완 료"), 0), FormatCount(4));
  EXPECT_EQ(view.figure(0, QStringLiteral("송 신 완 료"), 0), FormatCount(0));
  EXPECT_EQ(view.figure(1, QStringLiteral("총   의   뢰"), 1), FormatWon(100000));
  EXPECT_EQ(view.figure(1, QStringLiteral("정 상 처 리"), 0), FormatCount(2));
  EXPECT_EQ(view.figure(1, QStringLiteral("정 상 처 리"), 1), FormatWon(40000));
  EXPECT_EQ(view.figure(1, QStringLiteral("미   처   리"), 0), FormatCount(2));
  EXPECT_EQ(view.figure(1, QStringLiteral("미   처   리"), 1), FormatWon(60000));
}

// Every fund-transfer form the program writes, with a bank that takes it:
// the operator answers it and the program's reader reads the answer back,
// or the form is registered as one the operator leaves unanswered.
struct RoundTrip {
  QString form;
  QString bank;
  bool chk100;
};

// Gives at most one case per written transfer form: the first listed bank for which SendFormFor
// picks that form, with Chk100 set as the form's bank flags ask. A form that no listed bank takes
// gives no case.
std::vector<RoundTrip> writtenForms() {
  // Banks of the delivered bank table, so their BankCode row carries Chk100.
  const char* banks[] = {"26", "32", "20", "04", "05", "81", "45", "22", "24", "21", "03", "07",
                         "11", "12", "06", "23", "25", "27", "31", "34", "35", "37", "39", "48", "71", "88"};
  std::vector<RoundTrip> out;
  for (const SendForm& f : SendForms()) {
    if (f.business != QLatin1String("transfer") || !f.writer) continue;
    const bool chk100 = f.when.bankFlags.contains(QStringLiteral("Chk100"));
    for (const char* bank : banks)
      if (SendFormFor(f.business, {QLatin1String(bank), {{QStringLiteral("Chk100"), chk100}}}) == &f) {
        out.push_back({f.name, QLatin1String(bank), chk100});
        break;
      }
  }
  return out;
}

class OperatorRoundTripTest : public LocalOperatorTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(OperatorRoundTripTest, AnswerReadsBackWithTheRefusals) {
  const RoundTrip& c = GetParam();
  const QByteArray bank = c.bank.toLatin1();
  institution(3, bank.constData(), "FRTEST", QStringLiteral("급여 기관"));
  waitingBatch(17, 3, bank.constData(), c.chk100);
  const QByteArray send = sendFile(17, bank.constData());
  ASSERT_TRUE(dm_->MarkSent());
  QStringList problems;
  const std::vector<vanop::AnsweredBlock> blocks = vanop::AnswerSendFile(send, refuse2And4(), &problems);
  const SendForm* form = SendFormByName(c.form);
  // A form registered as unanswered gives no block and exactly one problem naming the file, the
  // bank and the form's unanswered text.
  if (!form->unanswered.isEmpty()) {
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(problems, QStringList{QStringLiteral("FS0003: 은행 %1의 %2").arg(c.bank, form->unanswered)});
    return;
  }
  ASSERT_EQ(blocks.size(), 1u) << problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(blocks[0].sentForm, c.form);
  EXPECT_TRUE(form->answeredBy.contains(blocks[0].answerForm)) << blocks[0].answerForm.toStdString();
  EXPECT_EQ(blocks[0].batchId, 17);
  if (c.form == kFormNacf) {
    // The NACF answer names its institution by company code and bank.
    EXPECT_EQ(blocks[0].kigwanId, -1);
    EXPECT_EQ(blocks[0].corCode, QStringLiteral("C123456789"));
  } else {
    EXPECT_EQ(blocks[0].kigwanId, 3);
  }
  // The block is filed under FRTEST, the name given to institution 3 above, and must read back to
  // the same totals as the mailbox run.
  put(QStringLiteral("FRTEST"), blocks[0].result);
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 4, 100000, 2, 40000, 2, 60000, 4, 100000}));
  EXPECT_EQ(line(17, 4).codeH, QStringLiteral("0003"));
}

INSTANTIATE_TEST_SUITE_P(Forms, OperatorRoundTripTest, ::testing::ValuesIn(writtenForms()), [](const auto& info) {
  // Dots become underscores because googletest accepts only letters, digits and underscores in
  // parameterized test names.
  std::string n = info.param.form.toStdString() + "_bank" + info.param.bank.toStdString();
  for (char& ch : n)
    if (ch == '.') ch = '_';
  return n;
});

TEST_F(LocalOperatorTest, AnswerIsTheSendBlockWithTheBanksResultFields) {
  // Start record of kind A2 for bank 26 and batch 00017. In the answer only the kind changes, to
  // AA.
  const QByteArray start = Rec({{"S", 1}, {"A2", 2}, {"C123456789", 10}, {"26", 2}, {"261210", 6}, {"261210", 6},
                                {"100200300400   ", 15}, {Sp(8), 8}, {"112", 3}, {Sp(4), 4}, {"VELTA ", 6},
                                {"03", 2}, {"00017", 5}, {Sp(8), 8}});
  // A data record whose 15-byte result field is blank in the send file and holds the bank's result
  // in the answer.
  auto data = [](const QByteArray& acct, const QByteArray& won, const QByteArray& result, const QByteArray& id) {
    return Rec({{"D", 1}, {"20", 2}, {acct, 15}, {"10", 2}, {won, 11}, {"10", 2}, {result, 15},
                {"8001011234567 ", 14}, {id, 10}, {Sp(6), 6}});
  };
  const QByteArray send =
      QByteArray("<<NEHEAD>>1N0000000320          ORVAN01   FS0003001B1        \r\n") + start +
      data("1002333444551  ", "00000010000", Sp(15), "0000000001") +
      data("1002333444552  ", "00000020000", Sp(15), "0000000002") +
      Rec({{"E", 1}, {"0000004", 7}, {"0000002", 7}, {"0000000030000", 13}, {QByteArray(40, '0'), 40}, {Sp(8), 8},
           {Sp(2), 2}});
  vanop::AnswerOptions o;
  o.refusals.insert(2, QStringLiteral("0004"));
  const std::vector<vanop::AnsweredBlock> blocks = vanop::AnswerSendFile(send, o, nullptr);
  ASSERT_EQ(blocks.size(), 1u);
  const QByteArray expected =
      Rec({{"S", 1}, {"AA", 2}, {"C123456789", 10}, {"26", 2}, {"261210", 6}, {"261210", 6}, {"100200300400   ", 15},
           {Sp(8), 8}, {"112", 3}, {Sp(4), 4}, {"VELTA ", 6}, {"03", 2}, {"00017", 5}, {Sp(8), 8}}) +
      data("1002333444551  ", "00000010000", "Y00000000000000", "0000000001") +
      data("1002333444552  ", "00000020000", "N00040000020000", "0000000002") +
      Rec({{"E", 1}, {"0000004", 7}, {"0000002", 7}, {"0000000030000", 13}, {"0000001", 7}, {"0000000010000", 13},
           {"0000001", 7}, {"0000000020000", 13}, {Sp(8), 8}, {Sp(2), 2}});
  EXPECT_EQ(blocks[0].result, expected);
  EXPECT_EQ(blocks[0].sendName, QStringLiteral("FS0003"));
}

TEST_F(LocalOperatorTest, FormsWithoutAReaderAreNotAnswered) {
  // A bank-21 block of kind A2 with blank data and end records. The operator makes no answer and
  // reports one problem for the file and bank.
  const QByteArray block = Rec({{"S", 1}, {"A2", 2}, {"C123456789", 10}, {"21", 2}, {Sp(63), 63}}) +
                           Rec({{"D", 1}, {Sp(77), 77}}) + Rec({{"E", 1}, {Sp(77), 77}});
  QStringList problems;
  const QByteArray file = QByteArray("<<NEHEAD>>1N0000000240          ORVAN01   FS0003001B1        \r\n") + block;
  EXPECT_TRUE(vanop::AnswerSendFile(file, {}, &problems).empty());
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems[0].startsWith(QStringLiteral("FS0003: 은행 21"))) << problems[0].toStdString();
}

// The answer's file name comes only from the institution of the block's
// business that sends under the block's name, never from a same-numbered row
// of another business.
TEST_F(LocalOperatorTest, AnswerNamedOnlyByTheTransferInstitutionThatSent) {
  // Two institutions share number 3 and bank 26: FRTEST with institution()'s default part, and
  // CMTEST under part 2 with a company code.
  institution(3, "26", "FRTEST", QStringLiteral("급여 기관"));
  institution(3, "26", "CMTEST", QStringLiteral("수납 기관"), "C123456789", "2");
  // The namer opens the database by its path, so pending table changes are flushed before it is
  // built.
  dm_->FlushAllTables();
  const vanop::ResultNamer namer = vanop::NamerFromDatabase(dm_->databasePath());
  // FS0003 matches in either case and takes the row of the block's part: 1 for FRTEST, 2 for
  // CMTEST. CS0003 under either part, and institution 4, get an empty name.
  struct Case {
    const char* sendName;
    int kigwanId;
    const char* part;
    const char* want;
  } cases[] = {{"FS0003", 3, "1", "FRTEST"}, {"fs0003", 3, "1", "FRTEST"}, {"CS0003", 3, "1", ""},
               {"FS0003", 4, "1", ""},       {"FS0003", 3, "2", "CMTEST"}, {"CS0003", 3, "2", ""}};
  for (const Case& c : cases) {
    vanop::AnsweredBlock b;
    b.sendName = QString::fromLatin1(c.sendName);
    b.kigwanId = c.kigwanId;
    b.part = QString::fromLatin1(c.part);
    EXPECT_EQ(namer(b), QString::fromLatin1(c.want)) << c.sendName << " " << c.kigwanId;
  }
}

}  // namespace
