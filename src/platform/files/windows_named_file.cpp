// On Windows "\" and "/" both separate, a path may start with a drive ("C:\dados", or "C:"
// alone for that drive's current directory) or a server ("\\servidor\dados"), and the host
// takes some names for devices or rewrites them (a trailing dot or blank dropped, "T.DBF:x"
// a stream of T.DBF); such a name is refused rather than let reach another file.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/files/named_file.h"

namespace campofix::platform {
namespace {

bool is_drive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool device_name(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end()) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

bool acceptable(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ') {
    return false;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return !device_name(name);
}

}  // namespace

Result<NamedFile> named_file(std::string_view argument) {
  if (argument.empty() || argument.find('\0') != std::string_view::npos) {
    return Status(Errc::invalid);
  }
  std::string text(argument);
  std::replace(text.begin(), text.end(), '\\', '/');
  const std::size_t drive = is_drive(text) ? 2 : 0;
  const std::size_t slash = text.rfind('/');
  NamedFile file;
  if (slash == std::string::npos) {
    file.name = text.substr(drive);
    file.directory = drive ? text.substr(0, 2) + "." : ".";
  } else {
    file.name = text.substr(slash + 1);
    std::string directory = text.substr(0, slash);
    while (directory.size() > drive && directory.back() == '/') directory.pop_back();
    if (directory.size() == drive) directory += '/';
    file.directory = std::move(directory);
  }
  if (!acceptable(file.name)) return Status(Errc::invalid);
  return file;
}

std::string shown_path(std::string_view path) {
  std::string shown(path);
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

}  // namespace campofix::platform
