// Which files a run reads, in what order, with which reader, and what it
// leaves in the receive directory.
#include <gtest/gtest.h>

#include "common/paths.h"
#include "db/schema.h"
#include "forms/forms.h"
#include "recvtest.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// The default 80-byte answer of batch 17 of institution 03, all accepted.
QByteArray defaultAnswer() {
  // The header's field widths add up to 78, as do those of the D and E records. This is the same
  // first-line length the routing test gives the 80-byte rules.
  return Rec({{"S", 1}, {"A", 1}, {"A", 1}, {"C123456789", 10}, {"26", 2}, {"261210", 6}, {"261210", 6},
              {"100200300400   ", 15}, {Sp(8), 8}, {"112", 3}, {Sp(4), 4}, {"VELTA ", 6}, {"03", 2}, {"00017", 5},
              {Sp(8), 8}}) +
         Rec({{"D", 1}, {"20", 2}, {"1002333444551  ", 15}, {"10", 2}, {"00000010000", 11}, {"10", 2}, {"Y", 1},
              {"0000", 4}, {"0000000000", 10}, {Sp(14), 14}, {"0000000001", 10}, {Sp(6), 6}}) +
         Rec({{"E", 1}, {"0000003", 7}, {"0000001", 7}, {"0000000010000", 13}, {"0000001", 7}, {"0000000010000", 13},
              {"0000000", 7}, {"0000000000000", 13}, {Sp(10), 10}});
}

// A reader plugged into a form for the length of one test; the form's own
// reader comes back afterwards.
class PluggedReader {
 public:
  // Saves the form's current reader before replacing it. If the form is unknown, the expectation
  // fails and saved_ stays empty.
  PluggedReader(const char* form, RecvReader reader) : form_(QString::fromLatin1(form)) {
    const ReceivedForm* f = ReceivedFormByName(form_);
    EXPECT_NE(f, nullptr) << form;
    if (f) saved_ = f->reader;
    EXPECT_TRUE(SetFormReader(form_, std::move(reader)));
  }
  // Puts the saved reader back when the object leaves scope. A plug inside a loop body therefore
  // lasts one iteration, and later tests see the form's own reader.
  ~PluggedReader() { SetFormReader(form_, saved_); }

 private:
  QString form_;
  RecvReader saved_;
};

// The nine checking lines, in the order FilesNobodyExpects expects them between the preparing line
// and the completion line.
const QStringList kChecking = {
    QStringLiteral("자금이체 자료 확인중입니다."),
    QStringLiteral("수납신청 자료 확인중입니다."),
    QStringLiteral("집금내역 자료 확인중입니다."),
    QStringLiteral("받을어음 자료 확인중입니다."),
    QStringLiteral("매매정보 자료 확인중입니다."),
    QStringLiteral("구매자금대출 자료 확인중입니다."),
    QStringLiteral("외상매출 자료 확인중입니다."),
    QStringLiteral("기업 구매/역구매카드 자금이체 자료 확인중입니다."),
    QStringLiteral("기업 구매/역구매카드 업체정보 자료 확인중입니다."),
};

TEST_F(RecvTest, EmptyReceiveDirectoryShowsNothing) {
  // With nothing to read, the run reports no status at all, not even the preparing line.
  const RecvRunSummary s = run();
  EXPECT_TRUE(report_.status.isEmpty());
  EXPECT_TRUE(report_.errors.isEmpty());
  EXPECT_EQ(s.archived, 0);
}

TEST_F(RecvTest, FilesNobodyExpectsAreOnlyArchived) {
  // The fixed clock makes the archive suffix predictable: 2026-12-11 17:04:59 becomes
  // _20261211170459.
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(17, 4, 59)));
  // This institution is registered but its file is absent. Neither file put below matches an
  // expected name, so both are archived unread.
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  put(QStringLiteral("NOTICE.TXT"), "hello\r\n");
  put(QStringLiteral("ZZ999"), "x");
  run();
  QStringList expected{QStringLiteral("수신 처리를 준비중입니다.")};
  expected << kChecking << QStringLiteral("수신 자료 처리 완료.");
  EXPECT_EQ(report_.status, expected);
  EXPECT_TRUE(report_.errors.isEmpty());
  EXPECT_EQ(archived(), (QStringList{QStringLiteral("NOTICE.TXT_20261211170459"), QStringLiteral("ZZ999_20261211170459")}));
  EXPECT_FALSE(inRecv(QStringLiteral("NOTICE.TXT")));
}

