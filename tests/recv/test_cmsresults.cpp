// The banks' answers to CMS request batches: hand-built result files in each
// of the five layouts, written piece by piece from the layout tables, read
// through receive dispatch into the database.
#include <gtest/gtest.h>

#include "common/paths.h"
#include "db/accountno.h"
#include "db/table.h"
#include "recvtest.h"
#include "testsupport.h"
#include "vanoperator.h"
#include "cms/cmsforms.h"

using namespace orvan;
using namespace orvan::test;

namespace {

const QByteArray CORP = "CMS0001   ";
const QByteArray ACC1 = "110222333333   ";
const QByteArray ACC3 = "33301123456    ";
const QByteArray ACC4 = "123456789012   ";
// Z(n) gives n ASCII zeros, used for zero figures in trailers.
QByteArray Z(int n) { return QByteArray(n, '0'); }

class CmsResultTest : public RecvTest {
 protected:
  // A part '2' institution whose RecvName CMTEST is the file name that every test puts in the
  // receive folder.
  void cmsInstitution(int kigwanId, const char* bank) {
    sql(QStringLiteral("INSERT INTO KiGwan (Part, KiGwanID, KiGwanName, BankID, BankNo, CorCode, Pass, RecvName, "
                       "SendName) VALUES ('2', ?, ?, ?, '777-88-999999', 'CMS0001', 'pw12', 'CMTEST', 'CS0003')"),
        {kigwanId, QStringLiteral("수납 기관"), bank});
  }
  // A sent request batch 45 with a new registration, a termination and a change.
  void sentRequest(const char* bank, int state = 2, int txNew = 0) {
    // The three Tx columns all take txNew; at 0 they are unknown, and a trailer fills them in, as
    // the "all" counts show.
    sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, State, TxNewSCnt, TxDelSCnt, "
                       "TxEditSCnt) VALUES (45, 3, 'A', 'CMS0001', ?, '2024-03-15', ?, ?, ?, ?)"),
        {bank, state, txNew, txNew, txNew});
    sql(QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, CodeD, Jumin, NapbuNo, State) VALUES "
                       "(45, 1, '04', '110-222-333333', '1', '10', '800101-1234567', 'NB-001', ?), "
                       "(45, 2, '88', '333-01-123456', '2', '20', '700101-123456', 'PAY-0003', ?), "
                       "(45, 3, '26', '123-456-789012', '3', '10', '', '', ?)"),
        {state, state, state});
  }
  // State, TotCnt, NewSCnt, DelSCnt, EditSCnt, WillCnt, OkCnt, NoCnt, NewCnt, DelCnt, EditCnt, TxNewSCnt,
  // TxDelSCnt, TxEditSCnt.
  std::vector<qint64> counts(int id = 45) {
    // The 14 columns are read in the order listed above; an absent batch gives an empty vector, so
    // comparisons against expected counts fail.
    QSqlQuery q = sql(QStringLiteral("SELECT State, TotCnt, NewSCnt, DelSCnt, EditSCnt, WillCnt, OkCnt, NoCnt, NewCnt, "
                                     "DelCnt, EditCnt, TxNewSCnt, TxDelSCnt, TxEditSCnt FROM Cms WHERE ID = ?"),
                      {id});
    std::vector<qint64> out;
    if (q.next())
      for (int i = 0; i < 14; ++i) out.push_back(q.value(i).toLongLong());
    return out;
  }
  // "CodeG CodeH State" of each line in number order.
  QStringList lines(int id = 45) {
    QSqlQuery q = sql(QStringLiteral("SELECT ID, CodeG, CodeH, State FROM CmsSub WHERE CMSId = ? ORDER BY ID"), {id});
    QStringList out;
    while (q.next())
      out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                               q.value(3).toString());
    return out;
  }
};

// Line 2 refused with error code 0012, lines 1 and 3 accepted; the bank
// counts 2 accepted, 1 refused, and per kind 1 new, 0 terminations, 1 change.
struct LayoutCase {
  const char* name;
  const char* bank;
  // This value is copied into flags().useNewCmsLayout before the file is read.
  bool newLayout;
  QByteArray file;
  // The expected counts, in the column order that counts() returns.
  std::vector<qint64> counts;
};

