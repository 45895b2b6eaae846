// The page: reading it from the file and painting it.
#pragma once

#include "platform/console/console.h"
#include "viewer/viewer_state.h"

namespace campofix::viewer {

// Fills all N rows from the handle's offset. Reading stops at the row after which the
// handle stands at or past TEXT_EOF; the rows after it are filler rows {TEXT_EOF, ""}.
// The handle is left after the last row read: at TEXT_EOF when the page reached the end.
void FILL_ARRAY(ViewerState& state);

// Paints the page in the text area, giving way to the keyboard: the keys typed ahead are
// discarded first, then a key is looked for before each row. Gives the code of the key
// that stopped the paint (the rows not yet drawn stay blank), or of a key pressed by the
// end of it, or 0.
int DISP_ARRAY(platform::Console& console, ViewerState& state);

// The same paint whole, without looking at the keyboard: a redraw for a new size.
void paint_page(platform::Console& console, const ViewerState& state);

}  // namespace campofix::viewer
