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

}  // namespace campofix::repair
