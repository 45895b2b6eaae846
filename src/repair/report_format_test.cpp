/*
 * Checks padding, exact fit and overflow of the number field at two widths, and the default width.
 */
#include "repair/report_format.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>

namespace campofix::repair {
namespace {

struct NumberCase {
  long long value;
  int width;
  const char* shown;
};

class FormatNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumberTest, RightAlignsOrFillsWithAsterisks) {
  EXPECT_EQ(format_number(GetParam().value, GetParam().width), GetParam().shown);
}

// Both widths are tried with a number that just fits and one a digit longer: 99999 fills 5
// columns, while 100000 needs 6 and shows as five asterisks.
INSTANTIATE_TEST_SUITE_P(
    Widths, FormatNumberTest,
    testing::Values(NumberCase{0, 10, "         0"}, NumberCase{7, 10, "         7"},
                    NumberCase{1234567890, 10, "1234567890"},
                    NumberCase{12345678901, 10, "**********"}, NumberCase{3, 5, "    3"},
                    NumberCase{99999, 5, "99999"}, NumberCase{100000, 5, "*****"}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.value, c.param.width); });

TEST(FormatNumberTest, WidthDefaultsToTen) { EXPECT_EQ(format_number(42), "        42"); }

}  // namespace
}  // namespace campofix::repair
