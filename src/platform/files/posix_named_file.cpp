// On POSIX "/" alone separates; a name holding "\" is refused, since the program's paths
// split at it.
#include "platform/files/named_file.h"

namespace campofix::platform {

Result<NamedFile> named_file(std::string_view argument) {
  if (argument.empty() || argument.find('\0') != std::string_view::npos) {
    return Status(Errc::invalid);
  }
  const std::string text(argument);
  NamedFile file;
  const std::size_t slash = text.rfind('/');
  file.name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (file.name.empty() || file.name == "." || file.name == ".." ||
      file.name.find('\\') != std::string::npos) {
    return Status(Errc::invalid);
  }
  if (slash == std::string::npos) {
    file.directory = ".";
    return file;
  }
  file.directory = text.substr(0, slash);
  while (!file.directory.empty() && file.directory.back() == '/') file.directory.pop_back();
  if (file.directory.empty()) file.directory = "/";
  return file;
}

}  // namespace campofix::platform
