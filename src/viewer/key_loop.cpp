// A key of the table is acted on and the page repainted; the key that cuts a paint short
// is handled at once. Any other key, and 0 after a paint that ran to its end, goes to the
// line-highlight state, which waits and ends with a key dispatched in turn. The Up and
// Down arrows that carry the highlight onto an edge row leave that state and scroll.
#include "viewer/key_loop.h"

#include "platform/call_chain.h"
#include "platform/console/keys.h"
#include "viewer/layout.h"
#include "viewer/line_reader.h"
#include "viewer/page.h"

namespace campofix::viewer {

namespace keys = platform::keys;

namespace {

constexpr int kPanStep = 8;
constexpr int kPanLimit = 512;

void rewind_from_first_row(ViewerState& state, std::int64_t lines) {
  const std::int64_t first = state.row(1).offset;
  if (first == 0) return;
  state.POINTER = state.HANDLE->seek(first, SeekFrom::start);
  REWIND(*state.HANDLE, lines, state.POINTER);
  FILL_ARRAY(state);
}

bool at_end(ViewerState& state) {
  return state.HANDLE->seek(0, SeekFrom::current) == state.TEXT_EOF;
}

// Carries out the action of a key of the table; false for any other key.
bool act_on_key(ViewerState& state, int key) {
  switch (key) {
    case keys::kUp:
      rewind_from_first_row(state, 1);
      return true;
    case keys::kPgUp:
      rewind_from_first_row(state, state.page_rows());
      return true;
    case keys::kDown:
      if (!at_end(state)) {
        state.HANDLE->seek(state.row(2).offset, SeekFrom::start);
        FILL_ARRAY(state);
      }
      return true;
    case keys::kPgDn:
      if (!at_end(state)) FILL_ARRAY(state);
      return true;
    case keys::kHome:
      state.POINTER = state.HANDLE->seek(0, SeekFrom::start);
      FILL_ARRAY(state);
      return true;
    case keys::kEnd:
      state.POINTER = state.HANDLE->seek(0, SeekFrom::end);
      REWIND(*state.HANDLE, state.page_rows(), state.POINTER);
      FILL_ARRAY(state);
      return true;
    case keys::kRight:
    case keys::kCtrlRight:
      state.COL_OFFSET =
          state.COL_OFFSET + kPanStep > kPanLimit ? kPanLimit : state.COL_OFFSET + kPanStep;
      return true;
    case keys::kLeft:
    case keys::kCtrlLeft:
      state.COL_OFFSET = state.COL_OFFSET > kPanStep ? state.COL_OFFSET - kPanStep : 1;
      return true;
    case keys::kEnter:
      state.COL_OFFSET = 1;
      return true;
    case keys::kF1:
    case keys::kF2:
    case keys::kF9:
    case keys::kF10:
    case keys::kF11:
    case keys::kF12:
    case keys::kAltA:
      return true;
    default:
      return false;
  }
}

// The fixed marks sit in the console's last column: the triangles on its first and last
// rows, the line of 179 on the rows between. A change of size met while waiting here has
// drawn everything again for the new size, so the loop reads the layout afresh each time.
int line_highlight(platform::Console& console, ViewerState& state) {
  draw_marks(console, state);
  state.marks_shown = true;
  for (;;) {
    draw_right_column(console, state);
    int key = DISP_ARRAY(console, state);
    draw_highlight(console, state);
    if (key == 0) key = console.wait_key();
    if (key != keys::kUp && key != keys::kDown) return key;
    state.NLINHA += key == keys::kUp ? -1 : 1;
    if (state.NLINHA >= state.highlight_last()) {
      state.NLINHA = state.highlight_last();
      return key;
    }
    if (state.NLINHA <= 1) {
      state.NLINHA = 1;
      return key;
    }
  }
}

}  // namespace

void PROCESS_KEY(platform::Console& console, ViewerState& state) {
  platform::CallFrame frame(console.chain(), "PROCESS_KEY");
  state.POINTER = state.HANDLE->seek(0, SeekFrom::start);
  FILL_ARRAY(state);
  state.KEYPRESS = DISP_ARRAY(console, state);
  state.NLINHA = state.highlight_start();
  while (state.KEYPRESS != keys::kEsc) {
    state.KEYPRESS = act_on_key(state, state.KEYPRESS) ? DISP_ARRAY(console, state)
                                                       : line_highlight(console, state);
  }
}

}  // namespace campofix::viewer
