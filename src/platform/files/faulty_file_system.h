// Wraps another FileSystem and fails its n-th mutating call, for I/O-error tests. Mutating
// calls are create-mode opens, write_at, truncate and sync (through the Files it opened),
// remove, make_directory, rename and sync_directory; reads and other opens are passed on
// uncounted. A failing call does nothing to the wrapped file system. The wrapped one must
// outlive this; Files it opened share the counter and may outlive it.
#pragma once

#include <cstdint>
#include <memory>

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
  void reset();  // no fault, count from zero
  std::uint64_t mutating_calls() const;
  std::uint64_t faults_injected() const;

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Status make_directory(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& directory) override;

  struct Plan;

 private:
  FileSystem& inner_;
  std::shared_ptr<Plan> plan_;
};

}  // namespace campofix::platform
