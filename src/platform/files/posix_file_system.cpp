// Every call retries on EINTR; reads and writes loop over short transfers.
#include "platform/files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/files/errno_status.h"
#include "platform/files/open_elsewhere.h"

namespace campofix::platform {

namespace {

template <class Call>
auto retrying(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

Status last_error() { return status_from_errno(errno); }

// The longest the look for other holders goes through /proc where no lease answers it.
constexpr std::chrono::milliseconds kProcLookBound{2000};

class PosixFile : public File {
 public:
  // Registered in `open` under the file's device and inode for as long as it is open.
  PosixFile(int fd, bool writable, std::shared_ptr<OpenDescriptors> open, const struct stat& info)
      : fd_(fd),
        writable_(writable),
        open_(std::move(open)),
        device_(info.st_dev),
        inode_(info.st_ino) {
    open_->add(device_, inode_, fd_);
  }
  ~PosixFile() override {
    open_->remove(device_, inode_, fd_);
    ::close(fd_);  // closing also drops the flock
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      ssize_t got = retrying([&] {
        return ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
      });
      if (got < 0) return last_error();
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
    if (!writable_) return Status(Errc::access);
    const char* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
      ssize_t put = retrying([&] {
        return ::pwrite(fd_, in + done, count - done, static_cast<off_t>(offset + done));
      });
      if (put < 0) return last_error();
      if (put == 0) return Status(Errc::no_space);
      done += static_cast<std::size_t>(put);
    }
    return Status::ok();
  }

  Result<std::uint64_t> size() override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return last_error();
    return static_cast<std::uint64_t>(info.st_size);
  }

  Status truncate(std::uint64_t size) override {
    if (!writable_) return Status(Errc::access);
    if (retrying([&] { return ::ftruncate(fd_, static_cast<off_t>(size)); }) != 0)
      return last_error();
    return Status::ok();
  }

  Status sync() override {
    if (retrying([&] { return ::fsync(fd_); }) != 0) return last_error();
    return Status::ok();
  }

  void start_writeback(std::uint64_t offset, std::uint64_t count) override {
    (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(count),
                            SYNC_FILE_RANGE_WRITE);
  }

  void drop_cached() override { (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED); }

