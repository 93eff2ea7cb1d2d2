/*
 * Tests that record layouts describe and produce fixed-width records. CheckTiling returns an empty
 * string when a layout covers its record exactly, and otherwise a message naming the fault. derive
 * overlays new fields on a base layout. FormatRecord appends one record built from a hash of
 * values, and on a fault it leaves the output as it was and fills a FormatFault. ParsedRecord
 * reads a record back by the same layout. The last tests cover the header line built by
 * AppendNeHead and NeHeadBlockLength, and HashSlots reading chosen keys from rows of changing
 * shape.
 */
#include <gtest/gtest.h>

#include "forms/forms.h"
#include "send/nehead.h"
#include "send/recordlayout.h"
#include "transfer/transferforms.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::cp;

namespace {
using N = Notation;

// Builds the value hash from Latin-1 keys; QHash::insert replaces an earlier value, so a repeated
// key keeps its last value.
QVariantHash values(std::initializer_list<std::pair<const char*, QVariant>> kv) {
  QVariantHash h;
  for (const auto& [k, v] : kv) h.insert(QString::fromLatin1(k), v);
  return h;
}
}  // namespace

TEST(RecordLayout, EveryWrittenLayoutTilesItsRecord) {
  std::vector<const RecordLayout*> all = AllTransferLayouts();
  all.push_back(&NeHeadLayout());
  // The lower bound stops the loop from passing with nothing in it if the table came back short.
  ASSERT_GE(all.size(), 20u);
  // Streaming the layout name shows which layout's message is not empty.
  for (const RecordLayout* l : all) EXPECT_EQ(CheckTiling(*l), QString()) << l->name;
  // Each form's records all have the form's length.
  for (const QString& f : {kFormGeneral100, kFormSavings100, kFormGeneral80, kFormBank20, kFormBank04, kFormBank05,
                           kFormBank81}) {
    const TransferLayouts& l = LayoutsOf(f);
    ASSERT_NE(l.start, nullptr);
    // The form's recordLength is the yardstick: the start, end and every data layout of the form
    // must all equal it.
    const int length = SendFormByName(f)->recordLength;
    EXPECT_EQ(l.start->length, length);
    EXPECT_EQ(l.end->length, length);
    for (const auto& d : l.data) EXPECT_EQ(d.layout->length, length);
  }
}

TEST(RecordLayout, TilingCheckFindsGapsOverlapsAndWrongLengths) {
  struct Case {
    RecordLayout layout;
    // The test only checks that the message contains this text, so a message may say more.
    const char* fault;  // part of the expected message
  } cases[] = {
      {RecordLayout("gap", 5, {{1, 2, N::A, "a"}, {4, 2, N::A, "b"}}), "gap from 3"},
      {RecordLayout("overlap", 4, {{1, 3, N::A, "a"}, {3, 2, N::A, "b"}}), "overlaps"},
      {RecordLayout("short", 6, {{1, 3, N::A, "a"}, {4, 2, N::A, "b"}}), "record length is 6"},
      {RecordLayout("long", 4, {{1, 3, N::A, "a"}, {4, 2, N::A, "b"}}), "record length is 4"},
      {RecordLayout("late start", 3, {{2, 2, N::A, "a"}}), "gap from 1"},
      {RecordLayout("literal", 2, {{1, 2, N::Literal, "ABC"}}), "longer"},
      {RecordLayout("date", 6, {{1, 6, N::Date8, "d"}}), "date"},
  };
  // Traces: gap covers bytes 1-2 and 4-5, which leaves byte 3 uncovered. In overlap, bytes 1-3 and
  // 3-4 share byte 3. In short, the fields end at byte 5 of a 6-byte record. In long, they run to
  // byte 5 of a 4-byte record. In late start, byte 1 is never covered. In literal, "ABC" is 3
  // bytes in a 2-byte field. In date, a Date8 field is given only 6 bytes.
  for (const Case& c : cases) EXPECT_TRUE(CheckTiling(c.layout).contains(QLatin1String(c.fault))) << c.layout.name;
}

