// orvanctl list: the batch numbers that the other commands take, with what
// a clerk recognises a batch by, as a table and as JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

#include "app/ctl.h"
#include "batchtest.h"

namespace orvan::test {
namespace {

// The exit code and everything the command wrote to standard output and standard error, kept as
// text.
struct CtlRun {
  int rc;
  QString out, err;
};

// The fixture holds transfer batches 2 (state 1, 2026-12-01) and 7 (state 3, 2026-12-14) at bank
// 05, and CMS batch 5 (state 1, 2026-12-10) at institution 2 and bank 04. The tests filter on
// these states and dates.
class ListCtl : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    addInstitution(2, QStringLiteral("수납센터"), QStringLiteral("04"), QStringLiteral("1234"), QStringLiteral("001"),
                   QStringLiteral("2"));
    addBatch(2, QStringLiteral("05"), 1, QDate(2026, 12, 1));
    addBatch(7, QStringLiteral("05"), 3, QDate(2026, 12, 14));
    // Gives batch 7 totals so the last columns of its table row can be checked.
    sql(QStringLiteral("UPDATE Trans SET TotCnt = 2, TotWon = 150000, OkCnt = 1, OkWon = 50000, FailCnt = 1, "
                       "FailWon = 100000 WHERE ID = 7"));
    sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, BankID, TrsDate, State, TotCnt) VALUES (5, 2, '04', "
                       "'2026-12-10', 1, 3)"));
  }

  CtlRun run(const QStringList& args) {
    // After the command, the data module is reopened on the same folder, so later checks and the
    // fixture's teardown have one again.
    dm_.reset();  // the command opens the database itself
    QString out, err;
    QTextStream o(&out), e(&err);
    // The "list" subcommand is prepended, so callers pass only its own arguments.
    const int rc = RunCtl(QStringList{QStringLiteral("list")} + args, o, e);
    // QTextStream buffers its writes, so both streams are flushed before the strings are returned.
    o.flush();
    e.flush();
    dm_ = std::make_unique<TFbDM>(home() + QStringLiteral("Data/"));
    return {rc, out, err};
  }
};

// The output has a header and then three rows: transfer batches 2 and 7, then CMS batch 5.
TEST_F(ListCtl, ListsTheBatchesAsTheWindowsNumberThem) {
  const CtlRun r = run({});
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
  // Columns line up by display width, Korean names included.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("business  id  institution  state")));
  // State 1 is shown as the text 송신대기, followed by the date and the bank code.
  EXPECT_TRUE(lines[1].contains(QRegularExpression(QStringLiteral("^transfer +2 +본사 +송신대기 +2026-12-01 +05"))))
      << lines[1].toStdString();
  // Batch 7's row ends with total amount, OK count, OK amount, fail count and fail amount: 150000
  // 1 50000 1 100000.
  EXPECT_TRUE(lines[2].contains(QRegularExpression(QStringLiteral("^transfer +7 +본사 .* 150000 +1 +50000 +1 +100000$"))))
      << lines[2].toStdString();
  EXPECT_TRUE(lines[3].contains(QRegularExpression(QStringLiteral("^cms +5 +수납센터 +송신대기 +2026-12-10 +04 +3"))))
      << lines[3].toStdString();
}

TEST_F(ListCtl, FiltersAndWritesJsonForScripts) {
  // Filtering on business transfer and state 3 leaves only batch 7. Its amount in the JSON is its
  // TotWon of 150000.
  CtlRun r = run({QStringLiteral("transfer"), QStringLiteral("--state"), QStringLiteral("3"), QStringLiteral("--json")});
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  const QJsonArray batches = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(batches.size(), 1) << r.out.toStdString();
  const QJsonObject b = batches.first().toObject();
  EXPECT_EQ(b.value(QStringLiteral("id")).toInt(), 7);
  EXPECT_EQ(b.value(QStringLiteral("business")).toString(), QStringLiteral("transfer"));
  EXPECT_EQ(b.value(QStringLiteral("institution")).toString(), QStringLiteral("본사"));
  EXPECT_EQ(b.value(QStringLiteral("state")).toInt(), 3);
  EXPECT_EQ(b.value(QStringLiteral("amount")).toInteger(), 150000);
  EXPECT_EQ(b.value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-14"));

  // "a..b" keeps the dates from a to b, and batches 7 and 5 fall inside. "..20261201", a compact
  // date form, keeps batch 2, dated on the end date itself. A single date keeps only batch 5. CMS
  // with state 2 matches nothing and gives an empty array. Transfer batches come before CMS ones,
  // so the list is {7, 5}.
  const struct {
    QStringList args;
    QList<int> ids;
  } ranges[] = {
      {{QStringLiteral("--date"), QStringLiteral("2026-12-05..2026-12-31")}, {7, 5}},
      {{QStringLiteral("--date"), QStringLiteral("..20261201")}, {2}},
      {{QStringLiteral("--date"), QStringLiteral("2026-12-10")}, {5}},
      {{QStringLiteral("cms"), QStringLiteral("--state"), QStringLiteral("2")}, {}},
  };
  for (const auto& c : ranges) {
    r = run(c.args + QStringList{QStringLiteral("--json")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QList<int> ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).array())
      ids << v.toObject().value(QStringLiteral("id")).toInt();
    EXPECT_EQ(ids, c.ids) << c.args.join(' ').toStdString();
  }
}

TEST_F(ListCtl, RefusesWhatItCannotRead) {
  // Each case is rejected with exit code 2 and no output: an unknown business, --state without a
  // value or with a non-number, month 13, ".." with both ends open, two businesses at once, and an
  // unknown option.
  const QStringList cases[] = {
      {QStringLiteral("nosuchbusiness")},
      {QStringLiteral("--state")},
      {QStringLiteral("--state"), QStringLiteral("x")},
      {QStringLiteral("--date"), QStringLiteral("2026-13-01")},
      {QStringLiteral("--date"), QStringLiteral("..")},
      {QStringLiteral("transfer"), QStringLiteral("cms")},
      {QStringLiteral("--wide")},
  };
  for (const QStringList& args : cases) {
    const CtlRun r = run(args);
    EXPECT_EQ(r.rc, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace orvan::test
