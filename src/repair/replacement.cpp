#include "repair/replacement.h"

#include "platform/files/program_path.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

bool replace_original(platform::FileSystem& fs, const TableFiles& files) {
  const std::string rebuilt_table = platform::host_child(files.company, std::string(kRebuildTable));
  if (!fs.rename(rebuilt_table, platform::host_child(files.company, files.table))) return false;
  // Should the sync fail, a power cut can only bring back the original table, whole.
  (void)fs.sync_directory(files.company);
  return true;
}

}  // namespace campofix::repair
