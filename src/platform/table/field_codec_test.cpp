/*
 * Checks field bytes against values in both directions, then the memo pointer functions. Decoding
 * and encoding are tested apart, each against written-out bytes, so that an error made in both
 * directions cannot cancel itself out. The encode cases also look at the buffer after a refusal,
 * because leaving the record untouched is part of what encode_field() promises.
 */
#include "platform/table/field_codec.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>

namespace campofix::platform {
namespace {

struct DecodeCase {
  char type;
  std::string bytes;
  Value expected;
};

// The fixture holds no state; it only ties the cases to their parameter type.
class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheValueOfTheBytes) {
  EXPECT_EQ(decode_field(GetParam().type, GetParam().bytes), GetParam().expected);
}

// Trailing blanks in C bytes survive, and a date with month 13 comes back unchanged. An N field
// full of asterisks, which is what encode_field() leaves when a number does not fit, reads as
// zero. An L field is true for T, t, Y and y alone; "?" and a blank are simply false.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(
        DecodeCase{'C', "ab  ", Value::text("ab  ")}, DecodeCase{'C', "    ", Value::text("    ")},
        DecodeCase{'N', "  10.50", Value::number(Decimal::parse("10.5"))},
        DecodeCase{'N', "       ", Value::number({})},
        DecodeCase{'N', "*******", Value::number({})},
        DecodeCase{'D', "20260102", Value::date({"20260102"})},
        DecodeCase{'D', "        ", Value::date({})}, DecodeCase{'D', "00000000", Value::date({})},
        DecodeCase{'D', std::string(8, '\0'), Value::date({})},
        DecodeCase{'D', "20261345", Value::date({"20261345"})},
        DecodeCase{'L', "T", Value::logical(true)}, DecodeCase{'L', "t", Value::logical(true)},
        DecodeCase{'L', "Y", Value::logical(true)}, DecodeCase{'L', "y", Value::logical(true)},
        DecodeCase{'L', "F", Value::logical(false)}, DecodeCase{'L', "?", Value::logical(false)},
        DecodeCase{'L', " ", Value::logical(false)},
        DecodeCase{'L', "\x01", Value::logical(false)}),
    [](const auto& c) {
      return test_support::case_name(c.index, std::string(1, c.param.type), c.param.bytes);
    });

// Sets the letter twice because encode_field() switches on `type`, while the case names use
// `def.type`. The offset is left alone, since encode_field() is given a pointer to the field
// itself.
FieldLayout field(char type, int length, int decimals = 0) {
  FieldLayout f;
  f.type = type;
  f.def = {"F", std::string(1, type), length, decimals};
  return f;
}

struct EncodeCase {
  FieldLayout field;
  Value value;
  EncodeResult result;
  std::string bytes;  // the field after the write, from "~~~..."
};

class EncodeTest : public testing::TestWithParam<EncodeCase> {};

// The buffer starts as tildes, which none of the values contain. Any tilde left afterwards marks a
// byte that was not written, so "~~~~" proves that a type error changed nothing, and "ab   "
// proves that padding reached the end.
TEST_P(EncodeTest, CutsPadsOrRefuses) {
  const EncodeCase& c = GetParam();
  std::string bytes(static_cast<std::size_t>(c.field.def.length), '~');
  EXPECT_EQ(encode_field(c.field, c.value, bytes.data()), c.result);
  EXPECT_EQ(bytes, c.bytes);
}

// 1234 with one decimal needs the six characters "1234.0", so a width of 4 gives asterisks and
// width_error, not a cut number. Text that is too long is cut and still counts as ok. A default
// Value is refused by an L field even though it is empty, because its kind is not logical.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTest,
    testing::Values(
        EncodeCase{field('C', 5), Value::text("ab"), EncodeResult::ok, "ab   "},
        EncodeCase{field('C', 5), Value::text("abcdefg"), EncodeResult::ok, "abcde"},
        EncodeCase{field('C', 5), Value::number(Decimal::parse("1")), EncodeResult::type_error,
                   "~~~~~"},
        EncodeCase{field('N', 6, 2), Value::number(Decimal::parse("1.5")), EncodeResult::ok,
                   "  1.50"},
        EncodeCase{field('N', 4, 1), Value::number(Decimal::parse("1234")),
                   EncodeResult::width_error, "****"},
        EncodeCase{field('N', 4, 0), Value::text("12"), EncodeResult::type_error, "~~~~"},
        EncodeCase{field('D', 8), Value::date({"20260102"}), EncodeResult::ok, "20260102"},
        EncodeCase{field('D', 8), Value::date({}), EncodeResult::ok, "        "},
        EncodeCase{field('D', 8), Value::logical(true), EncodeResult::type_error, "~~~~~~~~"},
        EncodeCase{field('L', 1), Value::logical(true), EncodeResult::ok, "T"},
        EncodeCase{field('L', 1), Value::logical(false), EncodeResult::ok, "F"},
        EncodeCase{field('L', 1), Value(), EncodeResult::type_error, "~"}),
    [](const auto& c) {
      return test_support::case_name(c.index, c.param.field.def.type, c.param.field.def.length,
                                     c.param.bytes);
    });

// Covers pointers padded with blanks or zeros on the left and with blanks on the right. The "1x"
// case must give 0 and not 1: one stray character rejects the whole pointer. Block 0 is written as
// blanks, which read back as 0, so "no memo" survives a round trip.
TEST(MemoPointerTest, ReadsDigitsAndRefusesJunk) {
  EXPECT_EQ(memo_block("        12"), 12u);
  EXPECT_EQ(memo_block("0000000012"), 12u);
  EXPECT_EQ(memo_block("12        "), 12u);
  EXPECT_EQ(memo_block("          "), 0u);
  EXPECT_EQ(memo_block("    1x    "), 0u);
  EXPECT_EQ(memo_block(std::string(10, '\0')), 0u);
  EXPECT_EQ(memo_pointer(12, 10), "        12");
  EXPECT_EQ(memo_pointer(0, 10), "          ");
}

}  // namespace
}  // namespace campofix::platform
