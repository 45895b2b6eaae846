#include "repair/backup.h"

#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

platform::Result<CopiedInto> copy_into(platform::FileSystem& fs, const std::string& from,
                                       const std::string& directory, const std::string& name,
                                       platform::Progress* progress, int threads) {
  const std::string part = platform::host_child(directory, std::string(kBackupPart));
  auto source = fs.info(from, platform::Links::follow);
  if (!source) return source.status();
  if (auto left = fs.info(part, platform::Links::not_followed);
      left && left.value().kind == platform::FileKind::file) {
    (void)fs.remove(part);  // a leftover of ours; anything else makes the copy fail
  }
  TemporaryFiles temporary(fs);
  temporary.add(directory, kBackupPart);
  const auto copied = platform::copy_verified(fs, from, part, progress, threads);
  if (!copied) return copied.status();
  // As cp -p: the copy is the original in owner, group, mode, access list and time, as far
  // as the running user may give them (an ordinary user cannot give a file away).
  (void)platform::keep_attributes(fs, source.value(), part, true);
  (void)platform::keep_access_list(fs, from, part);
  const std::string target = platform::host_child(directory, name);
  if (auto renamed = fs.rename(part, target); !renamed) return renamed;
  temporary.release();
  // From here on the name holds the whole copy, whatever the flush says: removing it again
  // could take away the only table there is (the one a restore just put back).
  return CopiedInto{copied.value(), fs.sync_directory(directory).is_ok()};
}

BackupOutcome take_backups(platform::FileSystem& fs, const TableFiles& files,
                           platform::Progress* progress, int threads) {
  using platform::host_child;
  BackupOutcome outcome;
  if (!files.memo.empty()) {
    const bool present =
        platform::find_ignoring_case(fs, files.company, files.memo, platform::Entries::plain_files)
            .has_value();
    const auto memo =
        present ? copy_into(fs, host_child(files.company, files.memo), files.backup,
                            files.backup_memo, progress, threads)
                : platform::Result<CopiedInto>(platform::Status(platform::Errc::not_found));
    // A copy whose name may not survive a power cut is no backup yet: the table is left as it
    // is, and the copy kept for the next run to find (it is the file's, whole).
    if (!memo || !memo.value().durable) {
      outcome.failed = files.memo;
      return outcome;
    }
    outcome.methods.memo = memo.value().method;
  }
  const auto table = copy_into(fs, host_child(files.company, files.table), files.backup,
                               files.table, progress, threads);
  if (!table) {
    if (!files.memo.empty()) (void)fs.remove(host_child(files.backup, files.backup_memo));
    outcome.failed = files.table;
    return outcome;
  }
  if (!table.value().durable) {
    outcome.failed = files.table;
    return outcome;
  }
  outcome.methods.table = table.value().method;
  return outcome;
}

}  // namespace campofix::repair