  int descriptor() const { return fd_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  bool writable_;
  std::shared_ptr<OpenDescriptors> open_;
  dev_t device_;
  ino_t inode_;
};

// The failures after which a quicker way of copying is given up for the next one: the
// file system, the pair of files or the kernel cannot do it, not an I/O error.
bool cannot_copy_so(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EXDEV || error == EINVAL ||
         error == ETXTBSY || error == ENOSYS || error == ENOTTY || error == EBADF;
}

std::uint64_t size_of(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// copy_file_range until `size` bytes are across; false when it stopped short (a zero
// result before the end, or a failure cannot_copy_so names), an error for other failures.
Result<bool> copy_in_kernel(int from, int to, std::uint64_t size, Meter* meter) {
  loff_t in = 0;
  loff_t out = 0;
  // Steps short enough for a display of how far the copy has come to move a few times a
  // second on a slow disk, and long enough to cost nothing.
  constexpr std::uint64_t kStep = std::uint64_t{64} << 20;
  while (static_cast<std::uint64_t>(in) < size) {
    const std::uint64_t left = size - static_cast<std::uint64_t>(in);
    const ssize_t moved = retrying([&] {
      return ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(std::min(left, kStep)),
                               0);
    });
    if (moved < 0 && !cannot_copy_so(errno)) return last_error();
    if (moved <= 0) return false;
    if (meter != nullptr) meter->at(static_cast<std::uint64_t>(in), size);
  }
  return true;
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::read_shared:
    case OpenMode::read_locked:
      return O_RDONLY;
    case OpenMode::read_write:
    case OpenMode::read_write_locked:
      return O_RDWR;
    case OpenMode::create:
    case OpenMode::create_private:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::create_new:
    case OpenMode::create_new_locked:
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::file;
  if (S_ISDIR(mode)) return FileKind::directory;
  if (S_ISLNK(mode)) return FileKind::link;
  return FileKind::other;
}

FileKind kind_of_entry(int directory, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return FileKind::file;
    case DT_DIR:
      return FileKind::directory;
    case DT_LNK:
      return FileKind::link;
    case DT_UNKNOWN: {
      struct stat info {};
      if (::fstatat(directory, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileKind::none;
      }
      return kind_of(info.st_mode);
    }
    default:
      return FileKind::other;
  }
}

// A whole-file OFD lock (write, or read for a read-only open), or Errc::busy when any
// record lock (POSIX or OFD) is held on any byte elsewhere. A file system without record
// locks (EINVAL, ENOLCK) has none to honour.
Status record_lock_whole(int fd, bool writable) {
  auto failed = [] {
    return errno == EINVAL || errno == ENOLCK ? Status::ok() : Status(Errc::busy, errno);
  };
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  // A read-only descriptor may hold only a read lock; whether any lock at all is held
  // elsewhere, the question a write lock would ask tells.
  if (!writable) {
    if (retrying([&] { return ::fcntl(fd, F_OFD_GETLK, &whole); }) != 0) return failed();
    if (whole.l_type != F_UNLCK) return Status(Errc::busy, EAGAIN);
    whole = {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
  }
  if (retrying([&] { return ::fcntl(fd, F_OFD_SETLK, &whole); }) != 0) return failed();
  return Status::ok();
}

// The file locked elsewhere is Errc::busy: a flock of another open or a record lock on any
// byte. The open keeps its flock and its record lock, so programs of either convention
// see it.
Status lock_whole(int fd, bool writable) {
  if (retrying([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) return last_error();
  return record_lock_whole(fd, writable);
}

class DirectoryHold : public Hold {
 public:
  explicit DirectoryHold(int fd) : fd_(fd) {}
  ~DirectoryHold() override { ::close(fd_); }
  DirectoryHold(const DirectoryHold&) = delete;
  DirectoryHold& operator=(const DirectoryHold&) = delete;

 private:
  int fd_;
};

}  // namespace

Result<std::unique_ptr<File>> PosixFileSystem::open(const std::string& path, OpenMode mode) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  // O_NONBLOCK so that a FIFO or device under a table's name cannot hang the open. A
  // private file is made 0600: the umask can only take away from that.
  const mode_t access = private_mode(mode) ? 0600 : 0666;
  int fd = retrying([&] {
    return ::openat(place->directory, place->name.c_str(),
                    open_flags(mode) | place->open_flags() | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                    access);
  });
  if (fd < 0) return last_error();
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const Status failed = last_error();
    ::close(fd);
    return failed;
  }
  auto file = std::make_unique<PosixFile>(fd, !read_only_mode(mode), open_, info);
  // A directory opens read-only on POSIX; reading it would fail later and less clearly.
  if (S_ISDIR(info.st_mode)) return Status(Errc::is_directory, EISDIR);
  if (!S_ISREG(info.st_mode)) return Status(Errc::io);
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return last_error();
  if (locking_mode(mode)) {
    if (Status locked = lock_whole(fd, !read_only_mode(mode)); !locked) return locked;
  }
  return std::unique_ptr<File>(std::move(file));
}

FileKind PosixFileSystem::kind(const std::string& path) {
  auto place = held_.place_of(path);
  struct stat info {};
  if (!place || ::fstatat(place->directory, place->name.c_str(), &info,
                          place->at_flags(Links::follow)) != 0) {
    return FileKind::none;
  }
  return kind_of(info.st_mode);
}

Result<std::vector<DirEntry>> PosixFileSystem::list(const std::string& directory) {
  auto place = held_.place_of(directory);
  if (!place) return place.status();
  const int fd = retrying([&] {
    return ::openat(place->directory, place->name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | place->open_flags());
  });
  if (fd < 0) return last_error();
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const Status failed = last_error();
    ::close(fd);
    return failed;
  }
  std::vector<DirEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({name, kind_of_entry(fd, *entry)});
  }
  int error = errno;
  ::closedir(dir);
  if (error != 0) return status_from_errno(error);
  return entries;
}

