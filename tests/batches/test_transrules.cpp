// The rules of fund-transfer batches that hold without a window: the
// verification codes, the resident-number cut-off, the bank mergers and the
// batch date checks.
#include <gtest/gtest.h>

#include "common/paths.h"
#include "transfer/transops.h"
#include "transfer/transrules.h"
#include "batchtest.h"
#include "db/table.h"

using namespace orvan;
using orvan::test::BatchTest;

namespace {

TEST(JuminBanned, EachBankFromItsDayAndOnlyFullNumbers) {
  const QString full = QStringLiteral("800101-1234567");
  // The cases list bank, date and number, but JuminBanned takes bank, number, then date. Banks 04,
  // 05, 88 and 23 are each allowed the day before their cut-off and banned on it, each a day after
  // the last; 11 is banned on 23's day and 90 not years later. Only 13-digit numbers count, after
  // trimming.
  struct Case {
    const char* bank;
    const char* date;
    const char* jumin;
    bool banned;
  } cases[] = {
      {"04", "20140803", "8001011234567", false}, {"04", "20140804", "8001011234567", true},
      {"05", "20140804", "8001011234567", false}, {"05", "20140805", "8001011234567", true},
      {"88", "20140805", "8001011234567", false}, {"88", "20140806", "8001011234567", true},
      {"23", "20140806", "8001011234567", false}, {"23", "20140807", "8001011234567", true},
      {"11", "20140807", "8001011234567", true},  {"90", "20200101", "8001011234567", false},
      {"04", "20200101", "800101", false},        {"04", "20200101", "123-45-67890", false},
      {"04", "20200101", " 8001011234567 ", true},
      // A day that cannot be read counts as a day after the ban, never before.
      {"04", "", "8001011234567", true},          {"26", "2026-12-14", "8001011234567", true},
      {"04", "20261345", "8001011234567", true},  {"04", "", "800101", false},
      {"90", "", "8001011234567", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.date + " " + c.jumin);
    EXPECT_EQ(JuminBanned(QString::fromLatin1(c.bank), QString::fromLatin1(c.jumin), QString::fromLatin1(c.date)),
              c.banned);
  }
  // A full number written with its dash is banned like the bare 13 digits.
  EXPECT_TRUE(JuminBanned(QStringLiteral("04"), full, QStringLiteral("20140804")));
}

// Codes 21 and 26 become 88 on any date and codeA; 05 becomes 81 from a cut-off day only with
// codeA "C" and stays 05 with "B"; other codes pass through.
TEST(MergedBankCode, ShinhanAlwaysHanaAfterJune2016ExceptWithdrawals) {
  EXPECT_EQ(MergedBankCode(QStringLiteral("21"), QDate(2010, 1, 1), QStringLiteral("C")), QStringLiteral("88"));
  EXPECT_EQ(MergedBankCode(QStringLiteral("26"), QDate(2010, 1, 1), QStringLiteral("B")), QStringLiteral("88"));
  EXPECT_EQ(MergedBankCode(QStringLiteral("05"), QDate(2016, 6, 3), QStringLiteral("C")), QStringLiteral("05"));
  EXPECT_EQ(MergedBankCode(QStringLiteral("05"), QDate(2016, 6, 4), QStringLiteral("C")), QStringLiteral("81"));
  EXPECT_EQ(MergedBankCode(QStringLiteral("05"), QDate(2016, 6, 4), QStringLiteral("B")), QStringLiteral("05"));
  EXPECT_EQ(MergedBankCode(QStringLiteral("04"), QDate(2020, 1, 1), QStringLiteral("C")), QStringLiteral("04"));
}

// A 10-digit number is trimmed and split 3-2-5, a 13-digit one 6-7; a dashed number is kept and
// any other length is returned as given.
TEST(FormatJumin, BusinessAndResidentNumbers) {
  EXPECT_EQ(FormatJumin(QStringLiteral(" 1234567890 ")), QStringLiteral("123-45-67890"));
  EXPECT_EQ(FormatJumin(QStringLiteral("800101-1234567")), QStringLiteral("800101-1234567"));
  EXPECT_EQ(FormatJumin(QStringLiteral("8001011234567")), QStringLiteral("800101-1234567"));
  EXPECT_EQ(FormatJumin(QStringLiteral("800101")), QStringLiteral("800101"));
}

// Builds a one-line input with codeA "C" and fixed password and local bank; tests change only what
// they need afterwards.
BackCodeInput oneLine(const char* bank, const QDate& date, const char* account, qint64 won) {
  BackCodeInput in;
  in.bank = QString::fromLatin1(bank);
  in.trsDate = date;
  in.codeA = QStringLiteral("C");
  in.pass = QStringLiteral("1234");
  in.localBank = QStringLiteral("001");
  in.lines.push_back({QString::fromLatin1(account), won});
  return in;
}

TEST(ComputeBackCode, WorkedExamplesOfEveryBank) {
  const QDate d(2003, 5, 20);
  struct Case {
    const char* bank;
    const char* account;
    qint64 won;
    bool peopleLocalOnly;
    BackCodeOutcome::Kind kind;
    const char* code;
  } cases[] = {
      // Q = 38670.3442 of the worked example.
      {"05", "123-45-67890", 10000, false, BackCodeOutcome::Code, "8670"},
      // s = 00000010000000001000.
      {"06", "123-45-67890", 1000, false, BackCodeOutcome::Code, "1030"},
      // Q = 10001 / 1235 and 10003 / 1235.
      {"04", "123-45-6789-012", 10000, false, BackCodeOutcome::Code, "0979"},
      {"04", "123-45-6789-012", 10000, true, BackCodeOutcome::Code, "0995"},
      // S = 57, V = 58024, T = 12, R = 4.
      {"22", "123-45-67890", 10000, false, BackCodeOutcome::Code, "012004"},
      // Sigma = 680, (1 + 680) mod 13 = 5, plus branch 1.
      {"23", "123-45-67890", 10000, false, BackCodeOutcome::AskCode, "0006"},
      {"20", "123-45-67890", 10000, false, BackCodeOutcome::Unchanged, ""},
      {"05", "12A-45-67890", 10000, false, BackCodeOutcome::Failed, ""},
  };
  // Code carries the code, AskCode a management number for a person to key the code from,
  // Unchanged comes for bank 20, and Failed, for a non-digit account, must carry an error; only
  // the matching field is checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.account);
    BackCodeInput in = oneLine(c.bank, d, c.account, c.won);
    // For bank 04, peopleLocalOnly moves the code from 0979 to 0995.
    in.peopleLocalOnly = c.peopleLocalOnly;
    const BackCodeOutcome out = ComputeBackCode(in);
    EXPECT_EQ(out.kind, c.kind);
    if (c.kind == BackCodeOutcome::Code) {
      EXPECT_EQ(out.code, QString::fromLatin1(c.code));
    } else if (c.kind == BackCodeOutcome::AskCode) {
      EXPECT_EQ(out.managementNo, QString::fromLatin1(c.code));
    } else if (c.kind == BackCodeOutcome::Failed) {
      EXPECT_FALSE(out.error.isEmpty());
    }
  }
}

