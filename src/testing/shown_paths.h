// A report's expected text as this host shows its paths: each "/" between the parts of a
// path as platform::shown_path shows it ("firma1\X.DBF" on Windows), not the "/" of an
// alert's code ("Error DBF/1010"). On POSIX the text as it is.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "platform/files/named_file.h"

namespace campofix::test_support {

inline std::string as_shown(std::string_view text) {
  const std::string separator = platform::shown_path("/");
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/') {
      out += text[i];
      continue;
    }
    std::size_t digits = i + 1;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    const bool code = digits > i + 1 && (digits == text.size() ||
                                         !std::isalnum(static_cast<unsigned char>(text[digits])));
    out += code ? "/" : separator;
  }
  return out;
}

}  // namespace campofix::test_support
