// Code page 850 and Unicode: the glyph each byte shows on a PC screen (bytes 0-31 and 127
// as the classic PC symbols, byte 0 as a blank), and the byte a typed character stands
// for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace campofix::platform {

char32_t cp850_glyph(std::uint8_t byte);

// The character a byte stands for in text kept as data (a file another program reads):
// bytes below 128 as themselves, control bytes included, and every byte from 128 as code
// page 850's own character, 0xF0 the soft hyphen. No two bytes share one, so a value
// written this way reads back as the very bytes it was.
char32_t cp850_character(std::uint8_t byte);

// The byte 32-126 or 128-255 for a typed character; -1 when code page 850 has none.
int cp850_from_unicode(char32_t code_point);

// Code page 850 text as UTF-8 for stdout and stderr: each byte as its glyph, except the
// line feed, which stays a line end, and a run of bytes from 128 on that is UTF-8 of
// characters shown as they are (a name the host keeps in UTF-8), which is those characters.
// So no byte of a table name can reach a terminal as a control character, and a name in
// UTF-8 is read as it is named.
std::string cp850_to_utf8(std::string_view text);

// One line of code page 850 text as UTF-8, as cp850_to_utf8 but with the line feed as its
// glyph too, so a name inside the line can neither end it nor start another.
std::string cp850_line_to_utf8(std::string_view text);

}  // namespace campofix::platform
