/*
 * Keeps the page as rows of text with their file offsets, and paints it. FILL_ARRAY reads lines
 * from where the handle stands; DISP_ARRAY paints until a key comes, paint_page to the end. The
 * stored offsets let the key loop seek back to a row.
 */
#include "viewer/page.h"

#include "platform/call_chain.h"
#include "viewer/line_reader.h"

namespace campofix::viewer {

void FILL_ARRAY(ViewerState& state) {
  SeekableFile& handle = *state.HANDLE;
  const int rows = state.page_rows();
  int i = 1;
  while (i <= rows) {
    TextRow& row = state.row(i++);
    row.offset = handle.seek(0, SeekFrom::current);
    row.text = FREADLINE(handle);
    if (handle.seek(0, SeekFrom::current) >= state.TEXT_EOF) break;
  }
  // Here i is already past the row just read, so the filler starts at the next one; a full page
  // leaves nothing to fill.
  for (; i <= rows; ++i) state.row(i) = TextRow{state.TEXT_EOF, {}};
}

namespace {

void clear_text_area(platform::Console& console, const ViewerState& state) {
  console.clear_rect(state.TOP + 1, state.LEFT + 2, state.BOTTOM - 1, state.RIGHT - 2);
  console.set_cursor(state.TOP + 1, state.LEFT + 2);
}

}  // namespace

int DISP_ARRAY(platform::Console& console, ViewerState& state) {
  platform::CallFrame frame(console.chain(), "DISP_ARRAY");
  // Discarding comes before the first poll, or a key typed ahead would stop this paint at once.
  console.clear_typeahead();
  clear_text_area(console, state);
  for (int i = 1; i <= state.page_rows(); ++i) {
    if (const int key = console.poll_key(); key != 0) return key;
    console.write_at(state.TOP + i, state.LEFT + 2, state.visible(i));
  }
  return console.poll_key();
}

void paint_page(platform::Console& console, const ViewerState& state) {
  clear_text_area(console, state);
  for (int i = 1; i <= state.page_rows(); ++i)
    console.write_at(state.TOP + i, state.LEFT + 2, state.visible(i));
}

}  // namespace campofix::viewer
