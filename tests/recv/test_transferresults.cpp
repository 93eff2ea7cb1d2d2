// Result files written by hand from the banks' layout tables: each form
// must set the batch and its lines exactly, and refuse what does not fit.
#include <gtest/gtest.h>

#include "comm/ediconfig.h"
#include "recvtest.h"

using namespace orvan;
using namespace orvan::test;

namespace {

// Company code in every header. The bank21 grouped header holds only eight bytes of it, yet a
// batch created from that file stores all of kCor, taken from the institution.
const QByteArray kCor = "C123456789";
// Account numbers padded to the 15-byte field; the standard100 test expects them stored as
// 1002-333-444553, with dashes.
const QByteArray kAcct1 = "1002333444551  ", kAcct2 = "1002333444552  ", kAcct3 = "1002333444553  ";
// Line amounts of 11 digits: 10,000 + 20,000 + 30,000 make the 60,000 that every trailer states.
const QByteArray kWon1 = "00000010000", kWon2 = "00000020000", kWon3 = "00000030000";

// 80-byte default: bank 26, institution 03, batch 00017.
QByteArray default80Header(const QByteArray& kigwan = "03", const QByteArray& id = "00017") {
  return Rec({{"S", 1}, {"A", 1}, {"A", 1}, {kCor, 10}, {"26", 2}, {"261210", 6}, {"261210", 6},
              {"100200300400   ", 15}, {Sp(8), 8}, {"1", 1}, {"1", 1}, {"2", 1}, {Sp(4), 4}, {"VELTA ", 6},
              {kigwan, 2}, {id, 5}, {Sp(8), 8}});
}
QByteArray default80Line(const QByteArray& acct, const QByteArray& won, const QByteArray& flag, const QByteArray& code,
                         const QByteArray& miWon10, const QByteArray& id10) {
  return Rec({{"D", 1}, {"20", 2}, {acct, 15}, {"10", 2}, {won, 11}, {"10", 2}, {flag, 1}, {code, 4},
              {miWon10, 10}, {"8001011234567 ", 14}, {id10, 10}, {cp("급여"), 4}, {Sp(2), 2}});
}
// Trailer "E": the record count (5: header, three lines, trailer), then the line count and amount,
// the accepted count and amount (2, 40,000) and the refused count and amount (1, 20,000). The
// total amount is at offset 15, 13 bytes wide.
QByteArray default80Trailer(const QByteArray& tot, const QByteArray& totWon) {
  return Rec({{"E", 1}, {"0000005", 7}, {tot, 7}, {totWon, 13}, {"0000002", 7}, {"0000000040000", 13},
              {"0000001", 7}, {"0000000020000", 13}, {Sp(8), 8}, {Sp(2), 2}});
}
QByteArray default80File() {
  return default80Header() + default80Line(kAcct1, kWon1, "Y", "0000", "0000000000", "0000000001") +
         default80Line(kAcct2, kWon2, "N", "0001", "0000020000", "0000000002") +
         default80Line(kAcct3, kWon3, "Y", "0000", "0000000000", "0000000003") +
         default80Trailer("0000003", "0000000060000");
}

// 100-byte standard: institution 09, batch 000017.
QByteArray standard100File() {
  // Records of 98 bytes plus two, with eight-digit dates and an eleven-digit unpaid amount. The
  // nine-digit line number is at offset 89, and the text, Jumin and NapbuNo fields are what a
  // created line takes in.
  auto header = Rec({{"S", 1}, {"A", 1}, {"A", 1}, {"Y", 1}, {kCor, 10}, {"32", 2}, {"20261210", 8},
                     {"20261210", 8}, {"100200300400   ", 15}, {Sp(8), 8}, {"1", 1}, {"1", 1}, {"2", 1},
                     {Sp(6), 6}, {"VELTA ", 6}, {"09", 2}, {"000017", 6}, {Sp(20), 20}});
  auto line = [](const QByteArray& acct, const QByteArray& won, const QByteArray& flag, const QByteArray& code,
                 const QByteArray& miWon11, const QByteArray& id9) {
    return Rec({{"D", 1}, {"20", 2}, {acct, 15}, {"10", 2}, {won, 11}, {"10", 2}, {flag, 1}, {code, 4},
                {miWon11, 11}, {cp("급여이체  "), 10}, {" ", 1}, {"8001011234567", 13}, {"NAPBU-01        ", 16},
                {id9, 9}});
  };
  auto trailer = Rec({{"E", 1}, {"0000005", 7}, {"0000003", 7}, {"0000000060000", 13}, {"0000002", 7},
                      {"0000000040000", 13}, {"0000001", 7}, {"0000000020000", 13}, {Sp(30), 30}});
  return header + line(kAcct1, kWon1, "Y", "0000", "00000000000", "000000001") +
         line(kAcct2, kWon2, "N", "0001", "00000020000", "000000002") +
         line(kAcct3, kWon3, "Y", "0000", "00000000000", "000000003") + trailer;
}

// Banks 20/22/24: institution 04, batch 00017.
QByteArray bank20File() {
  // The batch number follows eight blank bytes at offset 73, and each line carries a six-digit
  // line number at offset 72. The trailer has one field more than the default form.
  auto header = Rec({{"S", 1}, {"A", 1}, {"A", 1}, {kCor, 10}, {"20", 2}, {"261210", 6}, {"261210", 6},
                     {"100200300400   ", 15}, {Sp(8), 8}, {"1", 1}, {"1", 1}, {"2", 1}, {Sp(4), 4}, {"VELTA ", 6},
                     {Sp(8), 8}, {"04", 2}, {"00017", 5}});
  auto line = [](const QByteArray& acct, const QByteArray& won, const QByteArray& flag, const QByteArray& code,
                 const QByteArray& miWon10, const QByteArray& id6) {
    return Rec({{"D", 1}, {"20", 2}, {acct, 15}, {"10", 2}, {won, 11}, {"10", 2}, {flag, 1}, {code, 4},
                {miWon10, 10}, {Sp(10), 10}, {"8001011234567 ", 14}, {id6, 6}});
  };
  auto trailer = Rec({{"E", 1}, {"0000005", 7}, {"0000003", 7}, {"0000000060000", 13}, {"0000002", 7},
                      {"0000000040000", 13}, {"0000001", 7}, {"0000000020000", 13}, {"000123", 6}, {Sp(4), 4}});
  return header + line(kAcct1, kWon1, "Y", "0000", "0000000000", "000001") +
         line(kAcct2, kWon2, "N", "0001", "0000020000", "000002") +
         line(kAcct3, kWon3, "Y", "0000", "0000000000", "000003") + trailer;
}

// Bank 04: institution 06, batch 00017; the refusal counted in the second
// failure field.
QByteArray bank04File() {
  // Eight-digit dates, with four blank bytes before the institution and batch. The lines carry no
  // line number, so a created batch numbers them 1, 2, 3.
  auto header = Rec({{"S", 1}, {"A", 1}, {"A", 1}, {kCor, 10}, {"04", 2}, {"20261210", 8}, {"20261210", 8},
                     {"100200300400   ", 15}, {Sp(8), 8}, {"1", 1}, {"1", 1}, {"2", 1}, {Sp(4), 4},
                     {"VELTA ", 6}, {Sp(4), 4}, {"06", 2}, {"00017", 5}});
  auto line = [](const QByteArray& acct, const QByteArray& won, const QByteArray& flag, const QByteArray& code,
                 const QByteArray& miWon10) {
    return Rec({{"D", 1}, {"20", 2}, {acct, 15}, {"0", 1}, {won, 11}, {flag, 1}, {code, 4}, {miWon10, 10},
                {"8001011234567", 13}, {"NAPBU-01        ", 16}, {cp("급여"), 4}});
  };
  // Five-digit counts and eleven-digit amounts: total 3/60,000, accepted 2/40,000, first failure
  // pair 0/0, second failure pair 1/20,000.
  auto trailer = Rec({{"E", 1}, {"0000005", 7}, {"00003", 5}, {"00000060000", 11}, {"00002", 5},
                      {"00000040000", 11}, {"00000", 5}, {"00000000000", 11}, {"00001", 5}, {"00000020000", 11},
                      {Sp(6), 6}});
  return header + line(kAcct1, kWon1, "Y", "0000", "0000000000") +
         line(kAcct2, kWon2, "N", "0001", "0000020000") + line(kAcct3, kWon3, "Y", "0000", "0000000000") + trailer;
}

// Bank 05: institution 07, batch 00017; lines found by content only, so the
// line numbers in the file are left zero.
QByteArray bank05File() {
  // Kind letters C instead of A, and an eight-byte text before the institution and batch number.
  auto header = Rec({{"S", 1}, {"C", 1}, {"C", 1}, {kCor, 10}, {"05", 2}, {"261210", 6}, {"261210", 6},
                     {"100200300400   ", 15}, {Sp(8), 8}, {"1", 1}, {"1", 1}, {"2", 1}, {Sp(4), 4}, {"VELTA ", 6},
                     {"SALARY  ", 8}, {"07", 2}, {"00017", 5}});
  return header + default80Line(kAcct1, kWon1, "Y", "0000", "0000000000", "0000000000") +
         default80Line(kAcct2, kWon2, "N", "0001", "0000020000", "0000000000") +
         default80Line(kAcct3, kWon3, "Y", "0000", "0000000000", "0000000000") +
         default80Trailer("0000003", "0000000060000");
}

// Bank 21 plain: institution 05, batch 000017 at 43-50.
QByteArray bank21PlainFile() {
  // The institution and batch number follow the account field of the header, ahead of the three
  // flag bytes.
  auto header = Rec({{"S", 1}, {" ", 1}, {"A", 1}, {kCor, 10}, {"21", 2}, {"261210", 6}, {"261210", 6},
                     {"100200300400   ", 15}, {"05", 2}, {"000017", 6}, {"1", 1}, {"1", 1}, {"2", 1}, {Sp(4), 4},
                     {Sp(21), 21}});
  return header + default80Line(kAcct1, kWon1, "Y", "0000", "0000000000", "0000000001") +
         default80Line(kAcct2, kWon2, "N", "0001", "0000020000", "0000000002") +
         default80Line(kAcct3, kWon3, "Y", "0000", "0000000000", "0000000003") +
         default80Trailer("0000003", "0000000060000");
}

// Header of one group in a grouped file. Each group names its own batch in id6. A line the batch
// does not hold takes kind as its CodeD, "2" giving "02" in the grouped test.
QByteArray bank21GroupedHeader(const QByteArray& id6, const QByteArray& kind) {
  return Rec({{"S", 1}, {"Y", 1}, {Sp(2), 2}, {"C1234567", 8}, {"21", 2}, {"20261210", 8}, {"20261210", 8},
              {"100200300400   ", 15}, {"1", 1}, {kind, 1}, {Sp(23), 23}, {"05", 2}, {id6, 6}});
}
// Grouped data record: no code-D or date fields, an eleven-digit unpaid amount and a five-digit
// line number at offset 73.
QByteArray bank21GroupedLine(const QByteArray& acct, const QByteArray& won, const QByteArray& flag,
                             const QByteArray& code, const QByteArray& miWon11, const QByteArray& id5) {
  return Rec({{"D", 1}, {"20", 2}, {acct, 15}, {won, 11}, {flag, 1}, {code, 4}, {miWon11, 11},
              {cp("급여        "), 12}, {" ", 1}, {"8001011234567  ", 15}, {id5, 5}});
}
// The grouped trailer carries no figures; in the grouped test, batch 18's totals are the sums of
// its group's lines.
QByteArray bank21GroupedTrailer() { return Rec({{"E", 1}, {Sp(77), 77}}); }
QByteArray bank21GroupedFile() {
  return bank21GroupedHeader("000017", "1") +
         bank21GroupedLine(kAcct1, kWon1, "Y", "0000", "00000000000", "00001") +
         bank21GroupedLine(kAcct2, kWon2, "N", "0001", "00000020000", "00002") +
         bank21GroupedLine(kAcct3, kWon3, "Y", "0000", "00000000000", "00003") + bank21GroupedTrailer();
}

// One result form: the institution and bank it belongs to, the file name it arrives under, and the
// builder of its bytes.
struct FormCase {
  const char* name;
  int kigwanId;
  const char* bank;
  const char* recvName;
  QByteArray (*file)();
};

// Bank 21 appears twice under the same institution and file name, once plain and once grouped, so
// only the bytes distinguish the two.
const FormCase kForms[] = {
    {"default80", 3, "26", "FR026", default80File},
    {"standard100", 9, "32", "FR100", standard100File},
    {"bank20", 4, "20", "FR020", bank20File},
    {"bank04", 6, "04", "FR004", bank04File},
    {"bank05", 7, "05", "FR005", bank05File},
    {"bank21plain", 5, "21", "FR021", bank21PlainFile},
    {"bank21grouped", 5, "21", "FR021", bank21GroupedFile},
};

class TransferResultTest : public RecvTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(TransferResultTest, SetsStatesCodesAndTotalsOfTheSentBatch) {
  const FormCase& c = GetParam();
  // Fixed clock: RecvDate must be 2026-12-11, and the archived copy is named with 20261211093005.
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
  institution(c.kigwanId, c.bank, c.recvName, QStringLiteral("급여 기관"));
  sentBatch(17, c.kigwanId, c.bank);
  put(QString::fromLatin1(c.recvName), c.file());

