#include "repair/backup.h"

#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

platform::Status copy_into(platform::FileSystem& fs, const std::string& from,
                           const std::string& directory, const std::string& name) {
  const std::string part = platform::host_child(directory, std::string(kBackupPart));
  TemporaryFiles temporary(fs);
  temporary.add(directory, kBackupPart);
  if (auto copied = platform::copy_verified(fs, from, part); !copied) return copied;
  const std::string target = platform::host_child(directory, name);
  if (auto renamed = fs.rename(part, target); !renamed) return renamed;
  temporary.release();
  // A copy whose name may not survive a power cut is no backup.
  if (auto synced = fs.sync_directory(directory); !synced) {
    (void)fs.remove(target);
    return synced;
  }
  return platform::Status::ok();
}

}  // namespace campofix::repair
