/*
 * Runs run_companies against a test context and checks what the loop leaves on the screen, in the
 * log, on the clock and in the table engine. Each test builds its own context, fills RunVars
 * through companies(), runs the loop once and reads the results back, so no state passes between
 * tests. Time is read from the context's clock, which lets the waits be compared to the exact
 * millisecond.
 */
#include "driver/company_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testing/case_names.h"
#include "testing/dbf_builder.h"
#include "testing/test_context.h"

namespace campofix::driver {
namespace {

// Only the range is set: VDIR1 keeps its default, which the expected paths show to be ".\".
RunVars companies(int first, int last) {
  RunVars vars;
  vars.VEMPINI = first;
  vars.VEMPFIM = last;
  return vars;
}

struct ProgressCase {
  int first;
  int last;
  std::string shown;  // at row 10, column 20, after the loop
  std::string M_PAT;
};

class CompanyProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(CompanyProgressTest, ShowsTheLastNumberInThreeDigitsAndNamesItsDirectoryUnpadded) {
  const ProgressCase& c = GetParam();
  test_support::TestContext t;
  t.log_lines_only();
  RunVars vars = companies(c.first, c.last);
  run_companies(t.ctx, vars);

  const std::string row = t.console.screen().text_row(10);
  EXPECT_EQ(row.substr(10, 6), "Firma:");
  EXPECT_EQ(row.substr(20, 3), c.shown);
  // The blank after the three digits shows that no fourth character was written.
  EXPECT_EQ(row.substr(23, 1), " ");
  EXPECT_EQ(vars.M_PAT, c.M_PAT);
  EXPECT_EQ(vars.VDIR, c.M_PAT + "\\");
  const auto lines = t.log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Convertendo diretorio " + c.M_PAT + "\\"),
            lines.end());
}

// 9 to 12 crosses from one digit to two, so the screen must end at "012" while the directory is
// "firma12". 0 lies below kFirstCompany, yet the loop runs it: the range is not enforced here.
INSTANTIATE_TEST_SUITE_P(Companies, CompanyProgressTest,
                         testing::Values(ProgressCase{5, 5, "005", ".\\firma5"},
                                         ProgressCase{9, 12, "012", ".\\firma12"},
                                         ProgressCase{0, 0, "000", ".\\firma0"},
                                         ProgressCase{999, 999, "999", ".\\firma999"}),
                         [](const auto& c) {
                           return test_support::case_name(c.index, c.param.first, c.param.last);
                         });

// Three companies without a key take 3 x 100 ms = 300 ms.
TEST(CompanyLoopTest, WaitsATenthOfASecondForEachCompanyWhenNoKeyComes) {
  test_support::TestContext t;
  t.log_lines_only();
  RunVars vars = companies(1, 3);
  run_companies(t.ctx, vars);
  EXPECT_EQ(t.clock.now_ms(), 300);
}

TEST(CompanyLoopTest, AKeyEndsTheWaitAtOnceAndIsThrownAway) {
  test_support::TestContext t;
  t.log_lines_only();
  t.terminal.type('x', 40);  // pressed 40 ms into the first wait
  t.terminal.type('y');      // already waiting when the second wait starts
  RunVars vars = companies(1, 3);
  run_companies(t.ctx, vars);
  // Company 1 waits 40 ms, company 2 none, and company 3 the full 100 ms because both keys are
  // used up by then.
  EXPECT_EQ(t.clock.now_ms(), 40 + 0 + 100);
  EXPECT_EQ(t.terminal.keys_left(), 0u);
}

TEST(CompanyLoopTest, DoesNothingWhenTheFirstNumberIsAboveTheLast) {
  test_support::TestContext t;
  t.log_lines_only();
  const std::string row_before = t.console.screen().text_row(10);
  RunVars vars = companies(5, 3);
  run_companies(t.ctx, vars);
  EXPECT_EQ(t.log.bytes(), "");
  EXPECT_EQ(t.console.screen().text_row(10), row_before);
  EXPECT_EQ(t.clock.now_ms(), 0);
  // VDIR still empty shows that no company was entered.
  EXPECT_EQ(vars.VDIR, "");
}

TEST(CompanyLoopTest, LeavesTheLastCompanyAsTheEnginesDefaultDirectoryAndSearchPath) {
  test_support::TestContext t;
  t.log_lines_only();
  t.put_file("firma5/FORNEC.DBF", test_support::DbfBuilder().field("CODIGO", 'N', 5).build().dbf);
  RunVars vars = companies(4, 5);
  run_companies(t.ctx, vars);

  // A table created by bare name lands in firma5, which proves the default directory. Clearing
  // that directory next leaves only the search path to find FORNEC.
  ASSERT_TRUE(t.tables.create("NOVA", {{"CODIGO", "N", 5, 0}}));
  EXPECT_EQ(t.memory.kind("firma5/NOVA.dbf"), platform::FileKind::file);
  t.tables.set_default_directory("");
  EXPECT_TRUE(t.tables.open("FORNEC", true));  // found along the search path
}

TEST(CompanyLoopTest, WritesTheHeaderLinesBeforeEachCompanysScan) {
  test_support::TestContext t;
  t.log_lines_only();
  t.memory.add_directory("firma2");
  RunVars vars = companies(2, 2);
  run_companies(t.ctx, vars);
  const auto lines = t.log.lines();
  // Guards the indexing below, which would otherwise read past the end of a short log.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(80, '-'));
  EXPECT_EQ(lines[2], "Convertendo diretorio .\\firma2\\");
  EXPECT_EQ(lines[3], "Verificando estrutura dos arquivos");
}

}  // namespace
}  // namespace campofix::driver
