#include "platform/console/cp850.h"

#include <algorithm>

namespace campofix::platform {

namespace {

constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Indexed by byte - 128. No value may appear twice, or cp850_from_unicode would give the first
// byte for both.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

constexpr char32_t kSoftHyphen = 0x00AD;

// Appends one code point in one to three bytes: 0xE3 becomes C3 A3, and 0x2500 becomes E2 94 80.
// There is no four-byte form, so values must stay below 0x10000, as all those in the tables do.
void put_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// A character a name may bring to a terminal as it is: none that moves the cursor, ends a
// line or turns the text around (the C1 controls, the line and paragraph separators, the
// marks and overrides of direction, the byte order mark).
bool shown_as_is(char32_t u) {
  return !(u < 0xA0 || (u >= 0x200E && u <= 0x200F) || (u >= 0x2028 && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF);
}

// The length of `run` (bytes from 128 on) when the whole of it is UTF-8 of characters shown
// as they are, else 0.
std::size_t utf8_run(std::string_view run) {
  std::size_t at = 0;
  while (at < run.size()) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(run[at + i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > run.size()) return 0;
    char32_t u = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return 0;
      u = (u << 6) | (byte(i) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < kLeast[length] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || !shown_as_is(u)) {
      return 0;
    }
    at += length;
  }
  return run.size();
}

// Each byte as its glyph, but a run of bytes from 128 on that is UTF-8 (a host's name in
// UTF-8, "diret\xC3\xB3rios") as the characters it spells. The program's own texts hold no
// such run: their accented letters stand alone or before another that cannot follow a
// UTF-8 lead ("\x87\xC6o").
std::string glyphs_as_utf8(std::string_view text, bool keep_line_feeds) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    if (end > i && utf8_run(text.substr(i, end - i)) != 0) {
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    for (end = std::max(end, i + 1); i < end; ++i) {
      const char c = text[i];
      put_utf8(out,
               keep_line_feeds && c == '\n' ? U'\n' : cp850_glyph(static_cast<std::uint8_t>(c)));
    }
  }
  return out;
}

}  // namespace

char32_t cp850_glyph(std::uint8_t byte) {
  if (byte < 32) return kLow[byte];
  // Must come before the next test, which would pass 127 on as the DEL control character.
  if (byte == 127) return U'\u2302';
  if (byte < 128) return byte;
  const char32_t glyph = kHigh[byte - 128];
  // A soft hyphen is invisible (and zero-width) on a terminal; the PC shows a short dash.
  return glyph == kSoftHyphen ? U'-' : glyph;
}

// Searches only kHigh, so the symbols for bytes 0-31 are not found by their own place: U+263A
// gives -1, while U+00A7, which is in both tables, gives 0xF5. Control characters and 127 give -1
// too. A typed '-' is 45, never 0xF0.
int cp850_from_unicode(char32_t code_point) {
  if (code_point >= 32 && code_point < 127) return static_cast<int>(code_point);
  for (int i = 0; i < 128; ++i) {
    if (kHigh[i] == code_point) return 128 + i;
  }
  return -1;
}

// Reads kHigh directly, without the dash cp850_glyph puts for 0xF0, so that byte stays distinct
// from '-'.
char32_t cp850_character(std::uint8_t byte) { return byte < 128 ? byte : kHigh[byte - 128]; }

// Only '\n' is spared; a carriage return still becomes its glyph.
std::string cp850_to_utf8(std::string_view text) { return glyphs_as_utf8(text, true); }

std::string cp850_line_to_utf8(std::string_view text) { return glyphs_as_utf8(text, false); }

}  // namespace campofix::platform