TEST(RecordLayout, DeriveReplacesTheFieldsItOverlaps) {
  const RecordLayout base("base", 6, {{1, 2, N::A, "a"}, {3, 2, N::A, "b"}, {5, 2, N::A, "c"}});
  // The blanks at bytes 2-4 overlap a (1-2) and b (3-4) but not c (5-6), so both a and b are
  // dropped. The literal X takes byte 1, and the result is X, blanks, c: three fields, sorted by
  // position even though they were given out of order.
  const RecordLayout d = base.derive("derived", {{2, 3, N::Blanks}, {1, 1, N::Literal, "X"}});
  EXPECT_EQ(CheckTiling(d), QString());
  ASSERT_EQ(d.fields.size(), 3u);
  EXPECT_EQ(d.fields[0].pos, 1);
  EXPECT_EQ(d.fields[1].notation, N::Blanks);
  EXPECT_STREQ(d.fields[2].key, "c");
  // A replaced field is gone from the derived layout, so looking up its key finds nothing.
  EXPECT_EQ(d.find("a"), nullptr);
}

TEST(RecordLayout, FormatsEveryNotation) {
  const RecordLayout l("all", 48,
                       {
                           {1, 1, N::Literal, "S"},
                           {2, 5, N::A, "name"},
                           {7, 5, N::AR, "right"},
                           {12, 4, N::N, "code"},
                           {16, 4, N::NL, "left"},
                           {20, 6, N::Number, "won", "금액"},
                           {26, 3, N::Blanks},
                           {29, 3, N::Zeros},
                           {32, 8, N::Date8, "d8"},
                           {40, 6, N::Date6, "d6"},
                           {46, 3, N::Literal, "Y"},
                       });
  // The eleven fields cover 1-48 exactly. The trailing 3-byte literal "Y" is shorter than its
  // field and comes out blank-padded as "Y  ".
  ASSERT_EQ(CheckTiling(l), QString());
  // FormatRecord appends, so the record must follow the existing "prev" bytes.
  QByteArray out = "prev";
  ASSERT_TRUE(FormatRecord(l,
                           values({{"name", QStringLiteral("홍길동")},  // 6 bytes into 5: no half syllable
                                   {"right", QStringLiteral("가나다")},
                                   {"code", QByteArray("12345")},  // plain N keeps the first bytes
                                   {"left", 12},
                                   {"won", qint64(1234)},
                                   {"d8", QDate(2024, 3, 15)},
                                   {"d6", QStringLiteral("2024-12-01")}}),
                           out));
  // Each piece traced: 홍길동 is 6 CP949 bytes, so 홍길 plus one blank fills 5 bytes. N cuts "12345" to
  // "1234". NL writes 12 left-aligned and zero-filled as "1200". Number writes 1234 as "001234".
  // Date8 writes the QDate as "20240315", and Date6 reads the ISO string as "241201".
  EXPECT_EQ(out, QByteArray("prev") + "S" + cp("홍길 ") + cp("가나 ") + "1234" + "1200" + "001234" + "   " + "000" +
                     "20240315" + "241201" + "Y  ");
}

TEST(RecordLayout, AKeyPrintedTwiceFillsBothFieldsOfEveryRecord) {
  const RecordLayout l("twice", 10, {{1, 4, N::Number, "n"}, {5, 2, N::Blanks}, {7, 4, N::Number, "n"}});
  ASSERT_EQ(CheckTiling(l), QString());
  QByteArray out;
  // Rows of one shape go the fast way after the first: each must still fill both.
  for (int n : {1, 22, 333}) ASSERT_TRUE(FormatRecord(l, values({{"n", n}, {"other", 0}}), out));
  // Each call appends one 10-byte record. The key n fills both Number fields, 1 gives 0001, 22
  // gives 0022 and 333 gives 0333, and the unused key "other" is ignored.
  EXPECT_EQ(out, QByteArray("0001  0001") + "0022  0022" + "0333  0333");
}