  const RecvRunSummary s = run();
  EXPECT_EQ(s.applied, 1);
  EXPECT_EQ(s.kept, 0);
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();

  for (int id : {1, 3}) {
    const LineRow l = line(17, id);
    EXPECT_EQ(l.codeG, QStringLiteral("Y")) << id;
    EXPECT_EQ(l.codeH, QStringLiteral("0000")) << id;
    EXPECT_EQ(l.miWon, 0) << id;
    EXPECT_EQ(l.state, 3) << id;
  }
  const LineRow refused = line(17, 2);
  EXPECT_EQ(refused.codeG, QStringLiteral("N"));
  EXPECT_EQ(refused.codeH, QStringLiteral("0001"));
  EXPECT_EQ(refused.miWon, 20000);
  EXPECT_EQ(refused.state, 3);
  // The answers update the three stored lines, and none is appended.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = 17")).toInt(), 3);

  // State 3, the file's count and amount, accepted and refused pairs, then the sent count and
  // amount, which here equal the file's.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 3, 60000, 2, 40000, 1, 20000, 3, 60000}));
  EXPECT_EQ(scalar(QStringLiteral("SELECT RecvDate FROM Trans WHERE ID = 17")).toString(), QStringLiteral("2026-12-11"));

  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("급여 기관"));
  EXPECT_EQ(report_.rows[0].InfoName, QString::fromLatin1(c.recvName));
  EXPECT_EQ(report_.rows[0].Kind, 1);
  EXPECT_EQ(report_.rows[0].Count, 3);

