// A file system held in memory, for tests: a tree of directories and files under one root.
// Paths are "/" separated; "." and empty components are skipped, ".." goes up, and a leading
// "/" names the same root, so "/a/b", "a/b" and "./a//b" are one file.
//
// Power-cut model (durable_snapshot): a file's bytes are durable as of its last File::sync();
// a directory's entries (create, remove, rename, make_directory) are durable only once
// sync_directory() ran on that directory. add_file/add_directory are durable at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace campofix::platform {

class MemoryFileSystem : public FileSystem {
 public:
  // The in-memory disk refuses to grow a file past this (Errc::no_space).
  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(MemoryFileSystem&&) noexcept;
  MemoryFileSystem& operator=(MemoryFileSystem&&) noexcept;

  // Test setup, durable at once; parent directories are made as needed. add_file replaces.
  void add_file(const std::string& path, std::string_view bytes);
  void add_directory(const std::string& path);
  Result<std::string> contents(const std::string& path) const;
  // Opening it for writing gives Errc::access; removing and renaming it still work.
  Status set_read_only(const std::string& path, bool read_only = true);
  // Another process holding the exclusive lock: read_write_locked opens get Errc::busy.
  Status hold_lock(const std::string& path);
  Status release_lock(const std::string& path);

  // The current state, all of it durable. Open files are not carried over.
  MemoryFileSystem snapshot() const;
  // What a power cut now would leave (see the model above).
  MemoryFileSystem durable_snapshot() const;
  // Called after every mutating call, failed ones included: create-mode opens, write_at,
  // truncate, sync, remove, make_directory, rename, sync_directory.
  void set_after_mutation(std::function<void()> hook);

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Status make_directory(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& directory) override;

  struct Node;  // an inode: a file's bytes or a directory's entries, current and durable

 private:
  struct Hook;
  Status open_status(const std::string& path, OpenMode mode, std::shared_ptr<Node>& node);
  Status rename_status(const std::string& from, const std::string& to);
  void mutated() const;

  std::shared_ptr<Node> root_;
  std::shared_ptr<Hook> hook_;
};

}  // namespace campofix::platform
