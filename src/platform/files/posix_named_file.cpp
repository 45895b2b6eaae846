// On POSIX "/" alone separates; a name holding "\" is refused, since the program's paths
// split at it.
#include "platform/files/named_file.h"

namespace campofix::platform {

Result<NamedFile> named_file(std::string_view argument) {
  if (argument.empty() || argument.find('\0') != std::string_view::npos) {
    return Status(Errc::invalid);
  }
  const std::size_t slash = argument.rfind('/');
  // For "/srv/ok/T.DBF" the last slash is at 7, so the name starts at 8; without a slash the whole
  // argument is the name.
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view name = argument.substr(name_start);
  // An argument ending in "/" leaves an empty name and is refused here.
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string_view::npos) {
    return Status(Errc::invalid);
  }
  // "a//T.DBF" gives "a/", trimmed to "a"; a lone "/" is kept.
  std::string_view directory = slash == std::string_view::npos ? "." : argument.substr(0, slash);
  while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  // "/T.DBF" has nothing before its slash, which means the root, not the working directory.
  if (directory.empty()) directory = "/";
  NamedFile file;
  file.directory.append(directory.begin(), directory.end());
  file.name.append(name.begin(), name.end());
  return file;
}

std::string shown_path(std::string_view path) { return std::string(path); }

}  // namespace campofix::platform
