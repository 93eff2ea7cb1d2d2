// The road `make run` offers a new user, headless: the staged programs on a
// fresh application folder, the local operator answering, and not one
// setting made by hand.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/paths.h"
#include "common/worklock.h"
#include "comm/exchange.h"
#include "platform/cp949.h"
#include "platform/registry.h"
#include "roadtest.h"

namespace orvan::test {
namespace {

// Reuses the folder and helpers of RoadTest, adding a batch entered straight into the database and
// a numeric view of its states, for the tests that need the same batch of kind '1' on bank '25'.
class EmbeddedRoadTest : public RoadTest {
 protected:
  // The batch a user would have entered in the batch and lines windows.
  void enterBatch() {
    // The connection gets the name "road", the same one column() reuses and TearDown removes, so
    // later sql() and column() calls find it already registered, and states() depends on this call
    // having made it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("road"));
    db.setDatabaseName(home() + QStringLiteral("Data/Orvan.db"));
    // The tables must already exist, so every test calls this only after `orvanctl init` has run
    // on the folder.
    ASSERT_TRUE(db.open());
    {
      // The inner braces end the query before db.close() below, so the file is left without an
      // open statement when the programs run next.
      QSqlQuery q(db);
      // Binds the values by position in the order given; a statement with no placeholders takes an
      // empty list, as the Trans insert below does.
      auto exec = [&](const QString& sql, const QVariantList& values) {
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      };
      // RecvName FB1102 is what the operator later prints once it has answered this batch.
      exec(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, SendName) VALUES (?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("1"), 1, QStringLiteral("본사 급여"), QStringLiteral("25"), QStringLiteral("FB1102"),
            QStringLiteral("FB0001")});
      // The batch starts at State 1, so states() reads {1, 1, 1} until a send moves it.
      exec(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, "
                          "TrsNo, CodeB, ReTrs, VANCODE, State, SendName, BCode) VALUES (1, 1, 'C', 'CORP01', '25', "
                          "'pw12', '2026-12-14', '2026-12-14', '123-45-678901', '1', '2', '1', 'VELTA', 1, 'FB0001', "
                          "'BCODE00001')"),
           {});
      // Two lines, IDs 1 and 2: for id 2 the account becomes 110-222-3332 and the amount 2000.
      for (int id : {1, 2})
        exec(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, NapbuNo, TrsWon, State, CodeD, "
                            "TrsDate, Ninja) VALUES (1, ?, '04', ?, ?, 'P001', ?, 1, '40', '14', ?)"),
             {id, QStringLiteral("110-222-333%1").arg(id), QStringLiteral("홍길동"), 1000 * id, QStringLiteral("급여")});
    }
    db.close();
  }

  // The batch's State first, then the State of each of its lines, as integers; with enterBatch's
  // data that gives three values.
  QList<int> states() {
    QList<int> out;
    {
      // Takes the "road" connection that enterBatch or column() registered, and closes it again so
      // the programs find the file free.
      QSqlDatabase db = QSqlDatabase::database(QStringLiteral("road"));
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT State FROM Trans WHERE ID = 1 UNION ALL "
                                        "SELECT State FROM TranSub WHERE TransID = 1")));
      while (q.next()) out << q.value(0).toInt();
      db.close();
    }
    return out;
  }

};

