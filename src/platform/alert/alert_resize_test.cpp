#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/alert/default_error_handler.h"
#include "testing/alert_context.h"

namespace campofix::platform {
namespace {

EngineError corruption() {
  EngineError error;
  error.subsystem = "DBF";
  error.sub_code = 1012;
  error.description = "Corruption detected";
  error.target = "CLIENTES.DBF";
  error.can_default = true;
  return error;
}

// The progress display of a run, as the alert finds it.
void draw_progress(Console& console) {
  console.set_colour("W/B");
  console.clear();
  console.write_at(10, 10, "Firma:");
  console.write_at(10, 20, "007");
}

struct SizeCase {
  const char* name;
  std::vector<std::pair<int, int>> changes;  // rows, columns; the last one is compared
};

class AlertResizeTest : public ::testing::TestWithParam<SizeCase> {};

// An open alert keeps its place: after a change of size the terminal shows the alert's
// 25x80 screen whole, cut to a smaller size or with the run's blue beyond it.
TEST_P(AlertResizeTest, KeepsItsPlaceAndIsShownWhole) {
  test_support::AlertContext at_start;
  draw_progress(at_start.console);
  at_start.terminal.type('d');
  ASSERT_EQ(at_start.default_errors.handle(corruption()), Choice::use_default);
  const Screen& alert = at_start.terminal.screen();

  test_support::AlertContext t;
  draw_progress(t.console);
  const Screen before = t.console.screen();
  for (const auto& [rows, columns] : GetParam().changes) t.terminal.resize(rows, columns);
  t.terminal.type('d');
  ASSERT_EQ(t.default_errors.handle(corruption()), Choice::use_default);

  const Screen& shown = t.terminal.screen();
  ASSERT_EQ(shown.rows(), GetParam().changes.back().first);
  ASSERT_EQ(shown.columns(), GetParam().changes.back().second);
  for (int r = 0; r < shown.rows(); ++r) {
    for (int c = 0; c < shown.columns(); ++c) {
      const Cell expected = alert.contains(r, c) ? alert.at(r, c) : Cell{' ', 0x17};
      ASSERT_EQ(shown.at(r, c), expected) << "row " << r << " column " << c;
    }
  }
  // Closed, it gives back what it covered.
  for (int r = 0; r < before.rows(); ++r)
    EXPECT_EQ(t.console.screen().text_row(r).substr(0, 80), before.text_row(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(Sizes, AlertResizeTest,
                         ::testing::Values(SizeCase{"Grown", {{30, 100}}},
                                           SizeCase{"Shrunk", {{12, 50}}},
                                           SizeCase{"ShrunkThenGrown", {{12, 50}, {25, 80}}}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace campofix::platform