// Two runs within one second that archive a file of the same name: the
// first archive must not be replaced by the second.
TEST_F(RecvTest, AnArchiveNameThatIsTakenGetsAFurtherSuffix) {
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(17, 4, 59)));
  // Each run archives a NOTICE.TXT within the same fixed second. The second and third copies get
  // _2 and _3 rather than replacing the first.
  for (const char* content : {"first\r\n", "second\r\n", "third\r\n"}) {
    put(QStringLiteral("NOTICE.TXT"), content);
    run();
  }
  const QStringList names = {QStringLiteral("NOTICE.TXT_20261211170459"), QStringLiteral("NOTICE.TXT_20261211170459_2"),
                             QStringLiteral("NOTICE.TXT_20261211170459_3")};
  EXPECT_EQ(archived(), names);
  QStringList contents;
  // Reading back each copy shows which run wrote it, which proves the earlier archive was not
  // overwritten.
  for (const QString& n : names) {
    QFile f(recvDir_ + QStringLiteral("Old/") + n);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    contents << QString::fromLatin1(f.readAll());
  }
  EXPECT_EQ(contents, (QStringList{QStringLiteral("first\r\n"), QStringLiteral("second\r\n"), QStringLiteral("third\r\n")}));
}

TEST_F(RecvTest, FileNamesAreRecognisedWhateverTheirCase) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "26", 2, 1);
  put(QStringLiteral("fr026"), defaultAnswer());
  run();
  EXPECT_TRUE(report_.status.contains(QStringLiteral("자금이체 자료 처리중입니다.")));
  EXPECT_EQ(report_.rows.size(), 1u);
  // totals(17)[0] reaches 3 only because the real reader ran on the lower-case file. Under a stub
  // reader it stays at 2, as EachFileIsOneTransaction shows.
  EXPECT_EQ(totals(17)[0], 3);
}

TEST_F(RecvTest, NameInquiryGoesFirstAsBank20AndIsKeptUntilItCanBeRead) {
  institution(3, "20", "FR020", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "20", 2, 1);
  std::vector<RecvFile> seen;
  // Records every file handed to the bank-20 transfer reader, so the test can check that only
  // FR020 reached it.
  PluggedReader bank20("transfer.bank20", [&](RecvContext&, const RecvFile& f) { seen.push_back(f); });
  put(QStringLiteral("FR020"), defaultAnswer());
  // FB790 goes to a different reader, which refuses this transfer answer's layout and keeps the
  // file.
  put(QStringLiteral("FB790"), defaultAnswer());
  run();
  ASSERT_EQ(report_.refused.size(), 1);
  // Not a name inquiry's layout: refused by its reader and kept.
  EXPECT_TRUE(report_.refused[0].startsWith(QStringLiteral("FB790: 처리 안됨: "))) << report_.refused[0].toStdString();
  ASSERT_EQ(report_.errors.size(), 1);
  // The closing error line counts the files left unprocessed, here one.
  EXPECT_TRUE(report_.errors[0].startsWith(QStringLiteral("수신 자료 처리 실패. 처리하지 못한 파일 1개는")));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, QStringLiteral("FR020"));
  EXPECT_TRUE(inRecv(QStringLiteral("FB790")));
  EXPECT_FALSE(inRecv(QStringLiteral("FR020")));
}

TEST_F(RecvTest, RoutingByFirstLineAndBank) {
  struct Case {
    const char* bank;
    QByteArray firstLine;
    const char* rule;
  };
  // The rule chosen depends on the institution's bank and on the length of the file's first line,
  // 98 or 78 bytes here.
  const QByteArray line98(98, 'S'), line78(78, 'S');
  // Example: bank 45 picks the savings 100-byte rule for a 98-byte line but the general 80-byte
  // rule for a 78-byte line. Bank 22 is read by the bank-20 rule.
  const Case cases[] = {
      {"45", line98, "transfer.savings100"}, {"45", line78, "transfer.general80"}, {"26", line98, "transfer.general100"},
      {"22", line78, "transfer.bank20"},     {"21", line78, "transfer.bank21"},    {"06", line78, "transfer.general80"},
      {"03", line78, "transfer.bank03"},     {"12", line78, "transfer.nacf"},      {"07", line78, "transfer.bank07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.rule);
    // Each case keeps only one institution, so FRX always names the bank under test.
    sql(QStringLiteral("DELETE FROM KiGwan"));
    institution(3, c.bank, "FRX", QStringLiteral("기관"));
    QString taken;
    // Only the expected rule is plugged in each case. If dispatch chose another rule, taken would
    // stay empty and the check would fail.
    PluggedReader plugged(c.rule, [&](RecvContext&, const RecvFile&) { taken = QString::fromLatin1(c.rule); });
    put(QStringLiteral("FRX"), c.firstLine + "\r\n");
    run();
    EXPECT_EQ(taken, QString::fromLatin1(c.rule));
  }
}

TEST_F(RecvTest, EachFileIsOneTransaction) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  institution(4, "31", "FR031", QStringLiteral("둘째 기관"));
  sentBatch(17, 3, "26", 2, 1);
  // A reader that writes and then fails leaves nothing behind; the next
  // file still goes in.
  PluggedReader failing("transfer.general80", [](RecvContext& ctx, const RecvFile& f) {
    if (f.name == QLatin1String("FR031")) {
      ExecSql(ctx.dm.db(), QStringLiteral("UPDATE Trans SET State = 3"));
      throw DbError(DbError::Engine, QStringLiteral("disk I/O error"));
    }
    ExecSql(ctx.dm.db(), QStringLiteral("UPDATE Trans SET Comment = 'read'"));
    ctx.reports.push_back({QStringLiteral("급여 기관"), f.name, 1, 1});
  });
  put(QStringLiteral("FR026"), "a");
  put(QStringLiteral("FR031"), "b");
  const RecvRunSummary s = run();
  EXPECT_EQ(s.applied, 1);
  EXPECT_EQ(s.kept, 1);
  // The failed reader's UPDATE to State 3 left no trace in the batch figures.
  EXPECT_EQ(totals(17)[0], 2);
  EXPECT_EQ(scalar(QStringLiteral("SELECT Comment FROM Trans WHERE ID = 17")).toString(), QStringLiteral("read"));
  // The DbError's text is carried into the refusal line for that file.
  EXPECT_EQ(report_.refused.filter(QStringLiteral("FR031: 처리 안됨: 데이터베이스 오류 (disk I/O error)")).size(), 1);
  EXPECT_TRUE(inRecv(QStringLiteral("FR031")));
  EXPECT_FALSE(inRecv(QStringLiteral("FR026")));
}

