/*
 * Answers each request either with a planned error or by handing it to the wrapped file system.
 * Where a method checks both, the refusal list comes first and the call counter second, so a
 * refused call takes no number. The counter and fault settings sit in one Plan that open() shares
 * with each file it returns, so writes through files and changes to names are numbered in one
 * sequence. Both checks run before the wrapped call, which never sees a failed request.
 */
#include "testing/faulty_file_system.h"

#include <mutex>
#include <vector>

#include "platform/files/file_copy.h"

namespace campofix::platform {

// Shared by the file system and the files it opened, which several threads may use at once.
struct FaultyFileSystem::Plan {
  std::mutex lock;
  std::uint64_t calls = 0;
  std::uint64_t fail_at = 0;  // 0: never
  Repeat repeat = Repeat::once;
  Status failure;
  std::uint64_t injected = 0;
  std::uint64_t lose_at = 0;  // 0: never

  // Counts one mutating call; ok when it may go ahead. `stores` is true for a call that
  // needs room on the disk; `lost`, when given, is set for the write to lose.
  Status next(bool stores = false, bool* lost = nullptr) {
    // Held from the count to the verdict, so two threads never get the same number and a `once`
    // fault hits a single call.
    const std::lock_guard held(lock);
    ++calls;
    bool fails = false;
    if (fail_at != 0 && repeat == Repeat::full_disk) {
      // A call that needs no room is counted but let through: with fail_at 3, a sync as call 3
      // succeeds and a write as call 4 is the first to fail.
      fails = stores && calls >= fail_at;
    } else if (fail_at != 0) {
      fails = calls == fail_at || (repeat == Repeat::from_then_on && calls > fail_at);
    }
    if (!fails) {
      // A failure planned for the same number wins over the loss, as this is reached only when the
      // call does not fail. A call without `lost`, such as a sync, that lands on lose_at goes
      // ahead and injects nothing.
      if (lost != nullptr && calls == lose_at) {
        *lost = true;
        ++injected;
      }
      return Status::ok();
    }
    ++injected;
    return failure;
  }
};

namespace {

class FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, std::shared_ptr<FaultyFileSystem::Plan> plan)
      : inner_(std::move(inner)), plan_(std::move(plan)) {}

  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
    return inner_->read_at(offset, buffer, count);
  }
  Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
    bool lost = false;
    // A failed write returns its error here, a lost one returns ok below; in both cases the
    // wrapped file keeps its bytes.
    if (Status fault = plan_->next(true, &lost); !fault) return fault;
    if (lost) return Status::ok();
    return inner_->write_at(offset, data, count);
  }
  Result<std::uint64_t> size() override { return inner_->size(); }
  Status truncate(std::uint64_t size) override {
    if (Status fault = plan_->next(); !fault) return fault;
    return inner_->truncate(size);
  }
  Status sync() override {
    if (Status fault = plan_->next(); !fault) return fault;
    return inner_->sync();
  }
  // A hint, not a mutation: not counted, never failed.
  void start_writeback(std::uint64_t offset, std::uint64_t count) override {
    inner_->start_writeback(offset, count);
  }
  void drop_cached() override { inner_->drop_cached(); }

 private:
  std::unique_ptr<File> inner_;
  std::shared_ptr<FaultyFileSystem::Plan> plan_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner)
    : inner_(inner), plan_(std::make_shared<Plan>()) {}

// Setting a fault does not restart the count: after 10 calls, fail_at(3) with `once` does not fire
// until a reset, while `from_then_on` fails call 11. A later plan replaces this one, and 0
// switches it off.
void FaultyFileSystem::fail_at(std::uint64_t call, Repeat repeat, Status failure) {
  const std::lock_guard held(plan_->lock);
  plan_->fail_at = call;
  plan_->repeat = repeat;
  plan_->failure = failure;
}

