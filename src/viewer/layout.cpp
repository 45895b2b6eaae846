/*
 * Fits the viewer to the console and draws what surrounds the page. place_window stores the
 * accepted bounds in the state, and the drawing functions take their coordinates from there, so it
 * has to succeed first. take_new_size runs the whole sequence again after a resize, reloading the
 * page from its old first offset.
 */
#include "viewer/layout.h"

#include <algorithm>
#include <string>

#include "viewer/page.h"
#include "viewer/viewer_texts.h"

namespace campofix::viewer {

bool place_window(const platform::Console& console, const ViewWindow& window, ViewerState& state) {
  const int last_row = console.last_row();
  const int last_column = console.last_column();
  const int top = window.TOP.value_or(0);
  const int left = window.LEFT.value_or(0);
  const int bottom = window.BOTTOM.value_or(last_row);
  const int right = window.RIGHT.value_or(last_column);
  // Bounds are inclusive, hence the + 1: rows 2 to 12 make 11. A given BOTTOM of 12 is refused
  // once the console shrinks to 10 rows.
  const bool fits =
      last_row + 1 >= viewer_texts::kMinRows && last_column + 1 >= viewer_texts::kMinColumns &&
      top >= 0 && left >= 0 && bottom <= last_row && right <= last_column &&
      bottom - top + 1 >= viewer_texts::kMinRows && right - left + 1 >= viewer_texts::kMinColumns;
  if (!fits) return false;
  state.TOP = top;
  state.LEFT = left;
  state.BOTTOM = bottom;
  state.RIGHT = right;
  state.screen_last_row = last_row;
  state.screen_last_column = last_column;
  return true;
}

void write_title(platform::Console& console, const ViewerState& state) {
  const int width = state.screen_last_column + 1;
  // A 25-byte title on 80 columns gets 55 / 2 = 27 blanks before it. On 20 columns this is 0 and
  // the replace lengthens the row, so it is cut back to the width below.
  const int before = std::max(0, (width - static_cast<int>(viewer_texts::kTitle.size())) / 2);
  std::string row(static_cast<std::size_t>(width), ' ');
  row.replace(static_cast<std::size_t>(before), viewer_texts::kTitle.size(), viewer_texts::kTitle);
  console.write_at(0, 0, row.substr(0, static_cast<std::size_t>(width)),
                   viewer_texts::kTitleColour);
}

void draw_marks(platform::Console& console, const ViewerState& state) {
  console.write_at(0, state.screen_last_column, viewer_texts::kUpMark);
  console.write_at(state.screen_last_row, state.screen_last_column, viewer_texts::kDownMark);
}

void draw_right_column(platform::Console& console, const ViewerState& state) {
  const int last_row = state.screen_last_row;
  const int last_column = state.screen_last_column;
  console.clear_rect(last_row - 1, last_column - 1, last_row - 1, last_column - 1);
  // This blanks the last column too, so the line is drawn after it.
  console.clear_rect(1, last_column - 1, last_row - 2, last_column);
  console.box_single(1, last_column, last_row - 1, last_column);
}

void draw_highlight(platform::Console& console, const ViewerState& state) {
  console.write_at(state.TOP + state.NLINHA, state.LEFT + 2, state.visible(state.NLINHA),
                   viewer_texts::kHighlightColour);
}

void take_new_size(platform::Console& console, const ViewWindow& window,
                   const platform::Screen& caller, ViewerState& state) {
  // Taken before FILL_ARRAY overwrites the rows.
  const std::int64_t first = state.row(1).offset;
  if (!place_window(console, window, state)) return;
  console.put_back(caller);
  state.TEXT_ARRAY.resize(static_cast<std::size_t>(state.page_rows()));
  state.HANDLE->seek(first, SeekFrom::start);
  FILL_ARRAY(state);
  // On 9 rows the page has seven, and a highlight on row 10 comes to row 6.
  state.NLINHA = std::clamp(state.NLINHA, 1, state.highlight_last());
  write_title(console, state);
  if (state.marks_shown) {
    draw_marks(console, state);
    draw_right_column(console, state);
  }
  // Follows draw_right_column, which blanks a column of the text area; the highlight goes over the
  // painted row.
  paint_page(console, state);
  if (state.marks_shown) draw_highlight(console, state);
}

}  // namespace campofix::viewer
