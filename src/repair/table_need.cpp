#include "repair/table_need.h"

#include <algorithm>

#include "platform/files/program_path.h"
#include "platform/table/table_names.h"
#include "repair/backup_state.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

std::optional<std::string> existing_backup_copy(platform::FileSystem& fs,
                                                const CompanyDirectories& directories,
                                                const std::string& XARQ) {
  const std::optional<std::string>& backup = directories.backup;
  if (!backup || fs.kind(*backup) != platform::FileKind::directory) return std::nullopt;
  const std::optional<std::string> copy = find_ignoring_case(fs, *backup, XARQ);
  if (!copy) return std::nullopt;
  return platform::host_child(*backup, *copy);
}

TableNeed rebuild_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                       const std::string& XARQ, const platform::STRU& VSTRU) {
  if (!existing_backup_copy(fs, directories, XARQ)) return TableNeed::rebuild;
  const bool memo = std::any_of(VSTRU.begin(), VSTRU.end(),
                                [](const platform::FIELD_DEF& f) { return f.type == "M"; });
  if (directories.company &&
      backup_copy(fs, *directories.company, *directories.backup, XARQ,
                  memo ? platform::memo_name(XARQ) : "") == BackupCopy::same_as_table) {
    return TableNeed::rebuild_keeping_backup;
  }
  return TableNeed::refuse_backup_exists;
}

TableNeed table_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                     const std::string& XARQ, bool opened, const platform::STRU& VSTRU,
                     const platform::STRU& VSTRUDUPL) {
  if (!opened) return TableNeed::pass_over;
  if (VSTRUDUPL.empty()) return TableNeed::nothing;
  return rebuild_need(fs, directories, XARQ, VSTRU);
}

}  // namespace campofix::repair