// The full road in order: operator, init, batch, send, operator answer, receive; each step depends
// on the one before it.
TEST_F(EmbeddedRoadTest, AFreshFolderSendsAndReceivesThroughTheLocalOperator) {
  // The operator starts first, as `make run` starts it: on a fresh folder it
  // finds the same login the program will use.
  Ran op = run(QStringLiteral("vanoperator"), {});
  // Run with no arguments on the still empty folder, so its exit code alone is checked.
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();

  // init runs before enterBatch, whose inserts need the tables in Data/Orvan.db.
  Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("init")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  enterBatch();

  r = run(QStringLiteral("orvanctl"), {QStringLiteral("send")});
  // A send that fails exits with 1, as the failed-send test shows, so rc 0 is the first sign it
  // went out.
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("송신 성공."))) << r.out.toStdString();
  // The send moves the batch and both lines from 1 to 2 together.
  EXPECT_EQ(states(), (QList<int>{2, 2, 2}));
  // No status twice: each line of the send's printout differs from the one before.
  const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Compares neighbours only: "a, b, a" passes, "a, a, b" fails at i = 1.
  for (int i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i], lines[i - 1]) << r.out.toStdString();

  op = run(QStringLiteral("vanoperator"), {});
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();
  // The operator names the receiver it answered, here the KiGwan RecvName entered by enterBatch.
  EXPECT_TRUE(op.out.contains(QStringLiteral("FB1102"))) << op.out.toStdString();

  r = run(QStringLiteral("orvanctl"), {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  // Only after the answer is received do all three reach State 3.
  EXPECT_EQ(states(), (QList<int>{3, 3, 3}));

  // The settings went to the application folder, with the mailbox's login.
  const Registry reg(home() + QStringLiteral("registry.json"));
  // The same registry.json the failed-send test later writes to; LOCAL is the login the program
  // used with no setting made by hand.
  EXPECT_EQ(reg.readString(QStringLiteral("Software\\Orvan.exe\\Tarsel32\\UserInfo"), QStringLiteral("LoginID")),
            QStringLiteral("LOCAL"));
  // The mailbox folder is named after that login, so an exchange took place under it.
  EXPECT_TRUE(QDir(home() + QStringLiteral("Mailbox/LOCAL/sent")).exists());
}

// A CMS request batch takes the same headless road. Its line of kind 4 is
// not written and stays waiting; the operator refuses the first line sent.
TEST_F(EmbeddedRoadTest, ACmsRequestBatchTravelsTheSameRoad) {
  // Operator first, then init, as in the first test; only the exit codes matter here.
  ASSERT_EQ(run(QStringLiteral("vanoperator"), {}).rc, 0);
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("init")}).rc, 0);
  // Part '2' and RecvName CR0001, which the operator's output is checked for below.
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, RecvName, SendName) "
                     "VALUES ('2', 1, '수납 기관', '26', 'CR0001', 'CS0001')"));
  sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, TrsStartDate, TrsEndDate, "
                     "CodeB, CodeC, State, SendName, BCode) VALUES (1, 1, 'A', 'CMS0001', '26', '2026-12-14', "
                     "'2026-12-14', '2026-12-14', '1', '1', 1, 'CS0001', 'B1')"));
  sql(QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, CodeD, State) VALUES "
                     "(1, 1, '04', '110-222-3331', '1', '10', 1), (1, 2, '04', '110-222-3332', '4', '10', 1), "
                     "(1, 3, '04', '110-222-3333', '2', '10', 1)"));
  // States as text: the Cms row, then each line's State with its CodeG appended, ordered by ID,
  // with no CodeG giving the bare State.
  auto states = [&] {
    return column(QStringLiteral("SELECT State FROM Cms UNION ALL SELECT State || coalesce(CodeG, '') FROM "
                                 "(SELECT * FROM CmsSub ORDER BY ID)"));
  };

  Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("send")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(states(), (QStringList{"2", "2", "1", "2"}));
  const Ran op = run(QStringLiteral("vanoperator"), {QStringLiteral("--refuse"), QStringLiteral("1:0012")});
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();
  EXPECT_TRUE(op.out.contains(QStringLiteral("CR0001"))) << op.out.toStdString();
  r = run(QStringLiteral("orvanctl"), {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(states(), (QStringList{"3", "3N", "1", "3Y"}));
}

// A trade-information batch takes the same headless road: the operator
// refuses the second invoice and reports the transfers and repayments of the
// first, and the refused line prints to a PDF file.
TEST_F(EmbeddedRoadTest, ATradeBatchTravelsTheSameRoadAndPrints) {
  // The same start as the other headless roads: operator, then init.
  ASSERT_EQ(run(QStringLiteral("vanoperator"), {}).rc, 0);
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("init")}).rc, 0);
  // Part '5' with RecvName TR0001, the name the operator prints once it has answered.
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName, SendName) "
                     "VALUES ('5', 1, '외환 매매', '05', 'TRD001', 'TR0001', 'TS0001')"));
  // TxTotCnt 2 and TxTotWon 1500 match the two invoices below, 1000 + 500.
  sql(QStringLiteral("INSERT INTO Trade (ID, KiGwanID, CorCode, BankID, Gubun, InfoDate, ProcDate, CorNo, ContractNo, "
                     "State, TxTotCnt, TxTotWon, SendName, BCode) VALUES (1, 1, 'TRD001', '05', '1', '2026-12-14', "
                     "'2026-12-15', '1101111234567', '123456', 1, 2, 1500, 'TS0001', 'B1')"));
  // Invoice T1 of 1000 and invoice T2 of 500, both under MainNo 1234567890.
  sql(QStringLiteral("INSERT INTO TradeSub (TradeID, ID, MainNo, SubNo, TaxNo, TaxDate, TradeDate, TaxMoney, Money, "
                     "TranDate, GoodsName, State) VALUES "
                     "(1, 1, '1234567890', '2345678901', 'T1', '2026-12-10', '2026-12-10', 1000, 1000, '2026-12-20', "
                     "'부품', 1), "
                     "(1, 2, '1234567890', '3456789012', 'T2', '2026-12-10', '2026-12-10', 500, 500, '2026-12-20', "
                     "'PART', 1)"));
  // Three parts in order: the Trade row's State, each invoice's State with its CodeH, then each
  // TradeIche row as Gubun:TotWon.
  auto states = [&] {
    return column(QStringLiteral("SELECT State FROM Trade UNION ALL SELECT State || coalesce(CodeH, '') FROM "
                                 "(SELECT * FROM TradeSub ORDER BY ID) UNION ALL SELECT Gubun || ':' || TotWon "
                                 "FROM (SELECT * FROM TradeIche ORDER BY ID)"));
  };

  Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("send")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  // Before any answer there are no TradeIche rows, so only three values come back.
  EXPECT_EQ(states(), (QStringList{"2", "2", "2"}));
  // "2:E101" refuses the second invoice, T2, with the code E101; --trade-transfers has the
  // operator report TradeIche rows as well.
  const Ran op = run(QStringLiteral("vanoperator"),
                     {QStringLiteral("--refuse"), QStringLiteral("2:E101"), QStringLiteral("--trade-transfers")});
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();
  EXPECT_TRUE(op.out.contains(QStringLiteral("TR0001"))) << op.out.toStdString();
  r = run(QStringLiteral("orvanctl"), {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  // Invoice 1 reads "30000" (State 3, CodeH 0000), invoice 2 "3E101", and two TradeIche rows
  // arrive: Gubun 2 with 500 and Gubun 3 with 1000.
  EXPECT_EQ(states(), (QStringList{"3", "30000", "3E101", "2:500", "3:1000"}));

  const QString pdf = home() + QStringLiteral("refused.pdf");
  // `--data failed` selects the refused lines of batch 1, so only T2 should be printed.
  r = run(QStringLiteral("orvanctl"), {QStringLiteral("print"), QStringLiteral("--batch"), QStringLiteral("1"),
                                       QStringLiteral("--business"), QStringLiteral("trade"), QStringLiteral("--data"),
                                       QStringLiteral("failed"), QStringLiteral("--pdf"), pdf});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A PDF file starts with the four bytes %PDF, so this checks the format without parsing it.
  EXPECT_EQ(f.read(4), QByteArray("%PDF"));

  // The text export: a title line and the refused line with its code's text field.
  const QString text = home() + QStringLiteral("refused.txt");
  r = run(QStringLiteral("orvanctl"), {QStringLiteral("print"), QStringLiteral("--batch"), QStringLiteral("1"),
                                       QStringLiteral("--business"), QStringLiteral("trade"), QStringLiteral("--data"),
                                       QStringLiteral("failed"), QStringLiteral("--text"), text});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  QFile t(text);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = t.readAll().split('\n');
  ASSERT_GE(lines.size(), 2);
  // The title is compared as CP949 bytes, the encoding the text export is written in.
  EXPECT_TRUE(lines[0].startsWith(cp949::encode(QStringLiteral("주사업자번호")))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("1234567890")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains("T2")) << lines[1].toStdString();
  // T1 is the accepted invoice and must not appear on the refused line.
  EXPECT_FALSE(lines[1].contains("T1 ")) << lines[1].toStdString();
}

TEST_F(EmbeddedRoadTest, AFailedSendPrintsTheTransportLibrarysReason) {
  // No operator runs here: the send fails before anything reaches a mailbox.
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("init")}).rc, 0);
  enterBatch();
  // A login the mailbox cannot use as a folder name.
  Registry(home() + QStringLiteral("registry.json"))
      .writeString(QStringLiteral("Software\\Orvan.exe\\Tarsel32\\UserInfo"), QStringLiteral("LoginID"),
                   QStringLiteral("../up"));
  // The LoginID written just above, after init, holds a path step, so the send cannot create the
  // mailbox folder.
  const Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("send")});
  EXPECT_EQ(r.rc, 1);
  // The summary goes to standard output and the transport library's reason to standard error,
  // prefixed with the program's name.
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("송신 실패.\n"))) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("orvanctl: 사용자 ID \"../up\"는 쓸 수 없는 문자를 담고 있습니다")))
      << r.err.toStdString();
  // A failed send leaves the batch and both lines at State 1.
  EXPECT_EQ(states(), (QList<int>{1, 1, 1}));
}

