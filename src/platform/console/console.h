// The console services the other rooms call: colours, clearing, cursor, positioned
// writing, boxes, key reading and line output. Drawing changes the Screen; every key read
// first presents it on the Terminal. Alt+C and Ctrl+Break never come back from a key
// read: the console writes "Cancelled at: " + the innermost procedure and throws
// ProgramExit{0}.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/call_chain.h"
#include "platform/console/colour.h"
#include "platform/console/line_output.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace campofix::platform {

class Console {
 public:
  Console(Terminal& terminal, CallChain& chain);  // screen sized from the terminal

  int last_row() const { return screen_.rows() - 1; }
  int last_column() const { return screen_.columns() - 1; }
  Screen& screen() { return screen_; }
  const CursorState& cursor() const { return cursor_; }
  CallChain& chain() { return chain_; }

  void set_colour(std::string_view setting);
  const ColourSetting& colours() const { return colours_; }

  void clear();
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

  int wait_key();                    // without limit
  int poll_key();                    // 0 when none
  int wait_key_for(double seconds);  // 0 when none came in time
  void clear_typeahead();
  void refresh();  // present the screen now

  LineOutput& out() { return out_; }

 private:
  int checked(int key);

  Terminal& terminal_;
  CallChain& chain_;
  Screen screen_;
  CursorState cursor_;
  ColourSetting colours_;
  LineOutput out_;
};

}  // namespace campofix::platform
