// Records cut from a company's file and turned into fund-transfer lines:
// reading by length or by line, the title line, every item rule, the error
// list and the closing notices.
#include <QFile>

#include "batches/batchtest.h"
#include "convert/records.h"
#include "platform/cp949.h"
#include "transfer/transconvert.h"

namespace orvan::test {
namespace {

// Expects fixed-length reading to take only whole blocks of the given length, with a short tail
// dropped, and line reading to split on either CRLF or LF. A record made only of blanks is left
// out of the full read but kept in the sample.
TEST(ConversionRecords, ReadByLengthOrByLine) {
  QTemporaryDir dir;
  const QString f = dir.filePath(QStringLiteral("in.dat"));
  auto write = [&](const QByteArray& bytes) {
    QFile out(f);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  };
  // 1,000 bytes at 300: three records, the last 100 bytes ignored; NUL
  // bytes read as blanks; a block of blanks is no record.
  QByteArray data = QByteArray(300, 'A') + QByteArray(300, ' ') + QByteArray(299, 'C') + '\0' + QByteArray(100, 'D');
  // A NUL inside the first block; it should come back as a blank, so bytes 4 to 6 of that block
  // read "A A".
  data[5] = '\0';
  data += QByteArray(300, 'E');  // 1,300 bytes: four whole blocks
  // Chopping the 300 E bytes leaves 1,000 bytes: blocks A, blank and C, then 100 D bytes too short
  // to form a fourth record.
  data.chop(300);
  write(data);
  // Expects only two records: the all-blank second block is dropped, and the D tail is not a whole
  // block.
  const QList<QByteArray> blocks = ReadRecords(f, 300);
  ASSERT_EQ(blocks.size(), 2);
  EXPECT_EQ(blocks[0].mid(4, 3), QByteArray("A A"));
  // The trailing NUL of the C block is expected as a blank, so the record keeps its full 300
  // bytes.
  EXPECT_EQ(blocks[1], QByteArray(299, 'C') + ' ');
  // The sample asks for up to 5 records but only 3 whole blocks exist; unlike ReadRecords it keeps
  // the blank one.
  EXPECT_EQ(SampleRecords(f, 300, 5).size(), 3);  // the blank block stays in the sample

  write("one\r\n   \r\ntwo\nthree");
  // The blank line "   " is skipped, and "three" counts though no line end follows it.
  EXPECT_EQ(ReadRecords(f, 0), (QList<QByteArray>{"one", "two", "three"}));
  // The sample stops at 2 and keeps the blank second line.
  EXPECT_EQ(SampleRecords(f, 0, 2), (QList<QByteArray>{"one", "   "}));
  // A file that does not exist must raise an exception rather than give an empty list.
  EXPECT_THROW(ReadRecords(dir.filePath(QStringLiteral("missing")), 0), std::exception);
}

// Spans are a 1-based start and a size, both in CP949 bytes. Each Hangul syllable here takes two
// bytes, so the name fills bytes 3 to 8 and "0012" fills bytes 11 to 14.
TEST(ConversionRecords, ItemsAreCutByCp949Bytes) {
  const QByteArray r = cp949::encode(QStringLiteral("04홍길동  0012"));
  struct Case {
    ItemSpan span;
    QString text;
  } cases[] = {
      {{1, 2}, QStringLiteral("04")},        {{3, 6}, QStringLiteral("홍길동")},
      {{11, 10}, QStringLiteral("0012")},    {{0, 2}, QStringLiteral("04")},  // start 0 counts from the first byte
      {{20, 3}, QString()},                  {{1, 0}, QString()},
  };
  // Cases: a size past the end is cut at the last byte ({11, 10} gives "0012"), a start past the
  // end gives an empty string ({20, 3}), and size 0 gives an empty string ({1, 0}).
  for (const Case& c : cases) EXPECT_EQ(ItemText(r, c.span), c.text) << c.span.start << "/" << c.span.size;
}

TEST(ConversionRecords, TitleLineOfAPreview) {
  QTemporaryDir dir;
  const QString f = dir.filePath(QStringLiteral("p.txt"));
  QFile out(f);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(cp949::encode(QStringLiteral("자금이체 목록\r\n2026-12-14\r\n이름  계좌\r\n홍길동0412\r\n\r\n김영희1100\r\n")));
  out.close();
  // Spans {0, 0} and {3, 0} have size 0 and are expected to get no column. The preview is expected
  // to start after the title line that holds the column names and to skip the empty line.
  const PreviewTable t = PreviewLayoutColumns(f, {{1, 6}, {7, 2}, {0, 0}, {9, 2}, {3, 0}});
  // Item numbers are the 1-based places of the kept spans in the list, so the dropped third span
  // leaves a gap: 1, 2, 4.
  EXPECT_EQ(t.itemNumbers, (QList<int>{1, 2, 4}));
  EXPECT_EQ(t.rows, (QList<QStringList>{{QStringLiteral("홍길동"), QStringLiteral("04"), QStringLiteral("12")},
                                        {QStringLiteral("김영희"), QStringLiteral("11"), QStringLiteral("00")}}));
  // Each case gives the expected 0-based index of the first data line. A matched title line makes
  // the next line the start, as in "이름" at index 2 giving 3. A line that opens with a space is not
  // taken, no title line gives 0, and a title on the eleventh line is not looked for.
  struct Case {
    const char* lines;
    int start;
  } cases[] = {{"a\nb\n이름\nc", 3}, {"은행\nx", 1}, {"동 호\nx", 1}, {" 동\nx", 0}, {"a\nb", 0}, {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n이름", 0}};
  for (const Case& c : cases) {
    QList<QByteArray> lines;
    for (const QString& l : QString::fromUtf8(c.lines).split(QLatin1Char('\n'))) lines.append(cp949::encode(l));
    EXPECT_EQ(DataStartLine(lines), c.start) << c.lines;
  }
}

// Builds records, batches and line lookups for ImportTransferRecords against the test database and
// prompter from BatchTest.
class TransferConvertTest : public BatchTest {
 protected:
  // Bank 1/2, account 3/14, kind 27/2, amount 17/10, day 29/2, holder 31/10,
  // resident number 41/14, passbook text 55/12, tag 67/4, payer 71/6.
  ConversionLayout layout() const {
    ConversionLayout l;
    // recLen 0 makes the records line-based, as in the zero-length read above.
    l.recLen = 0;
    // The span order is not byte order. The third span (27/2) is the kind and the fourth (17/10)
    // is the amount, matching where record() writes them.
    l.items = {{1, 2}, {3, 14}, {27, 2}, {17, 10}, {29, 2}, {31, 10}, {41, 14}, {55, 12}, {67, 4}, {71, 6}};
    return l;
  }
  static QByteArray record(const QString& bank, const QString& account, const QString& amount,
                           const QString& kind = {}, const QString& day = {}, const QString& holder = {},
                           const QString& jumin = {}, const QString& payer = {}) {
    // leftJustified with truncate set pads each value to its field width and cuts a longer value.
    // Every field therefore stays at its byte offset, and a record is always 76 bytes.
    auto pad = [](const QString& s, int n) {
      QByteArray b = cp949::encode(s);
      return b.leftJustified(n, ' ', true);
    };
    // Byte offsets as written: bank 1, account 3, amount 17, kind 27, day 29, holder 31, resident
    // number 41, passbook text 55, tag 67, payer 71. The passbook text and tag are fixed, so every
    // record carries them.
    return pad(bank, 2) + pad(account, 14) + pad(amount, 10) + pad(kind, 2) + pad(day, 2) + pad(holder, 10) +
           pad(jumin, 14) + pad(QStringLiteral("급여"), 12) + pad(QStringLiteral("A1"), 4) + pad(payer, 6);
  }
  LineBatch batch(int id, const QString& bank, const QString& codeA = QStringLiteral("C")) const {
    // The batch date is today in yyyyMMdd form. codeA defaults to "C", and the withdrawal tests
    // pass "B".
    return {id, bank, today().toString(QStringLiteral("yyyyMMdd")), codeA};
  }
  // The test at 198 expects an invalid QVariant when no line with that batch and ID exists.
  QVariant line(int batch, int id, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM TranSub WHERE TransID = ? AND ID = ?").arg(column), {batch, id});
  }
};

TEST_F(TransferConvertTest, GoodRecordsBecomeLinesWithTheirItems) {
  addBatch(5, QStringLiteral("04"), 1);
  const QList<QByteArray> records{
      record(QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("0000050000")),
      record(QStringLiteral("4"), QStringLiteral("123-456789-012"), QStringLiteral("1,000"), {}, QStringLiteral("15"),
             QStringLiteral("홍길동"), QStringLiteral("123-45-67890"), QStringLiteral("007")),
  };
  // The last argument is the highest line number already used, so the new lines are expected to
  // get IDs 11 and 12.
  const TransferImport r = ImportTransferRecords(*dm_, batch(5, QStringLiteral("04")), layout(), records, 10);
  EXPECT_EQ(r.processed, 2);
  EXPECT_EQ(r.stored, 2);
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(r.highestLineId, 12);
  EXPECT_EQ(line(5, 11, QStringLiteral("BankId")).toString(), QStringLiteral("04"));
  // A 12-digit account for bank 04 is stored with hyphens as 3-2-4-3. The second record's
  // hyphenated account is read as its digits.
  EXPECT_EQ(line(5, 11, QStringLiteral("BankNo")).toString(), QStringLiteral("123-45-6789-012"));
  EXPECT_EQ(line(5, 11, QStringLiteral("TrsWon")).toLongLong(), 50000);
  EXPECT_EQ(line(5, 11, QStringLiteral("State")).toInt(), 1);
  // The one-digit bank "4" is expected to be padded to "04", and "1,000" below shows that commas
  // in an amount are dropped.
  EXPECT_EQ(line(5, 12, QStringLiteral("BankId")).toString(), QStringLiteral("04"));
  EXPECT_EQ(line(5, 12, QStringLiteral("TrsWon")).toLongLong(), 1000);
  EXPECT_EQ(line(5, 12, QStringLiteral("TrsDate")).toString(), QStringLiteral("15"));
  EXPECT_EQ(line(5, 12, QStringLiteral("ExName")).toString(), QStringLiteral("홍길동"));
  EXPECT_EQ(line(5, 12, QStringLiteral("Jumin")).toString(), QStringLiteral("123-45-67890"));
  EXPECT_EQ(line(5, 12, QStringLiteral("Ninja")).toString(), QStringLiteral("급여"));
  EXPECT_EQ(line(5, 12, QStringLiteral("GuBunJa")).toString(), QStringLiteral("A1"));
  EXPECT_EQ(line(5, 12, QStringLiteral("NapbuNo")).toString(), QStringLiteral("007"));
  // Well-formed accounts raise no question to the user.
  EXPECT_EQ(prompter_.shown().size(), 0u);
}

TEST_F(TransferConvertTest, FaultyRecordsAreListedWithEveryReason) {
  addBatch(5, QStringLiteral("04"), 1);
  addBatch(6, QStringLiteral("88"), 1, today(), QStringLiteral("B"));
  const QString acct = QStringLiteral("123456789012");
  struct Case {
    const char* what;
    LineBatch batch;
    QByteArray record;
    QStringList labels;  // empty: stored
  } cases[] = {
      {"empty account and amount 1,2a0: two entries", batch(5, QStringLiteral("04")),
       record(QStringLiteral("04"), {}, QStringLiteral("1,2a0")),
       {QStringLiteral("  계좌번호 오류"), QStringLiteral("  이체금액")}},
      // Amounts are digits only: what a number parser would also read is refused.
      {"amount nan", batch(5, QStringLiteral("04")), record(QStringLiteral("04"), acct, QStringLiteral("nan")),
       {QStringLiteral("  이체금액")}},
      {"amount inf", batch(5, QStringLiteral("04")), record(QStringLiteral("04"), acct, QStringLiteral("inf")),
       {QStringLiteral("  이체금액")}},
      {"amount 1e9", batch(5, QStringLiteral("04")), record(QStringLiteral("04"), acct, QStringLiteral("1e9")),
       {QStringLiteral("  이체금액")}},
      {"amount -500", batch(5, QStringLiteral("04")), record(QStringLiteral("04"), acct, QStringLiteral("-500")),
       {QStringLiteral("  이체금액")}},
      {"amount 12.5", batch(5, QStringLiteral("04")), record(QStringLiteral("04"), acct, QStringLiteral("12.5")),
       {QStringLiteral("  이체금액")}},
      {"amount 0x1F", batch(5, QStringLiteral("04")), record(QStringLiteral("04"), acct, QStringLiteral("0x1F")),
       {QStringLiteral("  이체금액")}},
      {"unknown bank", batch(5, QStringLiteral("04")), record(QStringLiteral("99"), acct, QStringLiteral("1")),
       {QStringLiteral("  은행코드에러")}},
      {"unknown kind", batch(5, QStringLiteral("04")), record(QStringLiteral("04"), acct, QStringLiteral("1"), QStringLiteral("Z")),
       {QStringLiteral("  거래구분")}},
      {"day 32", batch(5, QStringLiteral("04")),
       record(QStringLiteral("04"), acct, QStringLiteral("1"), {}, QStringLiteral("32")), {QStringLiteral("  이체일자")}},
      {"withdrawal at bank 88 without payer number", batch(6, QStringLiteral("88"), QStringLiteral("B")),
       record(QStringLiteral("88"), QStringLiteral("12345678901"), QStringLiteral("1")),
       {QStringLiteral(" 납부자 번호 필수입력(최대 20자리 이내):신한은행(통합)")}},
  };
  // Each case imports one record into an empty table. It must be counted as processed, not stored,
  // and give exactly its expected error entries in order.
  for (const Case& c : cases) {
    const TransferImport r = ImportTransferRecords(*dm_, c.batch, layout(), {c.record}, 100);
    EXPECT_EQ(r.processed, 1) << c.what;
    EXPECT_EQ(r.stored, 0) << c.what;
    QStringList expected;
    // An error entry is the whole decoded record followed by the reason label. One record can give
    // several entries, as in the first case.
    for (const QString& l : c.labels) expected << cp949::decode(c.record) + l;
    EXPECT_EQ(r.errors, expected) << c.what;
  }
  // No faulty record leaves a line behind in the table.
  EXPECT_EQ(count(QStringLiteral("TranSub")), 0);
}

TEST_F(TransferConvertTest, MergedBanksAndRefusedAccounts) {
  addBatch(5, QStringLiteral("04"), 1);
  addBatch(6, QStringLiteral("04"), 1, today(), QStringLiteral("B"));
  // An account of a length bank 04 does not use: stored as read on Yes,
  // rejected on No.
  prompter_.answer(Yes).answer(No);
  // Expected: bank 26 becomes 88 and bank 05 becomes 81 in a transfer batch. The two short bank-04
  // accounts each ask the user, and the queued Yes and No answers are used in that order.
  const QList<QByteArray> records{
      record(QStringLiteral("26"), QStringLiteral("12345678901"), QStringLiteral("1")),
      record(QStringLiteral("05"), QStringLiteral("123456789012"), QStringLiteral("1")),
      record(QStringLiteral("04"), QStringLiteral("12345"), QStringLiteral("1")),
      record(QStringLiteral("04"), QStringLiteral("1234-5"), QStringLiteral("1")),
  };
  const TransferImport r = ImportTransferRecords(*dm_, batch(5, QStringLiteral("04")), layout(), records, 0);
  EXPECT_TRUE(r.merged88);
  EXPECT_TRUE(r.merged81);
  EXPECT_EQ(line(5, 1, QStringLiteral("BankId")).toString(), QStringLiteral("88"));
  // After the change to bank 88, the 11-digit account is hyphenated as 3-2-6.
  EXPECT_EQ(line(5, 1, QStringLiteral("BankNo")).toString(), QStringLiteral("123-45-678901"));
  EXPECT_EQ(line(5, 2, QStringLiteral("BankId")).toString(), QStringLiteral("81"));
  EXPECT_EQ(line(5, 3, QStringLiteral("BankNo")).toString(), QStringLiteral("12345"));
  EXPECT_FALSE(line(5, 4, QStringLiteral("BankNo")).isValid());
  EXPECT_EQ(r.errors, QStringList{cp949::decode(records[3]) + QStringLiteral("  계좌번호 오류")});
  ASSERT_EQ(prompter_.shown().size(), 2u);
  // The question names the bank through dm_->BankName and shows the account as read.
  EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("계좌번호 오류입니다. 계속 진행하시겠습니까 ?\r\r은행코드 : %1 (04)\r계좌번호 : 12345")
                                           .arg(dm_->BankName(QStringLiteral("04"))));
  // A withdrawal batch keeps code 05.
  const TransferImport b = ImportTransferRecords(*dm_, batch(6, QStringLiteral("04"), QStringLiteral("B")), layout(),
                                                 {records[1]}, 0);
  // In the "B" batch the 05 code is not changed, so no 81 merge is reported.
  EXPECT_FALSE(b.merged81);
  EXPECT_EQ(line(6, 1, QStringLiteral("BankId")).toString(), QStringLiteral("05"));
}

TEST_F(TransferConvertTest, ALineTheDatabaseRefusesIsListedWithItsReason) {
  addBatch(5, QStringLiteral("04"), 1);
  addLine(5, 2, QStringLiteral("04"), QStringLiteral("123-45-6789-012"), 1, 1);
  // A stale highest line number: the second record's number is taken.
  const QByteArray good = record(QStringLiteral("04"), QStringLiteral("123456789012"), QStringLiteral("7"));
  // With 0 as the highest line number the three records take IDs 1, 2 and 3. ID 2 collides with
  // the existing line, and the database refuses that insert.
  const TransferImport r = ImportTransferRecords(*dm_, batch(5, QStringLiteral("04")), layout(), {good, good, good}, 0);
  EXPECT_EQ(r.processed, 3);
  EXPECT_EQ(r.stored, 2);
  ASSERT_EQ(r.errors.size(), 1);
  // The entry for a refused insert is the record, the save-failure label, and the reason the
  // database gave.
  EXPECT_TRUE(r.errors[0].startsWith(cp949::decode(good) + QStringLiteral("  저장 실패: "))) << r.errors[0].toStdString();
  // The existing line and the two new ones.
  EXPECT_EQ(count(QStringLiteral("TranSub"), QStringLiteral("TransID = 5")), 3);
  EXPECT_EQ(line(5, 2, QStringLiteral("TrsWon")).toLongLong(), 1);  // the line that was there is untouched
}

TEST_F(TransferConvertTest, RunWritesTheErrorListAndTellsTheCounts) {
  addBatch(5, QStringLiteral("04"), 1);
  const QByteArray bad = record(QStringLiteral("04"), {}, QStringLiteral("1,2a0"));
  const QByteArray merged = record(QStringLiteral("21"), QStringLiteral("12345678901"), QStringLiteral("3"));
  // The bad record has an empty account and a bad amount, giving two error entries. The bank-21
  // record should be changed to 88 and stored.
  writeFile(QStringLiteral("in.prn"), bad + "\r\n" + merged + "\r\n");
  QString opened;
  prompter_.answer(Yes);
  // The callback receives the error-list path only when the user answers Yes to the question about
  // viewing it.
  const TransferImport r = RunTransferImport(*dm_, batch(5, QStringLiteral("04")), layout(), home() + QStringLiteral("in.prn"),
                                             0, [&](const QString& f) { opened = f; });
  EXPECT_EQ(r.processed, 2);
  EXPECT_EQ(r.stored, 1);
  EXPECT_EQ(opened, ErrorListPath());
  // The error file holds the raw CP949 record bytes followed by the encoded label, one CRLF-ended
  // entry for each error.
  EXPECT_EQ(readFile(QStringLiteral("Temp/ErrorList.Txt")),
            bad + cp949::encode(QStringLiteral("  계좌번호 오류\r\n")) + bad + cp949::encode(QStringLiteral("  이체금액\r\n")));
  // Notices in order: the error count, which counts entries (2, though only one record is bad) and
  // names the file; then the processed count (2, though one line was stored); then the merge
  // notice.
  EXPECT_EQ(prompter_.texts(),
            (QStringList{QStringLiteral("총 2 건의 자료에서 오류가 발견되었습니다.\r오류 내역은 파일 \"%1\" 에 저장되었습니다.\r\r"
                                        "오류 내역을 지금 보시겠습니까 ?")
                             .arg(ErrorListPath()),
                         QStringLiteral("총 2 건의 자료가 변환되었습니다."),
                         QStringLiteral("은행코드 21,26은 조흥/신한은행 통합으로 88로 자동으로 바뀌었습니다.")}));
}

}  // namespace
}  // namespace orvan::test
