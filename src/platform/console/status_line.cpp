#include "platform/console/status_line.h"

#include <algorithm>

#include "platform/console/cp850.h"

namespace campofix::platform {

void StreamStatusLine::show(std::string_view cp850) {
  const std::string_view text = cp850.substr(0, std::min(cp850.size(), width_));
  const std::string shown = cp850_line_to_utf8(text);
  out_ << '\r' << shown;
  // Blanks over the end of a longer text, and the cursor back after this one.
  if (text.size() < shown_) out_ << std::string(shown_ - text.size(), ' ') << '\r' << shown;
  out_ << std::flush;
  shown_ = text.size();
}

void StreamStatusLine::clear() {
  if (shown_ == 0) return;
  out_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

}  // namespace campofix::platform