Status PosixFileSystem::remove(const std::string& path) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  if (::unlinkat(place->directory, place->name.c_str(), 0) != 0) return last_error();
  return Status::ok();
}

Status PosixFileSystem::make_directory(const std::string& path, std::uint32_t mode) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  if (::mkdirat(place->directory, place->name.c_str(), static_cast<mode_t>(mode & 0777)) != 0) {
    return last_error();
  }
  return Status::ok();
}

Status PosixFileSystem::rename(const std::string& from, const std::string& to) {
  auto source = held_.place_of(from);
  if (!source) return source.status();
  auto target = held_.place_of(to);
  if (!target) return target.status();
  if (::renameat(source->directory, source->name.c_str(), target->directory,
                 target->name.c_str()) != 0) {
    return last_error();
  }
  return Status::ok();
}

// A clone first, then a copy inside the kernel, then reads and writes; each quicker way
// that cannot, or leaves a file of another size, is undone by emptying the target.
Result<CopyMethod> PosixFileSystem::copy_contents(File& from, File& to, Meter* meter) {
  auto* source = dynamic_cast<PosixFile*>(&from);
  auto* target = dynamic_cast<PosixFile*>(&to);
  if (source == nullptr || target == nullptr || !target->writable()) {
    return FileSystem::copy_contents(from, to, meter);
  }
  const int in = source->descriptor();
  const int out = target->descriptor();
  const std::uint64_t size = size_of(in);
  if (retrying([&] { return ::ioctl(out, FICLONE, in); }) == 0) {
    if (size_of(out) == size) {
      if (meter != nullptr) meter->at(size, size);
      return CopyMethod::clone;
    }
  } else if (!cannot_copy_so(errno)) {
    return last_error();
  }
  if (Status emptied = to.truncate(0); !emptied) return emptied;
  auto whole = copy_in_kernel(in, out, size, meter);
  if (!whole) return whole.status();
  if (whole.value() && size_of(out) == size) return CopyMethod::kernel;
  if (Status emptied = to.truncate(0); !emptied) return emptied;
  return FileSystem::copy_contents(from, to, meter);
}

Status PosixFileSystem::sync_directory(const std::string& directory) {
  auto place = held_.place_of(directory);
  if (!place) return place.status();
  int fd = retrying([&] {
    return ::openat(place->directory, place->name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | place->open_flags());
  });
  if (fd < 0) return last_error();
  int result = retrying([&] { return ::fsync(fd); });
  int error = errno;
  ::close(fd);
  if (result != 0) return status_from_errno(error);
  return Status::ok();
}

Result<FileInfo> PosixFileSystem::info(const std::string& path, Links links) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  struct stat st {};
  if (::fstatat(place->directory, place->name.c_str(), &st, place->at_flags(links)) != 0) {
    return last_error();
  }
  FileInfo info;
  info.kind = kind_of(st.st_mode);
  info.owner = st.st_uid;
  info.group = st.st_gid;
  info.mode = st.st_mode & 07777;
  info.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.index = static_cast<std::uint64_t>(st.st_ino);
  return info;
}

// realpath resolves every link, "." and ".."; below a hold the name is the one walked to.
Result<std::string> PosixFileSystem::stored_name(const std::string& path) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  if (place->held) {
    struct stat info {};
    if (::fstatat(place->directory, place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return last_error();
    }
    if (place->name != ".") return place->name;
    const PathParts parts = path_parts(path);
    return parts.names.empty() ? std::string("/") : parts.names.back();
  }
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return last_error();
  std::string name(real);
  std::free(real);
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}

Status PosixFileSystem::set_owner(const std::string& path, std::uint32_t owner,
                                  std::uint32_t group) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  if (::fchownat(place->directory, place->name.c_str(), owner, group, AT_SYMLINK_NOFOLLOW) != 0) {
    return last_error();
  }
  return Status::ok();
}

Status PosixFileSystem::set_mode(const std::string& path, std::uint32_t mode) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  if (::fchmodat(place->directory, place->name.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) {
    return last_error();
  }
  return Status::ok();
}

