// On the screen a line works like a teletype: a new line moves the cursor to column 0 of
// the next row, scrolling the screen up one row at the bottom, and text wraps at the right
// edge.
#include "platform/console/line_output.h"

#include "platform/console/colour.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace campofix::platform {

LineOutput::LineOutput(Screen& screen, CursorState& cursor, const ColourSetting& colours)
    : screen_(screen), cursor_(cursor), colours_(colours) {}

void LineOutput::write_line(std::string_view text) {
  if (screen_copy_) {
    screen_new_line();
    screen_append(text);
  }
  if (log_copy_ && log_ != nullptr) {
    log_->new_line();
    log_->append(text);
  }
}

void LineOutput::append(std::string_view text) {
  if (screen_copy_) screen_append(text);
  if (log_copy_ && log_ != nullptr) log_->append(text);
}

void LineOutput::screen_new_line() {
  cursor_.column = 0;
  if (cursor_.row < screen_.rows() - 1) {
    ++cursor_.row;
    return;
  }
  cursor_.row = screen_.rows() - 1;
  for (int r = 1; r < screen_.rows(); ++r) {
    for (int c = 0; c < screen_.columns(); ++c) screen_.put(r - 1, c, screen_.at(r, c));
  }
  const Cell blank{' ', colours_.standard()};
  for (int c = 0; c < screen_.columns(); ++c) screen_.put(screen_.rows() - 1, c, blank);
}

void LineOutput::screen_append(std::string_view text) {
  for (char byte : text) {
    if (cursor_.column >= screen_.columns()) screen_new_line();
    screen_.put(cursor_.row, cursor_.column,
                Cell{static_cast<std::uint8_t>(byte), colours_.standard()});
    ++cursor_.column;
  }
}

}  // namespace campofix::platform