  EXPECT_FALSE(inRecv(QString::fromLatin1(c.recvName)));
  // The file moves to the archive with the clock's timestamp appended to its name.
  EXPECT_EQ(archived(), QStringList{QString::fromLatin1(c.recvName) + QStringLiteral("_20261211093005")});
}

// Each test is named after its case, so a failure names its form.
INSTANTIATE_TEST_SUITE_P(Forms, TransferResultTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The bank answers a batch sent from here line by line, by the numbers the
// lines went with: a number the batch does not have refuses the file. A
// batch made from an earlier answer takes the line with every field of it.
TEST_F(RecvTest, Standard100LineNumberTheBatchDoesNotHave) {
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
  for (const bool sentFromHere : {true, false}) {
    SCOPED_TRACE(sentFromHere ? "sent from here" : "made from an earlier answer");
    // Each pass starts from empty tables and a fresh receive folder with its Old subfolder, so the
    // file kept by the first pass is not read in the second.
    for (const char* t : {"KiGwan", "Trans", "TranSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    QDir(recvDir_).removeRecursively();
    QDir().mkpath(recvDir_ + QStringLiteral("Old"));
    institution(9, "32", "FR100", QStringLiteral("급여 기관"));
    sentBatch(17, 9, "32", 2, 2);
    if (!sentFromHere) sql(QStringLiteral("UPDATE Trans SET Comment = '수신시 생성' WHERE ID = 17"));
    const QString before = snapshot();
    put(QStringLiteral("FR100"), standard100File());
    run();
    if (sentFromHere) {
      ASSERT_EQ(report_.refused.size(), 1);
      EXPECT_TRUE(report_.refused[0].contains(QStringLiteral("레코드 4: 의뢰번호 17의 이체 의뢰에는 거래인 번호 3이(가) 없습니다")))
          << report_.refused[0].toStdString();
      EXPECT_TRUE(inRecv(QStringLiteral("FR100")));
      EXPECT_EQ(snapshot(), before);
      continue;
    }
    EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
    QSqlQuery q = sql(QStringLiteral("SELECT BankId, BankNo, CodeD, TrsWon, TrsDate, CodeG, CodeH, MiWon, Ninja, Jumin, "
                                     "NapbuNo, State, RecvDate FROM TranSub WHERE TransID = 17 AND ID = 3"));
    ASSERT_TRUE(q.next());
    QStringList got;
    // Trimmed, so the padding of the fixed-width fields does not count.
    for (int i = 0; i < 13; ++i) got << q.value(i).toString().trimmed();
    EXPECT_EQ(got, (QStringList{"20", "1002-333-444553", "10", "30000", "10", "Y", "0000", "0", "급여이체",
                                "8001011234567", "NAPBU-01", "3", "2026-12-11"}));
    // The found lines keep their own receive date.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT RecvDate FROM TranSub WHERE TransID = 17 AND ID = 1")).toString().isEmpty());
    EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0001"));
  }
}

// Damaged files: each changes nothing, is named in red with its reason and
// stays for the next run.
struct BadCase {
  // A damaged variant of the default80 file, with a part of the refusal text it must produce.
  const char* name;
  QByteArray (*file)();
  const char* reason;  // a part of the text shown
};

// Truncated is 30 bytes short of five records; no trailer keeps four records; line before header
// drops the header; unknown institution names 44, which no institution has.
const BadCase kBad[] = {
    {"truncated", []() -> QByteArray { return default80File().chopped(30); }, "짧습니다"},
    {"no trailer", []() -> QByteArray { return default80File().left(4 * 80); }, "끝 레코드(E)가 없습니다"},
    {"short record",
     []() -> QByteArray {
       QByteArray f = default80File();
       return f.remove(100, 1).append(' ');
     },
     "길이가 78바이트가 아닙니다"},
    {"line before header", []() -> QByteArray { return default80File().mid(80); }, "시작 레코드(S) 없이"},
    {"total count disagrees",
     []() -> QByteArray {
       // Header, one line, and a trailer that still counts three lines.
       return default80Header() + default80Line(kAcct1, kWon1, "Y", "0000", "0000000000", "0000000001") +
              default80Trailer("0000003", "0000000060000");
     },
     "총 건수 3와 자료 레코드 1건이 다릅니다"},
    {"total amount disagrees",
     []() -> QByteArray {
       QByteArray f = default80File();
       // Offset 3*80+20 is the amount of the third data line: 30,000 becomes 31,000, so the lines
       // add up to 61,000 against the trailer's 60,000.
       return f.replace(3 * 80 + 20, 11, "00000031000");
     },
     "총 금액 60000와 자료 금액 합계 61000이 다릅니다"},
    {"not cp949",
     []() -> QByteArray {
       QByteArray f = default80File();
       // 0xFF at offset 72 of the first data line, in its text field, is not a CP949 lead byte.
       f[80 + 72] = char(0xFF);
       return f;
     },
     "CP949"},
    {"unknown institution", []() -> QByteArray { return default80Header("44", "00017") + default80File().mid(80); }, "기관번호 44"},
    // N(13): an exponent read as a number once let a forged total through.
    {"amount with an exponent",
     []() -> QByteArray {
       QByteArray f = default80File();
       // Offset 4*80+15 is the trailer's total amount. Read as a floating number, these bytes
       // equal 60,000, the lines' real sum, so only a check of each character refuses them.
       return f.replace(4 * 80 + 15, 13, "00000006e+004");
     },
     "16번째 바이트부터 13바이트 '00000006e+004'이(가) 금액이 아닙니다"},
    {"signed amount",
     []() -> QByteArray {
       QByteArray f = default80File();
       return f.replace(80 + 20, 11, "-0000010000");
     },
     "금액이 아닙니다"},
};

class BadResultTest : public RecvTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadResultTest, ChangesNothingIsReportedAndStays) {
  const BadCase& c = GetParam();
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "26");
  put(QStringLiteral("FR026"), c.file());
  const QString before = snapshot();

  const RecvRunSummary s = run();
  EXPECT_EQ(s.kept, 1);
  EXPECT_EQ(s.applied, 0);
  EXPECT_EQ(snapshot(), before);
  // Only the red row of the refused file, under the institution that names it.
  ASSERT_EQ(report_.rows.size(), 1u);
  // The one report row is of the not-processed kind and still carries the institution's name.
  EXPECT_EQ(report_.rows[0].Kind, kRecvInfoNotProcessed);
  EXPECT_FALSE(report_.rows[0].KiGwanName.isEmpty());
  ASSERT_EQ(report_.refused.size(), 1);
  EXPECT_TRUE(report_.refused.first().startsWith(QStringLiteral("FR026: "))) << report_.refused.first().toStdString();
  EXPECT_TRUE(report_.refused.first().contains(QString::fromUtf8(c.reason))) << report_.refused.first().toStdString();
  ASSERT_FALSE(report_.errors.isEmpty());
  // The last error line is the summary that processing failed.
  EXPECT_TRUE(report_.errors.last().startsWith(QStringLiteral("수신 자료 처리 실패.")));
  EXPECT_TRUE(inRecv(QStringLiteral("FR026")));
  // A refused file is not archived.
  EXPECT_TRUE(archived().isEmpty());
}

// gtest takes only letters, digits and underscores in parameter names, so spaces become
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, BadResultTest, ::testing::ValuesIn(kBad), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
});

