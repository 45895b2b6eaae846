// The real disk through POSIX calls. Paths are host paths taken as given, relative to the
// process working directory or absolute. A read_write_locked or read_locked open holds
// flock(LOCK_EX) on the file until the File is destroyed; another process using flock sees it, and
// a lock already held (by anyone, this process included) gives Errc::busy. Only plain files open:
// a FIFO or device gives Errc::io at once. list() reports a symbolic link as
// FileKind::other without following it; kind() follows it.
#pragma once

#include "platform/files/file_system.h"

namespace campofix::platform {

class PosixFileSystem : public FileSystem {
 public:
  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Status make_directory(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& directory) override;
};

}  // namespace campofix::platform
