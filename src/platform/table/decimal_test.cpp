/*
 * Pins down how decimals are read from field text, how they are written back at a fixed width, and
 * which values count as empty. The parse cases are compared through to_string(), so they check the
 * normalised number and not the spelling it came from. The format cases parse first and then
 * format, so they rely on parsing being right. The last group goes through Value::is_empty() for
 * each kind of value.
 */
#include <gtest/gtest.h>

#include "platform/table/value.h"
#include "testing/case_names.h"

namespace campofix::platform {
namespace {

struct ParseCase {
  std::string text;
  std::string expected;  // to_string()
};

class DecimalParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParseTest, ReadsWhatAFieldHolds) {
  EXPECT_EQ(Decimal::parse(GetParam().text).to_string(), GetParam().expected);
}

// The reused object starts out negative, with nine digits and a scale of 4. Inputs that read as
// zero leave parse_in_place() early, so a sign, scale or digit not reset before that point would
// show up here as an inequality.
TEST_P(DecimalParseTest, ParsingInPlaceForgetsThePreviousNumber) {
  Decimal reused = Decimal::parse("-98765.4321");
  reused.parse_in_place(GetParam().text);
  EXPECT_EQ(reused, Decimal::parse(GetParam().text));
}

// Reading stops at the first character that cannot continue the number, so "1,50" gives 1 and "-
// 5" gives 0. The longer blank runs exercise the skip of eight bytes at a time: "        -8" uses
// up one whole block and leaves two bytes for the plain loop, while sixteen blanks end exactly on
// a block boundary.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalParseTest,
    testing::Values(ParseCase{"    15", "15"}, ParseCase{"   -10.50", "-10.5"},
                    ParseCase{"  0.05", "0.05"}, ParseCase{"      ", "0"}, ParseCase{"", "0"},
                    ParseCase{"  -0.00", "0"}, ParseCase{"******", "0"},
                    ParseCase{std::string(6, '\0'), "0"}, ParseCase{"  1,50", "1"},
                    ParseCase{"007", "7"}, ParseCase{" +3.", "3"}, ParseCase{"  .5", "0.5"},
                    ParseCase{"- 5", "0"}, ParseCase{"        -8", "-8"},
                    ParseCase{"           12.75", "12.75"}, ParseCase{std::string(16, ' '), "0"},
                    ParseCase{std::string("         \0\t5", 12), "5"},
                    ParseCase{"123456789012345678901234567890.123456789",
                              "123456789012345678901234567890.123456789"}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.text); });

struct FormatCase {
  std::string value;
  int width;
  int decimals;
  std::string expected;  // "" when it does not fit
};

class DecimalFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(DecimalFormatTest, RightAlignsAndRounds) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Decimal::parse(c.value).format(c.width, c.decimals), c.expected);
}

// Rounding looks at the first dropped digit and carries: 9.996 at two places keeps 999, sees a 6
// and becomes 1000, so "10.00" needs width 5 and width 4 gives "". The zero before the point is
// given up only when space is short, as in ".50" at width 3. -0.004 rounds to zero and so loses
// its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalFormatTest,
    testing::Values(FormatCase{"10.5", 12, 2, "       10.50"}, FormatCase{"15", 6, 0, "    15"},
                    FormatCase{"0", 5, 2, " 0.00"}, FormatCase{"-3", 4, 0, "  -3"},
                    FormatCase{"2.345", 6, 2, "  2.35"}, FormatCase{"-2.345", 6, 2, " -2.35"},
                    FormatCase{"9.996", 5, 2, "10.00"}, FormatCase{"9.996", 4, 2, ""},
                    FormatCase{"0.5", 3, 2, ".50"}, FormatCase{"-0.5", 3, 2, ""},
                    FormatCase{"0.5", 1, 0, "1"}, FormatCase{"0.004", 4, 2, "0.00"},
                    FormatCase{"-0.004", 5, 2, " 0.00"}, FormatCase{"123456", 5, 0, ""},
                    FormatCase{"99999", 5, 0, "99999"}),
    [](const auto& c) {
      return test_support::case_name(c.index, c.param.value, c.param.width, c.param.decimals);
    });

// 200 digits, the point and 53 digits fill all 254 characters, so the result must equal the input
// with no padding. A detour through a binary number type would lose digits here.
TEST(DecimalTest, WidestFieldKeepsEveryDigit) {
  const std::string digits(254, '7');
  const std::string text = digits.substr(0, 200) + "." + digits.substr(0, 53);
  const Decimal d = Decimal::parse(text);
  EXPECT_EQ(d.format(254, 53), text);
}

// Equality compares sign, digits and scale one by one, so these hold only because parsing drops
// trailing zeros and never keeps a sign on zero.
TEST(DecimalTest, EqualNumbersCompareEqual) {
  EXPECT_EQ(Decimal::parse(" 1.50"), Decimal::parse("1.5"));
  EXPECT_EQ(Decimal::parse("-0"), Decimal::parse("0"));
  EXPECT_NE(Decimal::parse("-1"), Decimal::parse("1"));
  EXPECT_TRUE(Decimal::parse("0.000").is_zero());
}

struct EmptyCase {
  Value value;
  bool empty;
};

class ValueEmptyTest : public testing::TestWithParam<EmptyCase> {};

TEST_P(ValueEmptyTest, FollowsTheEmptyRule) {
  EXPECT_EQ(GetParam().value.is_empty(), GetParam().empty);
}

// Zero, false and a default Value count as empty, and so does text made only of blanks, tabs, CR
// and LF. Another control byte such as \x1A makes text non-empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueEmptyTest,
    testing::Values(EmptyCase{Value::text(""), true}, EmptyCase{Value::text(" \t\r\n "), true},
                    EmptyCase{Value::text("  x "), false}, EmptyCase{Value::text("\x1A"), false},
                    EmptyCase{Value::number(Decimal::parse("0.00")), true},
                    EmptyCase{Value::number(Decimal::parse("-0.01")), false},
                    EmptyCase{Value::date({}), true}, EmptyCase{Value::date({"20260102"}), false},
                    EmptyCase{Value::logical(false), true}, EmptyCase{Value::logical(true), false},
                    EmptyCase{Value(), true}),
    [](const auto& c) {
      // Googletest needs a distinct name for each case, and these two words repeat, so the index
      // goes in too.
      return test_support::case_name(c.index, c.param.empty ? "empty" : "not empty");
    });

}  // namespace
}  // namespace campofix::platform
