/*
 * Turns captured log bytes into lines and expected lines into bytes, with CR LF standing before a
 * line rather than after it.
 */
#include "testing/captured_log.h"

namespace campofix::test_support {

std::vector<std::string> CapturedLog::lines() const {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = bytes_.find("\r\n", start);
    // Without a further CR LF the rest is taken, so "\r\na" gives "" and "a", and no bytes at all
    // give one empty line.
    out.push_back(bytes_.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return out;
    start = end + 2;
  }
}

std::string as_log_bytes(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\r\n" + line;
  return out;
}

}  // namespace campofix::test_support
