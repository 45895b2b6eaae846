// The console services the other rooms call: colours, clearing, cursor, positioned
// writing, boxes, key reading and line output. Drawing changes the Screen; every key read
// first presents it on the Terminal. Alt+C and Ctrl+Break never come back from a key
// read: the console writes "Cancelled at: " + the innermost procedure and throws
// ProgramExit{exit_status::kDone}.
//
// The layouts are drawn at fixed positions for 25 rows by 80 columns, so the Screen is
// never smaller than that, nor than the terminal: what lies beyond a smaller terminal is
// kept for when it grows, and the terminal is shown the part that fits. last_row() and
// last_column() are the terminal's. When a key read meets a change of the terminal's
// size, the console takes the new size (a grown Screen is filled like the last clear()),
// lets the resize hook draw, presents the screen whole and reads on.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/call_chain.h"
#include "platform/console/colour.h"
#include "platform/console/line_output.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace campofix::platform {

class Console {
 public:
  static constexpr int kLayoutRows = 25;
  static constexpr int kLayoutColumns = 80;

  Console(Terminal& terminal, CallChain& chain);

  int last_row() const { return rows_ - 1; }
  int last_column() const { return columns_ - 1; }
  Screen& screen() { return screen_; }
  const CursorState& cursor() const { return cursor_; }
  CallChain& chain() { return chain_; }

  void set_colour(std::string_view setting);
  const ColourSetting& colours() const { return colours_; }

  void clear();  // the whole Screen
  void clear_rect(int top, int left, int bottom, int right);
  void set_cursor(int row, int column);
  int set_cursor_shape(int shape);  // gives back the previous shape
  int cursor_shape() const { return cursor_.shape; }

  // Bytes as they are, cut at the right edge; the cursor ends after the text.
  void write_at(int row, int column, std::string_view bytes);
  void write_at(int row, int column, std::string_view bytes, std::uint8_t colour);
  void write_at(int row, int column, std::string_view bytes, std::string_view colour);

  void box_single(int top, int left, int bottom, int right);
  void box_double(int top, int left, int bottom, int right);
  // A double frame filled with blanks, frame and blanks in `colour` (the alert's box).
  void filled_box_double(int top, int left, int bottom, int right, std::uint8_t colour);

  int wait_key();                    // without limit
  int poll_key();                    // 0 when none
  int wait_key_for(double seconds);  // 0 when none came in time
  void clear_typeahead();
  void refresh();  // present the screen now

  LineOutput& out() { return out_; }

  // Puts a Screen saved earlier back; cells beyond it are as the last clear() left them.
  void put_back(const Screen& saved);

  // While it lives, `redraw` runs each time the console has taken a new terminal size,
  // before the screen is presented again. One hook at a time; it gives back the one before.
  class ResizeHook {
   public:
    ResizeHook(Console& console, std::function<void()> redraw);
    ~ResizeHook();
    ResizeHook(const ResizeHook&) = delete;
    ResizeHook& operator=(const ResizeHook&) = delete;

   private:
    Console& console_;
    std::function<void()> previous_;
  };

 private:
  int read(int timeout_ms);
  int checked(int key);
  void take_terminal_size();
  void fill(int top, int left, int bottom, int right, std::uint8_t colour);

  Terminal& terminal_;
  CallChain& chain_;
  int rows_;
  int columns_;
  Screen screen_;
  Cell background_;  // what the last clear() filled the Screen with
  std::function<void()> resize_hook_;
  CursorState cursor_;
  ColourSetting colours_;
  LineOutput out_;
};

}  // namespace campofix::platform
