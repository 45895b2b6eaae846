// The run screen's status line: row 12 from column 10 on, two rows below "Firma:" and its
// number, a place the run screen leaves blank. What it covered is kept and put back when it
// is cleared, and the cursor stays where the run screen put it, so that once the line is
// gone the screen is what it was.
#pragma once

#include <vector>

#include "platform/console/console.h"
#include "platform/console/status_line.h"

namespace campofix::driver {

class ScreenStatusLine final : public platform::StatusLine {
 public:
  static constexpr int kRow = 12;
  static constexpr int kColumn = 10;
  static constexpr int kWidth = platform::Console::kLayoutColumns - kColumn;

  explicit ScreenStatusLine(platform::Console& console) : console_(console) {}

  void show(std::string_view cp850) override;
  void clear() override;

 private:
  platform::Console& console_;
  std::vector<platform::Cell> covered_;  // empty while nothing is shown
};

}  // namespace campofix::driver
