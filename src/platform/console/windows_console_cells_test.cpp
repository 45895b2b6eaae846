/*
 * Builds cells from a byte and a colour in letter notation, converts them with console_cell and
 * compares the glyph and the attribute word. Expected attributes are spelled with the Windows
 * colour flags, which pins the bit order of the colour byte.
 */
#include "platform/console/windows_console_cells.h"

#include <gtest/gtest.h>

#include "platform/console/colour.h"

namespace campofix::platform {
namespace {

// The program's colours in the letter notation, as the console shows them.
TEST(WindowsConsoleCellsTest, ShowsTheGlyphAndTheColourOfTheNotation) {
  struct Case {
    const char* what;
    std::uint8_t byte;
    const char* colour;
    WCHAR glyph;
    WORD attributes;
  };
  // Red, green and blue without the intensity flag make the console's normal white, 0x07.
  constexpr WORD kWhite = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  // The highlight row works out as 0x07 + 0x08 + 0x80 = 0x8F: the plus sets foreground intensity,
  // the star background intensity.
  const Case cases[] = {
      {"a double box corner, white on blue", 0xC9, "W/B", 0x2554, kWhite | BACKGROUND_BLUE},
      {"an accent, black on white", 0x87, "N/W", 0x00E7,
       BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
      {"the viewer's highlight: bright white, blinking on black", 'A', "W+/N*", 'A',
       kWhite | FOREGROUND_INTENSITY | BACKGROUND_INTENSITY},
      {"the scroll triangle, blue on white", 0x1E, "B/W", 0x25B2,
       FOREGROUND_BLUE | BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
      {"byte 0, a blank", 0x00, "GR+/R", L' ',
       FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_RED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CHAR_INFO shown = console_cell({c.byte, parse_colour(c.colour).value()});
    EXPECT_EQ(shown.Char.UnicodeChar, c.glyph);
    EXPECT_EQ(shown.Attributes, c.attributes);
  }
}

}  // namespace
}  // namespace campofix::platform