TEST(ComputeBackCode, NoWaitingLineEmptiesTheCodeAndWithdrawalsAddFive) {
  BackCodeInput in = oneLine("05", QDate(2003, 5, 20), "123-45-67890", 1);
  // With no waiting line the outcome is still Code, with an empty code.
  in.lines.clear();
  const BackCodeOutcome none = ComputeBackCode(in);
  EXPECT_EQ(none.kind, BackCodeOutcome::Code);
  EXPECT_TRUE(none.code.isEmpty());
  BackCodeInput w = oneLine("23", QDate(2003, 5, 20), "123-45-67890", 10000);
  // codeA "B" turns bank 23's management number for the same line from 0006, as in the worked
  // example, into 0010.
  w.codeA = QStringLiteral("B");
  EXPECT_EQ(ComputeBackCode(w).managementNo, QStringLiteral("0010"));
}

// Each case breaks only the rule its message names; accepted pairs give an empty message and
// field, including an end date on a Saturday.
TEST(CheckBatchDates, EveryRuleInItsOrder) {
  const QDate today(2026, 12, 14);  // a Monday
  struct Case {
    QDate trs, end;
    const char* message;
    const char* field;
  } cases[] = {
      {QDate(), today, "이체일자를 입력 하시기 바랍니다.", "TrsDate"},
      {today, QDate(), "이체 종료 일자를 입력 하시기 바랍니다.", "TrsEndDate"},
      {today.addDays(-1), today, "이체일자는 과거가 될수 없습니다.", "TrsDate"},
      {QDate(2026, 12, 25), QDate(2026, 12, 28), "설정된 이체일자가 공휴일입니다.", "TrsDate"},
      {today, QDate(2026, 12, 20), "설정된 이체종료일자가 일요일입니다.", "TrsDate"},
      {QDate(2026, 12, 16), QDate(2026, 12, 15), "이체일자가 이체종료일자보다 이후입니다.", "TrsDate"},
      {today, today, "", ""},
      {today, QDate(2026, 12, 19), "", ""},  // a Saturday end date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Today is passed in, so the past-date rule is judged against the given day, not the clock.
    const EntryCheck r = CheckBatchDates(c.trs, c.end, today);
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    EXPECT_EQ(r.field, QString::fromLatin1(c.field));
  }
}

