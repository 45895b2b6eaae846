// Wraps another FileSystem and refuses, with Errc::access, every call that could change
// a disk: opens in a writing mode, write_at, truncate and sync on the Files it opened,
// remove, make_directory, rename, sync_directory, copy_contents, set_owner, set_mode,
// set_modified and set_access_list. Reads, listings, entry information and access lists,
// directory locks and holds, open_elsewhere and the read-only opens (read_shared,
// read_locked) are passed on. The wrapped one must outlive this.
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
  Status make_directory(const std::string&, std::uint32_t) override { return Status(Errc::access); }
  Status rename(const std::string&, const std::string&) override { return Status(Errc::access); }
  Status sync_directory(const std::string&) override { return Status(Errc::access); }
  Result<CopyMethod> copy_contents(File&, File&, Meter*) override { return Status(Errc::access); }
  Result<FileInfo> info(const std::string& path, Links links) override {
    return inner_.info(path, links);
  }
  Result<std::string> stored_name(const std::string& path) override {
    return inner_.stored_name(path);
  }
  Status set_owner(const std::string&, std::uint32_t, std::uint32_t) override {
    return Status(Errc::access);
  }
  Status set_mode(const std::string&, std::uint32_t) override { return Status(Errc::access); }
  Status set_attributes(const std::string&, std::uint32_t) override { return Status(Errc::access); }
  Status set_modified(const std::string&, std::int64_t) override { return Status(Errc::access); }
  Result<std::string> access_list(const std::string& path) override {
    return inner_.access_list(path);
  }
  Status set_access_list(const std::string&, const std::string&) override {
    return Status(Errc::access);
  }
  Result<std::unique_ptr<Hold>> lock_directory(const std::string& directory) override {
    return inner_.lock_directory(directory);
  }
  Result<std::unique_ptr<Hold>> hold_directory(const std::string& path, Links links) override {
    return inner_.hold_directory(path, links);
  }
  std::optional<std::string> held_name(const std::string& directory,
                                       std::string_view name) override {
    return inner_.held_name(directory, name);
  }
  std::uint32_t running_user() override { return inner_.running_user(); }
  Holders open_elsewhere(const std::string& path) override { return inner_.open_elsewhere(path); }

 private:
  FileSystem& inner_;
};

}  // namespace campofix::platform
