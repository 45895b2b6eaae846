#include "repair/backup_state.h"

#include "platform/files/file_copy.h"
#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "platform/table/memo_file.h"
#include "repair/memo_mend.h"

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

// A memo file a conversion found missing has no copy: it is missing here still, or is the
// empty one that conversion made before it was cut short.
bool made_for_missing(platform::FileSystem& fs, const std::string& directory,
                      const std::string& backup, const std::string& name) {
  using platform::Entries;
  if (platform::find_ignoring_case(fs, backup, name, Entries::plain_files)) return false;
  const auto here = platform::find_ignoring_case(fs, directory, name, Entries::plain_files);
  if (!here) return true;
  auto file = fs.open(host_child(directory, *here), platform::OpenMode::read_shared);
  if (!file) return false;
  const std::string empty = platform::MemoFile::empty_file();
  std::string bytes(empty.size() + 1, '\0');
  auto got = platform::read_full(*file.value(), 0, bytes.data(), bytes.size());
  return got && got.value() == empty.size() && bytes.compare(0, empty.size(), empty) == 0;
}

// The memo file here is its copy's with the next free block mended: that conversion was cut
// short after it put the memo file in place, before the table.
bool mended_from_copy(platform::FileSystem& fs, const std::string& directory,
                      const std::string& backup, const std::string& name) {
  using platform::Entries;
  const auto here = platform::find_ignoring_case(fs, directory, name, Entries::plain_files);
  const auto copy = platform::find_ignoring_case(fs, backup, name, Entries::plain_files);
  if (!here || !copy) return false;
  const auto mended =
      next_free_mend_of(fs, host_child(directory, *here), host_child(backup, *copy));
  return mended && mended.value();
}

}  // namespace

BackupCopy backup_copy(platform::FileSystem& fs, const std::string& company,
                       const std::string& backup, const std::string& table,
                       const std::string& memo) {
  if (!platform::find_ignoring_case(fs, backup, table, platform::Entries::plain_files)) {
    return BackupCopy::none;
  }
  if (!same_as_copy(fs, company, backup, table)) return BackupCopy::differs;
  if (!memo.empty() && !same_as_copy(fs, company, backup, memo) &&
      !made_for_missing(fs, company, backup, memo) &&
      !mended_from_copy(fs, company, backup, memo)) {
    return BackupCopy::differs;
  }
  return BackupCopy::same_as_table;
}

}  // namespace campofix::repair
