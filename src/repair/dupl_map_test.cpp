/*
 * Compares whole maps with the expected ones, so a wrong order of entries or a missing position
 * fails as surely as a wrong name.
 */
#include "repair/dupl_map.h"

#include <gtest/gtest.h>

#include <string>

namespace campofix::repair {
namespace {

using platform::FIELD_DEF;
using platform::STRU;

// Type, length and decimals are the same for each field, so only the names can make these cases
// differ.
STRU names(std::initializer_list<const char*> list) {
  STRU out;
  for (const char* name : list) out.push_back({name, "C", 10, 0});
  return out;
}

struct MapCase {
  const char* what;
  STRU input;
  DUPL_MAP map;
};

class BuscDuplTest : public testing::TestWithParam<MapCase> {};

TEST_P(BuscDuplTest, ListsEveryPositionOfEachDuplicatedName) {
  EXPECT_EQ(BUSC_DUPL(GetParam().input), GetParam().map);
}

// In WorkedExample NOME comes before CIDADE because it is met first, at 2 against 3. In
// PrefixIsAnotherName whole names are compared: COD and CODIGO2 do not join CODIGO at 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Structures, BuscDuplTest,
    testing::Values(MapCase{"WorkedExample",
                            names({"CODIGO", "NOME", "CIDADE", "NOME", "VALOR", "CIDADE", "NOME"}),
                            {{"NOME", {2, 4, 7}}, {"CIDADE", {3, 6}}}},
                    MapCase{"NoDuplicates", names({"A", "B"}), {}}, MapCase{"Empty", {}, {}},
                    MapCase{"AllOneName", names({"X", "X", "X"}), {{"X", {1, 2, 3}}}},
                    // Four copies keep every position: none overwrites the first.
                    MapCase{"FourCopies",
                            names({"N", "A", "N", "B", "N", "C", "D", "N"}),
                            {{"N", {1, 3, 5, 8}}}},
                    MapCase{"PrefixIsAnotherName",
                            names({"COD", "CODIGO", "CODIGO2", "CODIGO"}),
                            {{"CODIGO", {2, 4}}}}),
    [](const auto& c) { return std::string(c.param.what); });

// A number and a text share the name V, at 1 and 2; the name alone decides.
TEST(BuscDuplTest, DifferingTypesStillShareAnEntry) {
  const STRU input{{"V", "N", 8, 2}, {"V", "C", 20, 0}};
  EXPECT_EQ(BUSC_DUPL(input), (DUPL_MAP{{"V", {1, 2}}}));
}

}  // namespace
}  // namespace campofix::repair
