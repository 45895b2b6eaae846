#include "repair/table_need.h"

#include "platform/files/program_path.h"
#include "repair/repair_paths.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

std::optional<std::string> existing_backup_copy(platform::FileSystem& fs, const std::string& VDIR,
                                                const std::string& XARQ) {
  const std::optional<std::string> backup = backup_host_path(fs, VDIR);
  if (!backup || fs.kind(*backup) != platform::FileKind::directory) return std::nullopt;
  const std::optional<std::string> copy = find_ignoring_case(fs, *backup, XARQ);
  if (!copy) return std::nullopt;
  return platform::host_child(*backup, *copy);
}

std::optional<std::string> linked_backup_directory(platform::FileSystem& fs,
                                                   const std::string& VDIR) {
  const std::optional<std::string> backup = backup_host_path(fs, VDIR);
  if (!backup) return std::nullopt;
  auto entry = fs.info(*backup, platform::Links::not_followed);
  if (!entry || entry.value().kind != platform::FileKind::link) return std::nullopt;
  return backup;
}

TableNeed table_need(platform::FileSystem& fs, const std::string& VDIR, const std::string& XARQ,
                     bool opened, const platform::STRU& VSTRUDUPL) {
  if (!opened) return TableNeed::pass_over;
  if (VSTRUDUPL.empty()) return TableNeed::nothing;
  if (linked_backup_directory(fs, VDIR)) return TableNeed::refuse_backup_link;
  if (existing_backup_copy(fs, VDIR, XARQ)) return TableNeed::refuse_backup_exists;
  const std::optional<std::string> company = company_host_path(fs, VDIR);
  const std::optional<std::string> backup = backup_host_path(fs, VDIR);
  if (company && backup && taken_temporary_name(fs, *company, *backup)) {
    return TableNeed::refuse_name_taken;
  }
  return TableNeed::rebuild;
}

}  // namespace campofix::repair
