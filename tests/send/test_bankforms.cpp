// The send forms of banks 21, 03, 07 and the NACF, worked out by hand from
// their record tables.
#include <gtest/gtest.h>

#include <functional>

#include "forms/forms.h"
#include "platform/cp949.h"
#include "transfer/transferforms.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::cp;

namespace {

// Padding helpers for expected records: B gives n blanks and Z gives n '0' characters.
QByteArray B(int n) { return QByteArray(n, ' '); }
QByteArray Z(int n) { return QByteArray(n, '0'); }

// Three lines: one at a NACF bank with a resident number, one without a
// resident number and with a split-prone passbook text, one with a short
// resident number. Amounts 1,500,000 + 255,000 + 37,050 = 1,792,050.
TransferBatch fixture(const QString& bankId, const QString& codeA) {
  TransferBatch b;
  // The end date 2024-03-18 feeds the check codes worked out below: day 18 is D for the NACF, and
  // 0318 is the last step of the bank 03 code.
  b.master = {
      {"ID", 123},           {"KiGwanID", 7},         {"CodeA", codeA},         {"CorCode", "CORP01"},
      {"BankID", bankId},    {"Pass", "pw12"},        {"TrsDate", QDate(2024, 3, 15)},
      {"TrsEndDate", "2024-03-18"},                   {"BankNo", "123-45-678901"},
      {"TrsNo", "1"},        {"CodeB", "2"},          {"ReTrs", "3"},           {"LocalBank", "0123"},
      {"VANCODE", "VAN001"}, {"EtcE", QStringLiteral("비고란")},                 {"BackCode", "BK123456"},
      {"SendName", "FB0001"}, {"RecvName", "FR021"},  {"BCode", "BCODE00001"},  {"State", 1},
  };
  // Builds one TranSub row as a hash. Every line starts with State 1; cases that need a different
  // state change it in their setup.
  auto line = [](int id, const char* bank, const char* no, const char* codeD, qint64 won, const char* day,
                 const QString& ninja, const char* jumin, const char* napbu, const char* etcD, const QString& exName) {
    return QVariantHash{{"TransID", 123}, {"ID", id},         {"BankId", bank},  {"BankNo", no},
                        {"CodeD", codeD}, {"TrsWon", won},    {"TrsDate", day},  {"Ninja", ninja},
                        {"Jumin", jumin}, {"NapbuNo", napbu}, {"EtcD", etcD},    {"ExName", exName},
                        {"State", 1}};
  };
  b.lines = {
      line(1, "11", "301-0123-4567-81", "01", 1500000, "15", QStringLiteral("홍길동 급여"), "800101-1234567",
           "NB-001", "E1", QStringLiteral("홍길동")),
      line(2, "04", "110-222-333333", "02", 255000, "15", QStringLiteral("abc상여"), "", " 77-88 ", "",
           QStringLiteral("김영희")),
      line(3, "20", "1002-345-678905", "01", 37050, "5", QStringLiteral("Pay"), "700101-123", "", "",
           QStringLiteral("PARK")),
  };
  // All bank check flags are off and the send version is "0". Individual cases switch these in
  // their setup.
  b.bank = {{"ID", bankId}, {"Chk100", false}, {"ChkJumin", false}, {"JUMINCHECK", false}, {"SENDVERSION", "0"}};
  b.loginId = QStringLiteral("ORVAN01");
  return b;
}

QByteArray header(const char* length) {
  // The expected NEHEAD record: a fixed 12-byte prefix, then a 10-digit byte count of the records
  // that follow up to the next header. For 21-A that is five records of 78 bytes plus CR LF, 5 ×
  // 80 = 400.
  return QByteArray("<<NEHEAD>>1N") + length + B(10) + "ORVAN01   " + "FB0001" + "001" + "BCODE00001";
}

QList<QByteArray> recordsOf(const QByteArray& file) {
  QList<QByteArray> recs = file.split('\n');
  // The split leaves an empty last piece only when the file ends with a line break. Each record
  // must also end in CR, which is then stripped.
  EXPECT_TRUE(recs.back().isEmpty()) << "file must end with CR LF";
  recs.removeLast();
  for (QByteArray& r : recs) {
    EXPECT_TRUE(r.endsWith('\r'));
    r.chop(1);
  }
  return recs;
}

const QByteArray CORP = "CORP01    ";
// ACC15 is the master account 123-45-678901 with its dashes removed and padded to 15. ACC1 to ACC3
// are the line accounts without dashes.
const QByteArray ACC15 = "12345678901    ";
const QByteArray ACC1 = "3010123456781";
const QByteArray ACC2 = "110222333333";
const QByteArray ACC3 = "1002345678905";
// The end record shared by several forms: 5 records (start, three data records, end), 3 data
// lines, the total 1,792,050, 40 zeros, the BackCode, and then the remark text.
const QByteArray END80 = "E" "0000005" "0000003" "0000001792050" + Z(40) + "BK123456" + cp("비");

struct FormCase {
  // One expected block. An empty entry in records is still checked for length and encoding, but
  // not compared byte for byte.
  const char* name;
  const char* bank;
  const char* codeA;
  std::function<void(TransferBatch&)> setup;
  bool collection;               // the send window's HasCollectionTransfer
  QList<QByteArray> records;     // every line of the block, NEHEAD first
};

// The bank 03 check code starts at 8901 and takes in the last four digits
// of each amount (0000, 5000, 7050) and then of the end date (0318), digit
// by digit without carry:
//   8901 +0000 = 8901, +5000 = 3901, +7050 = 0951, +0318 = 0269.
// Without the amounts: 8901 +0318 = 8219.
//
// NACF check digits, D = 18 (the end date's day), each the first four
// decimals of (v mod m) / m:
//   line 1 (bank 11, account ends in 1): R = 1,  (18 + 1 + 1,500,000) mod 1111 = 169 -> 1521
//   line 2 (bank 04):                    R = 5,  (18 + 255,000) mod 1111 = 599        -> 5391
//   line 3 (bank 20):                    R = 25, (18 + 37,050) mod 1111 = 405         -> 3645
//   file: (25 + 3 + 1,792,050) mod 1114 = 766                                          -> 6876
// clang-format off
std::vector<FormCase> formCases() {
  return {
      {"21-A: the first line's code is 30 or more; kind C", "21", "C",
       [](TransferBatch& b) { b.lines[0]["CodeD"] = "31"; },
       true,
       {header("0000000400"),
        "S" "C2" + CORP + "21" "240315" "240318" + ACC15 + "07" "000123" "0" "2" "3" "0123" "JH    " "CORP01  "
            "021    ",
        "D" "11" + ACC1 + B(2) + "31" "00001500000" "15" " " + Z(14) + "NB-001" + B(18) + cp("홍길") + "E1",
        "D" "04" + ACC2 + B(3) + "02" "00000255000" "15" " " + Z(14) + "77-88" + B(19) + "abc " + B(2),
        "D" "20" + ACC3 + B(2) + "01" "00000037050" "05" " " + Z(14) + B(24) + "Pay " + B(2),
        END80}},
      {"21-B: kind B, resident numbers", "21", "B",
       [](TransferBatch&) {},
       true,
       {header("0000000400"),
        "S" "B2" + CORP + "21" "240315" "240318" + ACC15 + "07" "000123" "1" "2" "3" "0123" "JH    " "ORVAN01 "
            "021    ",
        "D" "11" + ACC1 + B(2) + "01" "00001500000" "15" " " + Z(14) + "8001011234567" + B(11) + cp("홍길") + "E1",
        "D" "04" + ACC2 + B(3) + "02" "00000255000" "15" " " + Z(14) + B(24) + "abc " + B(2),
        "D" "20" + ACC3 + B(2) + "01" "00000037050" "05" " " + Z(14) + "700101123" + B(15) + "Pay " + B(2),
        END80}},
      {"21-B, send version 1: payer numbers", "21", "B",
       [](TransferBatch& b) { b.bank["SENDVERSION"] = "1"; },
       true,
       {header("0000000400"),
        {},
        "D" "11" + ACC1 + B(2) + "01" "00001500000" "15" " " + Z(14) + "NB001" + B(19) + cp("홍길") + "E1",
        "D" "04" + ACC2 + B(3) + "02" "00000255000" "15" " " + Z(14) + " 7788 " + B(18) + "abc " + B(2),
        {},
        END80}},
      {"21-C: one block per code, a code outside the four left out", "21", "C",
       [](TransferBatch& b) {
         QVariantHash extra = b.lines[1];
         extra["ID"] = 4;
         extra["CodeD"] = "05";
         b.lines.append(extra);
       },
       false,
       {header("0000000320"),
        "S" "Y" "C2" "CORP01  " "21" "20240315" "20240318" + ACC15 + "2" "1" "4" "N" "JH    " "ORVAN01 " "021    "
            "07" "000123",
        "D" "11" + ACC1 + B(2) + "00001500000" " " + Z(15) + cp("홍길동 급여") + " " + "C8001011234567" + B(2) +
            "00001",
        "D" "20" + ACC3 + B(2) + "00000037050" " " + Z(15) + "PAY" + B(9) + "R700101123" + B(6) + "00003",
        "E" "0000004" "0000002" "0000001537050" + Z(40) + B(10),
        header("0000000240"),
        "S" "Y" "C2" "CORP01  " "21" "20240315" "20240318" + ACC15 + "2" "2" "4" "N" "JH    " "ORVAN01 " "021    "
            "07" "000123",
        "D" "04" + ACC2 + B(3) + "00000255000" " " + Z(15) + cp("ABC상여") + B(5) + B(16) + "00002",
        "E" "0000003" "0000001" "0000000255000" + Z(40) + B(10)}},
      {"21-C with JoheungNumber: resident numbers first, then blank ones", "21", "C",
       [](TransferBatch& b) {
         // The start date is set equal to the end date, so the start record shows 20240318 twice.
         // The extra line with code 06 and 100 won forms a third block.
         b.joheungNumber = true;
         b.master["TrsDate"] = b.master["TrsEndDate"];
         QVariantHash extra = b.lines[1];
         extra["ID"] = 4;
         extra["CodeD"] = "06";
         extra["TrsWon"] = qint64(100);
         b.lines.append(extra);
       },
       false,
       {header("0000000320"),
        "S" "Y" "C2" "CORP01  " "21" "20240318" "20240318" + ACC15 + "2" "1" "1" "Y" "JH    " "ORVAN01 " "021    "
            "07" "000123",
        {},
        {},
        "E" "0000004" "0000002" "0000001537050" + Z(40) + B(10),
        // Code 02 has only a line without a resident number: no block in the first pass.
        header("0000000240"),
        "S" "Y" "C2" "CORP01  " "21" "20240318" "20240318" + ACC15 + "2" "2" "1" "N" "JH    " "ORVAN01 " "021    "
            "07" "000123",
        {},
        "E" "0000003" "0000001" "0000000255000" + Z(40) + B(10),
        header("0000000240"),
        "S" "Y" "C2" "CORP01  " "21" "20240318" "20240318" + ACC15 + "2" "6" "1" "N" "JH    " "ORVAN01 " "021    "
            "07" "000123",
        "D" "04" + ACC2 + B(3) + "00000000100" " " + Z(15) + cp("ABC상여") + B(5) + B(16) + "00004",
        "E" "0000003" "0000001" "0000000000100" + Z(40) + B(10)}},
      {"03, kind A", "03", "A",
       [](TransferBatch&) {},
       false,
       {header("0000000400"),
        "11" "03" "82" "240318" + B(6) + "12345678901   " " " "CORP01 " + B(10) + "07" "00123" + B(21),
        "22" "11" "82" "000001" + ACC1 + " " "00001500000" + cp("홍길동") + B(4) + B(29) + "0 ",
        "22" "04" "82" "000002" + ACC2 + B(2) + "00000255000" + cp("김영희") + B(4) + B(29) + "0 ",
        "22" "20" "82" "000003" + ACC3 + " " "00000037050" "PARK" + B(6) + B(29) + "0 ",
        "33" "03" "82" "0000003" "0000001792050" + Z(40) + B(6) + "0269" + B(2)}},
      {"03, kind B", "03", "B",
       [](TransferBatch&) {},
       true,
       {header("0000000400"),
        "S" "B2" + CORP + "03" "240315" "240318" + ACC15 + "pw12    " "1" "2" "3" "0123" "VAN001" "07" "00123" +
            B(8),
        "D" "11" + ACC1 + B(2) + "01" "00001500000" "15" + B(15) + "8001011234567" + B(11) + cp("홍길") + "E1",
        "D" "04" + ACC2 + B(3) + "02" "00000255000" "15" + B(15) + B(24) + "abc " + B(2),
        "D" "20" + ACC3 + B(2) + "01" "00000037050" "05" + B(15) + "700101123" + B(15) + "Pay " + B(2),
        "E" "0000005" "0000003" "0000001792050" + Z(40) + "    0269" + cp("비")}},
      {"03, any other kind: amounts not in the code", "03", "C",
       [](TransferBatch&) {},
       false,
       {header("0000000400"),
        "A" "00000" "03" "00CORP01" "21" "20240318" "20240315" + B(20) + "12345678901   " "07" "00123" + B(3),
        "D" "00001" "11" + ACC1 + " " "00001500000" + cp("홍길동") + B(4) + B(17) + Z(5) + B(13),
        "D" "00002" "04" + ACC2 + B(2) + "00000255000" + cp("김영희") + B(4) + B(17) + Z(5) + B(13),
        "D" "00003" "20" + ACC3 + " " "00000037050" "PARK" + B(6) + B(17) + Z(5) + B(13),
        "T" "99999" "00003" "0000001792050" + Z(49) + "8219" " "}},
      {"07", "07", "B",
       [](TransferBatch& b) { b.bank["ChkJumin"] = true; },
       true,
       {header("0000000900"),
        "S" "B2" + CORP + "007" "20240315" "20240318" "12345678901     " "pw12" + B(19) + "000" "2" + B(16) +
            "VAN001" " " "07" "00123" + B(73),
        "D" "0000001" "011" + ACC1 + B(3) + "1" "000000001500000" + Z(15) + B(5) + cp("홍길동 급여") + B(5) + "Y" +
            "8001011234567" + B(12) + "NB001" + B(19) + B(49),
        "D" "0000002" "004" + ACC2 + B(4) + "0" "000000000255000" + Z(15) + B(5) + cp("abc상여") + B(9) + "Y" +
            B(13) + B(12) + "7788" + B(20) + B(49),
        "D" "0000003" "020" + ACC3 + B(3) + "1" "000000000037050" + Z(15) + B(5) + "Pay" + B(13) + "Y" +
            "700101123" + B(4) + B(12) + "700101123" + B(15) + B(49),
        "E" "000000005" "000000003" "00000000001792050" + Z(52) + "BK123456" + cp("비고란") + B(76)}},
      {"NACF", "11", "C",
       [](TransferBatch& b) { b.bank["JUMINCHECK"] = true; },
       false,
       {header("0000001000"),
        "S" "999" "011" "1" + CORP + "111" "20240318" "20240315" "1111" "12345678901     " + B(5) + CORP + "123  " +
            B(121),
        "D" "0000001" + CORP + "1" "1" "01 " "011" + ACC1 + B(3) + "0000001500000" + Z(13) + cp("홍길동 급여") + " " +
            "1" "8001011234567" "NB-001" + B(14) + B(35) + "1521" + B(45),
        "D" "0000002" + CORP + "1" "1" "02 " "004" + ACC2 + B(4) + "0000000255000" + Z(13) + cp("abc상여") + B(5) +
            "1" + B(13) + " 77-88 " + B(13) + B(35) + "5391" + B(45),
        "D" "0000003" + CORP + "1" "1" "01 " "020" + ACC3 + B(3) + "0000000037050" + Z(13) + "Pay" + B(9) +
            "1" "700101123" + B(4) + B(20) + B(35) + "3645" + B(45),
        "E" "0000005" "0000003" "000000001792050" "0000001" "000000001500000" "0000000" "000000000000000"
            "0000002" "000000000292050" "6876" + B(98)}},
      {"NACF, kind B, no resident numbers, blank code", "12", "B",
       [](TransferBatch& b) {
         // Only the third line remains, with a blank code; its data record carries "999" in the
         // code field.
         b.lines = {b.lines[2]};
         b.lines[0]["CodeD"] = "";
       },
       false,  // the NACF form never reports a collection transfer
       {header("0000000600"),
        "S" "999" "012" "1" + CORP + "221" "20240318" "20240315" "1111" "12345678901     " + B(5) + CORP + "123  " +
            B(121),
        // R = 20; (18 + 37,050) mod 1111 = 405 -> 3645; file (20 + 1 + 37,050) mod 1112 = 375 -> 3372.
        "D" "0000001" + CORP + "1" "2" "999" "020" + ACC3 + B(3) + "0000000037050" + Z(13) + "Pay" + B(9) +
            "0" + B(13) + B(20) + B(35) + "3645" + B(45),
        "E" "0000003" "0000001" "000000000037050" "0000000" "000000000000000" "0000000" "000000000000000"
            "0000001" "000000000037050" "3372" + B(98)}},
  };
}
// clang-format on

}  // namespace

