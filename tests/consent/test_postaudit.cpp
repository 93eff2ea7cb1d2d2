// Post-audit requests: the request and response readers, the fetch through
// the real library against its embedded store, the answer file and the
// evidence attached to the items.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "consent/TfmSahooMain.h"
#include "consent/TfmSahooSub.h"
#include "consent/evidencetest.h"
#include "consent/postaudit.h"
#include "platform/clock.h"

namespace orvan {
namespace {

using test::EvidenceTest;

QByteArray blanks(int n) { return QByteArray(n, ' '); }
// A 400-byte record with the given text at 1-based byte positions.
QByteArray record(char kind, std::initializer_list<std::pair<int, QByteArray>> fields) {
  // Every byte starts as a space, so any field the caller leaves out stays blank; the kind letter
  // goes at index 0, which is position 1.
  QByteArray r = blanks(kPostAuditRecord);
  r[0] = kind;
  // Positions are 1-based, hence at - 1. Replacing value.size() bytes with value keeps the record
  // at kPostAuditRecord bytes; for example {11, "C001"} overwrites indexes 10 to 13.
  for (const auto& [at, value] : fields) r.replace(at - 1, value.size(), value);
  return r;
}
QByteArray requestHead(const QByteArray& cust, const QByteArray& date, const QByteArray& bank,
                       const QByteArray& subCnt = "0000000002") {
  // Head layout: customer at 11, date at 31, the van id at 39, bank at 70 and item count at 72.
  // The first test shows the count read as a number: "0000000002" is stored as 2 and "abc" as 0.
  return record('H', {{11, cust}, {31, date}, {39, "VAN77"}, {70, bank}, {72, subCnt}});
}
QByteArray requestItem(const QByteArray& seq10, const QByteArray& payer, const QByteArray& account,
                       const QByteArray& bank = "26") {
  // Item layout: 10-digit sequence at 2, kind at 12, a 10-digit number at 23's left (13), customer
  // at 23, payer at 53, bank at 84 and account at 86; the stored item takes its customer from
  // here, not from the head.
  return record('D', {{2, seq10}, {12, "1"}, {13, "1234567890"}, {23, "C001"}, {53, payer}, {84, bank}, {86, account}});
}

class PostAuditTest : public EvidenceTest {
 protected:
  // Returns the full path under home() so it can go straight to ApplyPostAuditFile.
  QString put(const QString& name, const QByteArray& bytes) {
    writeFile(QStringLiteral("in/") + name, bytes);
    return home() + QStringLiteral("in/") + name;
  }
  QStringList requests() {
    QStringList out;
    // All columns are joined with ':' so one string comparison checks every stored field of every
    // request, in id order.
    QSqlQuery q = sql(QStringLiteral("select Sahooid || ':' || CustNo || ':' || SahooDate || ':' || VanId || ':' || "
                                     "BankCd || ':' || SubCnt || ':' || SahooState from SahooMain order by Sahooid"));
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  QStringList items() {
    QStringList out;
    // ReturnCode is coalesced to '' so items with no response yet end in a bare ':' rather than
    // dropping out of the concatenation.
    QSqlQuery q = sql(QStringLiteral(
        "select SahooId || ':' || SahooSeq || ':' || SahooGubn || ':' || SaupNo || ':' || CustNo || ':' || "
        "cmsserialno || ':' || BankNo || ':' || AcctNo || ':' || coalesce(ReturnCode, '') from SahooSub order by "
        "SahooId, SahooSeq"));
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  // A request already there, so that new numbers follow it.
  void existingRequest(int id, const QString& cust, const QString& date, const QString& bank) {
    // Stored with state '1', van id 'V' and count '2', so the tests can tell it apart from
    // requests read from a file, which get state '0' and VAN77.
    sql(QStringLiteral("insert into SahooMain (Sahooid, CustNo, SahooDate, VanId, BankCd, SubCnt, SahooState) "
                       "values (?, ?, ?, 'V', ?, '2', '1')"),
        {id, cust, date, bank});
    // Two items, seq 1 and 2, both with payer 'P' and account 'A'.
    for (int seq : {1, 2})
      sql(QStringLiteral("insert into SahooSub (SahooId, SahooSeq, SahooGubn, CustNo, cmsserialno, BankNo, AcctNo) "
                         "values (?, ?, '1', ?, 'P', ?, 'A')"),
          {id, seq, cust, bank});
  }
};

TEST_F(PostAuditTest, RequestFileGivesEachHeadItsOwnRequestWithTheItemsThatFollow) {
  // Id 5 is taken, so the three new requests are expected as 6, 7 and 8.
  existingRequest(5, QStringLiteral("OLD"), QStringLiteral("20261201"), QStringLiteral("26"));
  // Three requests in one file, a record of an unknown kind, and 150 bytes
  // short of a record at the end.
  const QByteArray file = requestHead("C001", "20261210", "26") + requestItem("0000000001", "100-1", "11-22") +
                          requestItem("0000000002", "  P2  ", "A2") + record('X', {}) +
                          requestHead("C002", "20261211", "03", "abc") + requestItem("xx", "P3", "A3", "03") +
                          requestHead("C003", "20261212", "26", "9876543210") +
                          QByteArray(150, 'D');
  // Expected reading: the 'X' record and the 150-byte tail add nothing, sequence "xx" becomes 0,
  // the payer "  P2  " is trimmed, and the third head gets no items. That gives 3 requests and 3
  // items.
  const PostAuditApplied r = ApplyPostAuditFile(*dm_, put(QStringLiteral("r.dat"), file), QStringLiteral("KQ410"));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.requests, 3);
  EXPECT_EQ(r.items, 3);
  // The existing row 5 is untouched. New rows get state '0', and their count comes from the head's
  // count field, not from the items that follow.
  EXPECT_EQ(requests(), (QStringList{QStringLiteral("5:OLD:20261201:V:26:2:1"), QStringLiteral("6:C001:20261210:VAN77:26:2:0"),
                                     QStringLiteral("7:C002:20261211:VAN77:03:0:0"),
                                     QStringLiteral("8:C003:20261212:VAN77:26:9876543210:0")}));
  EXPECT_EQ(items(), (QStringList{QStringLiteral("5:1:1::OLD:P:26:A:"), QStringLiteral("5:2:1::OLD:P:26:A:"),
                                  QStringLiteral("6:1:1:1234567890:C001:100-1:26:11-22:"),
                                  QStringLiteral("6:2:1:1234567890:C001:P2:26:A2:"),
                                  QStringLiteral("7:0:1:1234567890:C001:P3:03:A3:")}));
}

TEST_F(PostAuditTest, RequestFileLengthCountsWholeRecordsOnly) {
  const QByteArray three = requestHead("C001", "20261210", "26") + requestItem("0000000001", "P1", "A1") +
                           requestItem("0000000002", "P2", "A2");
  // Three 400-byte records.
  ASSERT_EQ(three.size(), 1200);
  struct Case {
    int tail;
    int items;
  };
  // Tails of 0, 1 and 399 bytes: even one byte short of a full record, the tail is not read as an
  // item, so two items remain each time.
  for (const Case c : {Case{0, 2}, Case{1, 2}, Case{399, 2}}) {
    SCOPED_TRACE(c.tail);
    // Each case starts from empty tables, so the item count belongs to this case alone.
    sql(QStringLiteral("delete from SahooSub"));
    sql(QStringLiteral("delete from SahooMain"));
    // The tail is a "D" record cut short: read as one it would add an item.
    const QByteArray tail = requestItem("0000000003", "P3", "A3").left(c.tail);
    const PostAuditApplied r = ApplyPostAuditFile(*dm_, put(QStringLiteral("r.dat"), three + tail), QStringLiteral("KQ410"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.items, c.items);
    EXPECT_EQ(items().size(), c.items);
  }
}

TEST_F(PostAuditTest, ARequestFileThatCannotBeAppliedWholeChangesNothing) {
  existingRequest(1, QStringLiteral("OLD"), QStringLiteral("20261201"), QStringLiteral("26"));
  // Snapshot of both tables. Each refused file must leave them exactly like this, so a file is
  // applied all or nothing.
  const QStringList before = requests() + items();
  struct Case {
    const char* what;
    QByteArray file;
  };
  // Both files are refused as a whole: an item needs a head before it, and a sequence number may
  // appear only once within a request.
  const Case cases[] = {
      {"an item before any request head", requestItem("0000000001", "P1", "A1") + requestHead("C001", "20261210", "26")},
      {"an item number twice in one request",
       requestHead("C001", "20261210", "26") + requestItem("0000000001", "P1", "A1") +
           requestItem("0000000001", "P2", "A2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PostAuditApplied r = ApplyPostAuditFile(*dm_, put(QStringLiteral("bad.dat"), c.file), QStringLiteral("KQ410"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(requests() + items(), before);
  }
  // A path that does not exist is also reported as a failure.
  EXPECT_FALSE(ApplyPostAuditFile(*dm_, home() + QStringLiteral("in/missing.dat"), QStringLiteral("KQ410")).ok);
}

// Response layout used here: each 'D' record carries its code at position 127, and the 'T' record
// carries FB0421 at 2, the count at 8 and the flag at 31.
TEST_F(PostAuditTest, ResponseSetsTheStateByItsFlagAndStoresItemCodes) {
  struct Case {
    const char* what;
    QByteArray head;
    QByteArray flag;
    QString state;
    QString codes;  // the two items' codes
  };
  // Y gives state 3 and N gives state 2. Codes are stored in both cases. A head whose bank or date
  // does not match request 4 leaves it at state 1 with no codes.
  const Case cases[] = {
      {"accepted", requestHead("C001", "20261210", "26"), "Y", QStringLiteral("3"), QStringLiteral("0000,0000")},
      {"refused", requestHead("C001", "20261210", "26"), "N", QStringLiteral("2"), QStringLiteral("0000,E102")},
      {"no such request (another bank)", requestHead("C001", "20261210", "03"), "Y", QStringLiteral("1"),
       QStringLiteral(",")},
      {"no such request (another date)", requestHead("C001", "20261209", "26"), "Y", QStringLiteral("1"),
       QStringLiteral(",")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sql(QStringLiteral("delete from SahooSub"));
    sql(QStringLiteral("delete from SahooMain"));
    // Request 4 for C001, dated 20261210 with bank 26, is what the matching heads point at.
    existingRequest(4, QStringLiteral("C001"), QStringLiteral("20261210"), QStringLiteral("26"));
    // Only the refused case gives the second item an error code.
    const QByteArray second = c.flag == "N" ? QByteArray("E102") : QByteArray("0000");
    const QByteArray file = c.head + record('D', {{2, "0000000001"}, {127, "0000"}}) +
                            record('D', {{2, "0000000002"}, {127, second}}) +
                            record('T', {{2, "FB0421"}, {8, "0000000002"}, {31, c.flag}});
    const PostAuditApplied r = ApplyPostAuditFile(*dm_, put(QStringLiteral("s.dat"), file), QStringLiteral("KQ421"));
    ASSERT_TRUE(r.ok);
    QSqlQuery s = sql(QStringLiteral("select SahooState from SahooMain where Sahooid = 4"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), c.state);
    QStringList codes;
    QSqlQuery q = sql(QStringLiteral("select coalesce(ReturnCode, '') from SahooSub where SahooId = 4 order by SahooSeq"));
    while (q.next()) codes << q.value(0).toString();
    EXPECT_EQ(codes.join(QLatin1Char(',')), c.codes);
  }
}

TEST(PostAuditTexts, StatesKindsAndCodes) {
  // An empty state reads the same as "0".
  EXPECT_EQ(PostAuditStateText({}), QStringLiteral("요청자료수신"));
  EXPECT_EQ(PostAuditStateText(QStringLiteral("0")), QStringLiteral("요청자료수신"));
  EXPECT_EQ(PostAuditStateText(QStringLiteral("1")), QStringLiteral("자료전송"));
  EXPECT_EQ(PostAuditStateText(QStringLiteral("2")), QStringLiteral("전송자료오류"));
  EXPECT_EQ(PostAuditStateText(QStringLiteral("3")), QStringLiteral("정상처리완료"));
  EXPECT_EQ(PostAuditReturnText(QStringLiteral("0000")), QStringLiteral("정상자료"));
  EXPECT_EQ(PostAuditReturnText(QStringLiteral("E102")), QStringLiteral("오류자료"));
  // An all-blank code maps to an empty text.
  EXPECT_EQ(PostAuditReturnText(QStringLiteral("  ")), QString());
}

TEST(PostAuditFileNames, ServerNamesArePlainBaseNamesOnly) {
  struct Case {
    QString name;
    bool allowed;
  };
  // Refused names: any path separator, any "..", even inside a name such as "x..dat", a control
  // character (newline, escape), and the empty string.
  const Case cases[] = {
      {QStringLiteral("KQ410_20261210_C001.dat"), true},
      {QStringLiteral("a/b.dat"), false},
      {QStringLiteral("a\\b.dat"), false},
      {QStringLiteral("../up.dat"), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("x..dat"), false},
      {QStringLiteral("/etc/passwd"), false},
      {QStringLiteral("line\nbreak.dat"), false},
      {QString(QStringLiteral("esc")) + QChar(0x1b) + QStringLiteral(".dat"), false},
      {QString(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PostAuditFileNameAllowed(c.name), c.allowed) << c.name.toStdString();
}

class PostAuditFetchTest : public PostAuditTest {
 protected:
  void SetUp() override {
    PostAuditTest::SetUp();
    registerKey();
  }
  // Folder of the embedded store where files of one type wait for SEND01.
  QString waiting(const QString& type) const { return home() + QStringLiteral("EvidenceStore/SEND01/waiting/") + type + QLatin1Char('/'); }
  void queue(const QString& type, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(waiting(type));
    QFile f(waiting(type) + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(PostAuditFetchTest, FetchTakesAtMostOneHundredAndOneFilesEachInItsOwnTransaction) {
  // Files R000 to R101, 102 in all, each holding one request with one item. The zero-padded names
  // fix the order in which they are taken.
  for (int i = 0; i < 102; ++i)
    queue(QStringLiteral("KQ410"), QStringLiteral("R%1.dat").arg(i, 3, 10, QLatin1Char('0')),
          requestHead(QByteArray("C") + QByteArray::number(i), "20261210", "26") + requestItem("0000000001", "P", "A"));
  // One broken file among them: refused and kept, the others applied.
  queue(QStringLiteral("KQ410"), QStringLiteral("R050.dat"), requestItem("0000000001", "P", "A"));
  // "0000" when files were taken. The first call takes 101 files: R000 to R100. 100 are applied
  // and R050 is moved aside, leaving R101 waiting.
  EXPECT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ410")), QStringLiteral("0000"));
  EXPECT_EQ(requests().size(), 100);
  EXPECT_EQ(QDir(waiting(QStringLiteral("KQ410"))).entryList(QDir::Files), QStringList{QStringLiteral("R101.dat")});
  // The refused R050 ends up in the kept folder instead of being lost.
  EXPECT_EQ(QDir(PostAuditKeptDir()).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ410")), QStringLiteral("0000"));
  EXPECT_EQ(requests().size(), 101);
  // With nothing waiting, the fetch returns an empty string rather than "0000".
  EXPECT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ410")), QString());
}

TEST_F(PostAuditFetchTest, AServerNameThatIsNotAPlainBaseNameIsRefused) {
  // The name begins with "..", which PostAuditFileNameAllowed refuses.
  queue(QStringLiteral("KQ410"), QStringLiteral("..R1.dat"), requestHead("C001", "20261210", "26"));
  // Created before the snapshot, so the comparison below only catches files the fetch itself would
  // add.
  QDir().mkpath(EvidenceTempDir());
  const QStringList before = QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  EXPECT_EQ(FetchPostAuditFiles(*dm_, QStringLiteral("KQ410")), QString());
  EXPECT_TRUE(requests().isEmpty());
  EXPECT_TRUE(filesIn(QStringLiteral("AUTHTEMP")).isEmpty());
  // The file stays with the server; nothing was saved anywhere.
  EXPECT_TRUE(QFileInfo::exists(waiting(QStringLiteral("KQ410")) + QStringLiteral("..R1.dat")));
  EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  // The download itself never follows a path out of its folder.
  for (const QString& hostile : {QStringLiteral("../x.dat"), QStringLiteral("/tmp/x.dat"), QStringLiteral("a/x.dat")}) {
    // Download names with "..", an absolute path or a subfolder are answered with an "ERR..."
    // string, and nothing is written beside the target folder.
    EXPECT_TRUE(EvidenceDownload(hostile, EvidenceTempDir(), home(), QStringLiteral("SEND01")).startsWith("ERR"));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("x.dat")));
  }
}

class PostAuditAnswerTest : public PostAuditTest {};

TEST_F(PostAuditAnswerTest, AnswerFileIsByteExactForTwoItems) {
  PostAuditRequest req;
  req.id = 3;
  req.custNo = QStringLiteral("C001");
  req.date = QStringLiteral("20261210");
  req.vanId = QStringLiteral("VAN77");
  req.bank = QStringLiteral("26");
  // The trailer's count "0000000005" below comes from this stored value.
  req.subCnt = QStringLiteral("5");  // as stored, not the two items written
  PostAuditItem a;
  a.id = 3;
  a.seq = 2;
  a.gubn = QStringLiteral("2");
  a.saupNo = QStringLiteral("1234567890");
  a.custNo = QStringLiteral("C001");
  a.payerNo = QStringLiteral("100-20-3");
  a.bank = QStringLiteral("26");
  a.account = QStringLiteral("111-222-333");
  a.authDate = QStringLiteral("20261201");
  a.authType = QStringLiteral("1");
  a.authFile = QStringLiteral("a.jpg");
  PostAuditItem b = a;
  b.seq = 1;
  b.gubn = QStringLiteral("1");
  b.payerNo = QStringLiteral("P-9");
  b.bank = QStringLiteral("3");
  b.account = QStringLiteral("9-9");
  b.authType = QStringLiteral("4");
  b.authFile = QStringLiteral("b.mp3");
  // 400 + 700 = 1100 bytes, padded to 2048, which is two 1024-byte units.
  writeFile(QStringLiteral("AUTHFILE/a.jpg"), QByteArray(700, 'a'));  // 400 + 700 spills into a second unit
  writeFile(QStringLiteral("AUTHFILE/b.mp3"), QByteArray(624, 'b'));  // 400 + 624 fills one unit exactly

  // Worked out field by field from the record table.
  const QByteArray header = "HFB0420VKQ" + QByteArray("C001") + blanks(16) + "20261210" + "VAN77" + blanks(25) +
                            "026" + "0000000005" + blanks(943);
  // Item b (seq 1) comes before item a even though it is passed second: items are written in seq
  // order. "P-9" loses its dash, bank "3" becomes "003", the extension is padded to 4, and the
  // size 624 is written as 7 digits.
  const QByteArray itemB = "D0000000001" "1" "1234567890" "C001" + blanks(16) + blanks(10) + "P9" + blanks(28) +
                           "003" + "99" + blanks(18) + "20261201" "4" "Y" "mp3 " "0000624" + blanks(274) +
                           QByteArray(624, 'b');
  // 400-byte fixed part plus 700 bytes of the file, then 948 blanks to reach 2048. Dashes are
  // dropped from both payer and account here too.
  const QByteArray itemA = "D0000000002" "2" "1234567890" "C001" + blanks(16) + blanks(10) + "100203" + blanks(24) +
                           "026" + "111222333" + blanks(11) + "20261201" "1" "Y" "jpg " "0000700" + blanks(274) +
                           QByteArray(700, 'a') + blanks(2048 - 1100);
  // The trailer repeats FB0420 and the stored count, padded to 1024.
  const QByteArray trailer = "TFB04200000000005" + blanks(1007);
  QString error;
  const QByteArray answer = BuildPostAuditAnswer(req, {a, b}, &error);
  ASSERT_EQ(header.size(), 1024);
  ASSERT_EQ(itemB.size(), 1024);
  ASSERT_EQ(itemA.size(), 2048);
  EXPECT_EQ(answer, header + itemB + itemA + trailer) << error.toStdString();
  // File name: FB0420, then the request date, an underscore, the customer and ".dat".
  EXPECT_EQ(PostAuditAnswerFileName(req), QStringLiteral("FB042020261210_C001.dat"));

  // A missing evidence file gives no answer at all.
  QFile::remove(home() + QStringLiteral("AUTHFILE/b.mp3"));
  EXPECT_TRUE(BuildPostAuditAnswer(req, {a, b}, &error).isEmpty());
  EXPECT_TRUE(error.contains(QStringLiteral("b.mp3")));
}

TEST_F(PostAuditAnswerTest, EvidenceNamesNeverCollideAndAFailedCopyChangesNothing) {
  existingRequest(1, QStringLiteral("C001"), QStringLiteral("20261201"), QStringLiteral("26"));
  existingRequest(2, QStringLiteral("C001"), QStringLiteral("20261202"), QStringLiteral("26"));
  const std::vector<PostAuditItem> one = ListPostAuditItems(*dm_, 1, false);
  const std::vector<PostAuditItem> two = ListPostAuditItems(*dm_, 2, false);
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(two.size(), 2u);
  // Same customer, payer number and bank in every item: request and item
  // keep the names apart; a hostile payer number stays inside the folder.
  QStringList names{PostAuditEvidenceFileName(one[0], QStringLiteral(".jpg")),
                    PostAuditEvidenceFileName(one[1], QStringLiteral(".jpg")),
                    PostAuditEvidenceFileName(two[0], QStringLiteral(".jpg"))};
  PostAuditItem hostile = one[0];
  hostile.payerNo = QStringLiteral("../../x");
  // The payer number ends up in the name, so a value with "../" is expected to come out without
  // any '/'.
  names << PostAuditEvidenceFileName(hostile, QStringLiteral(".jpg"));
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 4);
  for (const QString& n : names) {
    EXPECT_FALSE(n.contains(QLatin1Char('/'))) << n.toStdString();
    EXPECT_LE(n.size(), kEvidenceFileNameLength);
  }

  writeFile(QStringLiteral("pick/scan.jpg"), QByteArray(100, 's'));
  const EvidenceKind& paper = *EvidenceKindByCode(QStringLiteral("1"));
  PostAuditItem changed = one[0];
  changed.authDate = QStringLiteral("20261205");
  changed.authType = QStringLiteral("1");
  // Attaching only returns the name. The copy into AUTHFILE/ happens at save time, which is why
  // the folder below can still block it.
  changed.authFile = AttachPostAuditFile(paper, home() + QStringLiteral("pick/scan.jpg"), changed);
  ASSERT_FALSE(changed.authFile.isEmpty());
  // AUTHFILE/ holding a folder of that name: the copy fails, the item keeps
  // its old values and the save says so.
  QDir().mkpath(EvidenceFilesDir() + changed.authFile);
  // Save returns how many items it stored: here 0, with one message shown and the item's old empty
  // file name kept.
  EXPECT_EQ(SavePostAuditItems(*dm_, {changed}), 0);
  EXPECT_TRUE(ListPostAuditItems(*dm_, 1, false)[0].authFile.isEmpty());
  EXPECT_EQ(prompter_.texts().size(), 1);
  QDir(EvidenceFilesDir() + changed.authFile).removeRecursively();
  // With the folder gone, the same save stores the item and copies the file's 100 bytes.
  EXPECT_EQ(SavePostAuditItems(*dm_, {changed}), 1);
  EXPECT_EQ(readFile(QStringLiteral("AUTHFILE/") + changed.authFile), QByteArray(100, 's'));
  EXPECT_EQ(ListPostAuditItems(*dm_, 1, false)[0].authFile, changed.authFile);
  EXPECT_EQ(ListPostAuditItems(*dm_, 1, true).size(), 1u);  // the other item has nothing yet
}

TEST_F(PostAuditTest, ItemWindowStoresOnlyDatesTheAnswerCanCarryAndFiltersUnregisteredItems) {
  existingRequest(1, QStringLiteral("C001"), QStringLiteral("20261201"), QStringLiteral("26"));
  TfmSahooSub sub(*dm_, 1);
  ASSERT_EQ(sub.grid()->rowCount(), 2);
  struct Case {
    QString typed;
    QString stored;  // empty: refused, nothing stored
  };
  // Only eight plain digits forming a real date are stored. "2026-12-01" fails the format and
  // "20261332" fails the calendar, and both leave the stored value empty.
  for (const Case& c : {Case{QStringLiteral("2026-12-01"), {}}, Case{QStringLiteral("20261332"), {}},
                        Case{QStringLiteral("20261201"), QStringLiteral("20261201")}}) {
    SCOPED_TRACE(c.typed.toStdString());
    // Row 1 is the item with SahooSeq 2, matching the query below.
    sub.grid()->item(1, TfmSahooSub::colAuthDate)->setText(c.typed);
    sub.btnSaveClick();
    EXPECT_EQ(scalar(QStringLiteral("select coalesce(AuthDate, '') from SahooSub where SahooSeq = 2")).toString(), c.stored);
  }
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("증빙 자료 등록이 완료 되었습니다."));
  // Seq 2 now has a stored date, so only seq 1 is left under this filter.
  sub.conditionCombo()->setCurrentIndex(1);  // "파일 미등록 자료"
  ASSERT_EQ(sub.grid()->rowCount(), 1);
  EXPECT_EQ(sub.grid()->item(0, TfmSahooSub::colSeq)->text(), QStringLiteral("1"));

  // The request list: answered requests count as unfinished until accepted.
  sql(QStringLiteral("update SahooMain set SahooState = '3'"));
  TfmSahooMain w(*dm_);
  w.loadList();
  // The default filter leaves out accepted requests, so the list is empty and a message says so.
  EXPECT_EQ(w.grid()->rowCount(), 0);
  EXPECT_EQ(prompter_.texts().last(), QStringLiteral("조건에 맞는 자료가 없습니다."));
  w.conditionCombo()->setCurrentIndex(1);  // "전체 자료"
  EXPECT_EQ(w.grid()->rowCount(), 1);
}

}  // namespace
}  // namespace orvan
