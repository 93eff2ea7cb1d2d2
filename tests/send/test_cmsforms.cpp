// The CMS request send forms, byte for byte. Every expected record is built
// from the layout tables by hand, piece by piece in field order.
#include <gtest/gtest.h>

#include "cms/cmsforms.h"
#include "db/fbdm.h"
#include "forms/forms.h"
#include "platform/cp949.h"
#include "send/prepare.h"
#include "sendtest.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::cp;

namespace {

// Padding helpers for the expected records: B(n) is n blanks for empty or short fields, and Z(n)
// is n ASCII '0' characters for the places where a form fills unused space with zeros.
QByteArray B(int n) { return QByteArray(n, ' '); }
QByteArray Z(int n) { return QByteArray(n, '0'); }

// Four ready lines: a new registration, a line of kind 4 that no form
// writes, a termination with a name whose 8th byte splits a Korean letter
// and a 12-digit resident number, and a change without day, branch or
// resident number.
CmsBatch fixture(const QString& bankId) {
  // The master row feeds the start and end records. Only the bank id changes from case to case,
  // and it comes back as the start record's bank code: 26, 07 or 04 in the cases below.
  CmsBatch b;
  // TrsStartDate is text while the other dates are QDate values. The expected start records still
  // show 20240320 or 240320 for it, so the writer has to accept both kinds of value.
  b.master = {
      {"ID", 45},          {"KiGwanID", 3},
      {"CodeA", "A"},      {"CorCode", "CMS0001"},
      {"BankID", bankId},  {"TrsDate", QDate(2024, 3, 15)},
      {"TrsStartDate", "2024-03-20"}, {"TrsEndDate", QDate(2025, 3, 19)},
      {"CodeB", "1"},      {"CodeC", "2"},
      {"GyRo", "1234567"}, {"Pass", "pw12"},
      {"VANCODE", "VELTA"}, {"EtcH", QStringLiteral("A수납신청")},  // 9 bytes; 8 would split 신
      {"WillCnt", 2},      {"BackCode", "BK000001"},
      {"EtcE", QStringLiteral("끝")}, {"SendName", "CS0003"},
      {"BCode", "BCODE00001"}, {"State", 1},
  };
  // Builds one line row. Every line belongs to batch 45 and is ready (State 1). CodeF is the kind,
  // and the expected records strip the dashes from BankNo for every form.
  auto line = [](int id, const char* bank, const char* no, const char* codeF, const char* codeD, const char* day,
                 const char* branch, const QDate& date, const char* jumin, const QString& name, const char* napbu) {
    return QVariantHash{{"CMSId", 45},     {"ID", id},         {"BankID", bank},   {"BankNo", no},
                        {"CodeF", codeF},  {"CodeD", codeD},   {"AutoDate", day},  {"ChyCode", branch},
                        {"TrsDate", date}, {"Jumin", jumin},   {"ExName", name},   {"NapbuNo", napbu},
                        {"State", 1}};
  };
  // The order of these lines is the index the writer reports. info.writtenLines {0, 2, 3} refers
  // to these positions, while the ID values 1, 3 and 4 are what the new form prints as its line
  // numbers.
  b.lines = {
      line(1, "04", "110-222-333333", "1", "10", "5", "123456", QDate(2024, 3, 15), "800101-1234567",
           QStringLiteral("홍길동"), "NB-001"),
      line(2, "20", "1002-345-678901", "4", "10", "5", "123456", QDate(2024, 3, 15), "800101-1234567",
           QStringLiteral("김철수"), "NB-002"),
      line(3, "88", "333-01-123456", "2", "20", "25", "0987", QDate(2024, 3, 16), "700101-123456",
           QStringLiteral("A남궁옥분가나"), "PAY-0003"),
      line(4, "26", "123-456-789012", "3", "10", "", "", QDate(2024, 3, 15), "", QStringLiteral("이순신"), ""),
  };
  // The login id goes into the header as a ten-byte field, "ORVAN01" plus three blanks.
  b.loginId = QStringLiteral("ORVAN01");
  return b;
}

// Three lines written of four: 3 x (record + 2) + 2 x (record + 2).
QByteArray header(const char* length) {
  // The caller passes the ten-digit length as text. Each case has five records (start, three data,
  // end), giving 0000000500 for the 100-byte forms and 0000000400 for the 80-byte forms.
  return QByteArray("<<NEHEAD>>1N") + length + B(10) + "ORVAN01   " + "CS0003" + "001" + "BCODE00001";
}

// CorCode CMS0001 is padded to ten bytes. The account numbers lose their dashes and are padded to
// fifteen: 110-222-333333 becomes 12 digits plus 3 blanks, and 333-01-123456 becomes 11 digits
// plus 4 blanks.
const QByteArray CORP = "CMS0001   ";
const QByteArray ACC1 = "110222333333   ";
const QByteArray ACC3 = "33301123456    ";
const QByteArray ACC4 = "123456789012   ";

// One form's expected block, record by record and without line ends. The test appends "\r\n" after
// each record and adds no record for the dropped kind-4 line.
struct FormCase {
  QString form;
  QByteArray head, start;
  QList<QByteArray> data;
  QByteArray end;
};

// c1 = c2 = c3 = 1 (lines 1, 3, 4), n = 3, so the record count is 5. The
// new form numbers every ready line, the dropped line 2 included: 1, 3, 4.
// clang-format off
std::vector<FormCase> formCases() {
  // The 100-byte forms write dates as YYYYMMDD and the 80-byte forms as YYMMDD, except that Bank04
  // uses full dates in its start record. Day 5 becomes 05 and an empty day becomes 00. The 80-byte
  // forms cut branch 123456 to 1234. A name that does not fit is cut on a character boundary and
  // padded, as with cp("A남궁옥") plus one blank in General100.
  return {
      {kCmsGeneral100,
       header("0000000500"),
       "S" "A" "1" "Y" + CORP + "26" "20240315" "20240320" "20250319" "1" + B(8) + "2" "1234567   " "pw12    "
           "VELTA " "03" "000045" + cp("A수납신청") + B(7),
       {"D" "04" + ACC1 + "1" "10" "05" "123456" "20240315" + B(5) + "8001011234567" + cp("홍길동") + B(2) +
            "NB-001" + B(10) + "000000001" + B(10),
        "D" "88" + ACC3 + "2" "20" "25" "0987  " "20240316" + B(5) + "700101123456 " + cp("A남궁옥") + B(1) +
            "PAY-0003" + B(8) + "000000003" + B(10),
        "D" "26" + ACC4 + "3" "10" "00" + B(6) + "20240315" + B(5) + B(13) + cp("이순신") + B(2) + B(16) +
            "000000004" + B(10)},
       "E" "0000005" "0000001" "0000001" "0000001" "0000002" + B(35) + "BK000001" + cp("끝") + B(17)},
      {kCmsNew100,
       header("0000000500"),
       "S" "A" "1" + CORP + "07" "20240315" "1" + B(66) + "03" "000045",
       {"D" "00001" "04" + ACC1 + "1" "05" "123456" "20240315" + B(5) + "8001011234567" + cp("홍길동") + B(4) +
            "NB-001" + B(14) + "0000000001",
        "D" "00003" "88" + ACC3 + "2" "25" "0987  " "20240316" + B(5) + "700101123456 " + cp("A남궁옥분") + B(1) +
            "PAY-0003" + B(12) + "0000000003",
        "D" "00004" "26" + ACC4 + "3" "00" + B(6) + "20240315" + B(5) + B(13) + cp("이순신") + B(4) + B(20) +
            "0000000004"},
       "E" "0000005" "0000001" "0000001" + Z(28) + B(48)},
      {kCmsGeneral80,
       header("0000000400"),
       "S" "A" "1" + CORP + "26" "240315" "240320" "250319" "1" + B(6) + "2" "1234567" "pw12    " "VELTA " "03"
           "000045" + cp("A수납신") + B(1),
       {"D" "04" + ACC1 + "1" "10" "05" "1234" "240315" + B(5) + "800101-1234567" + B(10) + cp("홍길동") + B(8) + B(2),
        "D" "88" + ACC3 + "2" "20" "25" "0987" "240316" + B(5) + "700101-123456" + B(11) + cp("A남궁옥분가나") +
            B(1) + B(2),
        "D" "26" + ACC4 + "3" "10" "00" + B(4) + "240315" + B(5) + B(24) + cp("이순신") + B(8) + B(2)},
       "E" "0000005" "000001" "000001" "000001" "000002" + B(31) + "BK000001" + B(7)},
      {kCmsBank07,
       header("0000000400"),
       "S" "A" "1" + CORP + "07" "240315" "240320" "250319" "1" + B(6) + "2" "1234567" "pw12    " "VELTA " "03"
           "000045" + cp("A수납신") + B(1),
       {"D" "04" + ACC1 + "1" "10" "05" "1234" "240315" + B(5) + "NB-001" + B(18) + "8001011234567" + B(3),
        "D" "88" + ACC3 + "2" "20" "25" "0987" "240316" + B(5) + "PAY-0003" + B(16) + "700101123456 " + B(3),
        "D" "26" + ACC4 + "3" "10" "00" + B(4) + "240315" + B(5) + B(24) + B(13) + B(3)},
       "E" "0000005" "000001" "000001" "000001" "000002" + B(31) + "BK000001" + B(7)},
      // "$" marks only a whole 13-digit registration number.
      {kCmsBank04,
       header("0000000400"),
       "S" "A" "1" + CORP + "04" "20240315" "20240320" "20250319" "1" + B(8) + "2" "1234567" "pw12    " "VELTA "
           "03" "000045",
       {"D" "04" + ACC1 + "1" "10" "05" "1234" "240315" + B(5) + "NB-001" + B(18) + "$8001011234567" + B(2),
        "D" "88" + ACC3 + "2" "20" "25" "0987" "240316" + B(5) + "PAY-0003" + B(16) + "700101123456" + B(2) + B(2),
        "D" "26" + ACC4 + "3" "10" "00" + B(4) + "240315" + B(5) + B(24) + B(14) + B(2)},
       "E" "0000005" "000001" "000001" "000001" "000002" + Z(31) + "BK000001" + B(7)},
  };
}
// clang-format on

TEST(CmsForms, EveryFormByteForByte) {
  for (const FormCase& c : formCases()) {
    SCOPED_TRACE(c.form.toStdString());
    // A null start layout would mean the form name is unknown. Stopping here keeps the loop below
    // from dereferencing it.
    const CmsLayouts& l = CmsLayoutsOf(c.form);
    ASSERT_NE(l.start, nullptr);
    // An empty string from CheckTiling is a pass. All three layouts are checked before anything is
    // written.
    for (const RecordLayout* r : {l.start, l.data, l.end}) EXPECT_EQ(CheckTiling(*r), QString());
    QByteArray expected = c.head + "\r\n" + c.start + "\r\n";
    for (const QByteArray& d : c.data) expected += d + "\r\n";
    expected += c.end + "\r\n";

    // The output starts as "before" to show that the writer appends its block and leaves earlier
    // bytes alone.
    QByteArray out = "before";
    CmsBlockInfo info;
    QString error;
    // The bank id is matched to the form, as the row test below selects it: New100 and Bank07 get
    // 07, Bank04 gets 04, and the others get 26.
    CmsBatch batch = fixture(c.form == kCmsNew100 || c.form == kCmsBank07 ? QStringLiteral("07")
                             : c.form == kCmsBank04                     ? QStringLiteral("04")
                                                                        : QStringLiteral("26"));
    ASSERT_TRUE(WriteCmsBlockAs(c.form, batch, out, &info, &error)) << error.toStdString();
    EXPECT_EQ(out.left(6), QByteArray("before"));
    // Both sides are split on '\n' so a mismatch names its record. Each piece keeps its '\r', and
    // the last piece is empty on both sides.
    const QList<QByteArray> got = out.mid(6).split('\n');
    const QList<QByteArray> want = expected.split('\n');
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "record " << i;
    // Three of the four lines are written. Index 1 (kind 4) is skipped, and the remaining lines
    // give one new registration, one termination and one change.
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.writtenLines, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(std::vector<int>({info.newCount, info.delCount, info.editCount}), std::vector<int>({1, 1, 1}));
  }
}

// The writer table: the first row that holds for the batch's bank wins.
TEST(CmsForms, TheBankRowChoosesTheForm) {
  // Each row sets the bank, that bank row's Chk100 column and the startup switch. For example, 07
  // with the new layout gives New100 whatever Chk100 is, while 07 with neither set falls through
  // to Bank07. For 26, Chk100 alone picks between General100 and General80.
  struct Case {
    const char* bank;
    bool chk100;
    bool newLayout;
    const QString& form;
  } cases[] = {
      {"07", false, true, kCmsNew100},  {"07", true, true, kCmsNew100},    {"07", true, false, kCmsGeneral100},
      {"26", true, true, kCmsGeneral100}, {"07", false, false, kCmsBank07}, {"04", false, true, kCmsBank04},
      {"04", true, false, kCmsGeneral100}, {"26", false, true, kCmsGeneral80},
  };
  for (const Case& c : cases) {
    StartupFlags switches;
    switches.useNewCmsLayout = c.newLayout;
    // The bank row is passed as its id plus a column map. A null form would mean no table row
    // matched.
    const SendForm* f =
        SendFormFor(QStringLiteral("cms"), {QLatin1String(c.bank), {{QStringLiteral("Chk100"), c.chk100}}}, switches);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, c.form) << c.bank << " " << c.chk100 << " " << c.newLayout;
  }
}

