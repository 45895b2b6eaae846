// The viewer's key loop: the first page, then each key's action and repaint, with the
// line-highlight state as the place where the viewer waits.
#pragma once

#include "platform/console/console.h"
#include "viewer/viewer_state.h"

namespace campofix::viewer {

// Shows the page from offset 0 and handles keys until Esc, whether Esc comes from a
// paint or from the line-highlight state. The handle must be open and TEXT_ARRAY sized.
void PROCESS_KEY(platform::Console& console, ViewerState& state);

}  // namespace campofix::viewer
