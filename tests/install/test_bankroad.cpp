// Batches of the banks with forms of their own take the headless road: sent
// by orvanctl, answered by the local operator with the second record of each
// block refused, and received to their final state.
#include <QDate>
#include <gtest/gtest.h>

#include "roadtest.h"

namespace orvan::test {
namespace {

struct BankRoad {
  const char* name;
  const char* bank;
  const char* codeA;
  std::vector<const char*> codes;  // CodeD of lines 1, 2, ...
  // The batch's State, then each line's State and CodeG, once received.
  QStringList received;
};

class BankRoadTest : public RoadTest, public ::testing::WithParamInterface<BankRoad> {};

TEST_P(BankRoadTest, SentAnsweredAndReceived) {
  const BankRoad& c = GetParam();
  ASSERT_EQ(run(QStringLiteral("vanoperator"), {}).rc, 0);
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("init")}).rc, 0);
  // A working day ahead: the NACF banks take transfers a week ahead at most.
  QDate day = QDate::currentDate().addDays(1);
  while (day.dayOfWeek() > 5) day = day.addDays(1);
  const QString date = day.toString(Qt::ISODate);
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName, SendName) "
                     "VALUES ('1', 1, '본사 급여', '%1', 'CORP01', 'FR0001', 'FB0001')")
          .arg(QLatin1String(c.bank)));
  sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, "
                     "TrsNo, CodeB, ReTrs, VANCODE, RecvName, State, SendName, BCode) VALUES (1, 1, '%1', 'CORP01', "
                     "'%2', 'pw12', '%3', '%3', '123-45-678901', '1', '2', '1', 'VELTA', 'FR0001', 1, 'FB0001', "
                     "'BCODE00001')")
          .arg(QLatin1String(c.codeA), QLatin1String(c.bank), date));
  for (size_t i = 0; i < c.codes.size(); ++i)
    sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, ExName, Jumin, TrsWon, State, CodeD, "
                       "TrsDate, Ninja) VALUES (1, %1, '04', '110-222-333%1', '홍길동', '800101-1234567', %2, 1, "
                       "'%3', '14', '급여')")
            .arg(i + 1)
            .arg((i + 1) * 1000)
            .arg(QLatin1String(c.codes[i])));
  auto states = [&] {
    return column(QStringLiteral("SELECT State FROM Trans UNION ALL SELECT State || coalesce(CodeG, '') FROM "
                                 "(SELECT * FROM TranSub ORDER BY ID)"));
  };

  Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("send")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("송신 성공."))) << r.out.toStdString();
  const Ran op = run(QStringLiteral("vanoperator"), {QStringLiteral("--refuse"), QStringLiteral("2:0012")});
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();
  EXPECT_TRUE(op.out.contains(QStringLiteral("FR0001"))) << op.out.toStdString() << op.err.toStdString();
  r = run(QStringLiteral("orvanctl"), {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(states(), c.received) << r.out.toStdString();
}

const BankRoad kRoads[] = {
    // Payments in one block per code: lines 1 and 3 go out under 01, line 2
    // under 02; the second record of the first block is line 3. Code 05 is
    // not one of the four and waits.
    {"bank21payments", "21", "C", {"01", "02", "01", "05"}, {"3", "3Y", "3Y", "3N", "1"}},
    {"bank03", "03", "B", {"40", "40", "40"}, {"3", "3Y", "3N", "3Y"}},
    {"bank07", "07", "B", {"01", "02", "01"}, {"3", "3Y", "3N", "3Y"}},
    {"nacf", "11", "C", {"01", "01", "01"}, {"3", "3Y", "3N", "3Y"}},
};

INSTANTIATE_TEST_SUITE_P(Banks, BankRoadTest, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// The names of a waiting batch's payees are asked for before it goes out:
// the confirmed line is sent and answered, the refused one is never sent.
TEST_F(RoadTest, NameInquiryAnsweredThenTheBatchSent) {
  ASSERT_EQ(run(QStringLiteral("vanoperator"), {}).rc, 0);
  ASSERT_EQ(run(QStringLiteral("orvanctl"), {QStringLiteral("init")}).rc, 0);
  sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, CorCode, RecvName, SendName) "
                     "VALUES ('1', 1, '본사 급여', '20', 'CORP01', 'FR0001', 'FB0001')"));
  sql(QStringLiteral("INSERT INTO Trans (ID, KiGwanID, CodeA, CorCode, BankID, Pass, TrsDate, TrsEndDate, BankNo, "
                     "TrsNo, CodeB, ReTrs, VANCODE, State, SendName, BCode) VALUES (1, 1, 'B', 'CORP01', '20', "
                     "'pw12', '2026-12-14', '2026-12-14', '123-45-678901', '1', '2', '1', 'VELTA', 1, 'FB0001', 'B1')"));
  sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, TrsWon, State, CodeD, TrsDate) VALUES "
                     "(1, 1, '04', '110-222-3331', 1000, 1, '40', '14'), (1, 2, '04', '110-222-3332', 2000, 1, '40', '14')"));
  auto states = [&] {
    return column(QStringLiteral("SELECT State || coalesce(Confirm, '') FROM Trans UNION ALL SELECT State || "
                                 "coalesce(CodeG, '') || coalesce(trim(ExName), '') FROM (SELECT * FROM TranSub ORDER BY ID)"));
  };

  Ran op = run(QStringLiteral("vanoperator"),
               {QStringLiteral("--names"), QStringLiteral("1"), QStringLiteral("--refuse"), QStringLiteral("2:0012")});
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();
  Ran r = run(QStringLiteral("orvanctl"), {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(states(), (QStringList{"11", "1예금주1", "0N"})) << r.out.toStdString();

  r = run(QStringLiteral("orvanctl"), {QStringLiteral("send")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  op = run(QStringLiteral("vanoperator"), {});
  ASSERT_EQ(op.rc, 0) << op.err.toStdString();
  r = run(QStringLiteral("orvanctl"), {QStringLiteral("receive")});
  ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(states(), (QStringList{"31", "3Y예금주1", "0N"})) << r.out.toStdString();
}

}  // namespace
}  // namespace orvan::test