// The file with the line numbers of its data records replaced.
QByteArray withLineIds(QByteArray file, int recordLength, int pos, std::initializer_list<const char*> ids) {
  // Starts at 1 to skip the header record; records are recordLength bytes plus two, and pos counts
  // from 1. Example: default80 with pos 63 writes the first id at 1*80+62 = 142, the line-number
  // field of the first data line. Each id must be exactly as wide as its field.
  int r = 1;
  for (const char* id : ids) {
    const int width = int(qstrlen(id));
    file.replace(r * (recordLength + 2) + pos - 1, width, id);
    ++r;
  }
  return file;
}

// A result for a batch the database does not hold (sent from another
// installation, or from before a restore) is kept: the batch and its lines
// are created from the file. Where lines are created in the file's order
// they are numbered 1, 2, 3; where they carry their own numbers they keep
// them. The same file for a batch held but never sent is refused.
struct CreatedCase {
  const char* name;
  int kigwanId;
  const char* bank;
  const char* recvName;
  QByteArray (*file)();
  std::vector<int> lineIds;  // of the created lines, in the file's order
};

// default80 and bank21plain carry numbers 7-9 and 4-6 yet get 1, 2, 3. standard100, bank20 and
// bank21grouped keep 21-23, 31-33 and 41-43. bank04 has no number field and bank05 has zeros, so
// both count from 1.
const CreatedCase kCreated[] = {
    {"default80", 3, "26", "FR026",
     [] { return withLineIds(default80File(), 78, 63, {"0000000007", "0000000008", "0000000009"}); }, {1, 2, 3}},
    {"standard100", 9, "32", "FR100",
     [] { return withLineIds(standard100File(), 98, 90, {"000000021", "000000022", "000000023"}); }, {21, 22, 23}},
    {"bank20", 4, "20", "FR020", [] { return withLineIds(bank20File(), 78, 73, {"000031", "000032", "000033"}); },
     {31, 32, 33}},
    {"bank04", 6, "04", "FR004", bank04File, {1, 2, 3}},
    {"bank05", 7, "05", "FR005", bank05File, {1, 2, 3}},
    {"bank21plain", 5, "21", "FR021",
     [] { return withLineIds(bank21PlainFile(), 78, 63, {"0000000004", "0000000005", "0000000006"}); }, {1, 2, 3}},
    {"bank21grouped", 5, "21", "FR021", [] { return withLineIds(bank21GroupedFile(), 78, 74, {"00041", "00042", "00043"}); },
     {41, 42, 43}},
};

class CreatedOnReceiptTest : public RecvTest, public ::testing::WithParamInterface<CreatedCase> {};

