// How a program path reaches the disk: the text is split at "\" into components ("." and
// empty parts dropped), after a root that ends at the last "/". Resolving walks them from the
// root, or else the working directory: each component is
// looked up in the directory reached so far, the exact spelling first and otherwise the
// byte-wise smallest entry equal to it ignoring ASCII letter case (names_ignoring_case,
// the same rule the repair finds its files by). From the first component that is not on
// disk on, the rest is kept as given, so that a path to a file about to be created still
// resolves. A component that could climb out of its directory is refused.
#include "platform/files/program_path.h"

#include <algorithm>
#include <optional>

namespace campofix::platform {

namespace {

unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool refused(const std::string& component) {
  return component.empty() || component == ".." || component.find('/') != std::string::npos ||
         component.find('\0') != std::string::npos;
}

// The host path of a root: without its closing "/", unless that is all there is to it
// ("/", "C:/").
std::string root_directory(const std::string& root) {
  if (root.empty()) return ".";
  std::string host = root.substr(0, root.size() - 1);
  if (host.empty() || host.back() == ':') host += '/';
  return host;
}

bool listed(const DirEntry& entry, Entries which) {
  return which == Entries::any || entry.kind == FileKind::file;
}

bool exists(FileKind kind, Entries which) {
  return which == Entries::any ? kind != FileKind::none : kind == FileKind::file;
}

}  // namespace

std::string join_program_path(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (!out.empty() && out.back() != kProgramSeparator && out.back() != '/') {
    out += kProgramSeparator;
  }
  return out += name;
}

ProgramPath ProgramPath::parse(std::string_view text) {
  ProgramPath path;
  if (const std::size_t root_end = text.rfind('/'); root_end != std::string_view::npos) {
    path.root_ = std::string(text.substr(0, root_end + 1));
    text.remove_prefix(root_end + 1);
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(kProgramSeparator, start), text.size());
    std::string_view part = text.substr(start, end - start);
    if (!part.empty() && part != ".") path.components_.emplace_back(part);
    start = end + 1;
  }
  return path;
}

ProgramPath ProgramPath::child(std::string name) const {
  ProgramPath path = *this;
  path.components_.push_back(std::move(name));
  return path;
}

ProgramPath ProgramPath::parent() const {
  ProgramPath path = *this;
  if (!path.components_.empty()) path.components_.pop_back();
  return path;
}

Result<std::string> resolve_path(FileSystem& fs, const ProgramPath& path) {
  std::string host = root_directory(path.root());
  bool on_disk = true;
  for (const std::string& component : path.components()) {
    if (refused(component)) return Status(Errc::invalid);
    std::optional<std::string> name;
    // A directory the run holds answers for its name before any other spelling made since.
    if (on_disk) name = fs.held_name(host, component);
    if (on_disk && !name) name = find_ignoring_case(fs, host, component, Entries::any);
    on_disk = name.has_value();
    host = host_child(host, name ? *name : component);
  }
  return host;
}

std::string host_child(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::vector<std::string> names_ignoring_case(FileSystem& fs, const std::string& directory,
                                             std::string_view name, Entries which) {
  std::vector<std::string> names;
  auto entries = fs.list(directory);
  if (!entries) return names;
  for (const DirEntry& entry : entries.value()) {
    if (listed(entry, which) && equal_ignoring_case(entry.name, name)) {
      names.push_back(entry.name);
    }
  }
  std::sort(names.begin(), names.end(), [name](const std::string& a, const std::string& b) {
    if ((a == name) != (b == name)) return a == name;
    return a < b;
  });
  return names;
}

std::optional<std::string> find_ignoring_case(FileSystem& fs, const std::string& directory,
                                              std::string_view name, Entries which) {
  if (exists(fs.kind(host_child(directory, std::string(name))), which)) return std::string(name);
  std::vector<std::string> names = names_ignoring_case(fs, directory, name, which);
  if (names.empty()) return std::nullopt;
  return std::move(names.front());
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return lower(x) == lower(y); });
}

}  // namespace campofix::platform
