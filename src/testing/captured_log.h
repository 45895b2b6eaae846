// A LogSink that keeps the bytes line output sends it (CR LF before each line, appends as
// they come), so tests compare run-log text byte for byte without a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/line_output.h"

namespace campofix::test_support {

class CapturedLog final : public platform::LogSink {
 public:
  void new_line() override { bytes_ += "\r\n"; }
  void append(std::string_view text) override { bytes_ += text; }

  const std::string& bytes() const { return bytes_; }
  // The text split at CR LF; the first line is the empty one before the first CR LF.
  std::vector<std::string> lines() const;
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

// "a", "b" -> "\r\na\r\nb": the bytes those lines make, for expected values.
std::string as_log_bytes(const std::vector<std::string>& lines);

}  // namespace campofix::test_support