// clang-format off
std::vector<LayoutCase> layoutCases() {
  // Figures: 5 records (header, 3 lines, trailer); 1 new, 1 termination and 1 change requested; 2
  // in the next field (WillCnt in the expected counts); 2 accepted, 1 refused; then 1, 0 and 1
  // processed per kind.
  const QByteArray trailer80 = Rec({{"E", 1}, {"0000005", 7}, {"000001", 6}, {"000001", 6}, {"000001", 6},
                                    {"000002", 6}, {"0000002", 7}, {"000001", 6}, {"000001", 6}, {"000000", 6},
                                    {"000001", 6}, {"BK000001", 8}, {Sp(7), 7}});
  // The last bytes before the spaces are the institution number "03" (bytes 62-63) and batch
  // number "000045" (bytes 64-69). The refusal cases overwrite those positions.
  auto header80 = [](const char* bank) {
    return Rec({{"S", 1}, {"A", 1}, {"A", 1}, {CORP, 10}, {bank, 2}, {"240315", 6}, {"240320", 6}, {"250319", 6},
                {"1", 1}, {"240318", 6}, {"2", 1}, {"1234567", 7}, {"pw12    ", 8}, {"VELTA ", 6}, {"03", 2},
                {"000045", 6}, {Sp(8), 8}});
  };
  // Positions 1-38 of an 80-byte line: the request with the bank's flag and code.
  auto head80 = [](const char* bank, const QByteArray& acc, const char* f, const char* d, const char* day,
                   const char* branch, const char* date, const char* g, const char* h) -> QByteArray {
    // The width is 1+2+15+1+2+2+4+6+1+4 = 38 bytes, ending in the bank's accepted flag and result
    // code.
    return QByteArray("D") + bank + acc + f + d + day + branch + date + g + h;
  };
  // TotCnt 3 comes from 5 records minus header and trailer, and the Tx columns take the trailer's
  // 1, 1, 1 because sentRequest left them at 0.
  const std::vector<qint64> all{3, 3, 1, 1, 1, 2, 2, 1, 1, 0, 1, 1, 1, 1};
  return {
      {"100-byte standard", "32", false,
       Rec({{"S", 1}, {"A", 1}, {"A", 1}, {"Y", 1}, {CORP, 10}, {"32", 2}, {"20240315", 8}, {"20240320", 8},
            {"20250319", 8}, {"1", 1}, {"20240318", 8}, {"2", 1}, {"1234567   ", 10}, {"pw12    ", 8},
            {"VELTA ", 6}, {"03", 2}, {"000045", 6}, {Sp(16), 16}}) +
           Rec({{"D", 1}, {"04", 2}, {ACC1, 15}, {"1", 1}, {"10", 2}, {"05", 2}, {"123456", 6}, {"20240315", 8},
                {"Y", 1}, {"0000", 4}, {"8001011234567", 13}, {cp("홍길동") + "  ", 8}, {"NB-001" + Sp(10), 16},
                {"000000001", 9}, {Sp(10), 10}}) +
           Rec({{"D", 1}, {"88", 2}, {ACC3, 15}, {"2", 1}, {"20", 2}, {"25", 2}, {"0987  ", 6}, {"20240316", 8},
                {"N", 1}, {"0012", 4}, {"700101123456 ", 13}, {cp("A남궁옥") + " ", 8}, {"PAY-0003" + Sp(8), 16},
                {"000000002", 9}, {Sp(10), 10}}) +
           Rec({{"D", 1}, {"26", 2}, {ACC4, 15}, {"3", 1}, {"10", 2}, {"00", 2}, {Sp(6), 6}, {"20240315", 8},
                {"Y", 1}, {"0000", 4}, {Sp(13), 13}, {cp("이순신") + "  ", 8}, {Sp(16), 16}, {"000000003", 9},
                {Sp(10), 10}}) +
           Rec({{"E", 1}, {"0000005", 7}, {"0000001", 7}, {"0000001", 7}, {"0000001", 7}, {"0000002", 7},
                {"0000002", 7}, {"0000001", 7}, {"0000001", 7}, {"0000000", 7}, {"0000001", 7}, {"BK000001", 8},
                {Sp(19), 19}}),
       all},
      // No change counts, no optional terminations: those columns keep what they held.
      {"100-byte new layout of bank 07", "07", true,
       Rec({{"S", 1}, {"A", 1}, {"A", 1}, {CORP, 10}, {"07", 2}, {"20240315", 8}, {"1", 1}, {"20240318", 8},
            {Sp(58), 58}, {"03", 2}, {"000045", 6}}) +
           Rec({{"D", 1}, {"00001", 5}, {"04", 2}, {ACC1, 15}, {"1", 1}, {"05", 2}, {"123456", 6}, {"20240315", 8},
                {"Y", 1}, {"0000", 4}, {"8001011234567", 13}, {cp("홍길동") + "    ", 10}, {"NB-001" + Sp(14), 20},
                {"0000000001", 10}}) +
           Rec({{"D", 1}, {"00002", 5}, {"88", 2}, {ACC3, 15}, {"2", 1}, {"25", 2}, {"0987  ", 6}, {"20240316", 8},
                {"N", 1}, {"0012", 4}, {"700101123456 ", 13}, {cp("A남궁옥분") + " ", 10},
                {"PAY-0003" + Sp(12), 20}, {"0000000002", 10}}) +
           Rec({{"D", 1}, {"00003", 5}, {"26", 2}, {ACC4, 15}, {"3", 1}, {"00", 2}, {Sp(6), 6}, {"20240315", 8},
                {"Y", 1}, {"0000", 4}, {Sp(13), 13}, {cp("이순신") + "    ", 10}, {Sp(20), 20}, {"0000000003", 10}}) +
           Rec({{"E", 1}, {"0000005", 7}, {"0000001", 7}, {"0000001", 7}, {"0000002", 7}, {"0000001", 7},
                {"0000001", 7}, {"0000000", 7}, {Sp(48), 48}}),
       {3, 3, 1, 1, 0, 0, 2, 1, 1, 0, 0, 1, 1, 0}},
      // Lines matched by content: account and resident number without hyphens.
      {"80-byte default", "26", false,
       header80("26") +
           Rec({{head80("04", ACC1, "1", "10", "05", "1234", "240315", "Y", "0000"), 38},
                {"800101-1234567" + Sp(10), 24}, {cp("홍길동") + Sp(8), 14}, {Sp(2), 2}}) +
           Rec({{head80("88", ACC3, "2", "20", "25", "0987", "240316", "N", "0012"), 38},
                {"700101-123456" + Sp(11), 24}, {cp("A남궁옥분가나") + " ", 14}, {Sp(2), 2}}) +
           Rec({{head80("26", ACC4, "3", "10", "00", "    ", "240315", "Y", "0000"), 38}, {Sp(24), 24},
                {cp("이순신") + Sp(8), 14}, {Sp(2), 2}}) +
           trailer80,
       all},
      {"80-byte bank 07", "07", false,
       header80("07") +
           Rec({{head80("04", ACC1, "1", "10", "05", "1234", "240315", "Y", "0000"), 38}, {"NB-001" + Sp(18), 24},
                {"8001011234567", 13}, {Sp(3), 3}}) +
           Rec({{head80("88", ACC3, "2", "20", "25", "0987", "240316", "N", "0012"), 38}, {"PAY-0003" + Sp(16), 24},
                {"700101123456 ", 13}, {Sp(3), 3}}) +
           Rec({{head80("26", ACC4, "3", "10", "00", "    ", "240315", "Y", "0000"), 38}, {Sp(24), 24}, {Sp(13), 13},
                {Sp(3), 3}}) +
           trailer80,
       all},
      // A 12-digit resident number has no "$" and starts at position 63.
      {"80-byte bank 04", "04", false,
       Rec({{"S", 1}, {"A", 1}, {"A", 1}, {CORP, 10}, {"04", 2}, {"20240315", 8}, {"20240320", 8}, {"20250319", 8},
            {"1", 1}, {"20240318", 8}, {"2", 1}, {"1234567", 7}, {"pw12    ", 8}, {"VELTA ", 6}, {"03", 2},
            {"000045", 6}}) +
           Rec({{head80("04", ACC1, "1", "10", "05", "1234", "240315", "Y", "0000"), 38}, {"NB-001" + Sp(18), 24},
                {"$8001011234567", 14}, {Sp(2), 2}}) +
           Rec({{head80("88", ACC3, "2", "20", "25", "0987", "240316", "N", "0012"), 38}, {"PAY-0003" + Sp(16), 24},
                {"700101123456  ", 14}, {Sp(2), 2}}) +
           Rec({{head80("26", ACC4, "3", "10", "00", "    ", "240315", "Y", "0000"), 38}, {Sp(24), 24}, {Sp(14), 14},
                {Sp(2), 2}}) +
           trailer80,
       all},
  };
}
// clang-format on

