// The texts the console and its field form show.
#pragma once

#include <string_view>

namespace campofix::platform::console_texts {

inline constexpr std::string_view kCancelledAt = "Cancelled at: ";  // + the innermost procedure
inline constexpr std::string_view kInserting = "Ins";               // while the form inserts

}  // namespace campofix::platform::console_texts
