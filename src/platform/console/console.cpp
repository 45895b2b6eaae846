// How the console draws and reads: every drawing call changes cells of the Screen only;
// nothing reaches the terminal until a key is read (or refresh() is called), when the
// whole screen and the cursor are presented at once and the terminal sends what changed.
// Colours come from the colour setting ("W/B" letters, parsed once) unless a call names
// its own. Each key read passes through checked(), where Alt+C and Ctrl+Break end the
// program: the line is written, presented, and ProgramExit{0} unwinds to main.cpp.
#include "platform/console/console.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/console/console_texts.h"
#include "platform/console/keys.h"
#include "platform/program_exit.h"

namespace campofix::platform {

namespace {

// Frame bytes: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
constexpr char kSingleFrame[] = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
constexpr char kDoubleFrame[] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

void draw_box(Screen& screen, int top, int left, int bottom, int right, const char* frame,
              std::uint8_t colour) {
  const auto cell = [&](int index) {
    return Cell{static_cast<std::uint8_t>(frame[index]), colour};
  };
  if (left == right) {
    for (int r = top; r <= bottom; ++r) screen.put(r, left, cell(3));
    return;
  }
  if (top == bottom) {
    for (int c = left; c <= right; ++c) screen.put(top, c, cell(1));
    return;
  }
  for (int c = left + 1; c < right; ++c) {
    screen.put(top, c, cell(1));
    screen.put(bottom, c, cell(5));
  }
  for (int r = top + 1; r < bottom; ++r) {
    screen.put(r, right, cell(3));
    screen.put(r, left, cell(7));
  }
  screen.put(top, left, cell(0));
  screen.put(top, right, cell(2));
  screen.put(bottom, right, cell(4));
  screen.put(bottom, left, cell(6));
}

}  // namespace

Console::Console(Terminal& terminal, CallChain& chain)
    : terminal_(terminal),
      chain_(chain),
      screen_(terminal.rows(), terminal.columns()),
      out_(screen_, cursor_, colours_) {}

void Console::set_colour(std::string_view setting) { colours_.set(setting); }

void Console::clear() {
  clear_rect(0, 0, last_row(), last_column());
  set_cursor(0, 0);
}

void Console::clear_rect(int top, int left, int bottom, int right) {
  fill(top, left, bottom, right, colours_.standard());
}

void Console::fill(int top, int left, int bottom, int right, std::uint8_t colour) {
  const Cell blank{' ', colour};
  for (int r = std::max(top, 0); r <= std::min(bottom, last_row()); ++r) {
    for (int c = std::max(left, 0); c <= std::min(right, last_column()); ++c)
      screen_.put(r, c, blank);
  }
}

void Console::set_cursor(int row, int column) {
  cursor_.row = std::clamp(row, 0, last_row());
  cursor_.column = std::clamp(column, 0, screen_.columns());
}

int Console::set_cursor_shape(int shape) {
  const int previous = cursor_.shape;
  cursor_.shape = shape == 0 ? 0 : 1;
  return previous;
}

void Console::write_at(int row, int column, std::string_view bytes) {
  write_at(row, column, bytes, colours_.standard());
}

void Console::write_at(int row, int column, std::string_view bytes, std::uint8_t colour) {
  int c = column;
  for (char byte : bytes) {
    if (c >= screen_.columns()) break;
    screen_.put(row, c, Cell{static_cast<std::uint8_t>(byte), colour});
    ++c;
  }
  set_cursor(row, c);
}

void Console::write_at(int row, int column, std::string_view bytes, std::string_view colour) {
  write_at(row, column, bytes, parse_colour(colour).value_or(colours_.standard()));
}

void Console::box_single(int top, int left, int bottom, int right) {
  draw_box(screen_, top, left, bottom, right, kSingleFrame, colours_.standard());
}

void Console::box_double(int top, int left, int bottom, int right) {
  draw_box(screen_, top, left, bottom, right, kDoubleFrame, colours_.standard());
}

void Console::filled_box_double(int top, int left, int bottom, int right, std::uint8_t colour) {
  fill(top + 1, left + 1, bottom - 1, right - 1, colour);
  draw_box(screen_, top, left, bottom, right, kDoubleFrame, colour);
}

int Console::wait_key() {
  refresh();
  return checked(terminal_.read_key(-1));
}

int Console::poll_key() {
  refresh();
  return checked(terminal_.read_key(0));
}

int Console::wait_key_for(double seconds) {
  refresh();
  const double ms = std::round(seconds * 1000.0);
  const int timeout = ms <= 0 ? 0 : (ms > 86'400'000 ? 86'400'000 : static_cast<int>(ms));
  return checked(terminal_.read_key(timeout));
}

void Console::clear_typeahead() { terminal_.clear_typeahead(); }

void Console::refresh() { terminal_.present(screen_, cursor_); }

int Console::checked(int key) {
  if (key != keys::kAltC && key != keys::kCtrlBreak) return key;
  out_.write_line(std::string(console_texts::kCancelledAt) + chain_.innermost());
  refresh();
  throw ProgramExit{0};
}

}  // namespace campofix::platform
