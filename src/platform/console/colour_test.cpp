/*
 * Checks the colour notation in two layers: parse_colour() turning one text into a colour byte or
 * refusing it, and ColourSetting applying a list of such texts to its five pairs. The setting
 * tests also look at pairs the text did not name, since those must keep their starting colours.
 */
#include "platform/console/colour.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>

namespace campofix::platform {
namespace {

struct NotationCase {
  const char* notation;
  int expected;  // -1: refused
};

class ColourNotationTest : public testing::TestWithParam<NotationCase> {};

TEST_P(ColourNotationTest, GivesTheColourByte) {
  const auto colour = parse_colour(GetParam().notation);
  if (GetParam().expected < 0) {
    EXPECT_FALSE(colour.has_value());
  } else {
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(*colour, GetParam().expected);
  }
}

// The foreground is the low half and the background the high one: "GB/BR" is 2+1 and 1+4, so 0x53,
// the same as "BG/RB". "*n/w" is 0x70 with bit 7 added, 0xF0. The last three are refused for an
// unknown letter, a repeated one, and N joined to another.
INSTANTIATE_TEST_SUITE_P(Cases, ColourNotationTest,
                         testing::Values(NotationCase{"W/B", 0x17}, NotationCase{"b/w", 0x71},
                                         NotationCase{"N/W", 0x70}, NotationCase{"W+/B+", 0x1F},
                                         NotationCase{"W+/N*", 0x8F}, NotationCase{"+W/B", 0x1F},
                                         NotationCase{"W/B*+", 0x9F}, NotationCase{"*n/w", 0xF0},
                                         NotationCase{"BG/RB", 0x53}, NotationCase{"gr/bg", 0x36},
                                         NotationCase{"GB/BR", 0x53}, NotationCase{"R/G", 0x24},
                                         NotationCase{"W", 0x07}, NotationCase{"/W", 0x70},
                                         NotationCase{" W / B ", 0x17}, NotationCase{"X/B", -1},
                                         NotationCase{"W/BB", -1}, NotationCase{"NW/B", -1}),
                         [](const auto& c) {
                           return test_support::case_name(c.index, c.param.notation);
                         });

TEST(ColourSettingTest, StartsWithTheFivePairs) {
  const ColourSetting setting;
  EXPECT_EQ(setting.pair(1), 0x07);
  EXPECT_EQ(setting.pair(2), 0x70);
  EXPECT_EQ(setting.pair(3), 0x00);
  EXPECT_EQ(setting.pair(4), 0x00);
  EXPECT_EQ(setting.pair(5), 0x70);
}

TEST(ColourSettingTest, OnePairChangesPairOneOnly) {
  ColourSetting setting;
  setting.set("W/B");
  EXPECT_EQ(setting.standard(), 0x17);
  EXPECT_EQ(setting.pair(2), 0x70);
  EXPECT_EQ(setting.pair(5), 0x70);
}

TEST(ColourSettingTest, AListChangesThePairsItNamesAndSkipsEmptyOnes) {
  ColourSetting setting;
  // The empty second place still counts as a position, so B/W goes to pair 3; the list ends there
  // and pair 4 is not reached.
  setting.set("R/G,,B/W");
  EXPECT_EQ(setting.pair(1), 0x24);
  EXPECT_EQ(setting.pair(2), 0x70);
  EXPECT_EQ(setting.pair(3), 0x71);
  EXPECT_EQ(setting.pair(4), 0x00);
}

TEST(ColourSettingTest, ABadPairLeavesItsOldColour) {
  ColourSetting setting;
  // Q is no colour letter, so the whole pair is refused and its valid background B is not applied
  // either.
  setting.set("Q/B");
  EXPECT_EQ(setting.standard(), 0x07);
}

}  // namespace
}  // namespace campofix::platform
