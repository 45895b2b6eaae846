#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/console/keys.h"
#include "testing/viewer_harness.h"
#include "testing/viewer_pages.h"
#include "viewer/viewer.h"

namespace campofix::viewer {
namespace {

namespace keys = platform::keys;
using test_support::ViewerHarness;

// Before the viewer, the screen is cleared in blue as a run leaves it, and the colour set
// back to the viewer's.
void clear_as_a_run_does(ViewerHarness& h) {
  h.console.set_colour("W/B");
  h.console.clear();
  h.console.set_colour("b/w");
}

const std::string& sample() {
  static const std::string bytes = test_support::text_file(test_support::numbered(80));
  return bytes;
}

struct SizeCase {
  const char* name;
  std::vector<std::pair<int, int>> changes;  // rows, columns; the last one is compared
};

class ViewerResizeTest : public ::testing::TestWithParam<SizeCase> {};

// After each change of size the viewer shows what it shows when started at that size and
// given the same keys.
TEST_P(ViewerResizeTest, ShowsTheScreenOfAStartAtTheNewSize) {
  const std::pair<int, int> last = GetParam().changes.back();
  ViewerHarness resized;
  clear_as_a_run_does(resized);
  resized.press({keys::kDown, keys::kDown, keys::kRight});
  for (const auto& [rows, columns] : GetParam().changes) resized.scripted.resize(rows, columns, 1);
  resized.press({keys::kEsc});
  resized.run(sample());

  ViewerHarness fresh(last.first, last.second);
  clear_as_a_run_does(fresh);
  fresh.press({keys::kDown, keys::kDown, keys::kRight, keys::kEsc});
  fresh.run(sample());

  EXPECT_EQ(test_support::cells(resized.scripted.screen()),
            test_support::cells(fresh.scripted.screen()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewerResizeTest,
                         ::testing::Values(SizeCase{"Grown", {{30, 100}}},
                                           SizeCase{"Shrunk", {{15, 50}}},
                                           SizeCase{"ShrunkThenGrown", {{15, 50}, {30, 100}}},
                                           SizeCase{"GrownThenShrunk", {{40, 120}, {25, 60}}},
                                           SizeCase{"BackToTheStart", {{12, 40}, {25, 80}}}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                           return param.param.name;
                         });

TEST(ViewerResizeKeepsTest, TheFirstRowAndAHighlightInsideTheSmallerPage) {
  ViewerHarness h;
  clear_as_a_run_does(h);
  h.press({keys::kPgDn, keys::kDown, keys::kDown, keys::kDown});  // highlight on row 10
  h.scripted.resize(9, 40, 1);
  h.press({keys::kEsc});
  h.run(sample());

  const platform::Screen& shown = h.scripted.screen();
  ASSERT_EQ(shown.rows(), 9);
  EXPECT_EQ(shown.text_row(1).substr(2, 8), "line 023");
  EXPECT_EQ(shown.text_row(8).back(), '\x1F');
  // Seven page rows: the highlight comes to the last one it may stand on, row 6.
  EXPECT_EQ(shown.at(6, 2).colour, test_support::kHighlight);
  EXPECT_EQ(shown.text_row(6).substr(2, 8), "line 028");
}

// Below 5 rows the viewer keeps its layout and the terminal shows the part that fits;
// grown again, it is whole.
TEST(ViewerResizeKeepsTest, ItsLayoutOnATerminalTooSmall) {
  ViewerHarness h;
  clear_as_a_run_does(h);
  h.press({keys::kDown});
  h.scripted.resize(4, 80, 1);
  h.press({keys::kDown});
  h.scripted.resize(25, 80, 1);
  h.press({keys::kEsc});
  h.run(sample());

  ASSERT_GE(h.terminal.waits.size(), 3u);
  const platform::Screen& tiny = h.terminal.waits[h.terminal.waits.size() - 2].screen;
  ASSERT_EQ(tiny.rows(), 4);
  EXPECT_EQ(tiny.text_row(1).substr(2, 8), "line 000");

  ViewerHarness fresh;
  clear_as_a_run_does(fresh);
  fresh.press({keys::kDown, keys::kDown, keys::kEsc});
  fresh.run(sample());
  EXPECT_EQ(test_support::cells(h.scripted.screen()), test_support::cells(fresh.scripted.screen()));
}

// A window the caller gave keeps its place; the fixed marks follow the console.
TEST(ViewerResizeKeepsTest, AGivenWindow) {
  ViewerHarness h;
  clear_as_a_run_does(h);
  h.scripted.resize(30, 100, 1);
  h.press({keys::kEsc});
  h.run(sample(), ViewWindow{2, 4, 12, 44});

  ViewerHarness fresh(30, 100);
  clear_as_a_run_does(fresh);
  fresh.press({keys::kEsc});
  fresh.run(sample(), ViewWindow{2, 4, 12, 44});
  EXPECT_EQ(test_support::cells(h.scripted.screen()), test_support::cells(fresh.scripted.screen()));
}

}  // namespace
}  // namespace campofix::viewer