TEST_F(RecvTest, LaterBusinessesPlugIntoTheirRule) {
  // Part 2 at bank 07 is routed to cms.bank07. The reader sees the part, but a send version of 0.
  institution(5, "07", "CMS07", QStringLiteral("수납 기관"), "C123456789", "2");
  int calls = 0;
  PluggedReader cms("cms.bank07", [&](RecvContext& ctx, const RecvFile& f) {
    ++calls;
    EXPECT_EQ(f.part, QStringLiteral("2"));
    EXPECT_EQ(f.sendVersion, 0);  // looked up for fund transfers only
    // The row this reader pushes becomes the report row, and its kind, 2, is what the check below
    // reads.
    ctx.reports.push_back({QStringLiteral("수납 기관"), f.name, 2, 7});
  });
  put(QStringLiteral("CMS07"), QByteArray(78, 'S') + "\r\n");
  run();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(report_.status.contains(QStringLiteral("수납신청 자료 처리중입니다.")));
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].Kind, 2);
  // An unknown form name is refused rather than registered.
  EXPECT_FALSE(SetFormReader(QStringLiteral("no.such.form"), {}));
}

// Bank 07 answers in the new layout while the switch is on: its files of
// 100-byte records, whatever batch the CMS window stands on.
TEST_F(RecvTest, NewCmsLayoutForBank07FilesOf100ByteRecordsWhileTheSwitchIsOn) {
  QString taken;
  PluggedReader newLayout("cms.new100", [&](RecvContext&, const RecvFile&) { taken = QStringLiteral("new"); });
  PluggedReader standard("cms.general100", [&](RecvContext&, const RecvFile&) { taken = QStringLiteral("100"); });
  PluggedReader bank07("cms.bank07", [&](RecvContext&, const RecvFile&) { taken = QStringLiteral("07"); });
  // The global switch is saved here and restored after the loop, so later tests see it unchanged.
  const bool saved = flags().useNewCmsLayout;
  struct Case {
    bool switchOn;
    const char* bank;       // of the institution naming the file
    int length;             // of its first line
    const char* batchBank;  // the row the CMS table stands on; empty: no row
    const char* reader;
  };
  // With the switch on, bank 07 with a 98-byte line takes the new layout whether the Cms table is
  // empty or stands on bank 04. A 78-byte line stays with bank07. With the switch off, or for bank
  // 26, the general 100-byte rule reads the file.
  const Case cases[] = {{true, "07", 98, "", "new"},   {true, "07", 98, "04", "new"}, {true, "07", 78, "07", "07"},
                        {false, "07", 98, "07", "100"}, {true, "26", 98, "07", "100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.switchOn).arg(QLatin1String(c.bank)).arg(c.length).arg(QLatin1String(c.batchBank)).toStdString());
    flags().useNewCmsLayout = c.switchOn;
    sql(QStringLiteral("DELETE FROM KiGwan"));
    institution(5, c.bank, "CMS07", QStringLiteral("수납 기관"), "C123456789", "2");
    sql(QStringLiteral("DELETE FROM Cms"));
    if (*c.batchBank) sql(QStringLiteral("INSERT INTO Cms (ID, BankID) VALUES (1, ?)"), {c.batchBank});
    // The table is reopened after the SQL change so that dispatch reads the current Cms rows.
    dm_->tblCms().close();
    dm_->tblCms().open();
    taken.clear();
    put(QStringLiteral("CMS07"), QByteArray(c.length, 'S') + "\r\n");
    run();
    EXPECT_EQ(taken, QString::fromLatin1(c.reader));
  }
  flags().useNewCmsLayout = saved;
}

TEST_F(RecvTest, ExpectedFilesWithoutAReaderAreKeptNotArchived) {
  institution(5, "05", "TRD05", QStringLiteral("매매 기관"), "C123456789", "5");
  // TR001 is a second expected file name of the same institution. Neither name has a reader for
  // part 5, so both files are refused and kept.
  sql(QStringLiteral("UPDATE KiGwan SET TREGISTERIN = 'TR001'"));
  put(QStringLiteral("TRD05"), "x");
  put(QStringLiteral("TR001"), "x");
  run();
  EXPECT_TRUE(inRecv(QStringLiteral("TRD05")));
  EXPECT_TRUE(inRecv(QStringLiteral("TR001")));
  EXPECT_TRUE(archived().isEmpty());
  EXPECT_EQ(report_.refused.size(), 2);
  EXPECT_EQ(report_.errors.size(), 1);  // the closing line
}

TEST_F(RecvTest, AFileThatCannotBeArchivedStaysInPlace) {
  // Replacing the Old directory with a plain file makes every archive move fail.
  QDir(recvDir_).rmdir(QStringLiteral("Old"));
  put(QStringLiteral("Old"), "a file where the archive folder should be");
  put(QStringLiteral("ZZ999"), "keep me");
  run();
  EXPECT_TRUE(inRecv(QStringLiteral("ZZ999")));
  // The content is checked as well: a failed archive must not truncate or move the file.
  EXPECT_EQ(readFile(QStringLiteral("Recv/ZZ999")), QByteArray("keep me"));
  EXPECT_FALSE(report_.errors.filter(QStringLiteral("ZZ999: Old 디렉토리에 보관하지 못해")).isEmpty());
}

// A run that applied a file but could not archive it (or was stopped
// before) leaves it in the receive directory: the next run archives it
// without applying it a second time.
TEST_F(RecvTest, AFileAppliedButNotArchivedIsNotAppliedAgain) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "26", 2, 1);
  int applied = 0;
  // Appends r on each application, so the Comment shows how many times the file was applied.
  PluggedReader counting("transfer.general80", [&](RecvContext& ctx, const RecvFile&) {
    ++applied;
    ExecSql(ctx.dm.db(), QStringLiteral("UPDATE Trans SET Comment = coalesce(Comment, '') || 'r' WHERE ID = 17"));
  });
  QDir(recvDir_).rmdir(QStringLiteral("Old"));
  put(QStringLiteral("Old"), "a file where the archive folder should be");
  put(QStringLiteral("FR026"), defaultAnswer());
  // First run: the file is applied once, but with Old blocked it stays in the receive directory.
  run();
  EXPECT_EQ(applied, 1);
  ASSERT_TRUE(inRecv(QStringLiteral("FR026")));

  // With Old restored, the second run finds the file already applied and only archives it.
  QFile::remove(recvDir_ + QStringLiteral("Old"));
  QDir().mkpath(recvDir_ + QStringLiteral("Old"));
  const RecvRunSummary s = run();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT Comment FROM Trans WHERE ID = 17")).toString(), QStringLiteral("r"));
  EXPECT_FALSE(inRecv(QStringLiteral("FR026")));
  EXPECT_EQ(s.archived, 1);
  EXPECT_TRUE(report_.status.contains(QStringLiteral("FR026: 이미 처리된 파일이므로 보관만 합니다.")));

  // Once archived it is forgotten: the bank's same file fetched again later
  // (after a receive cancel) is read as any other.
  put(QStringLiteral("FR026"), defaultAnswer());
  // After archiving, the file no longer counts as applied, so the same name is applied again.
  run();
  EXPECT_EQ(applied, 2);
}

TEST_F(RecvTest, InstalledProcessorReadsThePublishedReceiveDirectory) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "26", 2, 1);
  // Publishes the receive directory as recvDir_. The installed processor has to read this
  // published path for the batch to be updated.
  PublishDirectories(home() + QStringLiteral("Send"), recvDir_, home() + QStringLiteral("Result"),
                     home() + QStringLiteral("Script"));
  put(QStringLiteral("FR026"), defaultAnswer());
  InstallReceiveProcessing();
  CapturedReport r;
  // A fresh report, so its rows come only from this call.
  EXPECT_TRUE(RunReceiveProcessor(*dm_, r));
  EXPECT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(totals(17)[0], 3);
}

}  // namespace