TEST(BankTransferForms, EveryFormByteExact) {
  for (const FormCase& c : formCases()) {
    SCOPED_TRACE(c.name);
    TransferBatch b = fixture(QLatin1String(c.bank), QLatin1String(c.codeA));
    c.setup(b);
    // The output already holds an earlier block, so the writer must append to it. The new records
    // are read from offset 15, the length of "earlier block" plus CR LF.
    QByteArray out = "earlier block\r\n";
    TransferBlockInfo info;
    QString error;
    ASSERT_TRUE(WriteTransferBlock(b, out, &info, &error)) << error.toStdString();
    ASSERT_TRUE(out.startsWith("earlier block\r\n"));
    const QList<QByteArray> recs = recordsOf(out.mid(15));
    ASSERT_EQ(recs.size(), c.records.size());
    // The record length is taken from the form the writer reports it used.
    const int len = SendFormByName(info.form)->recordLength;
    qsizetype headAt = -1;
    qint64 blockBytes = 0;
    // Each header closes the previous block: that header's byte count must equal the sum of record
    // sizes plus 2 for CR LF since it. Every other record must be exactly the form's length and
    // valid CP949.
    for (int i = 0; i < recs.size(); ++i) {
      if (recs[i].startsWith("<<NEHEAD>>")) {
        if (headAt >= 0) EXPECT_EQ(recs[headAt].mid(12, 10).toLongLong(), blockBytes);
        headAt = i;
        blockBytes = 0;
      } else {
        EXPECT_EQ(recs[i].size(), len) << "record " << i;
        EXPECT_TRUE(cp949::isValid(recs[i])) << "record " << i;
        blockBytes += recs[i].size() + 2;
      }
      if (!c.records[i].isEmpty()) EXPECT_EQ(recs[i], c.records[i]) << "record " << i;
    }
    // The last header has no later header to close it, so it is checked after the loop.
    EXPECT_EQ(recs[headAt].mid(12, 10).toLongLong(), blockBytes);
    EXPECT_EQ(info.hasCollectionTransfer, c.collection);
  }
}