void FaultyFileSystem::lose_write_at(std::uint64_t call) {
  const std::lock_guard held(plan_->lock);
  plan_->lose_at = call;
}

// Refusals add up until reset; when two cover the same path, the one added first supplies the
// error.
void FaultyFileSystem::refuse(std::string directory, Refusal what, Status failure) {
  refusals_.push_back({std::move(directory), what, failure});
}

Status FaultyFileSystem::refused(const std::string& path) const {
  for (const Refused& r : refusals_) {
    // The length test comes first to keep the index in range. For "/data/a", "/data/a/x" is
    // inside, but "/data/ab" and "/data/a" itself are not. The directory must come without a
    // trailing slash, or the character tested would be the x.
    const bool inside = path.size() > r.directory.size() &&
                        path.compare(0, r.directory.size(), r.directory) == 0 &&
                        path[r.directory.size()] == '/';
    if (r.what == Refusal::entries && inside) return r.failure;
  }
  return Status::ok();
}

void FaultyFileSystem::make_copies(Copies copies) { copies_ = copies; }

Result<CopyMethod> FaultyFileSystem::copy_contents(File& from, File& to, Meter* meter) {
  if (copies_ == Copies::whole) return FileSystem::copy_contents(from, to, meter);
  auto size = from.size();
  if (!size) return size.status();
  // The half rounds down: a 5-byte source gives 2 bytes under short_copy.
  std::vector<char> part(copies_ == Copies::short_copy ? size.value() / 2 : 0);
  auto got = read_full(from, 0, part.data(), part.size());
  if (!got) return got.status();
  // Made even for an empty part, so `empty_copy` onto a file opened here still takes a number and
  // can meet the planned fault.
  if (Status written = to.write_at(0, part.data(), got.value()); !written) return written;
  return CopyMethod::kernel;
}

// `repeat` and `failure` may stay, as they have no effect while fail_at is 0 and fail_at() sets
// them anew. Files still open share the Plan and restart from zero too.
void FaultyFileSystem::reset() {
  copies_ = Copies::whole;
  refusals_.clear();
  const std::lock_guard held(plan_->lock);
  plan_->calls = 0;
  plan_->fail_at = 0;
  plan_->lose_at = 0;
  plan_->injected = 0;
}

std::uint64_t FaultyFileSystem::mutating_calls() const {
  const std::lock_guard held(plan_->lock);
  return plan_->calls;
}

// Counts planned failures and lost writes; refusals and shortened copies do not add to it.
std::uint64_t FaultyFileSystem::faults_injected() const {
  const std::lock_guard held(plan_->lock);
  return plan_->injected;
}

Result<std::unique_ptr<File>> FaultyFileSystem::open(const std::string& path, OpenMode mode) {
  if (Status refusal = refused(path); !refusal) return refusal;
  // The fault comes before the wrapped open, so a failed create leaves no new file behind.
  if (creating_mode(mode)) {
    if (Status fault = plan_->next(); !fault) return fault;
  }
  auto file = inner_.open(path, mode);
  if (!file) return file.status();
  return std::unique_ptr<File>(std::make_unique<FaultyFile>(std::move(file).value(), plan_));
}

FileKind FaultyFileSystem::kind(const std::string& path) {
  // A Status tests true when ok, so this is the refused branch; a FileKind cannot carry the error.
  if (!refused(path)) return FileKind::none;
  return inner_.kind(path);
}

Result<std::vector<DirEntry>> FaultyFileSystem::list(const std::string& directory) {
  // Catches a directory inside an `entries` refusal, the loop below a `listing` refusal of this
  // very one. With `entries` on "/d", list("/d") is passed on and list("/d/sub") fails.
  if (Status refusal = refused(directory); !refusal) return refusal;
  for (const Refused& r : refusals_) {
    if (r.what == Refusal::listing && r.directory == directory) return r.failure;
  }
  return inner_.list(directory);
}