TEST(RecordLayout, NumberFieldsRefuseWhatTheyCannotHold) {
  const RecordLayout l("n", 4, {{1, 4, N::Number, "won", "이체금액"}});
  struct Case {
    QVariant value;
    FormatFault::Kind kind;
    QByteArray want;  // when accepted
  } cases[] = {
      {qint64(12345), FormatFault::TooLong, {}},
      {qint64(-5), FormatFault::Negative, {}},
      {QStringLiteral("12만"), FormatFault::NotNumber, {}},
      {QStringLiteral(" 42 "), FormatFault::Missing, "0042"},
      {QStringLiteral("1500.00"), FormatFault::Missing, "1500"},
      {1234.0, FormatFault::Missing, "1234"},
      {QVariant(), FormatFault::Missing, "0000"},
      {qint64(9999), FormatFault::Missing, "9999"},
  };
  for (const Case& c : cases) {
    QByteArray out = "x";
    FormatFault f;
    const bool ok = FormatRecord(l, values({{"won", c.value}}), out, &f);
    // A non-empty want marks an accepted value. Traces: " 42 " is trimmed to 0042, "1500.00" and
    // 1234.0 become 1500 and 1234, and a null value is written as 0000.
    if (!c.want.isEmpty()) {
      EXPECT_TRUE(ok) << c.value.toString().toStdString();
      EXPECT_EQ(out, "x" + c.want);
      continue;
    }
    EXPECT_FALSE(ok) << c.value.toString().toStdString();
    // Refused values are 12345 (five digits in four), -5 and "12만". Each leaves only the earlier
    // "x" in the output. The fault also carries the field's label and its length of 4.
    EXPECT_EQ(out, "x");
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.label, QStringLiteral("이체금액"));
    EXPECT_EQ(f.length, 4);
  }
}

TEST(RecordLayout, AValueMissingFromTheRecordIsAFault) {
  const RecordLayout l("m", 3, {{1, 3, N::A, "Ninja"}});
  QByteArray out;
  FormatFault f;
  // Keys match exactly, so "Ninj" does not supply "Ninja". A key absent from the hash is a fault,
  // while a key present with a null value, as in the number cases, is accepted.
  EXPECT_FALSE(FormatRecord(l, values({{"Ninj", QStringLiteral("a")}}), out, &f));
  EXPECT_EQ(f.kind, FormatFault::Missing);
  EXPECT_EQ(f.key, QStringLiteral("Ninja"));
  // A refused record appends nothing, not even the bytes of the fields before the fault.
  EXPECT_TRUE(out.isEmpty());
}

TEST(RecordLayout, ParsesARecordBackByTheSameDescription) {
  // The 100-byte data record as a reader sees it.
  const RecordLayout& data = *LayoutsOf(kFormGeneral100).data.front().layout;
  QByteArray rec;
  ASSERT_TRUE(FormatRecord(data,
                           values({{"BankID", QStringLiteral("04")},
                                   {"BankNo", QByteArray("110222333333")},
                                   {"CodeD", QByteArray("40")},
                                   {"TrsWon", qint64(1500000)},
                                   {"TrsDate", QByteArray("15")},
                                   {"Ninja", QStringLiteral("홍길동")},
                                   {"JuminMark", QStringLiteral("C")},
                                   {"Jumin", QByteArray("8001011234567")},
                                   {"NapbuNo", QByteArray("NB-001")},
                                   {"ID", 7}}),
                           rec));
  // The reader slices the formatted bytes by the same field positions the writer used.
  ParsedRecord p(data, rec);
  EXPECT_TRUE(p.literalsMatch());
  EXPECT_EQ(p.bytes("BankID"), "04");
  EXPECT_EQ(p.trimmed("BankNo"), QStringLiteral("110222333333"));
  EXPECT_EQ(p.number("TrsWon"), 1500000);
  EXPECT_EQ(p.trimmed("Ninja"), QStringLiteral("홍길동"));
  // text keeps the field's trailing blanks, padding NB-001 to the field's 16 characters, while
  // trimmed drops them.
  EXPECT_EQ(p.text("NapbuNo"), QStringLiteral("NB-001          "));
  EXPECT_EQ(p.number("ID"), 7);
  // number gives no value for a field whose bytes are not digits, instead of a zero.
  EXPECT_FALSE(p.number("Ninja").has_value());
  EXPECT_FALSE(p.has("NoSuchField"));

  QByteArray wrongType = rec;
  // Byte 0 lies in a literal field, so changing it alone breaks literalsMatch.
  wrongType[0] = 'E';
  EXPECT_FALSE(ParsedRecord(data, wrongType).literalsMatch());
  // A record cut to 50 bytes also fails the literal check. Fields lying past the cut, such as ID,
  // read as empty bytes.
  EXPECT_FALSE(ParsedRecord(data, rec.left(50)).literalsMatch());
  EXPECT_TRUE(ParsedRecord(data, rec.left(50)).bytes("ID").isEmpty());

  const RecordLayout& start = *LayoutsOf(kFormGeneral80).start;
  // The start record is "S", "B2", CorCode padded to 10, bank "26" and two six-digit dates: 27
  // bytes, plus 51 blanks for 78 in all.
  const QByteArray s = "SB2CORP01    26240315240318" + QByteArray(51, ' ');
  // The two-digit year 24 is read back as 2024.
  EXPECT_EQ(ParsedRecord(start, s).date("TrsDate"), QDate(2024, 3, 15));
  EXPECT_EQ(ParsedRecord(start, s).date("TrsEndDate"), QDate(2024, 3, 18));
}

