// The line on stdout after the form's run: how many tables it refused for their header, and
// where to look (the check says what --repair would do with each).
#include "driver/header_refusals.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/main_procedure.h"
#include "platform/console/keys.h"
#include "testing/dbf_builder.h"
#include "testing/test_context.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

// A table with repeated names whose header counts one record more than the file holds.
std::string counted_one_more() {
  std::string dbf = test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
  dbf[4] = static_cast<char>(dbf[4] + 1);
  return dbf;
}

std::string form_run_over(test_support::TestContext& t, HeaderRefusals& refusals) {
  for (const char key : std::string("1\r2\rS")) t.terminal.type(key);
  t.terminal.type(platform::keys::kEsc, 100 * 2 + 1);
  EXPECT_EQ(MAIN(t.ctx, nullptr, &refusals), 0);
  return refusals.summary();
}

TEST(HeaderRefusalsTest, TheFormsRunCountsTheTablesItRefusedForTheirHeader) {
  struct {
    int refused;
    std::string line;
  } const cases[] = {
      {0, ""},
      {1, "campofix: 1 tabela recusada por cabe\u00e7alho danificado; ver campofix --check"},
      {3, "campofix: 3 tabelas recusadas por cabe\u00e7alho danificado; ver campofix --check"},
  };
  for (const auto& c : cases) {
    test_support::TestContext t;
    // A clean table, and one with repeated names that the run rebuilds, are no refusals.
    t.memory.add_file("firma1/LIMPA.DBF",
                      test_support::DbfBuilder().field("A", 'C', 5).record({"x"}).build().dbf);
    t.memory.add_file("firma1/NOMES.DBF",
                      test_support::worked_example_fields().record({"1", "ANA"}).build().dbf);
    for (int i = 0; i < c.refused; ++i) {
      t.memory.add_file("firma" + std::to_string(1 + i % 2) + "/T" + std::to_string(i) + ".DBF",
                        counted_one_more());
    }
    HeaderRefusals refusals;
    EXPECT_EQ(form_run_over(t, refusals), c.line);
    EXPECT_EQ(refusals.count(), static_cast<std::uint64_t>(c.refused));
  }
}

}  // namespace
}  // namespace campofix::driver