Status FaultyFileSystem::remove(const std::string& path) {
  if (Status refusal = refused(path); !refusal) return refusal;
  if (Status fault = plan_->next(); !fault) return fault;
  return inner_.remove(path);
}

Status FaultyFileSystem::make_directory(const std::string& path, std::uint32_t mode) {
  if (Status refusal = refused(path); !refusal) return refusal;
  if (Status fault = plan_->next(true); !fault) return fault;
  return inner_.make_directory(path, mode);
}

Status FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  if (Status refusal = refused(from); !refusal) return refusal;
  // Both ends are checked before the count, so a rename into or out of a refused directory takes
  // no number.
  if (Status refusal = refused(to); !refusal) return refusal;
  if (Status fault = plan_->next(); !fault) return fault;
  return inner_.rename(from, to);
}

Status FaultyFileSystem::sync_directory(const std::string& directory) {
  if (Status fault = plan_->next(); !fault) return fault;
  return inner_.sync_directory(directory);
}

Result<FileInfo> FaultyFileSystem::info(const std::string& path, Links links) {
  if (Status refusal = refused(path); !refusal) return refusal;
  return inner_.info(path, links);
}

Result<std::string> FaultyFileSystem::stored_name(const std::string& path) {
  if (Status refusal = refused(path); !refusal) return refusal;
  return inner_.stored_name(path);
}

Status FaultyFileSystem::set_owner(const std::string& path, std::uint32_t owner,
                                   std::uint32_t group) {
  if (Status refusal = refused(path); !refusal) return refusal;
  if (Status fault = plan_->next(); !fault) return fault;
  return inner_.set_owner(path, owner, group);
}

Status FaultyFileSystem::set_mode(const std::string& path, std::uint32_t mode) {
  if (Status refusal = refused(path); !refusal) return refusal;
  if (Status fault = plan_->next(); !fault) return fault;
  return inner_.set_mode(path, mode);
}

Result<std::string> FaultyFileSystem::access_list(const std::string& path) {
  if (Status refusal = refused(path); !refusal) return refusal;
  return inner_.access_list(path);
}

Status FaultyFileSystem::set_access_list(const std::string& path, const std::string& list) {
  if (Status refusal = refused(path); !refusal) return refusal;
  // Marked as needing room, so full_disk fails it, while set_owner, set_mode and set_modified go
  // through.
  if (Status fault = plan_->next(true); !fault) return fault;
  return inner_.set_access_list(path, list);
}

Status FaultyFileSystem::set_modified(const std::string& path, std::int64_t modified_ns) {
  if (Status refusal = refused(path); !refusal) return refusal;
  if (Status fault = plan_->next(); !fault) return fault;
  return inner_.set_modified(path, modified_ns);
}

Result<std::unique_ptr<Hold>> FaultyFileSystem::lock_directory(const std::string& directory) {
  // The same two tests as in list(); no number is taken, so locking does not shift a planned
  // fault.
  if (Status refusal = refused(directory); !refusal) return refusal;
  for (const Refused& r : refusals_) {
    if (r.what == Refusal::listing && r.directory == directory) return r.failure;
  }
  return inner_.lock_directory(directory);
}

// A hold is an open, not a change: passed on uncounted, refused as the directory's entries are.
Result<std::unique_ptr<Hold>> FaultyFileSystem::hold_directory(const std::string& path,
                                                               Links links) {
  if (Status refusal = refused(path); !refusal) return refusal;
  return inner_.hold_directory(path, links);
}

std::optional<std::string> FaultyFileSystem::held_name(const std::string& directory,
                                                       std::string_view name) {
  return inner_.held_name(directory, name);
}

std::uint32_t FaultyFileSystem::running_user() { return inner_.running_user(); }

Holders FaultyFileSystem::open_elsewhere(const std::string& path) {
  return refused(path) ? inner_.open_elsewhere(path) : Holders::none;
}

}  // namespace campofix::platform
