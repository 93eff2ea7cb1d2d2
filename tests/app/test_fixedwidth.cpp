/*
 * Table-driven GoogleTest cases pin down the fixed-width byte helpers: padding and cutting to a
 * width, fitting double-byte text without leaving half a character, wrapping text in shift codes
 * with full-width forms, classifying bytes and summing digits, formatting registration numbers and
 * grouping bank codes. Each case calls the helper inside its initializer and keeps the result
 * beside the expected bytes. One loop then compares them, so a faulty helper shows up as a single
 * mismatched EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include "common/fixedwidth.h"
#include "testsupport.h"

using namespace orvan;
using orvan::test::cp;

namespace {
// Shift-out and shift-in control bytes; every expected shifted form in ShiftedAndFullWidthForms
// opens with SO and closes with SI.
const QByteArray SO("\x0e"), SI("\x0f");
}

// PadZero fills with '0' and PadText with spaces; true pads on the right and false on the left.
// Input longer than n is cut to its first n bytes with no regard for characters: "1234567" at 6
// gives "123456", and width 0 gives an empty array.
TEST(FixedWidth, PadTextAndPadZero) {
  struct Case {
    QByteArray got, want;
  } cases[] = {
      {PadZero("123", 6, false), "000123"},
      {PadZero("1234567", 6, false), "123456"},
      {PadZero("12", 5, true), "12000"},
      {PadText("AB", 4, false), "  AB"},
      {PadText("AB", 4, true), "AB  "},
      {PadText("", 3, true), "   "},
      {PadText("ABC", 0, true), ""},
      // Three syllables are six bytes: five keep half of the last one.
      {PadText(cp("홍길동"), 5, true), cp("홍길").append('\xb5')},
      {PadText(cp("홍길동"), 8, false), QByteArray("  ") + cp("홍길동")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Unlike PadText, FitText never ends on a lead byte: a cut that would split a character drops that
// lead byte and pads with a space instead, so "홍길동" at 5 keeps two whole syllables plus one space,
// and "AB가" at 3 gives "AB ".
TEST(FixedWidth, FitTextNeverLeavesHalfACharacter) {
  struct Case {
    QString text;
    int n;
    bool left;
    QByteArray want;
  } cases[] = {
      {QStringLiteral("홍길동"), 5, true, cp("홍길 ")},
      {QStringLiteral("홍길동"), 6, true, cp("홍길동")},
      {QStringLiteral("홍길동"), 7, false, cp(" 홍길동")},
      {QStringLiteral("A똠B"), 2, true, QByteArray("A ")},  // 똠's trail byte is 'c'
      {QStringLiteral("A똠B"), 3, true, cp("A똠")},
      {QStringLiteral("AB가"), 3, true, QByteArray("AB ")},
  };
  for (const auto& c : cases) {
    // n counts bytes of the converted text, not QChars: three syllables need a width of 6 to stay
    // whole.
    QByteArray got = FitText(cp(c.text), c.n, c.left);
    EXPECT_EQ(got, c.want) << c.text.toStdString();
    // Whatever is dropped or padded, the result is exactly n bytes long.
    EXPECT_EQ(got.size(), c.n);
  }
}

// CutSplitDoubleByte turns a lone trailing lead byte into a space and leaves whole pairs, ASCII
// and empty input unchanged. The 똠 cases show why pairing has to be decided from the start: a
// trail byte can be an ASCII letter, so a byte's meaning depends on what came before it.
TEST(FixedWidth, CutSplitDoubleByteDecidesFromTheStart) {
  struct Case {
    QByteArray text, want;
  } cases[] = {
      {cp("홍길").append('\xb5'), cp("홍길 ")},
      {cp("홍길동"), cp("홍길동")},
      {cp("AB"), cp("AB")},
      {QByteArray(), QByteArray()},
      // Extended Hangul whose trail byte is an ASCII letter ("똠" is 8C 63)
      // still counts as one whole character.
      {cp("똠").append('\xb0'), cp("똠 ")},
      {cp("똠똠"), cp("똠똠")},
      {cp("가똠").append('\xb0'), cp("가똠 ")},
      {cp("똠가").append('\xb0'), cp("똠가 ")},
      {cp("가").append('\x8c'), cp("가 ")},
      {cp("가가"), cp("가가")},
  };
  for (const auto& c : cases) EXPECT_EQ(CutSplitDoubleByte(c.text), c.want);
}

// ToShiftedDoubleByte widens single-byte characters into two-byte forms inside SO…SI and keeps
// double-byte characters as they are. In the third case the space after '1' widens to the same
// pair a dangling trailing lead byte becomes, while the space inside "가 나" stays one byte.
// ToFullWidth never grows the byte count: "ABC" has room for only one two-byte form, so "C" is
// dropped.
TEST(FixedWidth, ShiftedAndFullWidthForms) {
  const QByteArray fwA("\xa3\xc1"), fwB("\xa3\xc2"), fwComma("\xa3\xac");
  struct Case {
    QByteArray got, want;
  } cases[] = {
      {ToShiftedDoubleByte(QByteArray("A") + cp("가") + "B"), SO + fwA + cp("가") + fwB + SI},
      {ToShiftedDoubleByte("A,"), SO + fwA + fwComma + SI},
      {ToShiftedDoubleByte(QByteArray("1 ") + cp("가 나") + "\\"),
       SO + QByteArray("\xa3\xb1\xa1\xa1") + cp("가 나") + QByteArray("\xa3\xdc") + SI},
      {ToShiftedDoubleByte(cp("가").append('\xb0')), SO + cp("가") + QByteArray("\xa1\xa1") + SI},
      {ToFullWidth("AB"), fwA},
      {ToFullWidth("ABC"), fwA},
      {ToFullWidth("ABCD"), fwA + fwB},
      {ToFullWidth(cp("가") + "AB"), cp("가") + fwA},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Empty input counts as neither digits nor alnum. DigitSum adds the digit values and skips every
// other byte: "12-34" gives 1+2+3+4 = 10 and "AbZ9" gives 9.
TEST(FixedWidth, ByteTests) {
  struct Case {
    QByteArray text;
    bool digits, alnum, doubleByte;
    int digitSum;
  } cases[] = {
      {"0123", true, true, false, 6},
      {"12a4", false, true, false, 7},
      {"", false, false, false, 0},
      {"12-34", false, false, false, 10},
      {"AbZ9", false, true, false, 9},
      {cp("가1"), false, false, true, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDigits(c.text), c.digits) << c.text.constData();
    EXPECT_EQ(IsAlnum(c.text), c.alnum) << c.text.constData();
    EXPECT_EQ(HasDoubleByte(c.text), c.doubleByte) << c.text.constData();
    EXPECT_EQ(DigitSum(c.text), c.digitSum) << c.text.constData();
  }
  // Every occurrence is removed, not only the first; DigitsOnly drops letters, double-byte
  // characters and dashes alike.
  EXPECT_EQ(StripChar("12-34-5", '-'), QByteArray("12345"));
  EXPECT_EQ(StripChar("1 2 3", ' '), QByteArray("123"));
  EXPECT_EQ(StripShiftCodes(SO + cp("가") + SI), cp("가"));
  EXPECT_EQ(DigitsOnly(cp("a1가2-3")), QByteArray("123"));
}

// Surrounding spaces are trimmed and dashes are placed by length: 10 digits become 3-2-5 and 13
// digits become 6-7. Input that already has dashes, and a 5-digit value, come back as given.
TEST(FixedWidth, FormatBizNo) {
  struct Case {
    QByteArray in, want;
  } cases[] = {
      {"123-45-67890", "123-45-67890"},
      {" 1234567890 ", "123-45-67890"},
      {"1234567890123", "123456-7890123"},
      {"790312-1234567", "790312-1234567"},
      {"12345", "12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatBizNo(c.in), c.want);
}

// Each predicate takes a two-character code and only tests membership: 22 belongs to IsBank202224
// and 21 does not; 11 and 12 belong to IsNacf and 13 does not.
TEST(FixedWidth, BankFamilies) {
  EXPECT_TRUE(IsBank202224(QStringLiteral("22")));
  EXPECT_FALSE(IsBank202224(QStringLiteral("21")));
  EXPECT_TRUE(IsNacf(QStringLiteral("11")) && IsNacf(QStringLiteral("12")));
  EXPECT_FALSE(IsNacf(QStringLiteral("13")));
  EXPECT_TRUE(IsBank45(QStringLiteral("45")) && IsBank03(QStringLiteral("03")) && IsBank04(QStringLiteral("04")));
}