TEST_F(EmbeddedRoadTest, AScheduledExchangeNeverOverlapsAnother) {
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("init")}).rc, 0);
  enterBatch();
  // Points this process at the same folder the programs use, so the lock taken below is the one
  // they check.
  InitPaths(home(), QStringLiteral("Orvan"));
  {
    WorkLock running(QStringLiteral("송수신"));  // the window, or a run of the timer before
    // The lock is held by this test process until the end of the braces.
    ASSERT_TRUE(running.tryLock());
    // run() hands env_ to each child, so this value reaches only the three commands below, not
    // init before.
    env_.insert(QStringLiteral("ORVAN_LOCK_WAIT"), QStringLiteral("0"));
    for (const char* command : {"exchange", "send", "receive"}) {
      const Ran r = run(QStringLiteral("orvanctl"), {QLatin1String(command)});
      // Each of the three commands exits with 1 while the lock is held.
      EXPECT_EQ(r.rc, 1) << command;
      // The message names the held lock, "송수신", after the colon.
      EXPECT_TRUE(r.err.contains(QStringLiteral("송수신 또는 자료 정리 작업이 진행중입니다: 송수신 (")))
          << command << ": " << r.err.toStdString();
    }
    // The batch entered by enterBatch is untouched: no command got past the lock.
    EXPECT_EQ(states(), (QList<int>{1, 1, 1}));  // nothing prepared or sent meanwhile
  }
  // With the lock released at the closing brace, the same exchange now runs and exits with 0.
  const Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("exchange")});
  EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  // No operator answered, so the batch and lines stop at sent, State 2.
  EXPECT_EQ(states(), (QList<int>{2, 2, 2}));
}

