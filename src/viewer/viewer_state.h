// The state of one viewing, created by READTEXT and passed to the procedures it calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/seekable_file.h"

namespace campofix::viewer {

// One row of the page: the offset it was read at (its line's first byte) and the text.
struct TextRow {
  std::int64_t offset = 0;
  std::string text;
};

struct ViewerState {
  std::string TEXT_FILE;
  int TOP = 0;
  int LEFT = 0;
  int BOTTOM = 0;
  int RIGHT = 0;
  std::unique_ptr<SeekableFile> HANDLE;
  std::int64_t TEXT_EOF = 0;
  std::vector<TextRow> TEXT_ARRAY;  // N rows; row i (1-based) is TEXT_ARRAY[i - 1]
  int COL_OFFSET = 1;               // 1-based index of the first byte shown, 1..512
  int KEYPRESS = 0;
  int NLINHA = 7;  // page row of the highlighted line
  std::int64_t POINTER = 0;
  // The console's last row and column when the layout was taken: the fixed marks and the
  // title are placed for them.
  int screen_last_row = 0;
  int screen_last_column = 0;
  bool marks_shown = false;  // set once the line-highlight state has drawn its marks

  int page_rows() const { return BOTTOM - TOP - 1; }   // N
  int page_width() const { return RIGHT - LEFT - 2; }  // W
  TextRow& row(int i) { return TEXT_ARRAY[static_cast<std::size_t>(i - 1)]; }
  // Row i's bytes COL_OFFSET .. COL_OFFSET + W - 1, fewer or none for a shorter text.
  std::string_view visible(int i) const;
  // The highlight moves freely between its edge rows, 1 and N - 1, and starts on row 7
  // (22 and 7 on a 25-row console), or in the middle of a page too small for row 7.
  int highlight_last() const { return page_rows() - 1; }
  int highlight_start() const;
};

}  // namespace campofix::viewer
