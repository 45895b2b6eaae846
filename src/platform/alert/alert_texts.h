// The alert's texts: its choices (chosen by their first letter) and the lines of Quit.
#pragma once

namespace campofix::platform::alert_texts {

inline constexpr const char* kQuit = "Quit";
inline constexpr const char* kRetry = "Retry";
inline constexpr const char* kDefault = "Default";
inline constexpr const char* kCalledFrom = "Called from ";  // + a procedure's name

}  // namespace campofix::platform::alert_texts
