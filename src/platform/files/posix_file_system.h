// The real disk through POSIX calls. Paths are host paths taken as given, relative to the
// process working directory or absolute. A read_write_locked (or read_locked) open holds
// flock(LOCK_EX) and a whole-file OFD write (read) lock until the File is destroyed, so
// programs using either flock or fcntl/lockf record locks see it; any lock already held
// (by anyone, this process included; for read_locked, a record lock of any kind) gives
// Errc::busy. Another process having the file open or mapped is found by open_elsewhere
// alone, through a lease or else /proc (open_elsewhere.h), never by touching that process's
// files; the file system keeps its own descriptors by device and inode for it. Only plain
// files open: a FIFO or device gives Errc::io at once.
// An access list is the system.posix_acl_access attribute, its bytes as the kernel keeps
// them. A directory lock is a flock on the directory itself. A copy is a clone (FICLONE) where
// the file system shares blocks, else copy_file_range, else reads and writes. A held
// directory is a descriptor, and every call below it is made relative to it with the *at
// calls (posix_held_directories.h).
#pragma once

#include <memory>

#include "platform/files/file_system.h"
#include "platform/files/open_elsewhere.h"
#include "platform/files/posix_held_directories.h"

namespace campofix::platform {

class PosixFileSystem : public FileSystem {
 public:
  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Status make_directory(const std::string& path, std::uint32_t mode) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& directory) override;
  Result<CopyMethod> copy_contents(File& from, File& to, Meter* meter) override;
  Result<FileInfo> info(const std::string& path, Links links) override;
  Result<std::string> stored_name(const std::string& path) override;
  Status set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group) override;
  Status set_mode(const std::string& path, std::uint32_t mode) override;
  Status set_modified(const std::string& path, std::int64_t modified_ns) override;
  Result<std::string> access_list(const std::string& path) override;
  Status set_access_list(const std::string& path, const std::string& list) override;
  Result<std::unique_ptr<Hold>> lock_directory(const std::string& directory) override;
  Result<std::unique_ptr<Hold>> hold_directory(const std::string& path, Links links) override;
  std::optional<std::string> held_name(const std::string& directory,
                                       std::string_view name) override;
  std::uint32_t running_user() override;
  Holders open_elsewhere(const std::string& path) override;

 private:
  static Result<Descriptor> entry_for_list(const Place& place);

  std::shared_ptr<OpenDescriptors> open_ = std::make_shared<OpenDescriptors>();
  PosixHeldDirectories held_;
};

}  // namespace campofix::platform
