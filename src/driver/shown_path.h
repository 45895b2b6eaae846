// Paths in the reports of --check, --repair and --restore (text and JSON): a host path as
// the operator types one on this host (platform::shown_path), without the "./" of a company
// directory found in the working directory ("firma1", not "./firma1").
#pragma once

#include <string>
#include <string_view>

#include "platform/files/named_file.h"

namespace campofix::driver {

inline std::string shown_host_path(std::string_view host) {
  if (host.starts_with("./")) host.remove_prefix(2);
  return platform::shown_path(host);
}

// `name` in the directory `shown`, which shown_host_path gave.
inline std::string shown_in(std::string_view shown, std::string_view name) {
  return platform::shown_path(std::string(shown) + "/" + std::string(name));
}

}  // namespace campofix::driver
