#include "repair/table_need.h"

#include "platform/files/program_path.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

std::optional<std::string> existing_backup_copy(platform::FileSystem& fs,
                                                const CompanyDirectories& directories,
                                                const std::string& XARQ) {
  const std::optional<std::string>& backup = directories.backup;
  if (!backup || fs.kind(*backup) != platform::FileKind::directory) return std::nullopt;
  const std::optional<std::string> copy =
      platform::find_ignoring_case(fs, *backup, XARQ, platform::Entries::plain_files);
  if (!copy) return std::nullopt;
  return platform::host_child(*backup, *copy);
}

TableNeed table_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                     const std::string& XARQ, bool opened, const platform::STRU& VSTRUDUPL) {
  if (!opened) return TableNeed::pass_over;
  if (VSTRUDUPL.empty()) return TableNeed::nothing;
  if (existing_backup_copy(fs, directories, XARQ)) return TableNeed::refuse_backup_exists;
  return TableNeed::rebuild;
}

}  // namespace campofix::repair
