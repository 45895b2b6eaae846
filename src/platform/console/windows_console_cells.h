// One cell of the Screen as a Windows console cell: its code page 850 byte as the Unicode
// glyph the curses terminal shows too, its colour byte as the console's attribute (the PC's
// 16 colours in the same order, so the byte stands as it is; the blink bit, 7, is the
// console's bright background).
#pragma once

#include <windows.h>

#include "platform/console/screen.h"

namespace campofix::platform {

CHAR_INFO console_cell(const Cell& cell);

}  // namespace campofix::platform