// Each case pushes one number one digit past the width that the matching form writes it at.
TEST(CmsForms, NumbersTooLongForTheirFieldRefuseTheBatch) {
  struct Case {
    const char* name;
    std::function<void(CmsBatch&)> change;
    QString form;
    const char* mentions;
  };
  // KiGwanID 123 against the start record's two digits ("03"), ID 1234567 against six ("000045"),
  // line ID 1234567890 against nine ("000000001"), and WillCnt 1000000 against six ("000002").
  const Case cases[] = {
      {"institution", [](CmsBatch& b) { b.master["KiGwanID"] = 123; }, kCmsGeneral80, "기관번호 123"},
      {"batch number, 80-byte", [](CmsBatch& b) { b.master["ID"] = 1234567; }, kCmsBank04, "의뢰번호 1234567"},
      {"line number, 100-byte", [](CmsBatch& b) { b.lines[0]["ID"] = 1234567890; }, kCmsGeneral100,
       "거래인(ID 1234567890)의 거래인번호 1234567890"},
      {"optional terminations", [](CmsBatch& b) { b.master["WillCnt"] = 1000000; }, kCmsGeneral80,
       "임의해지건수 1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CmsBatch b = fixture(QStringLiteral("26"));
    c.change(b);
    QByteArray out = "kept";
    QString error;
    // Passing a null info is allowed when the call fails.
    EXPECT_FALSE(WriteCmsBlockAs(c.form, b, out, nullptr, &error));
    // A refused batch leaves the output exactly as it was, with no partial block appended.
    EXPECT_EQ(out, QByteArray("kept"));
    // The message names the batch and then the field label with the value that did not fit.
    EXPECT_TRUE(error.contains(QStringLiteral("수납신청 의뢰(ID"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
  }
}

// Through send preparation: the line of kind 4 is not written, the header
// counts the records that were, and the line stays waiting after the send.
class CmsPrepareTest : public orvan::test::SendTest {};

// The bank row is 26, and the three lines have kinds 1, 4 and 2. The expected length of 320, four
// records of 80 bytes, shows that the 80-byte form is chosen.
TEST_F(CmsPrepareTest, ALineOfNoKnownKindIsNeitherWrittenNorMarkedSent) {
  sql("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID) VALUES ('2', 3, '수납 기관', '26')");
  sql("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, TrsStartDate, TrsEndDate, CodeB, CodeC, "
      "State, SendName, BCode) VALUES (45, 3, 'A', 'CMS0001', '26', '2024-03-15', '2024-03-15', '2024-03-15', '1', "
      "'1', 1, 'CS0003', 'B1')");
  sql("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, CodeD, State) VALUES "
      "(45, 1, '04', '1', '1', '10', 1), (45, 2, '04', '2', '4', '10', 1), (45, 3, '04', '3', '2', '10', 1)");
  TSendPreparation prep(*dm_, report_);
  ASSERT_TRUE(prep.PrepareSendFiles());
  const QByteArray file = read(paths().sendDir + QStringLiteral("CS0003"));
  EXPECT_TRUE(file.startsWith("<<NEHEAD>>1N0000000320")) << file.left(30).toStdString();  // 4 records of 80
  // Only kinds 1 and 2 produce data records, so the kind-4 line is missing from the file.
  EXPECT_EQ(file.count("\r\nD"), 2);
  ASSERT_EQ(report_.rows.size(), 1u);
  // The report holds one row of kind 2, and its count is the number of written lines, not the
  // three ready lines.
  EXPECT_EQ(report_.rows[0].Kind, 2);
  EXPECT_EQ(report_.rows[0].Count, 2);
  ASSERT_TRUE(dm_->MarkSent(prep.written()));
  EXPECT_EQ(scalar("SELECT State FROM Cms WHERE ID = 45").toInt(), 2);
  EXPECT_EQ(scalar("SELECT group_concat(State, '') FROM (SELECT State FROM CmsSub ORDER BY ID)").toString(),
            QStringLiteral("212"));
}

}  // namespace
