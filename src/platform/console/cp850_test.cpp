#include "platform/console/cp850.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>

#include <set>

namespace campofix::platform {
namespace {

struct GlyphCase {
  int byte;
  char32_t glyph;
};

class Cp850GlyphTest : public testing::TestWithParam<GlyphCase> {};

TEST_P(Cp850GlyphTest, ShowsThePcGlyph) {
  EXPECT_EQ(cp850_glyph(static_cast<std::uint8_t>(GetParam().byte)), GetParam().glyph);
}

// Takes both ends of each table (0 and 31, 0x80 and 0xFF) and the two bytes handled apart, 127 and
// 0xF0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp850GlyphTest,
    testing::Values(GlyphCase{0, U' '}, GlyphCase{1, U'\u263A'}, GlyphCase{2, U'\u263B'},
                    GlyphCase{3, U'\u2665'}, GlyphCase{26, U'\u2192'}, GlyphCase{27, U'\u2190'},
                    GlyphCase{30, U'\u25B2'}, GlyphCase{31, U'\u25BC'}, GlyphCase{'A', U'A'},
                    GlyphCase{127, U'\u2302'}, GlyphCase{0x80, U'\u00C7'},
                    GlyphCase{0x87, U'\u00E7'}, GlyphCase{0xB3, U'\u2502'},
                    GlyphCase{0xC6, U'\u00E3'}, GlyphCase{0xC9, U'\u2554'},
                    GlyphCase{0xD5, U'\u0131'}, GlyphCase{0xF0, U'-'}, GlyphCase{0xFF, U'\u00A0'}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.byte); });

TEST(Cp850Test, EveryHighByteComesBackFromItsCharacter) {
  for (int byte = 128; byte < 256; ++byte) {
    // The screen shows 0xF0 as '-', which would come back as 45, so the table's own soft hyphen is
    // used for that byte.
    const char32_t glyph = byte == 0xF0 ? U'\u00AD' : cp850_glyph(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(cp850_from_unicode(glyph), byte) << byte;
  }
  EXPECT_EQ(cp850_from_unicode(U'z'), 'z');
  EXPECT_EQ(cp850_from_unicode(U'\u20AC'), -1);
  // Below 32, so it is no typed character, though byte 10 has a glyph.
  EXPECT_EQ(cp850_from_unicode(U'\n'), -1);
}

// Data text: each of the 256 bytes its own character, so a value reads back as it was
// (the screen's "-" for 0xF0 would make "a\xF0b" and "a-b" one value).
TEST(Cp850Test, EveryByteStandsForACharacterOfItsOwn) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = cp850_character(static_cast<std::uint8_t>(byte));
    // insert() gives false in second when the character was already there, which means two bytes
    // share it.
    EXPECT_TRUE(seen.insert(c).second) << byte;
    if (byte < 128) {
      EXPECT_EQ(c, static_cast<char32_t>(byte));
    } else {
      EXPECT_EQ(cp850_from_unicode(c), byte) << byte;
    }
  }
  EXPECT_EQ(cp850_character(0xF0), U'\u00AD');
  EXPECT_EQ(cp850_character(0x87), U'\u00E7');
}

TEST(Cp850Test, ALineShowsEveryByteAsItsGlyphTheLineFeedToo) {
  // Bytes 10, 13 and 27 each turn into a symbol, so the result holds no control character and
  // stays one line.
  EXPECT_EQ(cp850_line_to_utf8("a\nTotal\r\x1B"), "a\u25D9Total\u266A\u2190");
  EXPECT_EQ(cp850_line_to_utf8("n\xC6o"), "n\u00e3o");
}

TEST(Cp850Test, TextBecomesUtf8WithLineEndsKeptAndControlBytesShownAsGlyphs) {
  EXPECT_EQ(cp850_to_utf8("convers\xC6o\n"), "convers\u00e3o\n");
  EXPECT_EQ(cp850_to_utf8("a\x1B[2Jb"), "a\u2190[2Jb");  // no escape sequence gets through
  EXPECT_EQ(cp850_to_utf8("\xC9\xCD"), "\u2554\u2550");
  // The length keeps the zero byte in the text; it shows as a blank instead of ending it.
  EXPECT_EQ(cp850_to_utf8(std::string_view("x\0y", 3)), "x y");
}

// A name the host keeps in UTF-8 is read as it is named, beside the program's own words in
// code page 850; what is no UTF-8, or would move a terminal's cursor or turn the text
// around, stays bytes shown as glyphs.
TEST(Cp850Test, ANameInUtf8IsShownAsTheCharactersItSpells) {
  EXPECT_EQ(cp850_line_to_utf8("diret\xC3\xB3rios: 1 tabela"), "diret\u00f3rios: 1 tabela");
  EXPECT_EQ(cp850_line_to_utf8("a\xC3\xA7\xC3\xA3o: n\xC6o restaurada, \x82 um link"),
            "a\u00e7\u00e3o: n\u00e3o restaurada, \u00e9 um link");
  EXPECT_EQ(cp850_to_utf8("\xE2\x82\xAC\xF0\x9F\x93\x81\n"), "\u20AC\U0001F4C1\n");
  EXPECT_EQ(cp850_line_to_utf8("CONTRA\x80\xC7O"), "CONTRA\u00c7\u00c3O");  // code page 850
  EXPECT_EQ(cp850_line_to_utf8("\xC2\x9B"
                               "2J"),
            "\u252c\u00f8"
            "2J");                                                      // C1 CSI
  EXPECT_EQ(cp850_line_to_utf8("\xE2\x80\xAE"), "\u00d4\u00c7\u00ab");  // right-to-left
  EXPECT_EQ(cp850_line_to_utf8("\xE2\x80\xA8"), "\u00d4\u00c7\u00bf");  // line separator
  EXPECT_EQ(cp850_line_to_utf8("\xC0\xAF"), "\u2514\u00bb");            // overlong
  EXPECT_EQ(cp850_line_to_utf8("\xED\xA0\x80"), "\u00dd\u00e1\u00c7");  // a surrogate
  EXPECT_EQ(cp850_line_to_utf8("\xC3"), "\u251c");                      // cut short
}

}  // namespace
}  // namespace campofix::platform