TEST_P(CreatedOnReceiptTest, UnheldBatchIsCreatedAndAnUnsentOneRefused) {
  const CreatedCase& c = GetParam();
  ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
  institution(c.kigwanId, c.bank, c.recvName, QStringLiteral("급여 기관"));
  const QString name = QString::fromLatin1(c.recvName);

  // Held but waiting to be sent: not the batch this answers.
  sentBatch(17, c.kigwanId, c.bank, /*state=*/1);
  put(name, c.file());
  const QString before = snapshot();
  // The state-1 batch 17 has the batch number the file names, yet the file is refused and kept.
  RecvRunSummary s = run();
  EXPECT_EQ(s.kept, 1);
  EXPECT_EQ(snapshot(), before);
  ASSERT_EQ(report_.refused.size(), 1);
  EXPECT_TRUE(report_.refused[0].contains(QStringLiteral("송신된 의뢰가 아닙니다 (상태 송신대기)")))
      << report_.refused[0].toStdString();
  EXPECT_TRUE(inRecv(name));

  // Not held at all: created.
  sql(QStringLiteral("DELETE FROM TranSub"));
  sql(QStringLiteral("DELETE FROM Trans"));
  // The kept file is read again without a new put; with no batch 17 left, the batch is created.
  s = run();
  EXPECT_EQ(s.applied, 1);
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  QSqlQuery b = sql(QStringLiteral("SELECT ID, KiGwanID, State, Comment, SendName, RecvName, CorCode, BankID FROM Trans"));
  ASSERT_TRUE(b.next());
  EXPECT_EQ(b.value(0).toInt(), 17);
  EXPECT_EQ(b.value(1).toInt(), c.kigwanId);
  EXPECT_EQ(b.value(2).toInt(), 3);
  EXPECT_EQ(b.value(3).toString(), QStringLiteral("수신시 생성"));
  // The institution's own values stand over what the bank echoed.
  EXPECT_EQ(b.value(4).toString(), QStringLiteral("FS%1").arg(c.kigwanId, 4, 10, QLatin1Char('0')));
  EXPECT_EQ(b.value(5).toString(), name);
  EXPECT_EQ(b.value(6).toString(), QStringLiteral("C123456789"));
  EXPECT_EQ(b.value(7).toString(), QString::fromLatin1(c.bank));
  EXPECT_FALSE(b.next());
  // Totals and sent figures both come from the file.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 3, 60000, 2, 40000, 1, 20000, 3, 60000}));

  QSqlQuery l = sql(QStringLiteral("SELECT ID, TrsWon, CodeG, CodeH, MiWon, State, RecvDate, BankNo FROM TranSub "
                                   "WHERE TransID = 17 ORDER BY TrsWon"));
  std::vector<int> ids;
  while (l.next()) {
    ids.push_back(l.value(0).toInt());
    const bool refused = l.value(1).toLongLong() == 20000;
    EXPECT_EQ(l.value(2).toString(), refused ? QStringLiteral("N") : QStringLiteral("Y"));
    EXPECT_EQ(l.value(3).toString(), refused ? QStringLiteral("0001") : QStringLiteral("0000"));
    EXPECT_EQ(l.value(4).toLongLong(), refused ? 20000 : 0);
    EXPECT_EQ(l.value(5).toInt(), 3);
    EXPECT_EQ(l.value(6).toString(), QStringLiteral("2026-12-11"));
    EXPECT_TRUE(l.value(7).toString().startsWith(QStringLiteral("1002"))) << l.value(7).toString().toStdString();
  }
  EXPECT_EQ(ids, c.lineIds);
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("급여 기관"));
  EXPECT_EQ(report_.rows[0].Count, 3);
  EXPECT_FALSE(inRecv(name));

  // Fetched again, the answer finds the batch it created: nothing doubles.
  put(name, c.file());
  EXPECT_EQ(run().applied, 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Trans")).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Forms, CreatedOnReceiptTest, ::testing::ValuesIn(kCreated),
                         [](const auto& info) { return std::string(info.param.name); });

// Blank identifiers and no batch of that content: the batch is created
// under the institution of the bank and company code, with a new key and
// the transfer date the match used.
TEST_F(RecvTest, UnmatchedContentCreatesTheBatchUnderANewKey) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  // Blank institution and batch number, and the six-byte transfer date at offset 15 zeroed.
  put(QStringLiteral("FR026"), default80Header("  ", "     ").replace(15, 6, "000000") + default80File().mid(80));
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  QSqlQuery b = sql(QStringLiteral("SELECT ID, KiGwanID, TrsDate, Comment FROM Trans"));
  ASSERT_TRUE(b.next());
  // The created batch takes the key the key generator handed out last.
  EXPECT_EQ(b.value(0).toInt(), dm_->keyGen().lastKey());
  EXPECT_EQ(b.value(1).toInt(), 3);
  EXPECT_EQ(b.value(2).toString(), QStringLiteral("2026-12-10"));  // the end date: the transfer date was zeros
  EXPECT_EQ(b.value(3).toString(), QStringLiteral("수신시 생성"));
  EXPECT_FALSE(b.next());
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM TranSub ORDER BY ID)")).toString(),
            QStringLiteral("1,2,3"));

  // Found again by its content, not created twice.
  put(QStringLiteral("FR026"), default80Header("  ", "     ").replace(15, 6, "000000") + default80File().mid(80));
  run();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Trans")).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub")).toInt(), 3);
}

// The number the answer names belongs to another institution's batch: the
// created batch takes a new key, says so, and is found under the bank's
// number when the answer comes again.
TEST_F(RecvTest, CreatedBatchWhoseNumberIsTakenGetsANewKey) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  // Institution 8 shares bank 26 and holds batch 17; the file names institution 03 and batch 17.
  institution(8, "26", "FR099", QStringLiteral("다른 기관"), "OTHER");
  sentBatch(17, 8, "26");
  put(QStringLiteral("FR026"), default80File());
  run();
  const int key = dm_->keyGen().lastKey();
  // Batch 17 is taken, so the created batch has another key.
  ASSERT_NE(key, 17);
  EXPECT_EQ(scalar(QStringLiteral("SELECT KiGwanID FROM Trans WHERE ID = ?"), {key}).toInt(), 3);
  EXPECT_TRUE(scalar(QStringLiteral("SELECT Comment FROM Trans WHERE ID = ?"), {key}).toString().startsWith(
      QStringLiteral("수신시 생성")));
  EXPECT_EQ(totals(key), (std::vector<qint64>{3, 3, 60000, 2, 40000, 1, 20000, 3, 60000}));
  // The only error line is the notice of the new number; the file is not refused.
  ASSERT_EQ(report_.errors.size(), 1);
  EXPECT_TRUE(report_.errors[0].contains(QStringLiteral("의뢰번호 17은(는) 다른 자금이체 의뢰가 쓰고 있어")) &&
              report_.errors[0].contains(QStringLiteral("%1번으로 만들었습니다").arg(key)))
      << report_.errors[0].toStdString();
  // The other institution's batch is untouched.
  EXPECT_EQ(totals(17)[0], 2);

  put(QStringLiteral("FR026"), default80File());
  run();
  // The second fetch finds the created batch under the bank's number and reports nothing.
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Trans")).toInt(), 2);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = ?"), {key}).toInt(), 3);
}