Status PosixFileSystem::set_modified(const std::string& path, std::int64_t modified_ns) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(modified_ns / 1000000000);
  times[1].tv_nsec = static_cast<long>(modified_ns % 1000000000);
  if (::utimensat(place->directory, place->name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    return last_error();
  }
  return Status::ok();
}

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// No list there, or none kept by that file system.
bool no_list(int error) { return error == ENODATA || error == EOPNOTSUPP; }

}  // namespace

// Below a hold the entry is opened (never through a link) and asked by its descriptor, the
// extended attribute calls having no form relative to a directory; only a plain file or a
// directory is opened, and anything else has no list.
Result<Descriptor> PosixFileSystem::entry_for_list(const Place& place) {
  struct stat info {};
  if (::fstatat(place.directory, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return last_error();
  }
  if (S_ISLNK(info.st_mode)) return Status(Errc::io, ELOOP);
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return Descriptor();
  Descriptor fd(::openat(place.directory, place.name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return last_error();
  return fd;
}

Result<std::string> PosixFileSystem::access_list(const std::string& path) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  auto entry = place->held ? entry_for_list(*place) : Result<Descriptor>(Descriptor());
  if (!entry) return entry.status();
  const int fd = entry->get();
  if (place->held && fd < 0) return std::string();
  const auto get = [&](char* into, std::size_t room) {
    return fd >= 0 ? ::fgetxattr(fd, kAccessList, into, room)
                   : ::getxattr(path.c_str(), kAccessList, into, room);
  };
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return no_list(errno) ? Result<std::string>(std::string()) : last_error();
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = get(list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return no_list(errno) ? Result<std::string>(std::string()) : last_error();
    list.resize(static_cast<std::size_t>(got));
    return list;
  }
}

Status PosixFileSystem::set_access_list(const std::string& path, const std::string& list) {
  auto place = held_.place_of(path);
  if (!place) return place.status();
  auto entry = place->held ? entry_for_list(*place) : Result<Descriptor>(Descriptor());
  if (!entry) return entry.status();
  const int fd = entry->get();
  if (place->held && fd < 0) return list.empty() ? Status::ok() : Status(Errc::io, EOPNOTSUPP);
  if (list.empty()) {
    const int removed =
        fd >= 0 ? ::fremovexattr(fd, kAccessList) : ::lremovexattr(path.c_str(), kAccessList);
    if (removed != 0 && !no_list(errno)) return last_error();
    return Status::ok();
  }
  const int set = fd >= 0 ? ::fsetxattr(fd, kAccessList, list.data(), list.size(), 0)
                          : ::lsetxattr(path.c_str(), kAccessList, list.data(), list.size(), 0);
  if (set != 0) return last_error();
  return Status::ok();
}

Result<std::unique_ptr<Hold>> PosixFileSystem::lock_directory(const std::string& directory) {
  auto place = held_.place_of(directory);
  if (!place) return place.status();
  int fd = retrying([&] {
    return ::openat(place->directory, place->name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | place->open_flags());
  });
  if (fd < 0) return last_error();
  auto hold = std::make_unique<DirectoryHold>(fd);
  if (retrying([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) return last_error();
  return std::unique_ptr<Hold>(std::move(hold));
}

Result<std::unique_ptr<Hold>> PosixFileSystem::hold_directory(const std::string& path,
                                                              Links links) {
  return held_.hold(path, links);
}

std::optional<std::string> PosixFileSystem::held_name(const std::string& directory,
                                                      std::string_view name) {
  return held_.name_in(directory, name);
}

std::uint32_t PosixFileSystem::running_user() { return ::geteuid(); }

Holders PosixFileSystem::open_elsewhere(const std::string& path) {
  auto place = held_.place_of(path);
  struct stat info {};
  if (!place ||
      ::fstatat(place->directory, place->name.c_str(), &info, place->at_flags(Links::follow)) !=
          0 ||
      !S_ISREG(info.st_mode)) {
    return Holders::none;
  }
  return holders_of(place->directory, place->name.c_str(), !place->held, info.st_dev, info.st_ino,
                    open_->of(info.st_dev, info.st_ino), kProcLookBound);
}

}  // namespace campofix::platform
