// One line of a terminal that says how far the work has come, written over itself as it
// changes (as e2fsck -C 0 and xfs_repair show theirs) and taken away again before other
// lines are written there. The run screen shows it in a place of its own; a run without a
// screen on its standard error, when that is a terminal (StreamStatusLine).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace campofix::platform {

class StatusLine {
 public:
  virtual ~StatusLine() = default;
  // Shows `cp850` in place of what the line showed.
  virtual void show(std::string_view cp850) = 0;
  // Shows nothing any more: what was there before the line was shown is back.
  virtual void clear() = 0;
};

// On a stream that goes to a terminal (standard error): a carriage return and the text, as
// UTF-8, at most `width` characters, blanks over what a longer text showed before; clear()
// blanks the line and leaves the cursor at its start.
class StreamStatusLine final : public StatusLine {
 public:
  static constexpr std::size_t kWidth = 79;
  explicit StreamStatusLine(std::ostream& out, std::size_t width = kWidth)
      : out_(out), width_(width) {}

  void show(std::string_view cp850) override;
  void clear() override;

 private:
  std::ostream& out_;
  std::size_t width_;
  std::size_t shown_ = 0;  // the characters the line shows
};

}  // namespace campofix::platform
