// What the viewer shows of its own, in code page 850 bytes.
#pragma once

#include <string_view>

namespace campofix::viewer::viewer_texts {

// The title row's text: c cedilla 0x87, a diaeresis 0x84, o acute 0xA2; 25 bytes.
inline constexpr std::string_view kTitle = "Visualiza\x87\x84o de Relat\xA2rio";
inline constexpr std::string_view kTitleColour = "W+/B+";
inline constexpr std::string_view kHighlightColour = "W+/N*";
inline constexpr std::string_view kUpMark = "\x1E";    // upward triangle
inline constexpr std::string_view kDownMark = "\x1F";  // downward triangle

// Smaller consoles and windows are not shown at all.
inline constexpr int kMinRows = 5;
inline constexpr int kMinColumns = 20;

}  // namespace campofix::viewer::viewer_texts
