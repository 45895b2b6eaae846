#include "repair/table_need.h"

#include <algorithm>

#include "platform/files/program_path.h"
#include "platform/table/table_names.h"
#include "repair/backup_state.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

std::optional<std::string> existing_backup_copy(platform::FileSystem& fs, const std::string& VDIR,
                                                const std::string& XARQ) {
  const std::optional<std::string> backup = backup_host_path(fs, VDIR);
  if (!backup || fs.kind(*backup) != platform::FileKind::directory) return std::nullopt;
  const std::optional<std::string> copy = find_ignoring_case(fs, *backup, XARQ);
  if (!copy) return std::nullopt;
  return platform::host_child(*backup, *copy);
}

TableNeed table_need(platform::FileSystem& fs, const std::string& VDIR, const std::string& XARQ,
                     bool opened, const platform::STRU& VSTRU, const platform::STRU& VSTRUDUPL) {
  if (!opened) return TableNeed::pass_over;
  if (VSTRUDUPL.empty()) return TableNeed::nothing;
  if (!existing_backup_copy(fs, VDIR, XARQ)) return TableNeed::rebuild;
  const bool memo = std::any_of(VSTRU.begin(), VSTRU.end(),
                                [](const platform::FIELD_DEF& f) { return f.type == "M"; });
  const auto company = company_host_path(fs, VDIR);
  const auto backup = backup_host_path(fs, VDIR);
  if (company && backup &&
      backup_copy(fs, *company, *backup, XARQ, memo ? platform::memo_name(XARQ) : "") ==
          BackupCopy::same_as_table) {
    return TableNeed::rebuild_keeping_backup;
  }
  return TableNeed::refuse_backup_exists;
}

}  // namespace campofix::repair
