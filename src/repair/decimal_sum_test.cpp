#include "repair/decimal_sum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/case_names.h"

namespace campofix::repair {
namespace {

struct SumCase {
  std::string about;
  int decimals = 0;  // the field's
  std::vector<std::string> stored;
  std::string total;
};

class DecimalSumTest : public ::testing::TestWithParam<SumCase> {};

// A stored text adds what the field reads (Decimal::parse) whichever way it goes: the quick
// one for the common text, the exact digits for the rest.
TEST_P(DecimalSumTest, AStoredTextAddsWhatTheFieldReads) {
  DecimalSum quick(GetParam().decimals);
  DecimalSum parsed(GetParam().decimals);
  for (const std::string& text : GetParam().stored) {
    quick.add_stored(text);
    parsed.add(platform::Decimal::parse(text));
  }
  EXPECT_EQ(quick.text(), GetParam().total);
  EXPECT_EQ(parsed.text(), GetParam().total);
}

// A sum that takes a twin's value for equal bytes adds what reading them would: after the
// twin's quick text, its long one, and across a scale the twin widened first.
TEST_P(DecimalSumTest, ATwinsValueIsTakenOnlyForItsOwnBytesAtItsScale) {
  DecimalSum twin(GetParam().decimals);
  DecimalSum like(GetParam().decimals);
  DecimalSum read(GetParam().decimals);
  const std::vector<std::string>& stored = GetParam().stored;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    twin.add_stored(stored[i]);
    // Every other text is the twin's own; the rest are the next one's.
    const std::string& own = i % 2 == 0 ? stored[i] : stored[(i + 1) % stored.size()];
    like.add_stored_like(twin, own);
    read.add_stored(own);
  }
  EXPECT_EQ(like.text(), read.text());
}

// A sum counted in parts, as blocks of records on several threads count it, is the sum of
// every text whichever record each part starts at and in whichever order the parts are added.
TEST_P(DecimalSumTest, PartsAddedInAnyOrderMakeTheWholeSum) {
  const std::vector<std::string>& stored = GetParam().stored;
  for (std::size_t cut = 0; cut <= stored.size(); ++cut) {
    DecimalSum first(GetParam().decimals);
    DecimalSum second(GetParam().decimals);
    for (std::size_t i = 0; i < stored.size(); ++i)
      (i < cut ? first : second).add_stored(stored[i]);
    DecimalSum in_order(GetParam().decimals);
    in_order.add_sum(first);
    in_order.add_sum(second);
    DecimalSum reversed(GetParam().decimals);
    reversed.add_sum(second);
    reversed.add_sum(first);
    EXPECT_EQ(in_order.text(), GetParam().total) << "cut at " << cut;
    EXPECT_EQ(reversed.text(), GetParam().total) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalSumTest,
    ::testing::Values(
        SumCase{"as stored", 2, {"    123.45", "   -10.50", "      0.05"}, "113.00"},
        SumCase{"fewer decimals than the field", 2, {"  7", "  1.5", ".5", "5."}, "14.00"},
        SumCase{"more decimals than the field", 2, {"  1.125", "  2.00"}, "3.125"},
        SumCase{"blanks of every kind and signs",
                0,
                {std::string("\0\0 7", 4), "\t-3", "+4", "-", "+", "."},
                "8"},
        SumCase{"junk ends the number", 1, {"12a34", "1.5x", "1.2.3", "******", "- 5"}, "14.7"},
        SumCase{"negative zero", 2, {"  -0.00", "-0", "-.0"}, "0.00"},
        SumCase{"past 18 digits",
                0,
                {"9999999999999999999", "1", "0000000000000000000001"},
                "10000000000000000001"},
        SumCase{"18 digits at the field's scale",
                4,
                {"99999999999999.9999", "0.0001", "-99999999999999.99999"},
                "0.00001"}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.about); });

}  // namespace
}  // namespace campofix::repair
