#include "repair/repair_paths.h"

#include "platform/files/program_path.h"

namespace campofix::repair {

using platform::ProgramPath;

using platform::join_program_path;

std::string backup_directory_path(const std::string& VDIR) {
  return join_program_path(VDIR, kBackupDirectory);
}

std::string backup_copy_path(const std::string& VDIR, const std::string& name) {
  return join_program_path(backup_directory_path(VDIR), name);
}

std::string backup_check_path(const std::string& VDIR, const std::string& name) {
  return join_program_path(join_program_path(VDIR, kCheckedBackupDirectory), name);
}

std::optional<std::string> company_host_path(platform::FileSystem& fs, const std::string& VDIR) {
  auto host = platform::resolve_path(fs, ProgramPath::parse(VDIR));
  if (!host) return std::nullopt;
  return host.value();
}

std::optional<std::string> backup_host_path(platform::FileSystem& fs, const std::string& VDIR) {
  auto host = platform::resolve_path(fs, ProgramPath::parse(backup_directory_path(VDIR)));
  if (!host) return std::nullopt;
  return host.value();
}

CompanyDirectories resolve_company(platform::FileSystem& fs, const std::string& VDIR) {
  return {VDIR, company_host_path(fs, VDIR), backup_host_path(fs, VDIR)};
}

std::optional<std::string> find_ignoring_case(platform::FileSystem& fs,
                                              const std::string& directory, std::string_view name) {
  auto entries = fs.list(directory);
  if (!entries) return std::nullopt;
  const auto& all = entries.value();
  for (const platform::DirEntry& entry : all) {
    if (entry.kind == platform::FileKind::file && entry.name == name) return entry.name;
  }
  // Like the engine: of several letter-case variants, the byte-wise smallest.
  std::optional<std::string> found;
  for (const platform::DirEntry& entry : all) {
    if (entry.kind == platform::FileKind::file && platform::equal_ignoring_case(entry.name, name) &&
        (!found || entry.name < *found)) {
      found = entry.name;
    }
  }
  return found;
}

int count_ignoring_case(platform::FileSystem& fs, const std::string& directory,
                        std::string_view name) {
  auto entries = fs.list(directory);
  if (!entries) return 0;
  int count = 0;
  for (const platform::DirEntry& entry : entries.value()) {
    if (entry.kind == platform::FileKind::file && platform::equal_ignoring_case(entry.name, name)) {
      ++count;
    }
  }
  return count;
}

}  // namespace campofix::repair
