#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/main_procedure.h"
#include "platform/console/keys.h"
#include "testing/test_context.h"

namespace campofix::driver {
namespace {

namespace keys = platform::keys;
using Size = std::pair<int, int>;  // rows, columns

// When a change of size is met: in the form, during the run's 0.1 s pause of the first of
// two companies (the progress display), or in the viewer.
enum class When { form, progress, viewer };

// The whole program's keys; `resize` is called where the sizes change (none for a start
// at the final size).
void script(test_support::TestContext& t, When when, const std::function<void()>& resize) {
  t.terminal.type_text("1");
  t.terminal.type(keys::kIns);
  if (when == When::form) {
    resize();
    t.terminal.type_text("2");
    t.terminal.type(keys::kEsc);  // the form ends unconfirmed
    return;
  }
  t.terminal.type(keys::kEnter);
  t.terminal.type_text("2");
  t.terminal.type(keys::kEnter);
  t.terminal.type('S');
  if (when == When::progress) resize();
  t.terminal.type(keys::kDown, 400);  // the viewer's, after both pauses
  if (when == When::viewer) resize();
  t.terminal.type(keys::kEsc, 1);
}

struct ResizeCase {
  const char* name;
  When when;
  std::vector<Size> changes;  // the last one is compared
};

std::vector<std::string> rows_and_colours(const platform::Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < screen.rows(); ++r) {
    const std::vector<std::uint8_t> colours = screen.colour_row(r);
    rows.push_back(screen.text_row(r));
    rows.emplace_back(colours.begin(), colours.end());
  }
  return rows;
}

class ProgramResizeTest : public ::testing::TestWithParam<ResizeCase> {};

// Whatever it is showing, after a change of size the program shows what it would show had
// it been started at that size and given the same keys.
TEST_P(ProgramResizeTest, ShowsTheScreenOfAStartAtTheNewSize) {
  const ResizeCase& c = GetParam();
  test_support::TestContext resized;
  script(resized, c.when, [&] {
    for (const auto& [rows, columns] : c.changes) resized.terminal.resize(rows, columns, 50);
  });
  EXPECT_EQ(MAIN(resized.ctx), 0);

  test_support::TestContext fresh(test_support::TestContextOptions{
      .rows = c.changes.back().first, .columns = c.changes.back().second});
  script(fresh, c.when, [] {});
  EXPECT_EQ(MAIN(fresh.ctx), 0);

  EXPECT_EQ(rows_and_colours(resized.terminal.screen()), rows_and_colours(fresh.terminal.screen()));
  EXPECT_EQ(resized.terminal.cursor().row, fresh.terminal.cursor().row);
  EXPECT_EQ(resized.terminal.cursor().column, fresh.terminal.cursor().column);
  EXPECT_EQ(resized.terminal.cursor().shape, fresh.terminal.cursor().shape);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramResizeTest,
    ::testing::Values(ResizeCase{"FormGrown", When::form, {{30, 100}}},
                      ResizeCase{"FormShrunk", When::form, {{12, 50}}},
                      ResizeCase{"FormShrunkThenBack", When::form, {{12, 50}, {25, 80}}},
                      ResizeCase{"ProgressGrown", When::progress, {{30, 100}}},
                      ResizeCase{"ProgressShrunkThenGrown", When::progress, {{15, 40}, {28, 90}}},
                      ResizeCase{"ViewerGrown", When::viewer, {{30, 100}}},
                      ResizeCase{"ViewerShrunk", When::viewer, {{15, 50}}},
                      ResizeCase{"ViewerShrunkThenBack", When::viewer, {{15, 50}, {25, 80}}}),
    [](const ::testing::TestParamInfo<ResizeCase>& param) { return param.param.name; });

}  // namespace
}  // namespace campofix::driver
