/*
 * Drives LineOutput on a 3 by 10 screen and reads back the cells and the bytes a recording log
 * sink collected. Each test starts with the cursor at row 0, column 0, the screen copy on and the
 * log copy off.
 */
#include "platform/console/line_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/colour.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace campofix::platform {
namespace {

class RecordingSink final : public LogSink {
 public:
  void new_line() override { bytes += "\r\n"; }
  void append(std::string_view text) override { bytes += text; }
  std::string bytes;
};

class LineOutputTest : public testing::Test {
 protected:
  Screen screen_{3, 10};
  CursorState cursor_;
  ColourSetting colours_;
  LineOutput out_{screen_, cursor_, colours_};
  RecordingSink sink_;
};

TEST_F(LineOutputTest, ALineStartsOnTheNextRow) {
  out_.write_line("one");
  out_.append("+");
  EXPECT_EQ(screen_.text_row(0), std::string(10, ' '));
  EXPECT_EQ(screen_.text_row(1), "one+      ");
  EXPECT_EQ(cursor_.column, 4);
}

TEST_F(LineOutputTest, ScrollsAtTheBottomAndWrapsAtTheRightEdge) {
  out_.write_line("a");
  out_.write_line("b");
  out_.write_line("0123456789xy");
  // The first two lines filled rows 1 and 2; the third scrolled once for its new line and again
  // when x met column 10, which pushed a off the top.
  EXPECT_EQ(screen_.text_row(0), "b         ");
  EXPECT_EQ(screen_.text_row(1), "0123456789");
  EXPECT_EQ(screen_.text_row(2), "xy        ");
}

TEST_F(LineOutputTest, LogCopyNeedsASinkAndTheSwitch) {
  out_.attach_log(&sink_);
  // The sink is attached but the log copy is still off, so this line reaches the screen alone.
  out_.write_line("lost");
  out_.set_log_copy(true);
  out_.set_screen_copy(false);
  out_.write_line("kept");
  out_.append(" too");
  EXPECT_EQ(sink_.bytes, "\r\nkept too");
  EXPECT_EQ(screen_.text_row(1), "lost      ");
  EXPECT_EQ(screen_.text_row(2), std::string(10, ' '));
  out_.attach_log(nullptr);
  out_.write_line("nowhere");
  EXPECT_EQ(sink_.bytes, "\r\nkept too");
}

}  // namespace
}  // namespace campofix::platform
