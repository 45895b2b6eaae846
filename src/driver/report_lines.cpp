/*
 * Sends code page 850 lines, once converted, through the same quiet check and write as UTF-8 ones.
 */
#include "driver/report_lines.h"

#include "driver/progress_display.h"
#include "platform/console/cp850.h"

namespace campofix::driver {

void ReportLines::line(std::string_view cp850) { utf8_line(platform::cp850_line_to_utf8(cp850)); }

// When quiet, the progress display is not hidden either.
void ReportLines::utf8_line(std::string_view utf8) {
  if (quiet_) return;
  if (progress_ != nullptr) progress_->hide();
  out_ << utf8 << '\n';
}

}  // namespace campofix::driver
