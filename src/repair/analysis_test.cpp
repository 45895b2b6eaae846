/*
 * Checks how VALID_ESTRU splits a structure: one parameterised test runs over a table of inputs
 * with both expected lists, and a separate test starts from a list that already holds a row. The
 * lists are compared in order, so a row in the wrong place fails the test too.
 */
#include "repair/analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace campofix::repair {
namespace {

using platform::FIELD_DEF;
using platform::STRU;

FIELD_DEF C(std::string name, int length) { return {std::move(name), "C", length, 0}; }
FIELD_DEF N(std::string name, int length, int decimals = 0) {
  return {std::move(name), "N", length, decimals};
}

// The seven-field table with NOME three times and CIDADE twice.
STRU worked_example() {
  return {N("CODIGO", 6),    C("NOME", 40),   C("CIDADE", 20), C("NOME", 30),
          N("VALOR", 12, 2), C("CIDADE", 25), C("NOME", 40)};
}

// `what` ends up in the test's name, so it must be unique in the suite and made of letters and
// digits, without spaces.
struct AnalysisCase {
  const char* what;
  STRU input;
  STRU new_structure;
  STRU duplicated;
};

class ValidEstruTest : public testing::TestWithParam<AnalysisCase> {};

TEST_P(ValidEstruTest, SplitsAndCompletes) {
  STRU VNOVASTRU;
  STRU VSTRUDUPL;
  VALID_ESTRU(GetParam().input, VNOVASTRU, VSTRUDUPL);
  EXPECT_EQ(VNOVASTRU, GetParam().new_structure);
  EXPECT_EQ(VSTRUDUPL, GetParam().duplicated);
}

// In the worked example CODIGO and VALOR occur once and come first; NOME 40 and CIDADE 20 follow
// as the first copies, while all five repeated rows go to the duplicates in structure order.
INSTANTIATE_TEST_SUITE_P(
    Structures, ValidEstruTest,
    testing::Values(
        AnalysisCase{
            "WorkedExample",
            worked_example(),
            {N("CODIGO", 6), N("VALOR", 12, 2), C("NOME", 40), C("CIDADE", 20)},
            {C("NOME", 40), C("CIDADE", 20), C("NOME", 30), C("CIDADE", 25), C("NOME", 40)}},
        AnalysisCase{"NoDuplicates", {N("A", 1), C("B", 2)}, {N("A", 1), C("B", 2)}, {}},
        AnalysisCase{"Empty", {}, {}, {}},
        AnalysisCase{"AllOneName",
                     {C("X", 1), C("X", 2), C("X", 3)},
                     {C("X", 1)},
                     {C("X", 1), C("X", 2), C("X", 3)}},
        AnalysisCase{"PrefixIsAnotherName",
                     {C("CODIGO", 5), C("COD", 3), C("CODIGO", 6)},
                     {C("COD", 3), C("CODIGO", 5)},
                     {C("CODIGO", 5), C("CODIGO", 6)}},
        AnalysisCase{"DifferingTypesKeepFirstCopy",
                     {N("V", 8, 2), C("OUTRO", 4), C("V", 20)},
                     {C("OUTRO", 4), N("V", 8, 2)},
                     {N("V", 8, 2), C("V", 20)}}),
    [](const auto& c) { return std::string(c.param.what); });

// Both rows named A are duplicates, so A 1 comes from the second pass and must land behind the row
// already there.
TEST(ValidEstruTest, AppendsToWhatTheListsHold) {
  STRU VNOVASTRU{C("KEPT", 1)};
  STRU VSTRUDUPL;
  VALID_ESTRU({C("A", 1), C("A", 2)}, VNOVASTRU, VSTRUDUPL);
  EXPECT_EQ(VNOVASTRU, (STRU{C("KEPT", 1), C("A", 1)}));
}

}  // namespace
}  // namespace campofix::repair
