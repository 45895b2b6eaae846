/*
 * Splits a path's text at each "/" so that HeldPaths can compare directories name by name.
 */
#include "platform/files/held_paths.h"

namespace campofix::platform {

PathParts path_parts(std::string_view path) {
  PathParts parts;
  parts.absolute = path.starts_with('/');
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (!name.empty() && name != ".") parts.names.emplace_back(name);
    // After the last name this gives size() + 1, which ends the loop.
    start = end + 1;
  }
  return parts;
}

}  // namespace campofix::platform
