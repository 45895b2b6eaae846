/*
 * Checks case names by example: the padding of the place, runs of other characters becoming one
 * underscore, and the fallback word.
 */
#include "testing/case_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace campofix::test_support {
namespace {

TEST(CaseNameTest, KeepsThePlaceAndTheLettersAndDigitsOfWhatTheCaseIsAbout) {
  const std::vector<const char*> words = {"--check", "--first", "3", "--last=12"};
  EXPECT_EQ(case_name(8, words), "08_check_first_3_last_12");
  // 0x1F arrives as an int and is written in decimal, hence 31.
  EXPECT_EQ(case_name(112, "W+/B+", 0x1F), "112_W_B_31");
  EXPECT_EQ(case_name(0, std::string("\x80nome\t\r\n")), "00_nome");
  EXPECT_EQ(case_name(3, " *", std::vector<std::string>{}), "03_case");
  EXPECT_EQ(case_name(4), "04_case");
}

}  // namespace
}  // namespace campofix::test_support
