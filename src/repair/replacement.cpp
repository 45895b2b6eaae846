// The record holds the table's name, its memo's name and the backup memo's name, each
// ended by a zero byte (no file name holds one). While the temporary table exists the
// table has not been replaced, so the memo in place may be the rebuilt one.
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

bool write_job(platform::FileSystem& fs, const TableFiles& files) {
  std::string bytes;
  for (const std::string* name : {&files.table, &files.memo, &files.backup_memo}) {
    bytes += *name;
    bytes += '\0';
  }
  auto file = fs.open(job_path(files.company), platform::OpenMode::create_new);
  return file && (*file)->write_at(0, bytes.data(), bytes.size()) && (*file)->sync() &&
         fs.sync_directory(files.company);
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
  if (!files.memo.empty()) {
    const auto rebuilt_memo = find_ignoring_case(fs, files.company, kRebuildMemo);
    if (!rebuilt_memo || !write_job(fs, files)) {
      (void)fs.remove(job_path(files.company));
      return false;
    }
    if (!fs.rename(host_child(files.company, *rebuilt_memo),
                   host_child(files.company, files.memo))) {
      (void)drop_job(fs, files.company);
      return false;
    }
    // The memo's new name on disk before the table's: else a power cut could keep the
    // rebuilt table beside the old memo, with no temporary table left to tell.
    if (!fs.sync_directory(files.company)) {
      if (put_back_memo(fs, files)) (void)drop_job(fs, files.company);
      return false;
    }
  }
  if (!fs.rename(rebuilt_table, host_child(files.company, files.table))) {
    if (!files.memo.empty() && put_back_memo(fs, files)) (void)drop_job(fs, files.company);
    return false;
  }
  // Both names now hold the rebuild; should the sync fail, a power cut can only bring back
  // the original pair, which the record (still there) then repairs.
  if (fs.sync_directory(files.company) && !files.memo.empty()) (void)drop_job(fs, files.company);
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
  const bool table_not_replaced = find_ignoring_case(fs, company, kRebuildTable).has_value();
  if (names.size() == 3 && table_not_replaced && plain_names(names)) {
    if (!put_back_memo(fs, {company, backup, names[0], names[1], names[2]})) return false;
  }
  return drop_job(fs, company);
}

}  // namespace campofix::repair