// Statements take the headless road too: the operator delivers a day's
// collection and notes statements to the institutions registered for them,
// `orvanctl receive` stores them, and they print to PDF, to the text export
// and to a workbook.
TEST_F(EmbeddedRoadTest, StatementsAreDeliveredReceivedPrintedAndExported) {
  ASSERT_EQ(run(QStringLiteral("vanoperator"), {}).rc, 0);
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("init")}).rc, 0);
  // One institution for collection statements (Part '3', RC0001) and one for notes (Part '4',
  // RN0001).
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName, SendName) VALUES "
                     "('3', 1, '본사 집금', '26', 'COR01', 'RC0001', 'SC0001'), "
                     "('4', 1, '본사 어음', '05', 'COR01', 'RN0001', 'SN0001')"));
  Ran op = run(QStringLiteral("vanoperator"), {QStringLiteral("--statements")});
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();
  // The operator lists both receivers it delivered statements to.
  EXPECT_TRUE(op.out.contains(QStringLiteral("RC0001, RN0001"))) << op.out.toStdString();

  Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  // One row per business: header count, line count and the header's RecNo, joined by colons, for
  // example "1:5:5".
  const QStringList stored = column(QStringLiteral(
      "SELECT (SELECT count(*) FROM Recv) || ':' || (SELECT count(*) FROM RecvSub) || ':' || (SELECT RecNo FROM Recv) "
      "UNION ALL SELECT (SELECT count(*) FROM Note) || ':' || (SELECT count(*) FROM NoteSub) || ':' || "
      "(SELECT RecNo FROM Note)"));
  ASSERT_EQ(stored.size(), 2);
  for (const QString& s : stored) {
    const QStringList parts = s.split(QLatin1Char(':'));
    // Exactly one statement header per business.
    EXPECT_EQ(parts.value(0), QStringLiteral("1")) << s.toStdString();
    // The header's RecNo equals the number of stored lines, and there is at least one.
    EXPECT_EQ(parts.value(1), parts.value(2)) << s.toStdString();
    EXPECT_GT(parts.value(1).toInt(), 0) << s.toStdString();
  }

  // Delivered once a day: a second look brings nothing new.
  op = run(QStringLiteral("vanoperator"), {QStringLiteral("--statements")});
  // The second run delivers nothing to RC0001.
  EXPECT_FALSE(op.out.contains(QStringLiteral("RC0001"))) << op.out.toStdString();

  for (const char* business : {"collection", "note"}) {
    SCOPED_TRACE(business);
    const QString pdf = home() + QLatin1String(business) + QStringLiteral(".pdf");
    const QString text = home() + QLatin1String(business) + QStringLiteral(".txt");
    const QString xlsx = home() + QLatin1String(business) + QStringLiteral(".xlsx");
    // Both businesses print batch 1, the single header stored above.
    r = run(QStringLiteral("orvanctl"), {QStringLiteral("print"), QStringLiteral("--business"), QLatin1String(business),
                                         QStringLiteral("--batch"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The same %PDF check as the trade print.
    EXPECT_TRUE(f.read(4) == "%PDF");
    r = run(QStringLiteral("orvanctl"), {QStringLiteral("print"), QStringLiteral("--business"), QLatin1String(business),
                                         QStringLiteral("--batch"), QStringLiteral("1"), QStringLiteral("--text"), text});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // The titles and one line per movement or note.
    const QString lines = column(QStringLiteral("SELECT count(*) FROM %1Sub").arg(
                                     QLatin1String(business) == QLatin1String("note") ? "Note" : "Recv"))
                              .value(0);
    // One CRLF per line plus one for the titles: five stored lines give six.
    EXPECT_EQ(t.readAll().count("\r\n"), lines.toInt() + 1);
    r = run(QStringLiteral("orvanctl"), {QStringLiteral("export"), QStringLiteral("--business"), QLatin1String(business),
                                         QStringLiteral("--batch"), QStringLiteral("1"), xlsx});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    // The export reports the number of lines it wrote, which must equal the stored line count.
    EXPECT_EQ(r.out, QStringLiteral("lines %1\n").arg(lines)) << r.out.toStdString();
  }
}

}  // namespace
}  // namespace orvan::test
