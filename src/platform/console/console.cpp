// How the console draws and reads: every drawing call changes cells of the Screen only;
// nothing reaches the terminal until a key is read (or refresh() is called), when the
// whole screen and the cursor are presented at once and the terminal sends what changed.
// Colours come from the colour setting ("W/B" letters, parsed once) unless a call names
// its own. Every key read goes through read(), which takes a change of the terminal's size
// and reads again, then through checked(), where Alt+C and Ctrl+Break end the program: the
// line is written, presented, and ProgramExit{exit_status::kDone} unwinds to main.cpp.
#include "platform/console/console.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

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
      rows_(std::max(terminal.rows(), 1)),
      columns_(std::max(terminal.columns(), 1)),
      screen_(std::max(rows_, kLayoutRows), std::max(columns_, kLayoutColumns)),
      out_(screen_, cursor_, colours_) {}

void Console::set_colour(std::string_view setting) { colours_.set(setting); }

void Console::clear() {
  background_ = Cell{' ', colours_.standard()};
  clear_rect(0, 0, screen_.rows() - 1, screen_.columns() - 1);
  set_cursor(0, 0);
}

void Console::clear_rect(int top, int left, int bottom, int right) {
  fill(top, left, bottom, right, colours_.standard());
}

void Console::fill(int top, int left, int bottom, int right, std::uint8_t colour) {
  const Cell blank{' ', colour};
  for (int r = std::max(top, 0); r <= std::min(bottom, screen_.rows() - 1); ++r) {
    for (int c = std::max(left, 0); c <= std::min(right, screen_.columns() - 1); ++c)
      screen_.put(r, c, blank);
  }
}

void Console::set_cursor(int row, int column) {
  cursor_.row = std::clamp(row, 0, screen_.rows() - 1);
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

int Console::wait_key() { return read(-1); }

int Console::poll_key() { return read(0); }

int Console::wait_key_for(double seconds) {
  const double ms = std::round(seconds * 1000.0);
  return read(ms <= 0 ? 0 : (ms > 86'400'000 ? 86'400'000 : static_cast<int>(ms)));
}

// A wait with a limit that a change of size cuts short starts again: a moment longer than
// asked, once, which no one at the terminal can tell.
int Console::read(int timeout_ms) {
  refresh();
  int key = terminal_.read_key(timeout_ms);
  while (key == keys::kResized) {
    take_terminal_size();
    refresh();
    key = terminal_.read_key(timeout_ms);
  }
  return checked(key);
}

void Console::clear_typeahead() { terminal_.clear_typeahead(); }

void Console::refresh() {
  if (screen_.rows() == rows_ && screen_.columns() == columns_) {
    terminal_.present(screen_, cursor_);
    return;
  }
  Screen shown(rows_, columns_);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) shown.put(r, c, screen_.at(r, c));
  }
  CursorState cursor = cursor_;
  cursor.row = std::min(cursor.row, rows_ - 1);
  cursor.column = std::min(cursor.column, columns_);
  terminal_.present(shown, cursor);
}

void Console::take_terminal_size() {
  rows_ = std::max(terminal_.rows(), 1);
  columns_ = std::max(terminal_.columns(), 1);
  if (rows_ > screen_.rows() || columns_ > screen_.columns()) {
    Screen grown(std::max(rows_, screen_.rows()), std::max(columns_, screen_.columns()));
    for (int r = 0; r < grown.rows(); ++r) {
      for (int c = 0; c < grown.columns(); ++c)
        grown.put(r, c, screen_.contains(r, c) ? screen_.at(r, c) : background_);
    }
    screen_ = std::move(grown);
  }
  if (resize_hook_) resize_hook_();
}

void Console::put_back(const Screen& saved) {
  for (int r = 0; r < screen_.rows(); ++r) {
    for (int c = 0; c < screen_.columns(); ++c)
      screen_.put(r, c, saved.contains(r, c) ? saved.at(r, c) : background_);
  }
}

Console::ResizeHook::ResizeHook(Console& console, std::function<void()> redraw)
    : console_(console), previous_(std::exchange(console.resize_hook_, std::move(redraw))) {}

Console::ResizeHook::~ResizeHook() { console_.resize_hook_ = std::move(previous_); }

int Console::checked(int key) {
  if (key != keys::kAltC && key != keys::kCtrlBreak) return key;
  out_.write_line(std::string(console_texts::kCancelledAt) + chain_.innermost());
  refresh();
  throw ProgramExit{exit_status::kDone};
}

}  // namespace campofix::platform
