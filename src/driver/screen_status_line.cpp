/*
 * Shows a status text over a fixed strip of the screen, keeping the cells beneath it until clear
 * puts them back.
 */
#include "driver/screen_status_line.h"

#include <algorithm>
#include <string>

namespace campofix::driver {

void ScreenStatusLine::show(std::string_view cp850) {
  platform::Screen& screen = console_.screen();
  // Saved on the first show only; a later one would save the status itself.
  if (covered_.empty()) {
    for (int c = 0; c < kWidth; ++c) covered_.push_back(screen.at(kRow, kColumn + c));
  }
  std::string text(cp850.substr(0, std::min<std::size_t>(cp850.size(), kWidth)));
  // Padding to full width wipes the rest of a longer text.
  text.resize(kWidth, ' ');
  const platform::CursorState cursor = console_.cursor();
  console_.write_at(kRow, kColumn, text);
  console_.set_cursor(cursor.row, cursor.column);
  console_.refresh();
}

void ScreenStatusLine::clear() {
  if (covered_.empty()) return;
  platform::Screen& screen = console_.screen();
  for (int c = 0; c < kWidth; ++c) {
    screen.put(kRow, kColumn + c, covered_[static_cast<std::size_t>(c)]);
  }
  covered_.clear();
  console_.refresh();
}

}  // namespace campofix::driver
