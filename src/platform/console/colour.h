// The colour notation: "fore/back" with letters N B G BG R RB GR W (case ignored); "+"
// anywhere adds 8 to the foreground, "*" anywhere sets bit 7 (shown as a bright background).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace campofix::platform {

// "W/B" -> 0x17. Unknown letters give nullopt.
std::optional<std::uint8_t> parse_colour(std::string_view notation);

// The five pairs of the colour setting, starting "W/N,N/W,N/N,N/N,N/W". Setting a text
// of one pair changes pair 1 only; a list changes as many pairs as it names.
class ColourSetting {
 public:
  ColourSetting();
  void set(std::string_view setting);
  std::uint8_t pair(int number) const;  // 1-based
  std::uint8_t standard() const { return pair(1); }

 private:
  std::array<std::uint8_t, 5> pairs_;
};

}  // namespace campofix::platform