class CalcBackCodeTest : public BatchTest {};

TEST_F(CalcBackCodeTest, StoredForEachBankFromTheWaitingLinesOnly) {
  struct Case {
    const char* bank;
    const char* code;
  } cases[] = {{"05", "8670"}, {"06", "1030"}, {"04", "0979"}, {"22", "012004"}};
  // Each bank gets its own batch, located before calculating, because CalcBackCode works on the
  // current batch.
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    addBatch(id, QString::fromLatin1(c.bank), 1, QDate(2003, 5, 20));
    // Amount and account shape follow the worked examples, so each stored code must equal the one
    // ComputeBackCode gave there.
    const qint64 won = QString::fromLatin1(c.bank) == QLatin1String("06") ? 1000 : 10000;
    const QString account = QString::fromLatin1(c.bank) == QLatin1String("04") ? QStringLiteral("123-45-6789-012")
                                                                              : QStringLiteral("123-45-67890");
    addLine(id, 1, QString::fromLatin1(c.bank), account, won, 1);
    // A line that is not waiting, with another account and amount, would change the code if it
    // were counted.
    addLine(id, 2, QString::fromLatin1(c.bank), QStringLiteral("999-99-99999"), 777777, 0);  // not waiting
    reload();
    ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {id}));
    EXPECT_TRUE(CalcBackCode(*dm_));
    EXPECT_EQ(batchValue(id, QStringLiteral("BackCode")).toString(), QString::fromLatin1(c.code));
    ++id;
  }
}

TEST_F(CalcBackCodeTest, Bank23AsksAndTakesTheTypedCode) {
  addBatch(10, QStringLiteral("23"), 1, QDate(2003, 5, 20));
  addLine(10, 1, QStringLiteral("23"), QStringLiteral("123-45-67890"), 10000, 1);
  reload();
  // Yes answers whether to calculate; the input shows management number 0006, as in the worked
  // example, and the stored code is "AB12".
  prompter_.answer(Yes).type(QStringLiteral("AB1")).type(QStringLiteral("AB12"));
  EXPECT_TRUE(CalcBackCode(*dm_));
  EXPECT_EQ(batchValue(10, QStringLiteral("BackCode")).toString(), QStringLiteral("AB12"));
  ASSERT_EQ(prompter_.inputs().size(), 1u);
  EXPECT_EQ(prompter_.inputs()[0].caption, QStringLiteral("제일은행의 복기부호 입력"));
  EXPECT_EQ(prompter_.inputs()[0].label, QStringLiteral("관리번호 : 0006"));
  EXPECT_TRUE(prompter_.texts().contains(QStringLiteral("복기부호를 계산하시겠습니까?")));

  // No keeps the code; a cancelled entry empties it.
  prompter_.clear();
  // Answering No keeps the stored code; Yes with a cancelled input stores an empty code, and
  // CalcBackCode still returns true.
  prompter_.answer(No);
  EXPECT_TRUE(CalcBackCode(*dm_));
  EXPECT_EQ(batchValue(10, QStringLiteral("BackCode")).toString(), QStringLiteral("AB12"));
  prompter_.answer(Yes).cancelInput();
  EXPECT_TRUE(CalcBackCode(*dm_));
  EXPECT_EQ(batchValue(10, QStringLiteral("BackCode")).toString(), QString());
}

