#include "platform/console/windows_console_cells.h"

#include "platform/console/cp850.h"

namespace campofix::platform {

CHAR_INFO console_cell(const Cell& cell) {
  CHAR_INFO shown{};
  // Every glyph of code page 850 lies in the Basic Multilingual Plane: one UTF-16 unit.
  shown.Char.UnicodeChar = static_cast<WCHAR>(cp850_glyph(cell.byte));
  shown.Attributes = cell.colour;
  return shown;
}

}  // namespace campofix::platform