TEST_F(RecvTest, TruncatedFileStaysAndIsProcessedOnceWhenWhole) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "26");
  put(QStringLiteral("FR026"), default80File().left(200));
  run();
  EXPECT_EQ(line(17, 1).state, 2);
  EXPECT_TRUE(inRecv(QStringLiteral("FR026")));

  put(QStringLiteral("FR026"), default80File());
  EXPECT_EQ(run().applied, 1);
  EXPECT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(totals(17)[0], 3);
  EXPECT_FALSE(inRecv(QStringLiteral("FR026")));
  EXPECT_EQ(archived().size(), 1);

  // Nothing is left to read a second time.
  EXPECT_EQ(run().applied, 0);
  // The report is rebuilt on each run, so the previous run's row does not remain.
  EXPECT_TRUE(report_.rows.empty());
}

TEST_F(RecvTest, UnreadableBatchNumberRefusesTheFile) {
  institution(4, "20", "FR020", QStringLiteral("급여 기관"));
  sentBatch(17, 4, "20");
  // Offset 73 is the bank20 header's batch number; the message counts bytes from 1, hence byte 74.
  put(QStringLiteral("FR020"), bank20File().replace(73, 5, "00A17"));
  run();
  // Batch 17 stays in state 2.
  EXPECT_EQ(totals(17)[0], 2);
  ASSERT_FALSE(report_.refused.isEmpty());
  EXPECT_TRUE(report_.refused.first().contains(QStringLiteral("74번째 바이트부터 5바이트 '00A17'이(가) 숫자가 아닙니다")))
      << report_.refused.first().toStdString();
  EXPECT_TRUE(inRecv(QStringLiteral("FR020")));
}

// A record of an unknown kind between the data records is passed over and
// reported; the rest of the file is applied, its totals still checked.
TEST_F(RecvTest, ARecordOfAnUnknownKindIsSkippedAndReported) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "26");
  const QByteArray f = default80File();
  // A record of kind X, padded to 78 bytes.
  const QByteArray odd = Rec({{"X", 1}, {Sp(77), 77}});
  put(QStringLiteral("FR026"), f.left(2 * 80) + odd + f.mid(2 * 80));
  const RecvRunSummary s = run();
  EXPECT_EQ(s.applied, 1);
  EXPECT_EQ(s.kept, 0);
  EXPECT_EQ(totals(17)[0], 3);
  EXPECT_FALSE(report_.errors.filter(QStringLiteral("FR026: 레코드 3의 구분 'X'은(는) 결과 파일의 레코드가 아니어서 건너뛰었습니다")).isEmpty())
      << report_.errors.join(QLatin1Char('|')).toStdString();
  // A skipped record that was a data record shows in the totals' check.
  put(QStringLiteral("FR026"), f.left(80) + odd + f.mid(2 * 80));
  EXPECT_EQ(run().kept, 1);
}

// The file named by one institution may not write into the batches of
// another, even one the company also has.
TEST_F(RecvTest, AHeaderOfAnotherInstitutionThanTheFilesIsRefused) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  institution(5, "26", "FR031", QStringLiteral("다른 기관"));
  sentBatch(17, 5, "26");
  // FR026 belongs to institution 3, but the header names 05, the institution that holds batch 17
  // at the same bank.
  put(QStringLiteral("FR026"), default80Header("05", "00017") + default80File().mid(80));
  const QString before = snapshot();
  const RecvRunSummary s = run();
  EXPECT_EQ(s.kept, 1);
  EXPECT_EQ(snapshot(), before);
  ASSERT_EQ(report_.refused.size(), 1);
  EXPECT_TRUE(report_.refused[0].contains(QStringLiteral("기관번호 5의 자료는 이 파일(FR026)을 받는 기관의 자료가 아닙니다")))
      << report_.refused[0].toStdString();
}

TEST_F(RecvTest, OnlyASentBatchTakesAnAnswer) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  // State 1: waiting to be sent.
  sentBatch(17, 3, "26", /*state=*/1);
  put(QStringLiteral("FR026"), default80File());
  run();
  EXPECT_EQ(totals(17)[0], 1);
  EXPECT_EQ(line(17, 2).state, 1);
  ASSERT_FALSE(report_.refused.isEmpty());
  EXPECT_TRUE(report_.refused.first().contains(QStringLiteral("송신된 의뢰가 아닙니다 (상태 송신대기)")))
      << report_.refused.first().toStdString();
  EXPECT_TRUE(inRecv(QStringLiteral("FR026")));
}

TEST_F(RecvTest, AReceivedBatchTakesItsAnswerAgainWithoutDoubling) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  // Sent with three lines and a sent count of 5, which receiving must not replace with the file's
  // 3.
  sentBatch(17, 3, "26", 2, 3, /*txTotCnt=*/5);
  put(QStringLiteral("FR026"), default80File());
  run();
  // The same file a second time: it finds the lines the first pass answered.
  put(QStringLiteral("FR026"), default80File());
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Trans")).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub")).toInt(), 3);
  // The counts sent stay as they were: they were not 0.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 3, 60000, 2, 40000, 1, 20000, 5, 5000}));
}

