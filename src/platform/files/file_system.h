// The one door to the disk. Paths here are host paths ("/" separated, relative to the
// working directory or absolute), taken exactly; program paths ("\" separated, any letter
// case) are turned into host paths by resolve_path (program_path.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/progress.h"
#include "platform/status.h"

namespace campofix::platform {

enum class OpenMode {
  read_shared,        // read only; others may read and write too (the viewer)
  read_write,         // existing file, read and write
  read_write_locked,  // existing file, read and write, exclusive lock (Errc::busy when held)
  read_locked,        // existing file, read only, the same lock as read_write_locked takes
  create,             // create or truncate, read and write; a new file gets the host's
                      // default access (the umask's)
  create_private,     // as create, but a new file has no access for group and others from
                      // its first byte, whatever the umask; an existing one keeps its own
  create_new,         // create, failing with Errc::exists when the name is taken by
                      // anything, a link included (never followed); made as create_private
                      // makes it: a work file, given its final owner and mode when complete
  create_new_locked,  // as create_new, holding read_write_locked's lock from the start
};

inline bool read_only_mode(OpenMode mode) {
  return mode == OpenMode::read_shared || mode == OpenMode::read_locked;
}

inline bool new_only_mode(OpenMode mode) {
  return mode == OpenMode::create_new || mode == OpenMode::create_new_locked;
}

inline bool private_mode(OpenMode mode) {
  return mode == OpenMode::create_private || new_only_mode(mode);
}

inline bool creating_mode(OpenMode mode) { return mode == OpenMode::create || private_mode(mode); }

inline bool locking_mode(OpenMode mode) {
  return mode == OpenMode::read_write_locked || mode == OpenMode::read_locked ||
         mode == OpenMode::create_new_locked;
}

// `link`: a symbolic link, seen only where links are not followed.
enum class FileKind { none, file, directory, link, other };

enum class Links { follow, not_followed };

// What the disk keeps about an entry besides its bytes.
struct FileInfo {
  FileKind kind = FileKind::none;
  std::uint32_t owner = 0;       // user id
  std::uint32_t group = 0;       // group id
  std::uint32_t mode = 0;        // permission bits (07777)
  std::int64_t modified_ns = 0;  // modification time, nanoseconds since 1970
  // What else the host keeps of a file: on Windows its hidden, system and archive
  // attributes; 0 on POSIX, which keeps none.
  std::uint32_t attributes = 0;
  // Which file it is on the host (device and inode; on Windows volume and file index): two
  // paths reach one file when both agree. 0 and 0 where the host does not tell.
  std::uint64_t device = 0;
  std::uint64_t index = 0;
};

// Both reach one file (identities known and equal).
inline bool same_file(const FileInfo& a, const FileInfo& b) {
  return (a.device != 0 || a.index != 0) && a.device == b.device && a.index == b.index;
}

// What the host can tell of other processes holding a file open or mapped.
enum class Holders {
  none,     // no other process has it open or mapped
  some,     // another process has it open or mapped
  unknown,  // the host could not look at every process that might (another user's, say)
};

// A lock held for as long as the object lives.
class Hold {
 public:
  virtual ~Hold() = default;
};

struct DirEntry {
  std::string name;  // as stored; opaque, never split again
  FileKind kind = FileKind::none;
};

// An open file. Offsets are absolute; there is no shared cursor. The lock of a
// read_write_locked or read_locked open lasts as long as the object. Such an open gives
// Errc::busy when the file is locked elsewhere (whole-file or record locks, any byte).
// A process holding it open without a lock is asked about apart (open_elsewhere).
class File {
 public:
  virtual ~File() = default;
  virtual Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  virtual Status write_at(std::uint64_t offset, const void* data, std::size_t count) = 0;
  virtual Result<std::uint64_t> size() = 0;
  virtual Status truncate(std::uint64_t size) = 0;
  virtual Status sync() = 0;  // data on disk before it returns
  // A hint: the disk may start writing these bytes now, so that a later sync() waits less.
  // Nothing is promised and nothing fails; by default it does nothing.
  virtual void start_writeback(std::uint64_t /*offset*/, std::uint64_t /*count*/) {}
  // A hint: the host may forget its cached copy of the file's bytes, so that the next read
  // comes from the disk. Worth it only after sync(); by default it does nothing.
  virtual void drop_cached() {}
};

// How copy_contents made the copy's bytes.
enum class CopyMethod {
  clone,       // the copy shares the source's blocks on the disk until either changes
  kernel,      // copied inside the operating system, not through the program's memory
  read_write,  // read and written by the program
};

// Held directories. hold_directory opens a directory once and keeps it for as long as the
// Hold lives: every path this file system is then given that is the held path itself, or lies
// below it ("path/..." as text, "." and empty components aside), is reached from the directory
// held, never through its name again, so that whatever is later put at that name (a link to
// another's directory above all) changes nothing the run does. Below a held directory no
// link is followed, in any place: each further component is looked up in the directory
// reached so far, and a link is an entry like any other, never its target: kind and info
// give FileKind::link for it whatever they are asked, and an open or a listing through it
// fails (Errc::not_directory on the way, Errc::io at the end); ".." there is Errc::invalid.
// The held path itself names the held directory in every call (so it is neither renamed nor
// removed through it). With one held directory inside another (an ok in its company
// directory) the nearer one reaches.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) = 0;
  virtual FileKind kind(const std::string& path) = 0;  // links followed, but below a hold
  // Entries of a directory in the order the host gives them, "." and ".." left out;
  // links reported as FileKind::link, not followed.
  virtual Result<std::vector<DirEntry>> list(const std::string& directory) = 0;
  virtual Status remove(const std::string& path) = 0;  // a file, or a link as a name
  // A new directory with the permission bits `mode` at most: the host may take more away,
  // as the umask does, never add any.
  virtual Status make_directory(const std::string& path, std::uint32_t mode) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;  // replaces `to`
  virtual Status sync_directory(const std::string& directory) = 0;
  // Makes `to`, an empty file open for writing, hold the bytes of `from`, by the cheapest
  // way the host has (a clone of the blocks, a copy inside the host, else reads and
  // writes), and says which it took. Nothing is synced. A host's quick way may leave a
  // short copy that it reports as whole: the caller checks the bytes. By default, reads and
  // writes (copy_by_reading). How far it has come goes to `meter` (may be null), in bytes.
  virtual Result<CopyMethod> copy_contents(File& from, File& to, Meter* meter);

