// A record of an earlier version's replacement holds the table's name, its memo's name and
// the backup memo's name, each ended by a zero byte (no file name holds one). While the
// temporary table exists the table had not been replaced, so the memo in place may be the
// rebuilt one.
#include "repair/replacement.h"

#include <vector>

#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "repair/backup.h"
#include "repair/repair_paths.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

using platform::host_child;

std::string job_path(const std::string& company) {
  return host_child(company, std::string(kReplaceJob));
}

bool drop_job(platform::FileSystem& fs, const std::string& company) {
  return fs.remove(job_path(company)) && fs.sync_directory(company);
}

// The record names files of its own directories only; anything else is not ours to follow.
bool plain_names(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      return false;
    }
  }
  return true;
}

bool put_back_memo(platform::FileSystem& fs, const TableFiles& files) {
  return copy_into(fs, host_child(files.backup, files.backup_memo), files.company, files.memo)
      .is_ok();
}

}  // namespace

bool replace_original(platform::FileSystem& fs, const TableFiles& files) {
  const std::string rebuilt_table = host_child(files.company, std::string(kRebuildTable));
  if (!fs.rename(rebuilt_table, host_child(files.company, files.table))) return false;
  // Should the sync fail, a power cut can only bring back the original table, whole.
  (void)fs.sync_directory(files.company);
  return true;
}

bool replacement_pending(platform::FileSystem& fs, const std::string& company) {
  return fs.kind(job_path(company)) == platform::FileKind::file;
}

bool recover_replacement(platform::FileSystem& fs, const std::string& company,
                         const std::string& backup) {
  if (!replacement_pending(fs, company)) return true;
  auto bytes = platform::read_whole(fs, job_path(company));
  if (!bytes) return false;
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes->find('\0', start)) != std::string::npos; start = end + 1) {
    names.push_back(bytes->substr(start, end - start));
  }
  const bool table_not_replaced =
      platform::find_ignoring_case(fs, company, kRebuildTable, platform::Entries::plain_files)
          .has_value();
  if (names.size() == 3 && table_not_replaced && plain_names(names)) {
    if (!put_back_memo(fs, {company, backup, names[0], names[1], names[2]})) return false;
  }
  return drop_job(fs, company);
}

}  // namespace campofix::repair
