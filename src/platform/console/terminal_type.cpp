// term.h defines macros named like common words (columns, lines), so it stays in this
// file alone.
#include "platform/console/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/console/console_texts.h"
#include "platform/console/cp850.h"

namespace campofix::platform {

namespace {

std::string type_name() {
  const char* type = std::getenv("TERM");
  return std::string("\"") + (type ? type : "") + "\"";
}

bool has_string(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

std::string unknown_terminal_type() {
  return cp850_to_utf8(console_texts::kUnknownTerminalType) + type_name();
}

bool terminal_type_usable(int fd, std::string& why) {
  int found = 0;
  TERMINAL* before = cur_term;
  // A hard-copy terminal (found == 1) fails here too; it has no cursor to move.
  const bool known = setupterm(nullptr, fd, &found) == OK;
  const bool addressing = known && has_string("cup");
  if (known) del_curterm(cur_term);
  set_curterm(before);
  if (addressing) return true;
  why = known || found == 1 ? cp850_to_utf8(console_texts::kNoCursorBefore) + type_name() +
                                  cp850_to_utf8(console_texts::kNoCursorAfter)
                            : unknown_terminal_type();
  return false;
}

}  // namespace campofix::platform
