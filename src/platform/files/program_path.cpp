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

// The name on disk for `wanted` inside `directory`: itself when it exists as spelled,
// else the first (in byte order) entry equal to it ignoring case, else none.
std::optional<std::string> find_entry(FileSystem& fs, const std::string& directory,
                                      const std::string& wanted) {
  if (fs.kind(host_child(directory, wanted)) != FileKind::none) return wanted;
  auto entries = fs.list(directory);
  if (!entries) return std::nullopt;
  std::optional<std::string> found;
  for (const DirEntry& entry : entries.value()) {
    if (equal_ignoring_case(entry.name, wanted) && (!found || entry.name < *found))
      found = entry.name;
  }
  return found;
}

}  // namespace

std::string join_program_path(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (!out.empty() && out.back() != kProgramSeparator) out += kProgramSeparator;
  return out += name;
}

ProgramPath ProgramPath::parse(std::string_view text) {
  ProgramPath path;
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
  std::string host = ".";
  bool on_disk = true;
  for (const std::string& component : path.components()) {
    if (refused(component)) return Status(Errc::invalid);
    std::optional<std::string> name;
    if (on_disk) name = find_entry(fs, host, component);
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

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return lower(x) == lower(y); });
}

}  // namespace campofix::platform
