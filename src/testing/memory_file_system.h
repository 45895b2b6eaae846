// A file system held in memory, for tests: a tree of directories and files under one root.
// Paths are "/" separated; "." and empty components are skipped, ".." goes up, and a leading
// "/" names the same root, so "/a/b", "a/b" and "./a//b" are one file.
//
// Links: a link's target is a path from the root; it is followed as on POSIX (a create
// through a dangling link makes its target), but never below a held directory
// (hold_directory), where a path is walked from the held node as PosixFileSystem walks it. Owners,
// groups and modes are kept and a user other than 0 may change only what it owns; they never refuse
// reads or writes. An access list is any bytes a test gives it (set_access_list), kept like the
// mode. New entries get the modes of umask 022 (a private create 0600). The modification time
// changes only through set_modified.
//
// Power-cut model (durable_snapshot): a file's bytes are durable as of its last File::sync();
// a directory's entries (create, remove, rename, make_directory) are durable only once
// sync_directory() ran on that directory. add_file/add_directory are durable at once.
//
// Several threads may use one tree and its open files at once: every call takes one lock,
// and the after-mutation and after-write hooks run under it.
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
  void add_link(const std::string& path, const std::string& target);
  // Another process's rename, which the holds of this file system do not redirect (a run
  // still reaches a directory it holds, wherever this puts it).
  Status move_entry(const std::string& from, const std::string& to);
  // Owner, group, mode and modification time, as the setup wants them (the kind is kept).
  Status set_info(const std::string& path, const FileInfo& info);
  // New entries belong to this user and group (0 and 0 at first).
  void set_running_user(std::uint32_t user, std::uint32_t group);
  // Another process using the file (a lock, or holding it open), or a directory's lock:
  // read_write_locked opens and lock_directory get Errc::busy.
  Status hold_lock(const std::string& path);
  Status release_lock(const std::string& path);
  // Another process holding the file open without a lock (or, with Holders::unknown, a host
  // that cannot tell): locked opens still succeed, and open_elsewhere says so.
  Status hold_open(const std::string& path, Holders holders = Holders::some);

  // The current state, all of it durable. Open files are not carried over.
  MemoryFileSystem snapshot() const;
  // What a power cut now would leave (see the model above).
  MemoryFileSystem durable_snapshot() const;
  // Called after every mutating call, failed ones included: create-mode opens, write_at,
  // truncate, sync, remove, make_directory, rename, sync_directory, set_owner, set_mode,
  // set_modified.
  void set_after_mutation(std::function<void()> hook);
  // Called after every write_at with the bytes it was given, failed ones included: time passes
  // as on a disk that writes at a pace.
  void set_after_write(std::function<void(std::size_t bytes)> hook);
  // Called before every call of the FileSystem interface (not of the Files it opened), as
  // another process may act between any two: a test moves directories there.
  void set_before_each_call(std::function<void()> hook);

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Status make_directory(const std::string& path, std::uint32_t mode) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& directory) override;
  Result<FileInfo> info(const std::string& path, Links links) override;
  Result<std::string> stored_name(const std::string& path) override;
  Status set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group) override;
  Status set_mode(const std::string& path, std::uint32_t mode) override;
  Result<std::string> access_list(const std::string& path) override;
  Status set_access_list(const std::string& path, const std::string& list) override;
  Status set_modified(const std::string& path, std::int64_t modified_ns) override;
  Result<std::unique_ptr<Hold>> lock_directory(const std::string& directory) override;
  Result<std::unique_ptr<Hold>> hold_directory(const std::string& path, Links links) override;
  std::optional<std::string> held_name(const std::string& directory,
                                       std::string_view name) override;
  std::uint32_t running_user() override;
  Holders open_elsewhere(const std::string& path) override;

  struct Node;  // an inode: a file's bytes or a directory's entries, current and durable
  struct Hook;  // the after-mutation hook and the lock every call takes, shared with open files

 private:
  struct User;
  struct Holds;
  class HeldDirectory;
  // Where a path's last name is looked up ("" for a held directory itself); `held` below a
  // hold, where no link is followed.
  struct Spot {
    std::shared_ptr<Node> directory;
    std::string name;
    bool held = false;
  };
  Result<Spot> spot_of(const std::string& path) const;
  // The spot of an entry a call changes; `itself` is the failure for a held directory itself.
  Result<Spot> entry_spot(const std::string& path, Errc itself) const;
  Result<std::shared_ptr<Node>> node_at(const Spot& spot, bool follow_last) const;
  Result<std::shared_ptr<Node>> node_of(const std::string& path, bool follow_last) const;
  std::shared_ptr<Node> new_node(bool directory) const;
  Status open_status(const std::string& path, OpenMode mode, std::shared_ptr<Node>& node,
                     int links = 0);
  Status changed_by_user(const std::string& path, const std::function<bool(Node&)>& change);
  Status rename_status(const std::string& from, const std::string& to);
  void mutated() const;

  std::shared_ptr<Node> root_;
  std::shared_ptr<Hook> hook_;
  std::shared_ptr<User> user_;
  std::shared_ptr<Holds> holds_;
};

}  // namespace campofix::platform