TEST_F(RecvTest, BlankIdentifiersFindTheBatchByContent) {
  institution(3, "26", "FR026", QStringLiteral("급여 기관"));
  sentBatch(17, 3, "26");
  // Institution and batch number blank in the header.
  QByteArray file = default80Header("  ", "     ") + default80File().mid(80);
  // Line numbers blank too: the lines are found by bank, account and amount.
  for (int r = 1; r <= 3; ++r) file.replace(r * 80 + 62, 10, Sp(10));
  put(QStringLiteral("FR026"), file);
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(totals(17)[0], 3);
  EXPECT_EQ(line(17, 2).codeH, QStringLiteral("0001"));
  // The refused line was stamped with a receive date.
  EXPECT_EQ(scalar(QStringLiteral("SELECT RecvDate IS NOT NULL FROM TranSub WHERE TransID = 17 AND ID = 2")).toInt(), 1);
}

TEST_F(RecvTest, ContentMatchTakesTheFirstWaitingLineAndReportsWhatMatchesNothing) {
  institution(7, "05", "FR005", QStringLiteral("급여 기관"));
  // Batch 17 as sent, with no lines of its own; the two twins are inserted next.
  sentBatch(17, 7, "05", 2, 0);
  // Two stored lines with the same account and amount.
  for (int id : {1, 2})
    sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, TrsWon, State) VALUES (17, ?, '20', "
                       "'1002-333-444551', 10000, 2)"),
        {id});
  const QByteArray header = bank05File().left(80);
  put(QStringLiteral("FR005"),
      header + default80Line(kAcct1, kWon1, "N", "0002", "0000010000", "0000000000") +
          default80Line(kAcct2, kWon2, "Y", "0000", "0000000000", "0000000000") +
          Rec({{"E", 1}, {"0000004", 7}, {"0000002", 7}, {"0000000030000", 13}, {"0000001", 7},
               {"0000000020000", 13}, {"0000001", 7}, {"0000000010000", 13}, {Sp(10), 10}}));
  run();
  EXPECT_EQ(line(17, 1).codeH, QStringLiteral("0002"));
  EXPECT_EQ(line(17, 2).state, 2);
  // The result that matched nothing is named in a red row of its own and in the log.
  const QString named = QStringLiteral("레코드 3: 은행 20, 계좌 1002333444552, 금액 20000");
  ASSERT_EQ(report_.unmatched.size(), 1);
  EXPECT_TRUE(report_.unmatched[0].startsWith(QStringLiteral("FR005: ") + named)) << report_.unmatched[0].toStdString();
  // Two rows: the batch's row and the red row of the unmatched result.
  EXPECT_EQ(report_.rows.size(), 2u);
  EXPECT_TRUE(logText().contains(QStringLiteral("FR005: ") + named));
  // The line still waiting shows in the batch's figures.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TranSub WHERE TransID = 17 AND State = 2")).toInt(), 1);

  // Fetched again: the result line 1 took already is no mismatch.
  sql(QStringLiteral("DELETE FROM TranSub WHERE TransID = 17 AND ID = 2"));
  // The archived copy is put back under its own name to be read again.
  QFile::copy(recvDir_ + QStringLiteral("Old/") + archived().first(), recvDir_ + QStringLiteral("FR005"));
  run();
  ASSERT_EQ(report_.unmatched.size(), 1);
  EXPECT_TRUE(report_.unmatched[0].contains(named)) << report_.unmatched[0].toStdString();
  EXPECT_EQ(line(17, 1).codeH, QStringLiteral("0002"));
}

// Two stored lines with the same account and amount, answered by number and
// by content in turns: a line that a result took by its number is not taken
// again by a result found by content, whichever came first.
struct TwinCase {
  const char* name;
  std::vector<const char*> ids;    // line number of each result, blank: found by content
  std::vector<const char*> codes;  // its error code ("0000" accepted)
  std::vector<const char*> expected;  // CodeH of lines 1 and 2 afterwards, "" still waiting
};

const TwinCase kTwins[] = {
    {"by number, then by content", {"0000000001", "          "}, {"0001", "0000"}, {"0001", "0000"}},
    {"by content, then by number", {"          ", "0000000001"}, {"0000", "0001"}, {"0001", ""}},
    {"by content, by number of the other twin, by content again",
     {"          ", "0000000002", "          "}, {"0001", "0000", "0009"}, {"0001", "0000"}},
};

TEST_F(RecvTest, TwinLinesAreTakenOnceWhetherFoundByNumberOrByContent) {
  for (const TwinCase& c : kTwins) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty tables, with institution 3 and batch 17 holding the two twins.
    sql(QStringLiteral("DELETE FROM TranSub"));
    sql(QStringLiteral("DELETE FROM Trans"));
    sql(QStringLiteral("DELETE FROM KiGwan"));
    institution(3, "26", "FR026", QStringLiteral("급여 기관"));
    sentBatch(17, 3, "26", 2, 0);
    for (int id : {1, 2})
      sql(QStringLiteral("INSERT INTO TranSub (TransID, ID, BankId, BankNo, TrsWon, State) VALUES (17, ?, '20', "
                         "'1002-333-444551', 10000, 2)"),
          {id});
    QByteArray file = default80Header();
    int fail = 0;
    for (size_t i = 0; i < c.ids.size(); ++i) {
      // Only code 0000 counts as accepted; any other code is a refusal with its 10,000 as the
      // unpaid amount.
      const bool ok = QByteArray(c.codes[i]) == "0000";
      fail += ok ? 0 : 1;
      file += default80Line(kAcct1, kWon1, ok ? "Y" : "N", c.codes[i], ok ? "0000000000" : "0000010000", c.ids[i]);
    }
    const int n = int(c.ids.size());
    auto digits = [](qint64 v, int w) { return QByteArray::number(v).rightJustified(w, '0'); };
    // The trailer figures follow from the case: n+2 records and n lines of 10,000, split by fail.
    // For case 3, n = 3 and fail = 2, giving 5 records, 30,000, accepted 1 for 10,000 and refused
    // 2 for 20,000.
    file += Rec({{"E", 1}, {digits(n + 2, 7), 7}, {digits(n, 7), 7}, {digits(n * 10000, 13), 13},
                 {digits(n - fail, 7), 7}, {digits((n - fail) * 10000, 13), 13}, {digits(fail, 7), 7},
                 {digits(fail * 10000, 13), 13}, {Sp(8), 8}, {Sp(2), 2}});
    put(QStringLiteral("FR026"), file);
    run();
    EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
    for (int id : {1, 2}) {
      const QString want = QString::fromLatin1(c.expected[size_t(id - 1)]);
      EXPECT_EQ(line(17, id).codeH, want) << "line " << id;
      // An expected "" means the line is still waiting in state 2; any code means state 3.
      EXPECT_EQ(line(17, id).state, want.isEmpty() ? 2 : 3) << "line " << id;
    }
    // A result whose twin was taken is no mismatch: the line was answered.
    EXPECT_TRUE(report_.unmatched.isEmpty()) << report_.unmatched.join(QLatin1Char('\n')).toStdString();
  }
}

