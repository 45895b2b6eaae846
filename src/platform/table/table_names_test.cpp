/*
 * Runs the table naming functions on literal strings and compares each result with a literal,
 * without opening a table. One parameterized test walks a list of aliases through check_alias,
 * naming each case after its index and alias, and two plain tests cover extensions, memo names,
 * base names and search paths.
 */
#include "platform/table/table_names.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>

namespace campofix::platform {
namespace {

struct AliasCase {
  std::string alias;
  AliasCheck expected;
};

class AliasTest : public testing::TestWithParam<AliasCase> {};

TEST_P(AliasTest, FollowsTheAliasRule) {
  EXPECT_EQ(check_alias(GetParam().alias), GetParam().expected);
}

// A single letter from A to K is refused in either case, as k shows, while L and Z pass and AB
// passes for its length. The byte 0x80 is no ASCII letter, so that alias fails at its first
// character.
INSTANTIATE_TEST_SUITE_P(
    Cases, AliasTest,
    testing::Values(AliasCase{"CLIENTES", AliasCheck::ok}, AliasCase{"_X1", AliasCheck::ok},
                    AliasCase{"ORIG", AliasCheck::ok}, AliasCase{"L", AliasCheck::ok},
                    AliasCase{"Z", AliasCheck::ok}, AliasCase{"AB", AliasCheck::ok},
                    AliasCase{"2008VEND", AliasCheck::illegal},
                    AliasCase{"CAD-01", AliasCheck::illegal}, AliasCase{"A", AliasCheck::illegal},
                    AliasCase{"k", AliasCheck::illegal}, AliasCase{"M", AliasCheck::illegal},
                    AliasCase{"", AliasCheck::illegal}, AliasCase{"NO ME", AliasCheck::illegal},
                    AliasCase{"\x80X", AliasCheck::illegal}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.alias); });

TEST(TableNamesTest, AddsTheExtensionOnlyWhenMissing) {
  EXPECT_EQ(with_table_extension("CLIENTES"), "CLIENTES.dbf");
  EXPECT_EQ(with_table_extension("clientes.DBF"), "clientes.DBF");
  // The dot of firma7.x lies in a directory, so CLIENTES still lacks an extension.
  EXPECT_EQ(with_table_extension(".\\firma7.x\\CLIENTES"), ".\\firma7.x\\CLIENTES.dbf");
  EXPECT_EQ(memo_name("CLIENTES.DBF"), "CLIENTES.DBT");
  EXPECT_EQ(memo_name(".\\firma7\\clientes.dbf"), ".\\firma7\\clientes.dbt");
  EXPECT_EQ(base_name("2008VEND.DBF"), "2008VEND");
}

TEST(TableNamesTest, SplitsTheSearchPath) {
  EXPECT_EQ(search_directories(".\\firma7"), std::vector<std::string>{".\\firma7"});
  // The empty entries between the two semicolons and after the last one are dropped.
  EXPECT_EQ(search_directories("a;;b,c;"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(search_directories("").empty());
}

}  // namespace
}  // namespace campofix::platform