TEST_F(CmsResultTest, EachLayoutAppliesTheBanksResultsToTheSentBatch) {
  const bool saved = flags().useNewCmsLayout;
  // Each case starts from empty institution, batch and line tables, so a result left by one layout
  // cannot satisfy the next.
  for (const LayoutCase& c : layoutCases()) {
    SCOPED_TRACE(c.name);
    for (const char* t : {"KiGwan", "Cms", "CmsSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    cmsInstitution(3, c.bank);
    sentRequest(c.bank);
    flags().useNewCmsLayout = c.newLayout;
    // The new layout is told apart by the batch the CMS table stands on.
    dm_->tblCms().close();
    // Reopening here is needed because the flag was changed after the table was last opened.
    dm_->tblCms().open();
    // The name must be CMTEST, the institution's RecvName, for the file to be dispatched to it.
    put(QStringLiteral("CMTEST"), c.file);
    run();
    EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
    // An accepted file leaves the receive folder, unlike the refused files below, which stay.
    EXPECT_FALSE(inRecv(QStringLiteral("CMTEST")));
    EXPECT_EQ(counts(), c.counts);
    EXPECT_EQ(lines(), QStringList({QStringLiteral("1 Y 0000 3"), QStringLiteral("2 N 0012 3"),
                                    QStringLiteral("3 Y 0000 3")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT RecvDate FROM CmsSub WHERE ID = 2")).toDate(), Today());
    ASSERT_EQ(report_.rows.size(), 1u);
    // The one report row is of kind 2 and counts the file's 3 lines.
    EXPECT_EQ(report_.rows[0].Kind, 2);
    EXPECT_EQ(report_.rows[0].Count, 3);
    EXPECT_EQ(report_.rows[0].KiGwanName, QStringLiteral("수납 기관"));
  }
  flags().useNewCmsLayout = saved;
}

// Lines an answer creates show their accounts as entered lines do: with
// the bank's hyphens where the account is valid, whatever the layout.
TEST_F(CmsResultTest, LinesCreatedOnReceiptCarryTheHyphenatedAccountInEveryLayout) {
  // No batch is inserted here, so each layout's file creates batch 45 and its lines from the
  // answer alone.
  const bool saved = flags().useNewCmsLayout;
  for (const LayoutCase& c : layoutCases()) {
    SCOPED_TRACE(c.name);
    for (const char* t : {"KiGwan", "Cms", "CmsSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    cmsInstitution(3, c.bank);
    flags().useNewCmsLayout = c.newLayout;
    dm_->tblCms().close();
    dm_->tblCms().open();
    put(QStringLiteral("CMTEST"), c.file);
    run();
    EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BankNo FROM CmsSub WHERE CMSId = 45 AND TRIM(BankID) = '04'")).toString(),
              HyphenateAccountNo(QStringLiteral("04"), QStringLiteral("110222333333")));
  }
  flags().useNewCmsLayout = saved;
}

// Every form the program writes comes back through the local operator, line
// 2 refused, and its reader finds the sent lines again.
TEST_F(CmsResultTest, EveryFormAnsweredByTheLocalOperatorReadsBack) {
  const bool saved = flags().useNewCmsLayout;
  struct Case {
    // This is a reference to one of the form-name constants, compared later with the form the
    // operator recognises.
    const QString& form;
    const char* bank;
    bool newLayout;
  } cases[] = {{kCmsNew100, "07", true},
               {kCmsGeneral100, "32", false},
               {kCmsBank07, "07", false},
               {kCmsBank04, "04", false},
               {kCmsGeneral80, "26", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.toStdString());
    for (const char* t : {"KiGwan", "Cms", "CmsSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    cmsInstitution(3, c.bank);
    sentRequest(c.bank);
    flags().useNewCmsLayout = c.newLayout;
    CmsBatch batch;
    QSqlQuery m = sql(QStringLiteral("SELECT * FROM Cms WHERE ID = 45"));
    ASSERT_TRUE(m.next());
    // The batch master is rebuilt from the stored row by column name, the shape WriteCmsBlockAs
    // takes.
    for (int i = 0; i < m.record().count(); ++i) batch.master.insert(m.record().fieldName(i), m.value(i));
    // sentRequest leaves SendName unset, so the institution's send name is added for the writer.
    batch.master.insert(QStringLiteral("SendName"), QStringLiteral("CS0003"));
    QSqlQuery l = sql(QStringLiteral("SELECT * FROM CmsSub WHERE CMSId = 45 ORDER BY ID"));
    while (l.next()) {
      QVariantHash h;
      for (int i = 0; i < l.record().count(); ++i) h.insert(l.record().fieldName(i), l.value(i));
      h.insert(QStringLiteral("State"), 1);  // as it was when it went out
      batch.lines << h;
    }
    QByteArray send;
    QString error;
    // The block is written in the case's form, and any writer error is printed.
    ASSERT_TRUE(WriteCmsBlockAs(c.form, batch, send, nullptr, &error)) << error.toStdString();
    vanop::AnswerOptions refuse2;
    refuse2.refusals.insert(2, QStringLiteral("0012"));
    QStringList problems;
    // The send file must come back as one answered block, recognised as the same form and as part
    // "2".
    const std::vector<vanop::AnsweredBlock> blocks = vanop::AnswerSendFile(send, refuse2, &problems);
    ASSERT_EQ(blocks.size(), 1u) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(blocks[0].sentForm, c.form);
    EXPECT_EQ(blocks[0].part, QStringLiteral("2"));
    // The operator's answer goes in as CMTEST, which makes its reader the one under test.
    put(QStringLiteral("CMTEST"), blocks[0].result);
    run();
    EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines(), QStringList({QStringLiteral("1 Y 0000 3"), QStringLiteral("2 N 0012 3"),
                                    QStringLiteral("3 Y 0000 3")}));
    const std::vector<qint64> got = counts();
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[1], 3);  // TotCnt
    EXPECT_EQ(got[6], 2);  // OkCnt
    EXPECT_EQ(got[7], 1);  // NoCnt
    EXPECT_EQ(got[8], 1);  // NewCnt: the new registration was accepted
    EXPECT_EQ(got[9], 0);  // DelCnt: the termination was refused
  }
  flags().useNewCmsLayout = saved;
}

// A batch the database does not hold is made from the answer: an 80-byte
// bank-07 file creates its lines in file order, a blank flag read as accepted.
TEST_F(CmsResultTest, ABatchNotHeldIsCreatedOnReceipt) {
  // Batch 45 does not exist yet, and the file's code "OTHERCODE" and password "xx" differ from the
  // institution's; the institution is found by its number "03".
  cmsInstitution(3, "07");
  put(QStringLiteral("CMTEST"),
      Rec({{"S", 1}, {"A", 1}, {"A", 1}, {"OTHERCODE ", 10}, {"07", 2}, {"240315", 6}, {"240320", 6},
           {"250319", 6}, {"1", 1}, {"240318", 6}, {"2", 1}, {"1234567", 7}, {"xx      ", 8}, {"VELTA ", 6},
           {"03", 2}, {"000045", 6}, {Sp(8), 8}}) +
          Rec({{"D" "04" + ACC1 + "1" "10" "05" "1234" "240315" + Sp(5), 38}, {"NB-001" + Sp(18), 24},
               {"8001011234567", 13}, {Sp(3), 3}}) +
          Rec({{"D" "88" + ACC3 + "2" "20" "25" "0987" "240316" "N" "0012", 38}, {"PAY-0003" + Sp(16), 24},
               {"700101123456 ", 13}, {Sp(3), 3}}) +
          Rec({{"E", 1}, {"0000004", 7}, {"000001", 6}, {"000001", 6}, {"000000", 6}, {"000000", 6}, {"0000001", 7},
               {"000001", 6}, {"000001", 6}, {"000000", 6}, {"000000", 6}, {Sp(8), 8}, {Sp(7), 7}}));
  run();
  EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
  QSqlQuery b = sql(QStringLiteral("SELECT Comment, BankNo, CorCode, Pass, BankID, TrsStartDate, SetDate, GyRo, "
                                   "SendName FROM Cms WHERE ID = 45"));
  ASSERT_TRUE(b.next());
  // A created batch is marked with this comment, telling it apart from batches typed in.
  EXPECT_EQ(b.value(0).toString(), QStringLiteral("수신시 생성"));
  EXPECT_EQ(b.value(1).toString(), QStringLiteral("777-88-999999"));  // the institution's account
  EXPECT_EQ(b.value(2).toString(), QStringLiteral("CMS0001"));        // the institution's code, not the file's
  EXPECT_EQ(b.value(3).toString(), QStringLiteral("pw12"));
  EXPECT_EQ(b.value(4).toString(), QStringLiteral("07"));
  // The header's "240320" and "240318" become the start date and set date, and "1234567" becomes
  // GyRo.
  EXPECT_EQ(b.value(5).toDate(), QDate(2024, 3, 20));
  EXPECT_EQ(b.value(6).toDate(), QDate(2024, 3, 18));
  EXPECT_EQ(b.value(7).toString(), QStringLiteral("1234567"));
  EXPECT_EQ(b.value(8).toString(), QStringLiteral("CS0003"));
  // TotCnt 2, with one new and one termination requested; 1 accepted, 1 refused, and the new one
  // processed. The Tx counts also come from the trailer.
  EXPECT_EQ(counts(), (std::vector<qint64>{3, 2, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(lines(), QStringList({QStringLiteral("1 Y 0000 3"), QStringLiteral("2 N 0012 3")}));
  QSqlQuery l = sql(QStringLiteral("SELECT BankNo, CodeF, Jumin, TRIM(NapbuNo), ExName FROM CmsSub WHERE ID = 2"));
  ASSERT_TRUE(l.next());
  // The account is compared without hyphens, because hyphens depend on the bank.
  EXPECT_EQ(StripHyphens(l.value(0).toString()), QStringLiteral("33301123456"));
  EXPECT_EQ(l.value(1).toString(), QStringLiteral("2"));
  // The trailing space of the 13-byte resident field is dropped.
  EXPECT_EQ(l.value(2).toString(), QStringLiteral("700101123456"));
  EXPECT_EQ(l.value(3).toString(), QStringLiteral("PAY-0003"));
  // The 80-byte bank-07 layout holds no name, so ExName stays empty.
  EXPECT_TRUE(l.value(4).toString().isEmpty());
}

// The request counts the batch went out with stay once they are known; a
// blank record count reads as the header and trailer alone.
TEST_F(CmsResultTest, RequestCountsOnceKnownStayAndABlankRecordCountIsNoLines) {
  cmsInstitution(3, "26");
  // All three Tx counts are set to 5 and no lines are kept, so the trailer's zero request counts
  // meet counts that are already known.
  sentRequest("26", 2, 5);
  sql(QStringLiteral("DELETE FROM CmsSub"));
  put(QStringLiteral("CMTEST"),
      Rec({{"S", 1}, {"A", 1}, {"A", 1}, {CORP, 10}, {"26", 2}, {"240315", 6}, {"240320", 6}, {"250319", 6},
           {"1", 1}, {"240318", 6}, {"2", 1}, {"1234567", 7}, {"pw12    ", 8}, {"VELTA ", 6}, {"03", 2},
           {"000045", 6}, {Sp(8), 8}}) +
          Rec({{"E", 1}, {Sp(7), 7}, {Z(6), 6}, {Z(6), 6}, {Z(6), 6}, {Sp(6), 6}, {Z(7), 7},
               {Z(6), 6}, {Z(6), 6}, {Z(6), 6}, {Z(6), 6}, {Sp(8), 8}, {Sp(7), 7}}));
  run();
  EXPECT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
  // TotCnt is 0 from the blank record count, and the Tx columns keep 5 instead of taking the
  // trailer's zeros.
  EXPECT_EQ(counts(), (std::vector<qint64>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5}));
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].Count, 0);
}

// A file refused for any of these changes nothing and stays for the next run.
TEST_F(CmsResultTest, RefusedFilesChangeNothingAndStay) {
  // A header for institution 3, bank 26, batch 45; with one accepted new line and
  // trailer("0000003") it is a file that would be accepted.
  const QByteArray header = Rec({{"S", 1}, {"A", 1}, {"A", 1}, {CORP, 10}, {"26", 2}, {"240315", 6}, {"240320", 6},
                                 {"250319", 6}, {"1", 1}, {"240318", 6}, {"2", 1}, {"1234567", 7}, {"pw12    ", 8},
                                 {"VELTA ", 6}, {"03", 2}, {"000045", 6}, {Sp(8), 8}});
  const QByteArray line = Rec({{"D" "04" + ACC1 + "1" "10" "05" "1234" "240315" "Y" "0000", 38},
                               {"800101-1234567" + Sp(10), 24}, {Sp(14), 14}, {Sp(2), 2}});
  // Record count, new requests, accepted, refused, new processed.
  auto trailer = [](const char* records, const char* news = "000001", const char* ok = "0000001",
                    const char* no = "000000", const char* newDone = "000001") {
    return Rec({{"E", 1}, {records, 7}, {news, 6}, {Z(6), 6}, {Z(6), 6}, {Z(6), 6}, {ok, 7}, {no, 6},
                {newDone, 6}, {Z(6), 6}, {Z(6), 6}, {Sp(8), 8}, {Sp(7), 7}});
  };
  QByteArray otherInstitution = header;
  // Bytes 62-63 hold the institution number, so "09" names an institution that does not exist.
  otherInstitution.replace(62, 2, "09");
  QByteArray badNumber = header;
  // Bytes 64-69 hold the batch number; an "A" makes it non-numeric.
  badNumber.replace(64, 6, "0000A5");
  struct Case {
    const char* name;
    QByteArray file;
    int state;  // of the held batch
    const char* reason;
  } cases[] = {
      {"a batch number that is not a number", badNumber + line + trailer("0000003"), 2, "숫자가 아닙니다"},
      {"a record count that disagrees with the lines", header + line + trailer("0000004"), 2, "맞지 않습니다"},
      // The trailer's figures stand for the lines above it or the file is not the bank's account of them.
      {"more accepted than lines", header + line + trailer("0000003", "000001", "1234567"), 2,
       "정상 건수 1234567와 불능 건수 0의 합이 자료 레코드 1건과 맞지 않습니다"},
      {"accepted and refused beyond the lines", header + line + trailer("0000003", "000001", "0000001", "000001"), 2,
       "정상 건수 1와 불능 건수 1의 합이"},
      {"new requests the lines do not hold", header + line + trailer("0000003", "000002"), 2,
       "신규 의뢰 건수 2와 신규 자료 레코드 1건이 맞지 않습니다"},
      {"more new processed than requested", header + line + trailer("0000003", "000001", "0000001", "000000", "000002"),
       2, "신규 처리 건수 2이(가) 신규 의뢰 건수 1보다 많습니다"},
      {"a file cut inside its trailer", header + line + trailer("0000003").left(40), 2, "잘렸습니다"},
      {"a trailer missing", header + line, 2, "끝 레코드(E)가 없습니다"},
      {"an institution not registered", otherInstitution + line + trailer("0000003"), 2, "등록되어 있지 않습니다"},
      {"a batch held but never sent", header + line + trailer("0000003"), 1, "송신된 의뢰가 아닙니다"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* t : {"KiGwan", "Cms", "CmsSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    // The receive folder and its Old subfolder are recreated so that a file left by the previous
    // case cannot be read again.
    QDir(recvDir_).removeRecursively();
    QDir().mkpath(recvDir_ + QStringLiteral("Old"));
    cmsInstitution(3, "26");
    // Only the last case holds the batch in state 1; all the others hold a sent batch.
    sentRequest("26", c.state);
    const std::vector<qint64> before = counts();
    const QStringList linesBefore = lines();
    put(QStringLiteral("CMTEST"), c.file);
    run();
    // A refused file stays where it was put, ready for the next run.
    EXPECT_TRUE(inRecv(QStringLiteral("CMTEST")));
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QString::fromUtf8(c.reason))) << report_.refused[0].toStdString();
    // Counts and lines are compared with their state before the run, so a partial write before
    // refusal would fail.
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(lines(), linesBefore);
  }
}

// In update mode a result line that matches no sent line is dropped and told.
TEST_F(CmsResultTest, AnUnmatchedLineIsDroppedAndNoted) {
  cmsInstitution(3, "26");
  sentRequest("26");
  // The single line's account 999999999999 matches none of the three sent lines; the header and
  // trailer are otherwise valid.
  put(QStringLiteral("CMTEST"),
      Rec({{"S", 1}, {"A", 1}, {"A", 1}, {CORP, 10}, {"26", 2}, {"240315", 6}, {"240320", 6}, {"250319", 6},
           {"1", 1}, {"240318", 6}, {"2", 1}, {"1234567", 7}, {"pw12    ", 8}, {"VELTA ", 6}, {"03", 2},
           {"000045", 6}, {Sp(8), 8}}) +
          Rec({{"D" "04" "999999999999   " "1" "10" "05" "1234" "240315" "Y" "0000", 38},
               {"800101-1234567" + Sp(10), 24}, {Sp(14), 14}, {Sp(2), 2}}) +
          Rec({{"E", 1}, {"0000003", 7}, {"000001", 6}, {Z(6), 6}, {Z(6), 6}, {Z(6), 6}, {"0000001", 7}, {Z(6), 6},
               {"000001", 6}, {Z(6), 6}, {Z(6), 6}, {Sp(8), 8}, {Sp(7), 7}}));
  run();
  EXPECT_TRUE(report_.refused.isEmpty());
  // All three stored lines keep state 2 and no result, though the batch itself moves to state 3.
  EXPECT_EQ(lines(), QStringList({QStringLiteral("1   2"), QStringLiteral("2   2"), QStringLiteral("3   2")}));
  EXPECT_EQ(counts()[0], 3);
  // Record 2 is the line just after the header; the note names its bank, account and kind.
  const QString named = QStringLiteral("CMTEST: 레코드 2: 은행 04, 계좌 999999999999, 신청구분 1 - 맞는 송신 거래인이 없어");
  ASSERT_EQ(report_.unmatched.size(), 1);
  EXPECT_TRUE(report_.unmatched[0].startsWith(named)) << report_.unmatched[0].toStdString();
  // The same note goes to the log as well as the report.
  EXPECT_TRUE(logText().contains(named));
}

// The 100-byte layouts answer a batch sent from here by its line numbers: a
// number the batch does not have is no answer to it, and refuses the file.
TEST_F(CmsResultTest, ALineNumberTheSentBatchDoesNotHaveRefusesTheFile) {
  const bool saved = flags().useNewCmsLayout;
  const std::vector<LayoutCase> all = layoutCases();
  // Only the two 100-byte cases carry line numbers; the 80-byte ones match by content.
  for (const LayoutCase& c : {all[0], all[1]}) {
    SCOPED_TRACE(c.name);
    for (const char* t : {"KiGwan", "Cms", "CmsSub"}) sql(QStringLiteral("DELETE FROM %1").arg(t));
    QDir(recvDir_).removeRecursively();
    QDir().mkpath(recvDir_ + QStringLiteral("Old"));
    cmsInstitution(3, c.bank);
    sentRequest(c.bank);
    sql(QStringLiteral("DELETE FROM CmsSub WHERE ID = 3"));
    flags().useNewCmsLayout = c.newLayout;
    dm_->tblCms().close();
    dm_->tblCms().open();
    const std::vector<qint64> before = counts();
    put(QStringLiteral("CMTEST"), c.file);
    run();
    ASSERT_EQ(report_.refused.size(), 1);
    EXPECT_TRUE(report_.refused[0].contains(QStringLiteral("레코드 4: 의뢰번호 45의 의뢰에는 거래인 번호 3이(가) 없습니다")))
        << report_.refused[0].toStdString();
    EXPECT_TRUE(inRecv(QStringLiteral("CMTEST")));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(lines(), QStringList({QStringLiteral("1   2"), QStringLiteral("2   2")}));
  }
  flags().useNewCmsLayout = saved;
}

// A result of twenty thousand 80-byte lines in another order than the
// batch's, two stored lines of each content: every result finds its own
// line, the first waiting one of its content first.
TEST_F(CmsResultTest, ALargeResultMatchesEveryLineByContent) {
  // 10,000 distinct contents, each stored twice, gives 20,000 lines and a file of 20,002 records.
  constexpr int kContents = 10000;
  cmsInstitution(3, "26");
  sql(QStringLiteral("INSERT INTO Cms (ID, KiGwanID, CodeA, CorCode, BankID, TrsDate, State) "
                     "VALUES (45, 3, 'A', 'CMS0001', '26', '2024-03-15', 2)"));
  // Accounts are "11" plus k padded to 10 digits, for example k=7 gives 110000000007; they are
  // stored with a hyphen after the third digit.
  auto account = [](int k) { return QStringLiteral("11%1").arg(k, 10, 10, QLatin1Char('0')); };
  auto jumin = [](int k) { return QStringLiteral("800101-%1").arg(1000000 + k); };
  auto kind = [](int k) { return QString::number(1 + k % 3); };
  QSqlDatabase db = dm_->db();
  // All inserts run in one transaction and commit together.
  ASSERT_TRUE(db.transaction());
  {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO CmsSub (CMSId, ID, BankID, BankNo, CodeF, Jumin, State) VALUES (45, ?, '04', ?, ?, ?, 2)"));
    // Lines k and k + kContents hold the same content.
    for (int id = 1; id <= 2 * kContents; ++id) {
      // Lines k+1 and k+1+10000 share account, kind and resident number; for example IDs 8 and
      // 10008 both hold k=7.
      const int k = (id - 1) % kContents;
      q.addBindValue(id);
      q.addBindValue(QString(account(k).left(3) + QLatin1Char('-') + account(k).mid(3)));
      q.addBindValue(kind(k));
      q.addBindValue(jumin(k));
      ASSERT_TRUE(q.exec());
    }
  }
  ASSERT_TRUE(db.commit());

  // Results from the last content to the first; the first result of a
  // content accepted, the second refused with a code of its content.
  QByteArray body;
  qint64 ofKind[4] = {0, 0, 0, 0}, ok = 0, done[4] = {0, 0, 0, 0};
  // Each round walks contents from last to first. Round 0 accepts and round 1 refuses, so each
  // content's first result must go to its lower-numbered waiting line.
  for (int round = 0; round < 2; ++round)
    for (int k = kContents - 1; k >= 0; --k) {
      const bool accepted = round == 0;
      // Since k < 10000 the code is k itself, padded to 4 digits; k=7 gives "0007".
      const QByteArray code = accepted ? QByteArray("0000") : QByteArray::number(k % 10000).rightJustified(4, '0');
      body += Rec({{"D" "04" + account(k).toLatin1().leftJustified(15, ' ') + kind(k).toLatin1() + "10" "05" "1234" "240315" +
                        (accepted ? "Y" : "N") + code,
                    38},
                   {jumin(k).toLatin1().leftJustified(24, ' '), 24}, {Sp(14), 14}, {Sp(2), 2}});
      // ofKind and done are indexed by kind 1-3; index 0 stays unused.
      ++ofKind[kind(k).toInt()];
      if (accepted) {
        ++ok;
        ++done[kind(k).toInt()];
      }
    }
  auto n = [](qint64 v, int w) { return QByteArray::number(v).rightJustified(w, '0'); };
  put(QStringLiteral("CMTEST"),
      Rec({{"S", 1}, {"A", 1}, {"A", 1}, {CORP, 10}, {"26", 2}, {"240315", 6}, {"240320", 6}, {"250319", 6},
           {"1", 1}, {"240318", 6}, {"2", 1}, {"1234567", 7}, {"pw12    ", 8}, {"VELTA ", 6}, {"03", 2},
           {"000045", 6}, {Sp(8), 8}}) +
          body +
          Rec({{"E", 1}, {n(2 * kContents + 2, 7), 7}, {n(ofKind[1], 6), 6}, {n(ofKind[2], 6), 6}, {n(ofKind[3], 6), 6},
               {Z(6), 6}, {n(ok, 7), 7}, {n(2 * kContents - ok, 6), 6}, {n(done[1], 6), 6}, {n(done[2], 6), 6},
               {n(done[3], 6), 6}, {Sp(8), 8}, {Sp(7), 7}}));
  run();
  ASSERT_TRUE(report_.refused.isEmpty()) << report_.refused.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(report_.unmatched.isEmpty()) << report_.unmatched.value(0).toStdString();
  QSqlQuery q = sql(QStringLiteral("SELECT ID, CodeG, CodeH, State FROM CmsSub WHERE CMSId = 45 ORDER BY ID"));
  int seen = 0, wrong = 0;
  while (q.next()) {
    const int id = q.value(0).toInt();
    const int k = (id - 1) % kContents;
    const bool first = id <= kContents;
    const QString want = first ? QStringLiteral("Y 0000 3")
                               : QStringLiteral("N %1 3").arg(k % 10000, 4, 10, QLatin1Char('0'));
    const QString got = QStringLiteral("%1 %2 %3").arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    // Every mismatch is counted, but only the first five are reported to keep output short.
    if (got != want && ++wrong <= 5) ADD_FAILURE() << "line " << id << ": " << got.toStdString() << " instead of " << want.toStdString();
    ++seen;
  }
  EXPECT_EQ(seen, 2 * kContents);
  EXPECT_EQ(wrong, 0);
  // OkCnt equals the 10,000 accepted results.
  EXPECT_EQ(counts()[6], ok);
}

}  // namespace