  virtual Result<FileInfo> info(const std::string& path, Links links) = 0;
  // The name under which the entry at `path` stands in its own directory, as the file system
  // gives it: every link, "." and ".." of `path` resolved (below a hold, none followed), so
  // that "ok/." and a link to ok are both "ok".
  virtual Result<std::string> stored_name(const std::string& path) = 0;
  // These never follow a link at `path`. kUnchanged keeps the owner or the group.
  static constexpr std::uint32_t kUnchanged = 0xFFFFFFFF;
  virtual Status set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group) = 0;
  virtual Status set_mode(const std::string& path, std::uint32_t mode) = 0;
  virtual Status set_modified(const std::string& path, std::int64_t modified_ns) = 0;
  // FileInfo::attributes; a host that keeps none keeps only 0.
  virtual Status set_attributes(const std::string& /*path*/, std::uint32_t attributes) {
    return attributes == 0 ? Status::ok() : Status(Errc::invalid);
  }
  // An entry's access list beyond its permission bits (a POSIX ACL: named users and groups,
  // and a mask), as the host's own bytes; links followed. Empty where it has none or the
  // host keeps none, which is the default.
  virtual Result<std::string> access_list(const std::string& path);
  // Gives `path` (never followed if a link) a list access_list gave; an empty one takes away
  // any it had. By default there are none to give, and only an empty list succeeds.
  virtual Status set_access_list(const std::string& path, const std::string& list);

  // An exclusive lock on the directory itself, no file made in it; Errc::busy while another
  // holder (this process included) has it.
  virtual Result<std::unique_ptr<Hold>> lock_directory(const std::string& directory) = 0;
  // The user the process acts as, for telling whose a link is.
  virtual std::uint32_t running_user() = 0;
  // Whether another process has the file open or mapped, lock or no lock (this process's
  // own opens do not count), without touching any file of theirs; unknown where the host
  // does not let every holder be seen. It may cost more than an open, so it is asked only
  // of a file about to be replaced. A missing file has none.
  virtual Holders open_elsewhere(const std::string& path) = 0;
  // Holds the directory at `path` (see above). With Links::not_followed a link at `path`
  // itself is refused (Errc::not_directory, as anything else that is no directory), the
  // safe form for a directory whose name the program made; Links::follow takes the
  // operator's own path as typed, links and all. Below another hold nothing is followed.
  virtual Result<std::unique_ptr<Hold>> hold_directory(const std::string& path, Links links) = 0;
  // The name of a held directory that stands in `directory` under a name equal to `name`
  // ignoring letter case, as it was held; none when there is no such hold. A program path's
  // walk takes it before any other spelling (resolve_path), so a name made beside a held
  // directory in another letter case cannot lead a run elsewhere.
  virtual std::optional<std::string> held_name(const std::string& directory,
                                               std::string_view name) = 0;
  // A hint: the file about to be made at `path` will hold much the same bytes as the file at
  // `model` at the same offsets, and `model` stays as it is while `path` exists. A file system
  // that keeps its files in memory may keep only the bytes where they differ. By default, and
  // on a disk, it does nothing.
  virtual void expect_like(const std::string& /*path*/, const std::string& /*model*/) {}
};

}  // namespace campofix::platform
