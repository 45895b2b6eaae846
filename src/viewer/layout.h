// Where the viewer draws, and the parts it draws around the page: the title row, the
// marks and the line down the console's last column, the highlighted line. The layout is
// taken from the console's size when the viewer starts and again each time the terminal
// changes size.
#pragma once

#include "platform/console/console.h"
#include "platform/console/screen.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace campofix::viewer {

// Sets the window (the values not given follow the console's size) and the console size
// the fixed marks are placed for. False, leaving the state as it was, when the console or
// the window is smaller than 5 rows by 20 columns or the window leaves the console.
bool place_window(const platform::Console& console, const ViewWindow& window, ViewerState& state);

// The title centred in the console's width (27 blanks before it on 80 columns).
void write_title(platform::Console& console, const ViewerState& state);
// The triangles on the console's first and last rows, in its last column.
void draw_marks(platform::Console& console, const ViewerState& state);
// The last column's line of 179 between the marks, the column before it blanked.
void draw_right_column(platform::Console& console, const ViewerState& state);
// Row NLINHA's visible bytes again, in the highlight colour.
void draw_highlight(platform::Console& console, const ViewerState& state);

// After a change of the terminal's size: when the viewer fits the new size, the screen the
// caller left is put back and the viewer is laid out and drawn whole for that size, its
// first row and highlighted row kept (the highlight brought inside a smaller page). A
// terminal too small keeps the layout it had; the part that fits is shown.
void take_new_size(platform::Console& console, const ViewWindow& window,
                   const platform::Screen& caller, ViewerState& state);

}  // namespace campofix::viewer