TEST_F(CalcBackCodeTest, OnlyWaitingBatchesAndABadAccountKeepsTheCode) {
  // Batch 10 has state 0, so it is skipped and keeps "OLD"; batch 11 waits but its account has a
  // letter, so the calculation returns false, keeps "OLD" and shows one message.
  addBatch(10, QStringLiteral("05"), 0, QDate(2003, 5, 20));
  addLine(10, 1, QStringLiteral("05"), QStringLiteral("123-45-67890"), 10000, 1);
  addBatch(11, QStringLiteral("05"), 1, QDate(2003, 5, 20));
  addLine(11, 1, QStringLiteral("05"), QStringLiteral("12A-45-67890"), 10000, 1);
  reload();
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {10}));
  EXPECT_TRUE(CalcBackCode(*dm_));
  EXPECT_EQ(batchValue(10, QStringLiteral("BackCode")).toString(), QStringLiteral("OLD"));
  ASSERT_TRUE(dm_->tblTrans().locate({QStringLiteral("ID")}, {11}));
  EXPECT_FALSE(CalcBackCode(*dm_));
  EXPECT_EQ(batchValue(11, QStringLiteral("BackCode")).toString(), QStringLiteral("OLD"));
  EXPECT_EQ(prompter_.shown().size(), 1u);  // the conversion error
}

TEST_F(CalcBackCodeTest, LinesVisitedInTheChosenOrderExceptBank22) {
  // Bank 23's running sum depends on each line's position.
  addBatch(10, QStringLiteral("23"), 1, QDate(2003, 5, 20));
  addLine(10, 1, QStringLiteral("23"), QStringLiteral("123-45-67890"), 50000, 1);
  addLine(10, 2, QStringLiteral("23"), QStringLiteral("555-55-55555"), 10000, 1);
  reload();
  // A cancelled input still records the prompt's label, which holds the management number this
  // lambda returns.
  auto managementNo = [&] {
    prompter_.clear();
    prompter_.answer(Yes).cancelInput();
    CalcBackCode(*dm_);
    return prompter_.inputs().empty() ? QString() : prompter_.inputs().back().label;
  };
  const QString byId = managementNo();
  // Ordering by amount visits 10000 before 50000, so the same two lines given to ComputeBackCode
  // in that order must yield the same number.
  dm_->tblTranSub().setOrder({QStringLiteral("TransID"), QStringLiteral("TrsWon")});
  const QString byAmount = managementNo();
  EXPECT_NE(byId, byAmount);
  BackCodeInput in = oneLine("23", QDate(2003, 5, 20), "555-55-55555", 10000);
  in.lines.push_back({QStringLiteral("123-45-67890"), 50000});
  EXPECT_EQ(byAmount, QStringLiteral("관리번호 : ") + ComputeBackCode(in).managementNo);
  // The default order is restored so later steps see lines by ID.
  dm_->tblTranSub().setOrder({});
}

TEST_F(CalcBackCodeTest, LineNumbersRunOnFromTheHighestStored) {
  addBatch(10, QStringLiteral("05"), 1);
  addLine(10, 7, QStringLiteral("05"), QStringLiteral("123-45-67890"), 1, 1);
  addLine(11, 30, QStringLiteral("05"), QStringLiteral("123-45-67890"), 1, 1);
  BatchOperations ops = TransferOperations(*dm_);
  LineNumberCounter c;
  // Seeding reads the highest stored line ID of the batch: 7 gives 8 and then 9, and batch 12,
  // with no lines, starts at 1.
  c.seed(ops, 10);
  EXPECT_EQ(c.next(), 8);
  EXPECT_EQ(c.next(), 9);
  c.seed(ops, 12);
  EXPECT_EQ(c.next(), 1);
}

}  // namespace
