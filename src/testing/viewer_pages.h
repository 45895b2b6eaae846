// For the viewer's tests: files built in code, and the 25 x 80 screen the viewer should
// show for them, checked cell by cell against the console the harness set up ('.' in
// colour 0x07 before the viewer, colour setting "b/w").
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/screen.h"
#include "viewer/viewer_texts.h"

namespace campofix::viewer::test_support {

inline constexpr std::uint8_t kStandard = 0x71;  // "b/w"
inline constexpr std::uint8_t kCaller = 0x07;
inline constexpr std::uint8_t kTitleByte = 0x1F;  // "W+/B+"
inline constexpr std::uint8_t kHighlight = 0x8F;  // "W+/N*"

// A run log as the driver writes it: CR LF before each line, 0x1A at the end.
inline std::string run_log(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += "\r\n" + line;
  return bytes + "\x1A";
}

// The lines a run over companies with no tables writes, nine per company.
inline std::vector<std::string> company_lines(int first, int last) {
  std::vector<std::string> lines;
  for (int n = first; n <= last; ++n) {
    for (const std::string& line :
         {std::string(80, '-'), "Convertendo diretorio .\\firma" + std::to_string(n) + "\\",
          std::string("Verificando estrutura dos arquivos"), std::string(),
          std::string("Existem     0 arquivos"), std::string(), std::string(),
          std::string("Arquivos convertidos          0"), std::string()})
      lines.push_back(line);
  }
  return lines;
}

// The lines the viewer reads in run_log(lines): the empty one before the first CR LF, then
// each line; the last one holds the 0x1A byte and is read as the empty text.
inline std::vector<std::string> lines_in_run_log(const std::vector<std::string>& lines) {
  std::vector<std::string> shown{""};
  shown.insert(shown.end(), lines.begin(), lines.end());
  shown.back() = "";
  return shown;
}

// Lines "line 000 ..." of 9 to 99 bytes.
inline std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    const std::string tail(static_cast<std::size_t>(i * 7 % 91), static_cast<char>('a' + i % 26));
    lines.push_back("line " + std::string(3 - number.size(), '0') + number + " " + tail);
  }
  return lines;
}

// Each line followed by CR LF.
inline std::string text_file(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The N lines of a page that starts with line `first`; empty rows past the end.
inline std::vector<std::string> page_from(const std::vector<std::string>& lines, int first,
                                          int rows = 23) {
  std::vector<std::string> page;
  for (int i = first; i < first + rows; ++i)
    page.push_back(i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : "");
  return page;
}

// The bytes of a line shown from the 1-based pan offset, at most 77.
inline std::string visible(const std::string& line, int col_offset) {
  const auto first = static_cast<std::size_t>(col_offset - 1);
  return first >= line.size() ? std::string() : line.substr(first, 77);
}

// The whole 25 x 80 screen of the line-highlight state: title row with the up mark, the
// page rows with the line in column 79, the down mark, and the caller's cells elsewhere.
inline void expect_screen(const platform::Screen& screen, const std::vector<std::string>& page,
                          int col_offset, int highlight_row) {
  ASSERT_EQ(page.size(), 23u);
  std::string title =
      std::string(27, ' ') + std::string(viewer_texts::kTitle) + std::string(27, ' ') + "\x1E";
  std::vector<std::uint8_t> title_colours(80, kTitleByte);
  title_colours[79] = kStandard;
  EXPECT_EQ(screen.text_row(0), title);
  EXPECT_EQ(screen.colour_row(0), title_colours);
  for (int r = 1; r <= 23; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const std::string shown = visible(page[static_cast<std::size_t>(r - 1)], col_offset);
    EXPECT_EQ(screen.text_row(r), ".." + shown + std::string(77 - shown.size(), ' ') + "\xB3");
    std::vector<std::uint8_t> colours(80, kStandard);
    colours[0] = colours[1] = kCaller;
    if (r == highlight_row)
      for (std::size_t c = 0; c < shown.size(); ++c) colours[2 + c] = kHighlight;
    EXPECT_EQ(screen.colour_row(r), colours);
  }
  std::vector<std::uint8_t> bottom_colours(80, kCaller);
  bottom_colours[79] = kStandard;
  EXPECT_EQ(screen.text_row(24), std::string(79, '.') + "\x1F");
  EXPECT_EQ(screen.colour_row(24), bottom_colours);
}

// Only the page rows' text: columns 2..78 of rows 1..23.
inline void expect_page(const platform::Screen& screen, const std::vector<std::string>& page,
                        int col_offset = 1) {
  for (int r = 1; r <= static_cast<int>(page.size()); ++r) {
    const std::string shown = visible(page[static_cast<std::size_t>(r - 1)], col_offset);
    EXPECT_EQ(screen.text_row(r).substr(2, 77), shown + std::string(77 - shown.size(), ' '))
        << "row " << r;
  }
}

}  // namespace campofix::viewer::test_support
