// Whether the terminal type that TERM names can carry the program's screens: known to the
// terminal database, and able to put the cursor on any cell. A terminal without cursor
// addressing would show the form as one garbled line while keys typed blind still run.
#pragma once

#include <string>

namespace campofix::platform {

// Looks the type up for the terminal on `fd`, sending nothing to it and changing none of
// its modes. False with `why` (one line naming the type) when it cannot be used.
bool terminal_type_usable(int fd, std::string& why);

// Whether standard error reaches a terminal (a person watching), not a file or a pipe.
bool standard_error_is_terminal();

// The line for a type the terminal database does not know.
std::string unknown_terminal_type();

}  // namespace campofix::platform
