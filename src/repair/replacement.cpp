#include "repair/replacement.h"

#include "platform/files/program_path.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

std::optional<std::string> replace_original(platform::FileSystem& fs, const TableFiles& files,
                                            const Replacement& what) {
  using platform::host_child;
  const auto put = [&](std::string_view made, const std::string& name) {
    if (!fs.rename(host_child(files.company, std::string(made)), host_child(files.company, name))) {
      return false;
    }
    // Should the sync fail, a power cut can only bring back the file it replaced, whole.
    (void)fs.sync_directory(files.company);
    return true;
  };
  if (!what.memo.empty() && !put(kMendedMemo, what.memo)) return what.memo;
  if (what.table && !put(kRebuildTable, files.table)) return files.table;
  return std::nullopt;
}

}  // namespace campofix::repair
