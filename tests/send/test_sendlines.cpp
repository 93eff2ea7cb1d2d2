// A batch's lines read by a writer: streamed from the database through the
// batch's query or held as rows of values, a writer must see the same lines
// in the same places with the same values, whichever lines it asks for and
// in whatever order.
#include <gtest/gtest.h>

#include "db/dbtest.h"
#include "db/table.h"
#include "platform/cp949.h"
#include "send/sendlines.h"

using namespace orvan;
using namespace orvan::test;

namespace {

class SendLinesTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Inserted out of ID order; line 3 was sent already, line 9 belongs to another batch.
    const struct {
      int batch, id, state;
      const char *bank, *account, *name;
      qint64 won;
    } rows[] = {
        {1, 5, 1, "04", "110-222-000005", "김철수", 5000},  {1, 2, 1, "26", "110-222-000002", "홍길동", 2000},
        {1, 3, 2, "04", "110-222-000003", "이영희", 3000},  {1, 7, 1, "88", "110-222-000007", "", 7000},
        {2, 9, 1, "04", "110-222-000009", "박민수", 9000},
    };
    for (const auto& r : rows)
      sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, TrsWon, State) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
          {r.batch, r.id, QString::fromLatin1(r.bank), QString::fromLatin1(r.account), QString::fromUtf8(r.name),
           r.won, r.state});
  }

  // The ready lines of batch 1 as preparation streams them.
  SendLines streamed() {
    SendLines lines;
    lines.source = std::make_shared<QueryLineSource>(dm_->db(), QStringLiteral("TranSub"),
                                                     QStringLiteral("TransID = ? AND State = 1"), QVariantList{1},
                                                     QStringList{QStringLiteral("TransID"), QStringLiteral("ID")});
    return lines;
  }
  // The same lines held as values, spelt as a hand-made batch may spell them.
  static SendLines held() {
    return SendLines{
        {{"ID", 2}, {"BANKID", "26"}, {"BankNo", "110-222-000002"}, {"ExName", QStringLiteral("홍길동")}, {"TrsWon", 2000}},
        {{"ID", 5}, {"BANKID", "04"}, {"BankNo", "110-222-000005"}, {"ExName", QStringLiteral("김철수")}, {"TrsWon", 5000}},
        {{"ID", 7}, {"BANKID", "88"}, {"BankNo", "110-222-000007"}, {"ExName", QString()}, {"TrsWon", 7000}},
    };
  }
};

// What a visit of `places` (every line when empty) reads of each line: its
// place, ID, bank, account bytes, name bytes and a column the table lacks.
struct VisitCase {
  const char* name;
  std::vector<int> places;
  bool all;
  std::vector<int> expectedIds;
};

const VisitCase kVisits[] = {
    {"every line, in ID order", {}, true, {2, 5, 7}},
    {"some lines", {0, 2}, false, {2, 7}},
    {"a line behind the last one read runs the query again", {2, 0, 1}, false, {7, 2, 5}},
    {"the same line twice", {1, 1}, false, {5, 5}},
    {"a place past the end is passed over", {1, 3}, false, {5}},
};

TEST_F(SendLinesTest, StreamedAndHeldLinesReadAlike) {
  const std::vector<QString> columns{QStringLiteral("ID"), QStringLiteral("BankId"), QStringLiteral("BankNo"),
                                     QStringLiteral("ExName"), QStringLiteral("NoSuchColumn")};
  for (const SendLines& lines : {streamed(), held()}) {
    const char* kind = lines.source ? "streamed" : "held";
    EXPECT_EQ(lines.lineCount(), 3) << kind;
    for (const VisitCase& c : kVisits) {
      std::vector<int> ids;
      lines.visit(columns, c.all ? nullptr : &c.places, [&](const LineView& line, int place) {
        const qint64 id = line.value(0).toLongLong();
        ids.push_back(int(id));
        // The place is the line's position in ID order.
        EXPECT_EQ(id, (std::vector<qint64>{2, 5, 7})[size_t(place)]) << kind << ": " << c.name;
        EXPECT_EQ(line.bytes(2), QByteArray("110-222-00000") + QByteArray::number(id)) << kind;
        EXPECT_EQ(line.value(QStringLiteral("bankid")).toString(), line.value(1).toString()) << kind;
        EXPECT_TRUE(line.value(4).isNull()) << kind;
        EXPECT_TRUE(line.bytes(4).isEmpty()) << kind;
        return true;
      });
      EXPECT_EQ(ids, c.expectedIds) << kind << ": " << c.name;
    }
    // Korean text goes out as CP949, an empty one as nothing.
    std::vector<QByteArray> names;
    lines.visit(columns, [&](const LineView& line, int) {
      names.push_back(line.bytes(3));
      return true;
    });
    EXPECT_EQ(names, (std::vector<QByteArray>{cp949::encode(QStringLiteral("홍길동")),
                                              cp949::encode(QStringLiteral("김철수")), QByteArray()}))
        << kind;
    // A visitor that answers false ends the visit.
    int seen = 0;
    lines.visit(columns, [&](const LineView&, int) { return ++seen < 2; });
    EXPECT_EQ(seen, 2) << kind;
  }
}

TEST_F(SendLinesTest, CursorWalksEveryLineByNameAndRowIdsFollowThePlaces) {
  for (const SendLines& lines : {streamed(), held()}) {
    std::vector<std::pair<int, qint64>> seen;
    for (LineCursor line(lines); line.next();)
      seen.emplace_back(line.place(), line.value("TrsWon").toLongLong());
    EXPECT_EQ(seen, (std::vector<std::pair<int, qint64>>{{0, 2000}, {1, 5000}, {2, 7000}}))
        << (lines.source ? "streamed" : "held");
  }
  // The rows a send marks by the places a writer reports.
  const SendLines lines = streamed();
  const auto* source = static_cast<const QueryLineSource*>(lines.source.get());
  for (int place = 0; place < 3; ++place) {
    QSqlQuery q = sql(QStringLiteral("SELECT ID FROM TranSub WHERE rowid = ?"), {source->rowid(place)});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), (std::vector<int>{2, 5, 7})[size_t(place)]);
  }
}

}  // namespace
