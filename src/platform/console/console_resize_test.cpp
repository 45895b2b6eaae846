/*
 * Checks how a console takes a change of terminal size. The tests queue size changes and keys in
 * order on a ScriptedTerminal, then call Console, whose key reads take the new size, show the
 * screen and go on to the next key. Results are read in two places: console_ holds what was drawn,
 * terminal_ what was last shown, so checks of terminal_ follow a read. The put_back test changes
 * no size but checks the same rule for filling cells that have no content.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "testing/scripted_terminal.h"

namespace campofix::platform {
namespace {

class ConsoleResizeTest : public ::testing::Test {
 protected:
  // Members are built from the top down: terminal_ takes clock_, and console_ takes terminal_ and
  // chain_, so this order must stay.
  VirtualClock clock_;
  ScriptedTerminal terminal_{25, 80, clock_};
  CallChain chain_;
  Console console_{terminal_, chain_};

  // The screen the terminal was last shown, as rows of text.
  std::vector<std::string> shown() const {
    std::vector<std::string> rows;
    for (int r = 0; r < terminal_.screen().rows(); ++r) rows.push_back(terminal_.text_row(r));
    return rows;
  }
};

// One way to read a key. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct ReadCase {
  const char* name;
  std::function<int(Console&)> read;
};

class ResizeDuringReadTest : public ConsoleResizeTest,
                             public ::testing::WithParamInterface<ReadCase> {};

// A change of size is no key: the read takes it and goes on to the key after it.
TEST_P(ResizeDuringReadTest, TakesTheSizeAndGivesTheNextKey) {
  terminal_.resize(10, 40);
  terminal_.type('a');
  EXPECT_EQ(GetParam().read(console_), 'a');
  EXPECT_EQ(console_.last_row(), 9);
  EXPECT_EQ(console_.last_column(), 39);
  EXPECT_EQ(terminal_.screen().rows(), 10);
  EXPECT_EQ(terminal_.screen().columns(), 40);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ResizeDuringReadTest,
    ::testing::Values(ReadCase{"wait", [](Console& c) { return c.wait_key(); }},
                      ReadCase{"poll", [](Console& c) { return c.poll_key(); }},
                      ReadCase{"timed", [](Console& c) { return c.wait_key_for(1.0); }}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

TEST_F(ConsoleResizeTest, APollThatMeetsOnlyAChangeOfSizeFindsNoKey) {
  terminal_.resize(30, 100);
  EXPECT_EQ(console_.poll_key(), keys::kNone);
  EXPECT_EQ(terminal_.screen().rows(), 30);
}

// What the layouts drew stays when the terminal shrinks and shows again when it grows;
// cells the terminal never had take the colour of the last clear.
TEST_F(ConsoleResizeTest, CellsBeyondASmallerTerminalComeBackWhenItGrows) {
  console_.set_colour("W/B");
  console_.clear();
  console_.write_at(20, 60, "far");
  console_.write_at(2, 2, "near");
  terminal_.resize(10, 40);
  // The 5 puts the growth later on the virtual clock, so the poll meets the shrink alone and
  // wait_key then runs on to the growth and the key.
  terminal_.resize(30, 100, 5);
  terminal_.type('a');

  ASSERT_EQ(console_.poll_key(), 0);  // the shrink only
  std::vector<std::string> small = shown();
  ASSERT_EQ(small.size(), 10u);
  EXPECT_EQ(small[2], "  near" + std::string(34, ' '));

  ASSERT_EQ(console_.wait_key(), 'a');
  const Screen& grown = terminal_.screen();
  ASSERT_EQ(grown.rows(), 30);
  ASSERT_EQ(grown.columns(), 100);
  EXPECT_EQ(grown.text_row(20).substr(60, 3), "far");
  // The first screen had rows 0-24 and columns 0-79, so all three cells are new. 0x17 is W/B:
  // background 1 in the high four bits, foreground 7 in the low.
  for (const auto& [row, column] : {std::pair{29, 99}, std::pair{0, 90}, std::pair{24, 80}}) {
    EXPECT_EQ(grown.at(row, column), (Cell{' ', 0x17})) << row << "," << column;
  }
}

TEST_F(ConsoleResizeTest, TheCursorShownStaysInsideASmallerTerminal) {
  console_.set_cursor(20, 70);
  terminal_.resize(10, 40);
  terminal_.type('a');
  ASSERT_EQ(console_.wait_key(), 'a');
  EXPECT_EQ(terminal_.cursor().row, 9);
  // One past the last column, 39: the cursor may stand there, as it does after a write that fills
  // a row.
  EXPECT_EQ(terminal_.cursor().column, 40);
  EXPECT_EQ(console_.cursor().row, 20);  // and back in place when it grows
}

TEST_F(ConsoleResizeTest, TheHookDrawsBeforeTheScreenIsShownAndGivesBackTheOneBefore) {
  std::vector<std::string> calls;
  Console::ResizeHook outer(console_, [&] { calls.push_back("outer"); });
  {
    Console::ResizeHook inner(console_, [&] {
      calls.push_back("inner");
      // With 50 columns last_column() is 49, so the text fills columns 48 and 49. It lands there
      // only if the hook already sees the new size.
      console_.write_at(0, console_.last_column() - 1, "ok");
    });
    terminal_.resize(12, 50);
    terminal_.type('a');
    ASSERT_EQ(console_.wait_key(), 'a');
    EXPECT_EQ(terminal_.text_row(0).substr(48), "ok");
  }
  terminal_.resize(25, 80);
  terminal_.type('b');
  ASSERT_EQ(console_.wait_key(), 'b');
  // One call for each change: outer is not called while inner lives, and is called again once
  // inner's scope ends.
  EXPECT_EQ(calls, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(ConsoleResizeTest, PutBackFillsBeyondTheSavedScreenLikeTheLastClear) {
  console_.set_colour("W/B");
  console_.clear();
  // Covers only rows 0-1 and columns 0-2, so (5, 5) lies outside it and must lose its text.
  Screen saved(2, 3);
  saved.put(1, 2, Cell{'x', 0x4F});
  console_.write_at(5, 5, "gone");
  console_.put_back(saved);
  EXPECT_EQ(console_.screen().at(1, 2), (Cell{'x', 0x4F}));
  EXPECT_EQ(console_.screen().at(0, 0), (Cell{' ', 0x07}));  // as saved
  EXPECT_EQ(console_.screen().at(5, 5), (Cell{' ', 0x17}));
}

TEST_F(ConsoleResizeTest, TheTypeAheadThatAPaintDropsEndsAtAChangeOfSize) {
  terminal_.type('a');
  terminal_.resize(20, 70);
  terminal_.type('b');
  // Drops 'a' but stops at the size change, so 'b', typed after it, is still there to read.
  console_.clear_typeahead();
  EXPECT_EQ(console_.wait_key(), 'b');
  EXPECT_EQ(console_.last_row(), 19);
}

}  // namespace
}  // namespace campofix::platform
