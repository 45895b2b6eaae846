#include "repair/backup_state.h"

#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"

namespace campofix::repair {
namespace {

using platform::host_child;

// The file `name` of `directory` and its copy in `backup`, both found ignoring letter case,
// hold the same bytes. A file that is missing or cannot be read is no match.
bool same_as_copy(platform::FileSystem& fs, const std::string& directory, const std::string& backup,
                  const std::string& name) {
  using platform::Entries;
  const auto here = platform::find_ignoring_case(fs, directory, name, Entries::plain_files);
  const auto copy =
      platform::find_ignoring_case(fs, backup, here.value_or(name), Entries::plain_files);
  if (!here || !copy) return false;
  const platform::Result<bool> same =
      platform::same_bytes(fs, host_child(directory, *here), host_child(backup, *copy));
  return same && same.value();
}

}  // namespace

BackupCopy backup_copy(platform::FileSystem& fs, const std::string& company,
                       const std::string& backup, const std::string& table,
                       const std::string& memo) {
  if (!platform::find_ignoring_case(fs, backup, table, platform::Entries::plain_files)) {
    return BackupCopy::none;
  }
  if (!same_as_copy(fs, company, backup, table)) return BackupCopy::differs;
  if (!memo.empty() && !same_as_copy(fs, company, backup, memo)) return BackupCopy::differs;
  return BackupCopy::same_as_table;
}

}  // namespace campofix::repair
