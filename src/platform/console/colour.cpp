// A colour part is N, W, or a combination of B (1), G (2) and R (4), so "BG" is 3 and
// "GR" 6 whichever order the letters come in. An empty part is N; "W" alone means W/N.
#include "platform/console/colour.h"

#include <string>

namespace campofix::platform {

namespace {

// Gives 0 to 7, which fits either half of the colour byte. N and W count only when alone: in "NW"
// the N reaches the default case and the part is refused.
std::optional<int> parse_part(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  if (part.empty()) return 0;
  if (part.size() == 1 && (part[0] == 'N' || part[0] == 'n')) return 0;
  if (part.size() == 1 && (part[0] == 'W' || part[0] == 'w')) return 7;
  int value = 0;
  for (char c : part) {
    int bit = 0;
    switch (c) {
      case 'B':
      case 'b':
        bit = 1;
        break;
      case 'G':
      case 'g':
        bit = 2;
        break;
      case 'R':
      case 'r':
        bit = 4;
        break;
      default:
        return std::nullopt;
    }
    // A letter given twice is refused: the second B of "BB" finds bit 1 already set.
    if (value & bit) return std::nullopt;
    value |= bit;
  }
  return value;
}

}  // namespace

std::optional<std::uint8_t> parse_colour(std::string_view notation) {
  bool bright = false;
  bool blink = false;
  std::string letters;
  // The signs are taken out before the split, so they count wherever they stand: "W/B*+" leaves
  // "W/B", 0x17, and both flags make it 0x9F.
  for (char c : notation) {
    if (c == '+') {
      bright = true;
    } else if (c == '*') {
      blink = true;
    } else {
      letters.push_back(c);
    }
  }
  const auto slash = letters.find('/');
  const std::string_view all(letters);
  const auto fore = parse_part(all.substr(0, slash));
  // Without a slash the background is an empty part, so N. The test is needed because npos + 1
  // wraps to 0 and would read the foreground again.
  const auto back =
      parse_part(slash == std::string::npos ? std::string_view() : all.substr(slash + 1));
  if (!fore || !back) return std::nullopt;
  int colour = *fore | (*back << 4);
  if (bright) colour |= 0x08;
  if (blink) colour |= 0x80;
  return static_cast<std::uint8_t>(colour);
}

ColourSetting::ColourSetting() : pairs_{0x07, 0x70, 0x00, 0x00, 0x70} {}

void ColourSetting::set(std::string_view setting) {
  std::size_t index = 0;
  while (index < pairs_.size()) {
    const auto comma = setting.find(',');
    const auto part = setting.substr(0, comma);
    bool blank = true;
    for (char c : part) blank = blank && c == ' ';
    // A blank part must be skipped here, as parse_colour() would take it for N/N and set the pair
    // to 0x00.
    if (!blank) {
      if (const auto colour = parse_colour(part)) pairs_[index] = *colour;
    }
    if (comma == std::string_view::npos) break;
    setting.remove_prefix(comma + 1);
    ++index;
  }
}

// A number outside 1 to 5 gives pair 1.
std::uint8_t ColourSetting::pair(int number) const {
  if (number < 1 || number > static_cast<int>(pairs_.size())) return pairs_[0];
  return pairs_[static_cast<std::size_t>(number - 1)];
}

}  // namespace campofix::platform
