/*
 * Checks Console on a 25 by 80 scripted terminal: boxes, writes, clearing, the cursor, key reads
 * and the keys that end the program. Drawing is checked in the console's own screen, which changes
 * at once, while the terminal sees it only when a key read presents it. Time is virtual, so a
 * timed read moves clock_ on instead of sleeping. The last test checks the key codes alone,
 * without a console.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/keys.h"
#include "platform/program_exit.h"
#include "testing/case_names.h"
#include "testing/scripted_terminal.h"

namespace campofix::platform {
namespace {

class ConsoleTest : public testing::Test {
 protected:
  VirtualClock clock_;
  ScriptedTerminal terminal_{25, 80, clock_};
  CallChain chain_;
  Console console_{terminal_, chain_};

  // Reads the console's screen, not the terminal's, so drawing can be checked without a key read.
  std::string row(int r) { return console_.screen().text_row(r); }
};

TEST_F(ConsoleTest, SizedFromTheTerminal) {
  EXPECT_EQ(console_.last_row(), 24);
  EXPECT_EQ(console_.last_column(), 79);
}

TEST_F(ConsoleTest, SingleBoxFrameBytes) {
  // The arguments are top, left, bottom and right, both ends included: rows 1-3 and columns 2-6, a
  // frame five cells wide.
  console_.box_single(1, 2, 3, 6);
  EXPECT_EQ(row(1).substr(2, 5), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(row(2).substr(2, 5), "\xB3   \xB3");
  EXPECT_EQ(row(3).substr(2, 5), "\xC0\xC4\xC4\xC4\xD9");
}

TEST_F(ConsoleTest, DoubleBoxFrameBytesInPairOne) {
  console_.set_colour("W/B");
  console_.box_double(8, 8, 10, 11);
  EXPECT_EQ(row(8).substr(8, 4), "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(row(9).substr(8, 4), "\xBA  \xBA");
  EXPECT_EQ(row(10).substr(8, 4), "\xC8\xCD\xCD\xBC");
  EXPECT_EQ(console_.screen().at(8, 8).colour, 0x17);
  EXPECT_EQ(console_.screen().at(9, 9).colour, 0x07);  // the inside is not touched
}

// Unlike box_double, this one overwrites the inside and takes its own colour instead of the one
// set. The text at (9, 9) must go.
TEST_F(ConsoleTest, FilledDoubleBoxBlanksTheInsideInItsColour) {
  console_.write_at(9, 9, "xy");
  console_.filled_box_double(8, 8, 10, 11, 0x4F);
  EXPECT_EQ(row(8).substr(8, 4), "\xC9\xCD\xCD\xBB");
  // Starts one column left of the box and ends one past it, to show that the blanks stop at the
  // frame.
  EXPECT_EQ(row(9).substr(7, 6), " \xBA  \xBA ");
  EXPECT_EQ(row(10).substr(8, 4), "\xC8\xCD\xCD\xBC");
  for (int r = 8; r <= 10; ++r) {
    for (int c = 8; c <= 11; ++c) EXPECT_EQ(console_.screen().at(r, c).colour, 0x4F) << r << c;
  }
  EXPECT_EQ(console_.screen().at(9, 7).colour, 0x07);
}

// A box one column wide has no room for corners, so the side byte 0xBA fills rows 2 to 4, the ends
// too.
TEST_F(ConsoleTest, LeftEqualToRightDrawsAVerticalLine) {
  console_.box_double(2, 5, 4, 5);
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(console_.screen().at(r, 5).byte, 0xBA) << r;
  EXPECT_EQ(console_.screen().at(1, 5).byte, ' ');
  EXPECT_EQ(console_.screen().at(5, 5).byte, ' ');
}

TEST_F(ConsoleTest, WriteAtCutsAtTheRightEdgeAndPutsTheCursorAfter) {
  // Only columns 76-79 are left, so "ef" is dropped and not carried to row 4. The cursor moves by
  // the four bytes written, to 80, not by the six given.
  console_.write_at(3, 76, "abcdef");
  EXPECT_EQ(row(3).substr(76), "abcd");
  EXPECT_EQ(row(4), std::string(80, ' '));
  EXPECT_EQ(console_.cursor().row, 3);
  EXPECT_EQ(console_.cursor().column, 80);
  console_.write_at(5, 10, "xy");
  EXPECT_EQ(console_.cursor().column, 12);
}

TEST_F(ConsoleTest, WriteAtTakesBytesAsTheyAreInTheGivenColour) {
  // The length must be given, as the zero byte would otherwise end the text after two bytes.
  // Control bytes are stored unchanged; N/W is 0x70, foreground 0 on background 7.
  console_.write_at(0, 0, std::string("\x01\xC6\0z", 4), "N/W");
  EXPECT_EQ(row(0).substr(0, 4), std::string("\x01\xC6\0z", 4));
  EXPECT_EQ(console_.screen().at(0, 3).colour, 0x70);
}

TEST_F(ConsoleTest, ClearUsesPairOneAndHomesTheCursor) {
  console_.write_at(5, 5, "text");
  console_.set_colour("W/B");
  // One row, columns 6 and 7: of "text" in columns 5-8 only the middle two letters go.
  console_.clear_rect(5, 6, 5, 7);
  EXPECT_EQ(row(5).substr(5, 4), "t  t");
  EXPECT_EQ(console_.screen().at(5, 6).colour, 0x17);
  console_.clear();
  EXPECT_EQ(row(5), std::string(80, ' '));
  EXPECT_EQ(console_.screen().at(24, 79).colour, 0x17);
  EXPECT_EQ(console_.cursor().row, 0);
  EXPECT_EQ(console_.cursor().column, 0);
}

TEST_F(ConsoleTest, CursorShapeGivesBackThePreviousOne) {
  // The shape starts as 1. Getting the old one back lets a caller change it for a while and then
  // restore it.
  EXPECT_EQ(console_.set_cursor_shape(0), 1);
  EXPECT_EQ(console_.set_cursor_shape(1), 0);
  EXPECT_EQ(console_.cursor_shape(), 1);
}

TEST_F(ConsoleTest, KeyReadsPresentTheScreenFirst) {
  console_.write_at(2, 0, "shown");
  terminal_.type('a');
  EXPECT_EQ(console_.wait_key(), 'a');
  EXPECT_EQ(terminal_.text_row(2).substr(0, 5), "shown");
  EXPECT_EQ(console_.poll_key(), 0);
  // One for each read, the poll that found no key included; write_at adds none.
  EXPECT_EQ(terminal_.presents(), 2);
}

TEST_F(ConsoleTest, TimedReadWaitsOnTheVirtualClock) {
  // The key comes at 250 ms. The first read gives up at 100; the second could wait until 300 but
  // returns as soon as the key is there. Timeouts are in seconds, the clock in milliseconds.
  terminal_.type('k', 250);
  EXPECT_EQ(console_.wait_key_for(0.1), 0);
  EXPECT_EQ(clock_.now_ms(), 100);
  EXPECT_EQ(console_.wait_key_for(0.2), 'k');
  EXPECT_EQ(clock_.now_ms(), 250);
}

TEST_F(ConsoleTest, ClearTypeaheadDropsTheKeysAlreadyTyped) {
  terminal_.type('a');
  terminal_.type('b');
  // Comes 50 ms later, so it is not yet typed when the type-ahead is cleared.
  terminal_.type('c', 50);
  console_.clear_typeahead();
  EXPECT_EQ(console_.wait_key(), 'c');
}

class CancelKeyTest : public ConsoleTest, public testing::WithParamInterface<int> {};

TEST_P(CancelKeyTest, EndsTheProgramAfterNamingTheProcedure) {
  CallFrame outer(chain_, "MAIN");
  CallFrame inner(chain_, "READTEXT");
  terminal_.type(GetParam());
  // A value no normal end gives here, so the test fails if wait_key returns without throwing.
  int status = -1;
  try {
    console_.wait_key();
  } catch (const ProgramExit& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  // The innermost frame is named, not MAIN: 14 characters of message and 8 of name make the 22.
  EXPECT_EQ(row(1).substr(0, 22), "Cancelled at: READTEXT");
}

INSTANTIATE_TEST_SUITE_P(Keys, CancelKeyTest, testing::Values(keys::kAltC, keys::kCtrlBreak),
                         [](const auto& c) { return test_support::case_name(c.index, c.param); });

TEST(KeysTest, AltGivesScanCodes) {
  EXPECT_EQ(keys::alt('A'), keys::kAltA);
  EXPECT_EQ(keys::alt('C'), keys::kAltC);
  EXPECT_EQ(keys::alt('c'), keys::kAltC);
  // A letter's code is 256 plus its PC scan code, the same for either case; a digit gives kNone.
  EXPECT_EQ(keys::alt('Z'), 256 + 0x2C);
  EXPECT_EQ(keys::alt('1'), keys::kNone);
}

}  // namespace
}  // namespace campofix::platform
