/*
 * Scripts keys into a harness, runs the viewer to its end, and then compares the recorded screens
 * with pages built from the same lines. Keys are queued before the run because the viewer takes
 * control until Esc or the cancel key ends it. The entries in terminal.waits hold the screen as it
 * stood when the viewer waited for a key, while h.console holds what is left afterwards. Tests of
 * refused sizes or files instead compare the screen with a copy taken beforehand and check that
 * the queued Esc was not used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "platform/program_exit.h"
#include "testing/memory_file_system.h"
#include "testing/viewer_harness.h"
#include "testing/viewer_pages.h"
#include "viewer/viewer.h"

namespace campofix::viewer {
namespace {

namespace keys = platform::keys;
using test_support::ViewerHarness;

TEST(ViewerScreenTest, ShowsTheFirstPageOfARunLogCellByCell) {
  const std::vector<std::string> lines = test_support::company_lines(1, 3);
  ViewerHarness h;
  h.press({keys::kEsc});
  h.run(test_support::run_log(lines));

  // Fatal on failure, because the next line indexes the first wait.
  ASSERT_EQ(h.terminal.waits.size(), 1u);
  const test_support::Wait& wait = h.terminal.waits[0];
  // Row 7 holds an empty line, so no cell is highlighted.
  test_support::expect_screen(
      wait.screen, test_support::page_from(test_support::lines_in_run_log(lines), 0), 1, 7);
  // Shape 0 is the hidden cursor during the wait; the checks after the run expect shape 1 back.
  EXPECT_EQ(wait.cursor.shape, 0);
  EXPECT_EQ(h.opened_path, "converte.txt");
  // Esc leaves the screen as drawn, closes the file and shows the cursor again.
  EXPECT_EQ(test_support::cells(h.console.screen()), test_support::cells(wait.screen));
  EXPECT_TRUE(h.counts.closed);
  EXPECT_EQ(h.console.cursor_shape(), 1);
  EXPECT_TRUE(h.chain.frames().empty());
}

TEST(ViewerScreenTest, HighlightsTheBytesOfTheRowOnly) {
  // The seventh line is the one with text under the starting highlight on row 7, so the highlight
  // must end after its 12 bytes.
  const std::vector<std::string> lines = {"a\tb", "", "two", "", "", "", "seventh line", "x"};
  ViewerHarness h;
  h.press({keys::kEsc});
  h.run(test_support::text_file(lines));
  // The tab is shown raw, as its own glyph byte.
  test_support::expect_screen(h.terminal.waits[0].screen, test_support::page_from(lines, 0), 1, 7);
}

TEST(ViewerScreenTest, EscDuringAPaintLeavesTheRowsNotYetDrawnBlank) {
  const std::vector<std::string> lines = test_support::numbered(60);
  ViewerHarness h;
  // Esc arrives when row 5 is due, so rows 1 to 4 are complete and the rest are only cleared.
  h.terminal.press_during_paint(5, keys::kEsc);
  h.run(test_support::text_file(lines));

  // The abandoned paint ends the viewing before it ever waits for a key.
  EXPECT_TRUE(h.terminal.waits.empty());
  const platform::Screen& screen = h.console.screen();
  for (int r = 1; r <= 23; ++r) {
    const std::string shown = r <= 4 ? lines[static_cast<std::size_t>(r - 1)] : "";
    // The 80 columns are 2 of the caller's dots, 76 cleared cells and 2 more dots. On a finished
    // screen the last two cells hold a space and the right-hand mark instead.
    EXPECT_EQ(screen.text_row(r), ".." + shown + std::string(76 - shown.size(), ' ') + "..")
        << "row " << r;
  }
  // The marks come with the line-highlight state, which was never reached.
  EXPECT_EQ(screen.text_row(0).back(), ' ');
  EXPECT_EQ(screen.text_row(24), std::string(80, '.'));
  EXPECT_TRUE(h.counts.closed);
  EXPECT_EQ(h.console.cursor_shape(), 1);
}

TEST(ViewerScreenTest, AKeyDuringAPaintTakesEffectAtOnce) {
  const std::vector<std::string> lines = test_support::numbered(60);
  ViewerHarness h;
  h.terminal.press_during_paint(5, keys::kPgDn);
  h.press({keys::kEsc});
  h.run(test_support::text_file(lines));

  ASSERT_EQ(h.terminal.waits.size(), 1u);
  test_support::expect_screen(h.terminal.waits[0].screen, test_support::page_from(lines, 23), 1, 7);
}

TEST(ViewerScreenTest, KeysTypedBeforeAPaintAreDiscarded) {
  const std::vector<std::string> lines = test_support::numbered(60);
  ViewerHarness h;
  // Unlike this key, those given to press survive the discarding: the Esc below still ends the
  // viewing at the first wait.
  h.scripted.type(keys::kPgDn);  // already waiting when the first paint starts
  h.press({keys::kEsc});
  h.run(test_support::text_file(lines));

  ASSERT_EQ(h.terminal.waits.size(), 1u);
  test_support::expect_page(h.terminal.waits[0].screen, test_support::page_from(lines, 0));
}

TEST(ViewerScreenTest, DrawsAndSaysNothingWhenTheFileCannotBeOpened) {
  ViewerHarness h;
  platform::MemoryFileSystem fs;
  // A copy, so that the later comparison is with the screen before the call.
  const platform::Screen before = h.console.screen();
  h.press({keys::kEsc});
  READTEXT(h.console, fs, "converte.txt");

  EXPECT_EQ(test_support::cells(h.console.screen()), test_support::cells(before));
  // The Esc is still queued, so the viewer returned without asking for a key.
  EXPECT_EQ(h.scripted.keys_left(), 1u);
  EXPECT_EQ(h.console.cursor_shape(), 1);
}

TEST(ViewerScreenTest, ShowsAFileOfTheFileSystem) {
  const std::vector<std::string> lines = test_support::company_lines(4, 4);
  ViewerHarness h;
  platform::MemoryFileSystem fs;
  fs.add_file("converte.txt", test_support::run_log(lines));
  h.press({keys::kEsc});
  READTEXT(h.console, fs, "converte.txt");

  ASSERT_EQ(h.terminal.waits.size(), 1u);
  test_support::expect_screen(h.terminal.waits[0].screen,
                              test_support::page_from(test_support::lines_in_run_log(lines), 0), 1,
                              7);
}

TEST(ViewerScreenTest, CancelKeyEndsTheProgramWithTheFileClosedAndTheCursorBack) {
  ViewerHarness h;
  h.press({keys::kPgDn, keys::kAltC});
  // The exit passes through the viewer as an exception, so the file, the cursor and the call chain
  // must be restored while it unwinds.
  EXPECT_THROW(h.run(test_support::text_file(test_support::numbered(60))), platform::ProgramExit);
  EXPECT_TRUE(h.counts.closed);
  EXPECT_EQ(h.console.cursor_shape(), 1);
  EXPECT_TRUE(h.chain.frames().empty());
}

// Expected layout for one console size. The 25-byte title is centred, (80 - 25) / 2 = 27, but
// never starts left of column 0. The highlight's lower edge is rows - 3, and its start is row 7
// or, on a small page, half the page rows: 10 rows give a page of 8 and a start on row 4.
struct GeometryCase {
  int rows;
  int columns;
  int title_column;  // where the title starts
  int start_row;     // of the highlight
  int last_row;      // the highlight's lower edge row
};

TEST(ViewerGeometryTest, FollowsTheConsoleSize) {
  const std::vector<std::string> lines = test_support::numbered(60);
  const std::vector<GeometryCase> cases = {
      {25, 80, 27, 7, 22}, {30, 100, 37, 7, 27}, {10, 40, 7, 4, 7}, {5, 20, 0, 1, 2}};
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    ViewerHarness h(c.rows, c.columns);
    // Down arrows to the lower edge: the last one scrolls the page by a line.
    h.press(keys::kDown, c.last_row - c.start_row);
    h.press({keys::kEsc});
    h.run(test_support::text_file(lines));

    const int n = c.rows - 2;
    // The page width for a window over the whole console: the last column less 2, so 77 on 80
    // columns.
    const int width = c.columns - 3;
    const platform::Screen& first = h.terminal.waits.front().screen;
    const std::string title = first.text_row(0);
    // The last column is kept for the mark, so on 20 columns only 19 bytes of the title fit.
    const auto title_cells = static_cast<std::size_t>(std::min(25, c.columns - 1 - c.title_column));
    EXPECT_EQ(title.substr(static_cast<std::size_t>(c.title_column), title_cells),
              std::string(viewer_texts::kTitle).substr(0, title_cells));
    EXPECT_EQ(title.back(), '\x1E');
    EXPECT_EQ(first.text_row(c.rows - 1).back(), '\x1F');
    for (int r = 1; r <= n; ++r) {
      const std::string row = first.text_row(r);
      EXPECT_EQ(row.back(), '\xB3') << "row " << r;
      EXPECT_EQ(row.substr(2, static_cast<std::size_t>(width)),
                (lines[static_cast<std::size_t>(r - 1)] + std::string(100, ' '))
                    .substr(0, static_cast<std::size_t>(width)))
          << "row " << r;
    }
    EXPECT_EQ(first.colour_row(c.start_row)[2], test_support::kHighlight);

    const platform::Screen& last = h.terminal.waits.back().screen;
    EXPECT_EQ(last.text_row(1).substr(2, 8), "line 001");
    EXPECT_EQ(last.colour_row(c.last_row)[2], test_support::kHighlight);
  }
}

// A console or window that must be refused. Window edges are inclusive, in the order top, left,
// bottom, right: 5 to 8 is 4 rows and 10 to 28 is 19 columns, each one short of the minimum.
struct RefusedCase {
  const char* name;
  int rows;
  int columns;
  ViewWindow window;
};

TEST(ViewerGeometryTest, ShowsNothingOnConsolesAndWindowsTooSmallOrOutside) {
  const std::vector<RefusedCase> cases = {
      {"4 rows", 4, 80, {}},
      {"19 columns", 25, 19, {}},
      {"a window of 4 rows", 25, 80, {5, 0, 8, 79}},
      {"a window of 19 columns", 25, 80, {0, 10, 24, 28}},
      {"a window below the console", 25, 80, {0, 0, 25, 79}},
      {"a window left of the console", 25, 80, {0, -1, 24, 79}},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHarness h(c.rows, c.columns);
    const platform::Screen before = h.console.screen();
    h.press({keys::kEsc});
    h.run(test_support::text_file({"a", "b"}), c.window);
    EXPECT_EQ(test_support::cells(h.console.screen()), test_support::cells(before));
    EXPECT_EQ(h.opened_path, "");
    EXPECT_EQ(h.scripted.keys_left(), 1u);
  }
}

TEST(ViewerGeometryTest, AWindowPlacesThePageAndItsHighlight) {
  const std::vector<std::string> lines = test_support::numbered(60);
  ViewerHarness h;
  h.press({keys::kEsc});
  h.run(test_support::text_file(lines), ViewWindow{2, 4, 12, 50});

  const platform::Screen& screen = h.terminal.waits[0].screen;
  // Nine page rows of 44 bytes from column 6; the area cleared ends at column 48, so a
  // shorter row leaves column 49 as it was. The marks stay in the console's last column.
  EXPECT_EQ(screen.text_row(3).substr(4), ".." + std::string("line 000 ") + std::string(34, ' ') +
                                              std::string(29, '.') + " \xB3");
  EXPECT_EQ(screen.text_row(11).substr(6, 45),
            (lines[8] + std::string(44, ' ')).substr(0, 44) + ".");
  // The window's bottom row is outside the page and stays as the caller left it.
  EXPECT_EQ(screen.text_row(12).substr(6, 8), "........");
  // Page row 7 below the window's top row 2 is console row 9; the colour starts with the text at
  // column 6, not at the margin.
  EXPECT_EQ(screen.colour_row(9)[6], test_support::kHighlight);
  EXPECT_EQ(screen.colour_row(9)[5], test_support::kCaller);
}

}  // namespace
}  // namespace campofix::viewer