TEST_F(RecvTest, GroupedBank21FileReportsEachBatch) {
  institution(5, "21", "FR021", QStringLiteral("신한 급여"));
  sentBatch(17, 5, "21");
  // Batch 18 is sent with two lines.
  sentBatch(18, 5, "21", 2, 2);
  put(QStringLiteral("FR021"),
      bank21GroupedFile() + bank21GroupedHeader("000018", "2") +
          bank21GroupedLine(kAcct1, kWon1, "Y", "0000", "00000000000", "00001") +
          // A line the batch does not hold is taken in with the group kind.
          bank21GroupedLine("123            ", kWon3, "N", "0003", "00000030000", "00007") + bank21GroupedTrailer());
  run();
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(report_.rows.size(), 2u);
  EXPECT_EQ(report_.rows[0].Count, 3);
  EXPECT_EQ(report_.rows[1].Count, 2);
  // Group 18 has two lines for 40,000: accepted 1 for 10,000 and refused 1 for 30,000.
  EXPECT_EQ(totals(18), (std::vector<qint64>{3, 2, 40000, 1, 10000, 1, 30000, 2, 40000}));
  QSqlQuery q = sql(QStringLiteral("SELECT BankNo, CodeD, TrsDate, Jumin, State FROM TranSub WHERE TransID = 18 AND ID = 7"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("123"));  // not a number the library accepts: as it stands
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("02"));
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("10"));
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("800101-1234567"));
  EXPECT_EQ(q.value(4).toInt(), 3);
}

TEST_F(RecvTest, Bank20LineMissingFromTheBatchIsTakenInUnderLoginBK02405) {
  // The login ID is published for this run and cleared right after it, before any assertion can
  // end the test.
  SetPublishedLoginID(QStringLiteral("BK02405"));
  institution(4, "20", "FR020", QStringLiteral("급여 기관"));
  sentBatch(17, 4, "20");
  // Send version 0 for bank 20, which the Jumin expectation below depends on.
  sql(QStringLiteral("UPDATE BankCode SET SENDVERSION = '0' WHERE ID = '20'"));
  // Code-table entry D/Z9, named with the text of the extra line; the line is stored with CodeD
  // Z9.
  sql(QStringLiteral("INSERT INTO FBCodes (BankID, Kind, ID, Name) VALUES ('20', 'D', 'Z9', ?)"), {QStringLiteral("급여이체")});
  const QByteArray file = bank20File();
  // A line the batch does not hold, number 9: account 12345, "UP" where other lines carry 10, date
  // 07, refused with code 0002 and 5,000 unpaid.
  const QByteArray extra = Rec({{"D", 1}, {"20", 2}, {"12345          ", 15}, {"UP", 2}, {"00000005000", 11},
                                {"07", 2}, {"N", 1}, {"0002", 4}, {"0000005000", 10}, {"7001012345678 ", 14},
                                {cp("급여이체  "), 10}, {"000009", 6}});
  const QByteArray trailer = Rec({{"E", 1}, {"0000006", 7}, {"0000004", 7}, {"0000000065000", 13}, {"0000002", 7},
                                  {"0000000040000", 13}, {"0000002", 7}, {"0000000025000", 13}, {Sp(10), 10}});
  // The bank20 header and its three lines, then the extra line, with the new trailer in place of
  // the old.
  put(QStringLiteral("FR020"), file.left(4 * 80) + extra + trailer);
  run();
  SetPublishedLoginID(QString());
  EXPECT_TRUE(report_.errors.isEmpty()) << report_.errors.join(QLatin1Char('\n')).toStdString();
  QSqlQuery q = sql(QStringLiteral("SELECT BankNo, CodeD, TrsDate, Jumin, NapbuNo, TrsWon, MiWon, State, RecvDate "
                                   "FROM TranSub WHERE TransID = 17 AND ID = 9"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("12345"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("Z9"));
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("07"));
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("7001012345678"));  // send version 0: the resident number
  EXPECT_EQ(q.value(4).toString(), QString());
  EXPECT_EQ(q.value(5).toLongLong(), 5000);
  EXPECT_EQ(q.value(6).toLongLong(), 5000);
  EXPECT_EQ(q.value(7).toInt(), 3);
  EXPECT_EQ(q.value(8).toString(), Today().toString(QStringLiteral("yyyy-MM-dd")));
  // The sent figures grow with the line taken in, to 4 lines and 65,000.
  EXPECT_EQ(totals(17), (std::vector<qint64>{3, 4, 65000, 2, 40000, 2, 25000, 4, 65000}));
}

TEST_F(RecvTest, FileNamedByTwoInstitutionsIsReadOnceUnderItsOwnInstitutionName) {
  institution(3, "26", "FR026", QStringLiteral("첫째 기관"));
  // Institution 8 has the same bank and the same file name, FR026.
  institution(8, "26", "FR026", QStringLiteral("둘째 기관"), "OTHER");
  institution(9, "32", "FR100", QStringLiteral("백바이트 기관"));
  sentBatch(17, 3, "26");
  put(QStringLiteral("FR026"), default80File());
  // A file that fails before its header names anyone: its row must not
  // carry the name of the file before it.
  put(QStringLiteral("FR100"), QByteArray("garbage\r\n"));
  run();
  ASSERT_EQ(report_.rows.size(), 2u);
  EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("첫째 기관"));
  EXPECT_EQ(report_.rows[1].KiGwanName, QStringLiteral("백바이트 기관"));
  EXPECT_EQ(report_.rows[1].Kind, kRecvInfoNotProcessed);
  EXPECT_EQ(totals(17)[3], 2);  // not counted twice
  EXPECT_EQ(report_.refused.filter(QStringLiteral("FR100")).size(), 1);
}

}  // namespace