TEST(NeHead, HeaderLineCarriesTheBlockLength) {
  QByteArray out;
  // The block length is the three 98-byte data records plus start and end, each with CR LF: (3 +
  // 2) x (98 + 2) = 500. It is written as ten digits after "<<NEHEAD>>1N".
  ASSERT_TRUE(AppendNeHead(out, QStringLiteral("ORVAN01"), QStringLiteral("FB0001"), QStringLiteral("BCODE00001"),
                           NeHeadBlockLength(98, 3 + 2)));
  EXPECT_EQ(out, QByteArray("<<NEHEAD>>1N0000000500") + QByteArray(10, ' ') + "ORVAN01   FB0001001BCODE00001\r\n");
  // kNeHeadLength counts the header line without its CR LF.
  EXPECT_EQ(out.size(), kNeHeadLength + 2);
  // n x (len + 2) + 2 x (len + 2) for each record length of the writer table.
  EXPECT_EQ(NeHeadBlockLength(78, 0 + 2), 160);
  // For 178-byte records, 6 x 180 = 1080: four data records take 720, and start and end take 360.
  EXPECT_EQ(NeHeadBlockLength(178, 4 + 2), 4 * 180 + 360);
  EXPECT_EQ(NeHeadBlockLength(198, 10 + 2), 10 * 200 + 400);
}

namespace {

// Rows of one shape are read by position; a row of another shape, even one
// of the same size, must still give its own values.
TEST(HashSlots, RowsOfOtherShapesAreReadByTheirOwnKeys) {
  // read returns one pointer per wanted key, in this order: index 0 is ID, 1 is TrsWon and 2 is
  // BankId.
  HashSlots columns({QStringLiteral("ID"), QStringLiteral("TrsWon"), QStringLiteral("BankId")});
  // Without case-insensitive matching, the row spelt "id", "TRSWON", "BankID" would find none of
  // its values.
  columns.setCaseInsensitive(true);
  const QVariantHash shape = values({{"ID", 0}, {"TrsWon", 0}, {"BankId", ""}, {"Ninja", ""}});
  // Rows built from one shape share one key set, so rows 1, 2 and 6 have the same shape.
  auto like = [&](int id, qint64 won, const char* bank) {
    QVariantHash h = shape;
    h["ID"] = id;
    h["TrsWon"] = won;
    h["BankId"] = QString::fromLatin1(bank);
    return h;
  };
  struct Case {
    QVariantHash row;
    QVariant id, won, bank;
  } cases[] = {
      {like(1, 100, "04"), 1, 100, "04"},
      {like(2, 200, "26"), 2, 200, "26"},
      // Same size, one wanted key swapped for another: TrsWon is missing.
      {values({{"ID", 3}, {"Amount", 300}, {"BankId", "05"}, {"Ninja", ""}}), 3, QVariant(), "05"},
      // The same size again, now with the key the row before lacked.
      {values({{"ID", 4}, {"TrsWon", 400}, {"BankId", "20"}, {"Jumin", ""}}), 4, 400, "20"},
      // Spelled as another table spells it.
      {values({{"id", 5}, {"TRSWON", 500}, {"BankID", "81"}}), 5, 500, "81"},
      {like(6, 600, "11"), 6, 600, "11"},
  };
  // The same vector is reused; each read overwrites it with the current row's pointers.
  std::vector<const QVariant*> v;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toInt());
    columns.read(c.row, v);
    EXPECT_EQ(*v[0], c.id);
    EXPECT_EQ(*v[1], c.won);
    EXPECT_EQ(*v[2], c.bank);
    // A missing key still gets a pointer, to an invalid QVariant. found is the way to tell a
    // missing key from a null value.
    EXPECT_EQ(columns.found(1), c.won.isValid());
  }
}

}  // namespace
