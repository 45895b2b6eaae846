// Wraps another FileSystem and fails its n-th mutating call, for I/O-error tests. Mutating
// calls are create-mode opens, write_at, truncate and sync (through the Files it opened),
// remove, make_directory, rename, sync_directory, set_owner, set_mode, set_modified and
// set_access_list; reads and other opens are passed on uncounted. It can also refuse access to a
// directory as the host does to one without read or search permission. A failing call does nothing
// to the wrapped file system. The wrapped one must outlive this; Files it opened share the counter
// and may outlive it. Several threads may make calls at once (the count is taken under a lock;
// the wrapped one must allow it too); the set-up calls (refuse, make_copies) come before them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::platform {

class FaultyFileSystem : public FileSystem {
 public:
  // full_disk: from that call on every write_at and make_directory fails, while opens,
  // truncates, syncs, renames and removals still work, as on a disk that filled up.
  enum class Repeat { once, from_then_on, full_disk };

  explicit FaultyFileSystem(FileSystem& inner);

  // Call number `call` (counted from 1 since construction or reset) fails with `failure`,
  // and with `from_then_on` every mutating call after it too.
  void fail_at(std::uint64_t call, Repeat repeat = Repeat::once,
               Status failure = Status(Errc::no_space));
  void reset();  // no fault, count from zero, no refusal
  // Call number `call`, when it is a write_at, says it wrote and writes nothing, as a disk or
  // a network file system that loses a write it took.
  void lose_write_at(std::uint64_t call);

  // `listing`: list() of `directory` fails, and so does lock_directory() of it (as on a host
  // whose directory lock needs it opened for reading); `entries`: every call on a path
  // inside it fails (kind() gives none, open_elsewhere none). Paths are compared as given.
  enum class Refusal { listing, entries };
  void refuse(std::string directory, Refusal what,
              Status failure = Status(Errc::access, kAccessDenied));
  static constexpr int kAccessDenied = 13;  // EACCES
  // What copy_contents does: by default the plain copy through the faulty files (its
  // writes counted as any); `short_copy` writes the first half of the source only and
  // `empty_copy` nothing, and both claim a whole copy made in the kernel, as some network
  // file systems' copies have been seen to.
  enum class Copies { whole, short_copy, empty_copy };
  void make_copies(Copies copies);
  std::uint64_t mutating_calls() const;
  std::uint64_t faults_injected() const;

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

  struct Plan;

 private:
  Status refused(const std::string& path) const;

  FileSystem& inner_;
  struct Refused {
    std::string directory;
    Refusal what;
    Status failure;
  };
  std::vector<Refused> refusals_;
  Copies copies_ = Copies::whole;
  std::shared_ptr<Plan> plan_;
};

}  // namespace campofix::platform
