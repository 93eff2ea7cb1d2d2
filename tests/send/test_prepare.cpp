// Send preparation over a real database: what goes into the send files,
// the statuses, what is recorded as written and marked sent, and the
// batches that stay behind.
#include <QFile>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "send/prepare.h"
#include "send/sendtest.h"
#include "transfer/transferforms.h"

namespace orvan::test {
namespace {

// Splits a send file into records on '\n', drops the empty piece left after the final newline, and
// checks that each record ends in '\r' before chopping it, so records are compared without their
// CRLF. An empty file gives an empty list.
QList<QByteArray> recordsOf(const QByteArray& file) {
  QList<QByteArray> r = file.split('\n');
  if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
  for (QByteArray& line : r) {
    EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
    line.chop(1);
  }
  return r;
}

class PrepareFixture : public SendTest {
 protected:
  // sendDir is joined to the name without a separator, so it is expected to end in one.
  QString sendFile(const QString& name) const { return paths().sendDir + name; }
  // The data module exists only once SetUp has run.
  void SetUp() override {
    SendTest::SetUp();
    // When SendTest::SetUp leaves no data module, no preparation object is made, and prep() would
    // then dereference a null pointer.
    if (!dm_) return;
    // The preparation reports into the fixture's report_, which is how the tests read its
    // statuses, rows and remarks.
    prepHolder_ = std::make_unique<TSendPreparation>(*dm_, report_);
  }
  // The tests expect false whenever no send file ends up written, and also when a write fails.
  bool prepare() { return prep().PrepareSendFiles(); }
  TSendPreparation& prep() { return *prepHolder_; }
  std::unique_ptr<TSendPreparation> prepHolder_;
};

using PrepareTest = OnBothEngines<PrepareFixture>;

// Every case ends with no file written. Statuses tell "no data to send" (송신할 자료가 없습니다) from "no
// send file was created" (생성된 송신 파일이 없습니다). A refused loan batch still gives the first status
// while counting one unsent row.
TEST_P(PrepareTest, StatusWhenNoFileIsWritten) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    const char* status;
    int unsentRows;
  };
  const Case cases[] = {
      {"nothing at all", [] {}, "송신할 자료가 없습니다.", 0},
      {"only batches that are not ready", [&] { addBatch(1, "FB0001", "25", 0); }, "송신할 자료가 없습니다.", 0},
      {"a ready bank 21 transfer that fits none of its forms", [&] { addBatch(1, "FB0001", "21", 1, "A"); },
       "생성된 송신 파일이 없습니다.", 1},
      {"a ready CMS batch whose institution number does not fit its field",
       [&] { sql("INSERT INTO Cms (ID, KiGwanID, BankID, State, SendName) VALUES (1, 123, '26', 1, 'CM0001')"); },
       "생성된 송신 파일이 없습니다.", 1},
      {"a ready loan batch whose number does not fit its field",
       [&] {
         sql("INSERT INTO CHBTrade (ID, KiGwanID, BankID, State, SendName) VALUES (123456, 1, '21', 1, 'LN0001')");
         sql("INSERT INTO CHBTradeSub (CHBTradeID, ID, State) VALUES (123456, 1, 1)");
       },
       "송신할 자료가 없습니다.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tables are emptied for each case so that rows from one case cannot reach the next.
    for (const char* t : {"Trans", "TranSub", "Cms", "CHBTrade", "CHBTradeSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    // These stale files must be gone after the failed preparation, which shows that both
    // directories are emptied even when nothing is written.
    writeFile("Send/OLD001", "left from the last time");
    writeFile("Result/RESULT1", "old result");
    report_.clear();
    c.setup();
    EXPECT_FALSE(prepare());
    EXPECT_EQ(report_.last().text, QString::fromUtf8(c.status));
    EXPECT_FALSE(report_.last().error);
    EXPECT_TRUE(files(paths().sendDir).isEmpty());
    EXPECT_TRUE(files(paths().resultDir).isEmpty());
    // ASSERT rather than EXPECT, because the loop below indexes report_.remarks by the row index.
    ASSERT_EQ(static_cast<int>(report_.rows.size()), c.unsentRows);
    EXPECT_EQ(prep().unsent().size(), c.unsentRows);
    for (size_t i = 0; i < report_.rows.size(); ++i) {
      // Each refused batch appears as a not-sent row whose remark begins "송신 안됨: " (not sent).
      EXPECT_EQ(report_.rows[i].Kind, kRecvInfoNotSent);
      EXPECT_TRUE(report_.remarks[i].startsWith(QStringLiteral("송신 안됨: "))) << report_.remarks[i].toStdString();
    }
    // With nothing recorded as written, a later MarkSent would change no row.
    EXPECT_TRUE(prep().written().isEmpty());
  }
}

// A name that cannot be a file of the send directory holds back its own
// batch; every other batch still goes out.
TEST_P(PrepareTest, SendNamesThatCannotBeFilesStopOnlyTheirBatch) {
  // A name of 300 characters.
  const QString tooLong(300, QLatin1Char('F'));
  const QStringList bad = {QStringLiteral("Old"), QStringLiteral("send"), QStringLiteral("../x"), tooLong,
                           QStringLiteral("SUBDIR")};
  // An existing directory named SUBDIR makes that send name collide with a folder rather than with
  // a file.
  QDir().mkpath(paths().sendDir + QStringLiteral("SUBDIR"));
  for (int i = 0; i < bad.size(); ++i) {
    addBatch(10 + i, bad[i]);
    addLine(10 + i, 1, 1000);
  }
  addBatch(5, "FB0002");
  addLine(5, 1, 10);
  ASSERT_TRUE(prepare());
  EXPECT_EQ(files(paths().sendDir), QStringList({"FB0002"}));
  // One unsent entry per bad name, each reason naming the send name (송신명).
  ASSERT_EQ(prep().unsent().size(), bad.size());
  for (const UnsentBatch& u : prep().unsent()) EXPECT_TRUE(u.reason.contains(QStringLiteral("송신명"))) << u.reason.toStdString();
  // Only FB0002's Trans row is recorded as written.
  EXPECT_EQ(prep().written().count(QStringLiteral("Trans")), 1);
}

TEST_P(PrepareTest, TwoBatchesWithOneSendNameShareOneFile) {
  addBatch(7, "FB0001");
  addLine(7, 2, 250000);
  addLine(7, 1, 1500000);
  addBatch(3, "FB0001");
  addLine(3, 1, 37050);
  addBatch(5, "FB0002");
  addLine(5, 1, 10);
  ASSERT_TRUE(prepare());
  EXPECT_EQ(files(paths().sendDir), QStringList({"FB0001", "FB0002"}));

  const QList<QByteArray> r = recordsOf(read(sendFile("FB0001")));
  // Batch 3 first (batches in ID order), then batch 7 with its lines in ID order.
  ASSERT_EQ(r.size(), 4 + 5);
  // The header's length counts the records after it at 80 bytes each (78 plus CRLF). Batch 3 has 3
  // × 80 = 240, and batch 7 has 4 × 80 = 320.
  EXPECT_EQ(r[0], QByteArray("<<NEHEAD>>1N0000000240") + QByteArray(10, ' ') + "ORV01     FB0001001BCODE00001");
  EXPECT_EQ(r[4], QByteArray("<<NEHEAD>>1N0000000320") + QByteArray(10, ' ') + "ORV01     FB0001001BCODE00001");
  for (int i : {1, 5}) EXPECT_EQ(r[i].left(1), "S");
  for (int i : {2, 6, 7}) EXPECT_EQ(r[i].left(1), "D");
  for (int i : {3, 8}) EXPECT_EQ(r[i].left(1), "E");
  // Amounts are zero-padded to 11 digits: 37050 becomes "00000037050".
  EXPECT_TRUE(r[2].contains("00000037050"));
  EXPECT_TRUE(r[6].contains("00001500000"));
  EXPECT_TRUE(r[7].contains("00000250000"));
  for (int i : {1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(r[i].size(), 78) << i;

  // Report rows are per batch, not per file, in batch ID order 3, 5, 7, so FB0001 appears twice.
  ASSERT_EQ(report_.rows.size(), 3u);
  const int counts[] = {1, 1, 2};
  const char* names[] = {"FB0001", "FB0002", "FB0001"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(report_.rows[i].KiGwanName, QStringLiteral("본사 급여"));
    EXPECT_EQ(report_.rows[i].InfoName, QString::fromLatin1(names[i]));
    EXPECT_EQ(report_.rows[i].Count, counts[i]);
    EXPECT_EQ(report_.remarks[i], QStringLiteral("자금 이체"));
  }
  // The first three statuses are: preparing to send, checking fund transfer data, creating fund
  // transfer files.
  EXPECT_EQ(report_.texts().mid(0, 3),
            QStringList({"송신 처리 준비중입니다.", "자금이체 자료 확인중입니다.", "자금이체 파일 생성중입니다."}));
}

// Only lines in state 1 are written, so states 0 and 2 leave the block empty. The header length is
// 160, which is S and E at 80 bytes each.
TEST_P(PrepareTest, ABatchWithoutReadyLinesStillWritesHeaderStartAndEnd) {
  addBatch(1, "FB0001");
  addLine(1, 1, 1000, 0);
  addLine(1, 2, 2000, 2);
  ASSERT_TRUE(prepare());
  const QList<QByteArray> r = recordsOf(read(sendFile("FB0001")));
  ASSERT_EQ(r.size(), 3);
  EXPECT_TRUE(r[0].startsWith("<<NEHEAD>>1N0000000160"));
  EXPECT_EQ(r[1].left(1), "S");
  EXPECT_EQ(r[2].left(1), "E");
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].Count, 0);
  // The batch is recorded as written even without lines, and no TranSub row is.
  EXPECT_EQ(prep().written().count("Trans"), 1);
  EXPECT_EQ(prep().written().count("TranSub"), 0);
}

TEST_P(PrepareTest, MarkSentMovesExactlyWhatWasWritten) {
  addBatch(1, "FB0001");  // written
  addLine(1, 1, 1000);
  addLine(1, 2, 2000, 0);       // filtered out
  addBatch(2, "FB0002", "21", 1, "A");  // no form: not written
  addLine(2, 1, 3000);
  addBatch(3, "FB0003", "25", 0);  // not ready
  addLine(3, 1, 4000, 1);
  addBatch(4, "FB0004", "21", 1, "C");  // payments: code 05 is not among the four written
  addLine(4, 1, 6000);
  addLine(4, 2, 7000);
  sql("UPDATE TranSub SET CodeD = '01' WHERE TransID IN (2, 4)");
  sql("UPDATE TranSub SET CodeD = '05' WHERE TransID = 4 AND ID = 2");
  sql("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status) VALUES ('CORP01', '26', '1', 'P', 0)");
  sql("INSERT INTO Evidential (BANKCD, CUSTNO, CMSSERIALNO, ACCTNO, SENDSTATE) VALUES ('26', 'C', '1', 'A', '1')");
  ASSERT_TRUE(prepare());
  // The consent's institution has no consent settings: no request file.
  ASSERT_EQ(prep().unsent().size(), 2);
  EXPECT_EQ(prep().unsent()[0].id.toInt(), 2);
  EXPECT_TRUE(prep().unsent()[0].reason.contains(QStringLiteral("ID 2"))) << prep().unsent()[0].reason.toStdString();
  // The batch went out without its line of code 05, which is reported on its own.
  EXPECT_EQ(prep().unsent()[1].id.toInt(), 4);
  EXPECT_EQ(prep().unsent()[1].count, 1);
  EXPECT_TRUE(prep().unsent()[1].reason.contains(QStringLiteral("1건"))) << prep().unsent()[1].reason.toStdString();
  // Batches 1 and 4 went out.
  EXPECT_EQ(prep().writtenBatches(), 2);

  // MarkSent works from the recorded set, so this new line must keep state 1.
  addLine(1, 3, 5000);  // arrives after the files were written
  ASSERT_TRUE(dm_->MarkSent(prep().written()));
  EXPECT_EQ(state("Trans", 1), 2);
  EXPECT_EQ(lineState(1, 1), 2);
  // The line filtered out by its state stays 0, and batch 4's unwritten line stays 1.
  EXPECT_EQ(lineState(1, 2), 0);
  EXPECT_EQ(lineState(1, 3), 1);
  EXPECT_EQ(state("Trans", 2), 1);
  EXPECT_EQ(lineState(2, 1), 1);
  EXPECT_EQ(state("Trans", 3), 0);
  EXPECT_EQ(lineState(3, 1), 1);
  EXPECT_EQ(state("Trans", 4), 2);
  EXPECT_EQ(lineState(4, 1), 2);
  EXPECT_EQ(lineState(4, 2), 1);
  EXPECT_EQ(scalar("SELECT Status FROM TongRegister").toInt(), 0);
  EXPECT_EQ(scalar("SELECT SENDSTATE FROM Evidential").toString(), QStringLiteral("1"));
}

// The set advances consents 0→1 and 4→5 and leaves 2 as it is. It advances evidence only from '1'
// to '2', so serial 0 in state '0' stays.
TEST_P(PrepareTest, MarkSentAdvancesTheConsentsAndEvidenceThatWentOut) {
  for (int s : {0, 2, 4})
    sql("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status) VALUES ('G', '26', ?, 'P', ?)",
        {QString::number(s), s});
  sql("INSERT INTO TongRegister (Giganid, Bankcd, Bankno, NapbuNO, Status) VALUES ('G', '26', '9', 'P', 0)");
  for (const char* st : {"0", "1", "1"})
    sql("INSERT INTO Evidential (BANKCD, CUSTNO, CMSSERIALNO, ACCTNO, SENDSTATE) VALUES ('26', 'C', ?, 'A', ?)",
        {QString::number(scalar("SELECT count(*) FROM Evidential").toInt()), QString::fromLatin1(st)});
  SentRows sent;
  // SentRows names each row by table and rowid.
  QSqlQuery q = sql("SELECT rowid FROM TongRegister WHERE Bankno <> '9'");
  while (q.next()) sent.add("TongRegister", q.value(0).toLongLong());
  q = sql("SELECT rowid FROM Evidential WHERE CMSSERIALNO IN ('0', '1')");
  while (q.next()) sent.add("Evidential", q.value(0).toLongLong());
  ASSERT_TRUE(dm_->MarkSent(sent));
  QStringList consents, evidence;
  q = sql("SELECT Status FROM TongRegister ORDER BY Bankno");
  while (q.next()) consents << q.value(0).toString();
  q = sql("SELECT SENDSTATE FROM Evidential ORDER BY CMSSERIALNO");
  while (q.next()) evidence << q.value(0).toString();
  // Ordered by Bankno '0', '2', '4', '9'; the '9' row was not in the set.
  EXPECT_EQ(consents, QStringList({"1", "2", "5", "0"}));
  EXPECT_EQ(evidence, QStringList({"0", "2", "1"}));

  // A table without a send state is refused, and nothing of the set is marked.
  SentRows wrong;
  // Rowid 4 is the fourth row inserted, the Bankno '9' row, so its unchanged 0 shows that the
  // refused set marked nothing at all.
  wrong.add("TongRegister", 4);
  wrong.add("KiGwan", 1);
  EXPECT_FALSE(dm_->MarkSent(wrong));
  EXPECT_EQ(prompter_.lastText(), QStringLiteral("송신상태를 기록할 수 없습니다."));
  EXPECT_EQ(scalar("SELECT Status FROM TongRegister WHERE Bankno = '9'").toInt(), 0);
}

// SendVersion and HasCollectionTransfer come only from the batches written: code A "B" is a
// collection, and bank 26 gives version 1 where bank 25 gives 0.
TEST_P(PrepareTest, SendVersionAndCollectionTransferOfTheWrittenBatches) {
  struct Case {
    const char* name;
    QString bank, codeA;
    int sendVersion;
    bool collection;
  };
  const Case cases[] = {
      {"collection at a send-version-1 bank", "26", "B", 1, true},
      {"payment at a send-version-1 bank", "26", "C", 1, false},
      {"collection at a send-version-0 bank", "25", "B", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM Trans");
    sql("DELETE FROM TranSub");
    addBatch(1, "FB0001", c.bank, 1, c.codeA);
    addLine(1, 1, 1000);
    ASSERT_TRUE(prepare());
    EXPECT_EQ(prep().SendVersion, c.sendVersion);
    EXPECT_EQ(prep().HasCollectionTransfer, c.collection);
  }
  // A refused batch sets neither.
  sql("DELETE FROM Trans");
  sql("DELETE FROM TranSub");
  addBatch(1, "FB0001", "21", 1, "A");
  addBatch(2, "FB0002", "25", 1, "C");
  // The same preparation object ran the loop, whose last case left collection true, so these
  // checks also show that each preparation starts the flags over.
  ASSERT_TRUE(prepare());
  EXPECT_EQ(prep().SendVersion, 0);
  EXPECT_FALSE(prep().HasCollectionTransfer);
}

TEST_P(PrepareTest, RefusedBatchesStayBehindAndTheOthersGoOut) {
  // Bank 20 with a zero amount has no check value, and the reason below is about that.
  addBatch(1, "FB0001", "20");  // bank 20 without any amount: no check value
  addLine(1, 1, 0);
  addBatch(2, "../x");
  addLine(2, 1, 10);
  // A blank send name; its reason mentions 비어 (empty).
  addBatch(3, "  ");
  addBatch(4, "FB0004");
  addLine(4, 1, 123456789012LL);  // too large for the amount field
  addBatch(5, "FB0005");
  addLine(5, 1, 500);
  ASSERT_TRUE(prepare());
  EXPECT_EQ(files(paths().sendDir), QStringList({"FB0005"}));
  // The "../x" name wrote nothing outside the send directory.
  EXPECT_FALSE(QFile::exists(home() + "x"));
  ASSERT_EQ(prep().unsent().size(), 4);
  QList<int> ids;
  for (const UnsentBatch& u : prep().unsent()) {
    ids << u.id.toInt();
    EXPECT_FALSE(u.reason.isEmpty());
  }
  EXPECT_EQ(ids, QList<int>({1, 2, 3, 4}));
  EXPECT_TRUE(prep().unsent()[1].reason.contains(QStringLiteral("../x")));
  EXPECT_TRUE(prep().unsent()[2].reason.contains(QStringLiteral("비어")));
  EXPECT_EQ(prep().written().count("Trans"), 1);
  // Each of the four refused batches gives one not-sent report row.
  int red = 0;
  for (const TRecvInfo& r : report_.rows) red += r.Kind == kRecvInfoNotSent;
  EXPECT_EQ(red, 4);
}

TEST_P(PrepareTest, AFileThatCannotBeWrittenAbandonsPreparation) {
  addBatch(1, "FB0001");
  addLine(1, 1, 1000);
  addBatch(2, "FB0002");
  // 200 lines of 80 bytes push FB0002 well past 8,000 bytes, while FB0001 stays far below.
  for (int i = 1; i <= 200; ++i) addLine(2, i, 1000);
  // The file system refuses the longer file (a folder of that name would be
  // refused per batch instead): files may not grow past 8,000 bytes.
  bool prepared = true;
  {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const struct rlimit small {8000, old.rlim_max};
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    prepared = prepare();
    // The limit and handler are restored before any check, so a failing expectation leaves the
    // process as it was.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_FALSE(prepared);
  EXPECT_EQ(report_.last().text, QStringLiteral("송신 자료 생성 실패."));
  EXPECT_TRUE(report_.last().error);
  // FB0001 had been written, but the failed preparation records nothing, so MarkSent would mark no
  // row.
  EXPECT_TRUE(prep().written().isEmpty());
  EXPECT_TRUE(prompter_.lastText().contains(QStringLiteral("FB0002"))) << prompter_.lastText().toStdString();
}

// Each PrepareTest runs once per engine from BothEngines, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, PrepareTest, BothEngines(), EngineName);

}  // namespace
}  // namespace orvan::test
