#include "repair/backup.h"

#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

platform::Result<platform::CopyMethod> copy_into(platform::FileSystem& fs, const std::string& from,
                                                 const std::string& directory,
                                                 const std::string& name) {
  const std::string part = platform::host_child(directory, std::string(kBackupPart));
  auto source = fs.info(from, platform::Links::follow);
  if (!source) return source.status();
  if (auto left = fs.info(part, platform::Links::not_followed);
      left && left.value().kind == platform::FileKind::file) {
    (void)fs.remove(part);  // a leftover of ours; anything else makes the copy fail
  }
  TemporaryFiles temporary(fs);
  temporary.add(directory, kBackupPart);
  const auto copied = platform::copy_verified(fs, from, part);
  if (!copied) return copied.status();
  // As cp -p: the copy is the original in owner, group, mode, access list and time, as far
  // as the running user may give them (an ordinary user cannot give a file away).
  (void)platform::keep_attributes(fs, source.value(), part, true);
  (void)platform::keep_access_list(fs, from, part);
  const std::string target = platform::host_child(directory, name);
  if (auto renamed = fs.rename(part, target); !renamed) return renamed;
  temporary.release();
  // A copy whose name may not survive a power cut is no backup.
  if (auto synced = fs.sync_directory(directory); !synced) {
    (void)fs.remove(target);
    return synced;
  }
  return copied.value();
}

BackupOutcome take_backups(platform::FileSystem& fs, const TableFiles& files) {
  using platform::host_child;
  BackupOutcome outcome;
  if (!files.memo.empty()) {
    const bool present =
        platform::find_ignoring_case(fs, files.company, files.memo, platform::Entries::plain_files)
            .has_value();
    const auto memo =
        present
            ? copy_into(fs, host_child(files.company, files.memo), files.backup, files.backup_memo)
            : platform::Result<platform::CopyMethod>(platform::Status(platform::Errc::not_found));
    if (!memo) {
      outcome.failed = files.memo;
      return outcome;
    }
    outcome.methods.memo = memo.value();
  }
  const auto table =
      copy_into(fs, host_child(files.company, files.table), files.backup, files.table);
  if (!table) {
    if (!files.memo.empty()) (void)fs.remove(host_child(files.backup, files.backup_memo));
    outcome.failed = files.table;
    return outcome;
  }
  outcome.methods.table = table.value();
  return outcome;
}

}  // namespace campofix::repair
