/*
 * Drives the viewer with scripted keys and checks which lines, columns and highlight row result. A
 * test queues its keys, ends them with Esc and runs the viewer over bytes held in memory. The
 * harness keeps a copy of the screen and the counters at each wait for a key: waits[0] is the
 * first page and waits[k] the state after the k-th key. Expected pages are given by the index of
 * their first line, counted from 0, while screen rows of the page count from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "testing/viewer_harness.h"
#include "testing/viewer_pages.h"

namespace campofix::viewer {
namespace {

namespace keys = platform::keys;
using test_support::ViewerHarness;

TEST(ViewerKeysTest, PgDnShowsTheNextPageAndPgUpTheFirst) {
  const std::vector<std::string> lines = test_support::numbered(60);
  ViewerHarness h;
  h.press({keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgUp, keys::kPgUp, keys::kEsc});
  h.run(test_support::text_file(lines));

  ASSERT_EQ(h.terminal.waits.size(), 6u);
  // With 23 rows a page, 60 lines start pages at 0, 23 and 46. The page at 46 already reaches the
  // end of the file, so the third PgDn changes nothing and the two PgUps return to 23 and 0.
  const std::vector<int> first_lines = {0, 23, 46, 46, 23, 0};
  for (std::size_t k = 0; k < first_lines.size(); ++k) {
    SCOPED_TRACE("wait " + std::to_string(k));
    test_support::expect_page(h.terminal.waits[k].screen,
                              test_support::page_from(lines, first_lines[k]));
  }
  test_support::expect_screen(h.terminal.waits[1].screen, test_support::page_from(lines, 23), 1, 7);
}

// The bytes and the lines are given apart because a run log has an end mark that must not come out
// as an ordinary line.
struct EndCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // as the viewer reads them
  int first_line;                  // of the page End shows
};

TEST(ViewerKeysTest, EndShowsTheLastLinesOrTheFirstPage) {
  const std::vector<std::string> log = test_support::company_lines(1, 3);
  const std::vector<EndCase> cases = {
      {"fewer lines than a page", test_support::text_file(test_support::numbered(10)),
       test_support::numbered(10), 0},
      {"a page of lines", test_support::text_file(test_support::numbered(23)),
       test_support::numbered(23), 0},
      {"one more than a page", test_support::text_file(test_support::numbered(24)),
       test_support::numbered(24), 1},
      {"a long file", test_support::text_file(test_support::numbered(60)),
       test_support::numbered(60), 37},
      {"a run log: the lines before its end mark", test_support::run_log(log),
       test_support::lines_in_run_log(log), 4},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHarness h;
    h.press({keys::kEnd, keys::kEsc});
    h.run(c.bytes);
    test_support::expect_page(h.terminal.waits[1].screen,
                              test_support::page_from(c.lines, c.first_line));
  }
}

TEST(ViewerKeysTest, DownAfterEndOnARunLogAddsTheRowOfTheEndMark) {
  const std::vector<std::string> log = test_support::company_lines(1, 3);
  const std::vector<std::string> lines = test_support::lines_in_run_log(log);
  ViewerHarness h;
  h.press({keys::kEnd});
  // Fifteen Down arrows bring the highlight from row 7 to the edge, where the last scrolls.
  h.press(keys::kDown, 15);
  h.press({keys::kDown, keys::kPgDn, keys::kEsc});
  h.run(test_support::run_log(log));

  const auto& waits = h.terminal.waits;
  // The first wait, End, fifteen Downs, one more Down and PgDn make 19. So waits[1] follows End
  // and waits[16] the fifteenth Down, the one that scrolls.
  ASSERT_EQ(waits.size(), 19u);
  test_support::expect_page(waits[1].screen, test_support::page_from(lines, 4));
  EXPECT_EQ(waits[1].screen.text_row(23).substr(2, 20), "Arquivos convertidos");
  test_support::expect_page(waits[16].screen, test_support::page_from(lines, 5));
  // The same text stood on row 23 after End; one row higher proves that the page moved by exactly
  // one line.
  EXPECT_EQ(waits[16].screen.text_row(22).substr(2, 20), "Arquivos convertidos");
  // The page reached the end of the file: Down and PgDn do nothing more.
  EXPECT_EQ(test_support::cells(waits[17].screen), test_support::cells(waits[16].screen));
  EXPECT_EQ(test_support::cells(waits[18].screen), test_support::cells(waits[16].screen));
}

TEST(ViewerKeysTest, UpAndPgUpAtTheTopOnlyRepaint) {
  const std::vector<std::string> lines = test_support::numbered(60);
  ViewerHarness h;
  // PgUp acts at once; Up acts once the highlight stands on row 1 (six presses from 7).
  h.press({keys::kPgUp});
  h.press(keys::kUp, 8);
  h.press({keys::kEsc});
  h.run(test_support::text_file(lines));

  const auto& waits = h.terminal.waits;
  ASSERT_EQ(waits.size(), 10u);
  for (std::size_t k = 1; k < waits.size(); ++k) {
    SCOPED_TRACE("wait " + std::to_string(k));
    test_support::expect_page(waits[k].screen, test_support::page_from(lines, 0));
    // The first paint's count must not grow: repainting the top page takes its lines from memory,
    // without a read.
    EXPECT_EQ(waits[k].counts.reads, waits[0].counts.reads);
  }
  // The sixth Up reaches row 1, and the last two leave the highlight there.
  test_support::expect_screen(waits[9].screen, test_support::page_from(lines, 0), 1, 1);
}

// The offset is the column of the line shown first, counted from 1, so 1 means not panned.
struct PanCase {
  std::vector<int> keys;
  int col_offset;
};

TEST(ViewerKeysTest, PansInStepsOfEightBetweenOneAnd512) {
  // Lines of 510 bytes, each byte telling its own index.
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) {
    std::string line;
    // Gives printable bytes from 33 to 122. Along a line the pattern repeats only after 90
    // columns, more than the 77 a row shows, and i shifts it from line to line, so a wrong offset
    // or a wrong line can't look right.
    for (int b = 0; b < 510; ++b) line += static_cast<char>(33 + (b * 7 + i) % 90);
    lines.push_back(line);
  }
  auto rights = [](int n, std::vector<int> then = {}) {
    std::vector<int> k(static_cast<std::size_t>(n), keys::kRight);
    k.insert(k.end(), then.begin(), then.end());
    return k;
  };
  auto lefts = [](int n) { return std::vector<int>(static_cast<std::size_t>(n), keys::kLeft); };
  // Each step adds or takes 8 from a start of 1: 63 Rights give 505, and the next would give 513
  // but is held at 512. Going back from there lands on other columns: one Left gives 504, 63 give
  // 8, and the 64th would give 0 but is held at 1. Enter returns to 1 at once.
  const std::vector<PanCase> cases = {
      {rights(1), 9},
      {rights(8), 65},
      {rights(8, {keys::kEnter}), 1},
      {rights(1, {keys::kLeft}), 1},
      {rights(2, {keys::kLeft}), 9},
      {rights(3, {keys::kCtrlLeft}), 17},
      {{keys::kCtrlRight, keys::kCtrlRight}, 17},
      {{keys::kLeft}, 1},
      {rights(63), 505},
      {rights(64), 512},
      {rights(70), 512},
      {rights(64, {keys::kLeft}), 504},
      {rights(64, lefts(63)), 8},
      {rights(64, lefts(64)), 1},
  };
  for (const PanCase& c : cases) {
    SCOPED_TRACE("pan to " + std::to_string(c.col_offset) + " by " + std::to_string(c.keys.size()) +
                 " keys");
    ViewerHarness h;
    for (int key : c.keys) h.press({key});
    h.press({keys::kEsc});
    h.run(test_support::text_file(lines));
    // The last wait is the one Esc answered, so it shows the result of the whole key list.
    const platform::Screen& screen = h.terminal.waits.back().screen;
    test_support::expect_page(screen, test_support::page_from(lines, 0), c.col_offset);
  }
}

struct HighlightStep {
  int key;
  int row;         // of the highlight afterwards
  int first_line;  // of the page afterwards
};

TEST(ViewerHighlightTest, MovesOverTheMiddleRowsAndScrollsAtTheEdges) {
  const std::vector<std::string> lines = test_support::numbered(60);
  std::vector<HighlightStep> steps;
  auto add = [&](int key, int times, int first_row, int row_step, int first_line, int line_step) {
    for (int i = 0; i < times; ++i)
      steps.push_back({key, first_row + i * row_step, first_line + i * line_step});
  };
  add(keys::kDown, 14, 8, 1, 0, 0);  // rows 8..21
  add(keys::kDown, 3, 22, 0, 1, 1);  // at row 22 each press scrolls a line
  add(keys::kUp, 20, 21, -1, 3, 0);  // rows 21..2
  add(keys::kUp, 2, 1, 0, 2, -1);    // at row 1 each press scrolls back a line
  add(keys::kPgDn, 1, 1, 0, 24, 0);  // the highlight stays where it is
  add(keys::kHome, 1, 1, 0, 0, 0);
  add(keys::kUp, 1, 1, 0, 0, 0);  // at the top the edge row does not scroll
  ViewerHarness h;
  for (const HighlightStep& s : steps) h.press({s.key});
  h.press({keys::kEsc});
  h.run(test_support::text_file(lines));

  ASSERT_EQ(h.terminal.waits.size(), steps.size() + 1);
  test_support::expect_screen(h.terminal.waits[0].screen, test_support::page_from(lines, 0), 1, 7);
  // Step k is compared with wait k + 1, since wait 0 comes before the first key.
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("after key " + std::to_string(k + 1));
    test_support::expect_screen(h.terminal.waits[k + 1].screen,
                                test_support::page_from(lines, steps[k].first_line), 1,
                                steps[k].row);
  }
}

TEST(ViewerKeysTest, FunctionKeysAndAltAOnlyRepaint) {
  const std::vector<std::string> lines = test_support::numbered(60);
  constexpr int kPollsPerPaint = 24;  // one before each of 23 rows, one after
  for (int key :
       {keys::kF1, keys::kF2, keys::kF9, keys::kF10, keys::kF11, keys::kF12, keys::kAltA}) {
    SCOPED_TRACE("key " + std::to_string(key));
    ViewerHarness h;
    // PgDn goes first so that a key which wrongly jumped to the top would show; on the first page
    // it would look like a repaint.
    h.press({keys::kPgDn, key, keys::kEsc});
    h.run(test_support::text_file(lines));
    const auto& waits = h.terminal.waits;
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(test_support::cells(waits[2].screen), test_support::cells(waits[1].screen));
    EXPECT_EQ(waits[2].counts.reads, waits[1].counts.reads);
    // A key of the table repaints, then the line-highlight state paints again.
    EXPECT_EQ(waits[2].polls - waits[1].polls, 2 * kPollsPerPaint);
  }
  // Any other key goes straight back to the line-highlight state.
  ViewerHarness h;
  h.press({'x', keys::kEsc});
  h.run(test_support::text_file(lines));
  // One paint only, against the two that a key of the table causes.
  EXPECT_EQ(h.terminal.waits[1].polls - h.terminal.waits[0].polls, kPollsPerPaint);
}

TEST(ViewerKeysTest, EmptyAndEndMarkOnlyFilesShowOneEmptyPage) {
  for (const std::string& bytes : {std::string(), std::string("\x1A")}) {
    SCOPED_TRACE("size " + std::to_string(bytes.size()));
    ViewerHarness h;
    h.press({keys::kDown, keys::kPgDn, keys::kEnd, keys::kHome, keys::kPgUp});
    h.press(keys::kUp, 7);
    h.press({keys::kEsc});
    h.run(bytes);
    const auto& waits = h.terminal.waits;
    test_support::expect_screen(waits[0].screen, test_support::page_from({}, 0), 1, 7);
    // Empty rows have no bytes to highlight, so the cells must stay the same wherever the keys put
    // the highlight.
    for (const test_support::Wait& wait : waits)
      EXPECT_EQ(test_support::cells(wait.screen), test_support::cells(waits[0].screen));
  }
}

}  // namespace
}  // namespace campofix::viewer