TEST(BankTransferForms, OnlyTheLinesWrittenAreReportedWritten) {
  // writtenLines holds positions in b.lines, in the order the lines were written.
  struct Case {
    const char* name;
    const char* bank;
    const char* codeA;
    std::function<void(TransferBatch&)> setup;
    std::vector<int> written;  // places in the batch's lines
    int count;
    qint64 total;
    bool leftOut;
  } cases[] = {
      {"every line, in ID order", "07", "B", [](TransferBatch& b) { std::swap(b.lines[0], b.lines[2]); }, {2, 1, 0},
       3, 1792050, false},
      {"a line already sent is skipped", "11", "B", [](TransferBatch& b) { b.lines[1]["State"] = 2; }, {0, 2}, 2,
       1537050, false},
      {"21-C leaves out a code outside the four", "21", "C",
       [](TransferBatch& b) { b.lines[2]["CodeD"] = "05"; }, {0, 1}, 2, 1755000, true},
      // The blocks go out by code: the 02 line after both 01 lines.
      {"21-C writes by code", "21", "C", [](TransferBatch&) {}, {0, 2, 1}, 3, 1792050, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferBatch b = fixture(QLatin1String(c.bank), QLatin1String(c.codeA));
    c.setup(b);
    QByteArray out;
    TransferBlockInfo info;
    // A null error pointer is accepted when the caller only wants the block info.
    ASSERT_TRUE(WriteTransferBlock(b, out, &info, nullptr));
    EXPECT_EQ(info.writtenLines, c.written);
    EXPECT_EQ(info.count, c.count);
    EXPECT_EQ(info.total, c.total);
    EXPECT_EQ(info.leftOut.isEmpty(), !c.leftOut) << info.leftOut.toStdString();
    if (c.leftOut) EXPECT_TRUE(info.leftOut.contains(QStringLiteral("1건"))) << info.leftOut.toStdString();
  }
}

// A refused batch must leave the output exactly as it was, earlier block included. The error must
// name master ID 123, plus the parts each case lists.
TEST(BankTransferForms, BatchesNoFormCanTakeAreRefusedWhole) {
  struct Case {
    const char* name;
    const char* bank;
    const char* codeA;
    std::function<void(TransferBatch&)> setup;
    QStringList says;
  } cases[] = {
      {"bank 21, kind A, codes under 30", "21", "A", [](TransferBatch&) {}, {"은행 21", "쓰지 않았습니다"}},
      {"bank 21, code not a number counts as under 30", "21", "D",
       [](TransferBatch& b) { b.lines[0]["CodeD"] = "3X"; }, {"은행 21"}},
      {"21-C with JoheungNumber and a code outside the four", "21", "C",
       [](TransferBatch& b) {
         b.joheungNumber = true;
         b.lines[1]["CodeD"] = "04";
       },
       {"\"01,02,03,06\"", "다시 송신하세요"}},
      {"NACF amount over 13 digits", "11", "B",
       [](TransferBatch& b) { b.lines[0]["TrsWon"] = qint64(12345678901234); }, {"거래인(ID 1)", "이체금액"}},
      {"bank 07 amount not a number", "07", "B",
       [](TransferBatch& b) { b.lines[2]["TrsWon"] = QStringLiteral("12만"); }, {"거래인(ID 3)", "숫자가 아닙니다"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferBatch b = fixture(QLatin1String(c.bank), QLatin1String(c.codeA));
    c.setup(b);
    QByteArray out = "earlier block\r\n";
    QString error;
    EXPECT_FALSE(WriteTransferBlock(b, out, nullptr, &error));
    EXPECT_EQ(out, "earlier block\r\n");
    EXPECT_TRUE(error.contains(QStringLiteral("자금이체 의뢰(ID 123)"))) << error.toStdString();
    for (const QString& part : c.says) EXPECT_TRUE(error.contains(part)) << error.toStdString();
  }
}

// The amount 9,999,999,999,999 does not fit in 32 bits, so the check-digit sums must be done in 64
// bits for the expected digits to come out.
TEST(BankTransferForms, NacfCheckDigitsOfAmountsBeyond32Bits) {
  TransferBatch b = fixture(QStringLiteral("11"), QStringLiteral("C"));
  b.lines = {b.lines[0]};
  b.lines[0]["TrsWon"] = qint64(9999999999999);
  QByteArray out;
  ASSERT_TRUE(WriteTransferBlock(b, out, nullptr, nullptr));
  const QList<QByteArray> recs = recordsOf(out);
  // (18 + 1 + 9,999,999,999,999) mod 1111 = 28 -> 0252.
  EXPECT_EQ(recs[2].mid(42, 13), "9999999999999");
  EXPECT_EQ(recs[2].mid(149, 4), "0252");
  // File: (1 + 1 + 9,999,999,999,999) mod 1112 = 441 -> 3965.
  EXPECT_EQ(recs[3].mid(96, 4), "3965");
}

// Every sub-form of the four bank forms must have a start layout. The start, the end and each data
// layout must all share the record length of their parent form, so the per-record length check
// above holds.
TEST(BankTransferForms, EverySubFormHasItsBanksRecordLength) {
  for (const QString& form : {kFormBank21, kFormBank03, kFormBank07, kFormNacf}) {
    const QStringList subs = TransferSubForms(form);
    ASSERT_FALSE(subs.isEmpty()) << form.toStdString();
    const int length = SendFormByName(form)->recordLength;
    for (const QString& sub : subs) {
      const TransferLayouts& l = LayoutsOf(sub);
      ASSERT_NE(l.start, nullptr) << sub.toStdString();
      EXPECT_EQ(l.start->length, length) << sub.toStdString();
      EXPECT_EQ(l.end->length, length) << sub.toStdString();
      for (const auto& d : l.data) EXPECT_EQ(d.layout->length, length) << sub.toStdString();
    }
  }
}
