// Wraps another FileSystem and refuses, with Errc::access, every call that could change
// a disk: opens in a writing mode, write_at, truncate and sync on the Files it opened,
// remove, make_directory, rename and sync_directory. Reads, listings and the read-only
// opens (read_shared, read_locked) are passed on. The wrapped one must outlive this.
#pragma once

#include "platform/files/file_system.h"

namespace campofix::platform {

class ReadOnlyFileSystem : public FileSystem {
 public:
  explicit ReadOnlyFileSystem(FileSystem& inner) : inner_(inner) {}

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override { return inner_.kind(path); }
  Result<std::vector<DirEntry>> list(const std::string& directory) override {
    return inner_.list(directory);
  }
  Status remove(const std::string&) override { return Status(Errc::access); }
  Status make_directory(const std::string&) override { return Status(Errc::access); }
  Status rename(const std::string&, const std::string&) override { return Status(Errc::access); }
  Status sync_directory(const std::string&) override { return Status(Errc::access); }

 private:
  FileSystem& inner_;
};

}  // namespace campofix::platform
