// The one door to the disk. Paths here are host paths ("/" separated, relative to the
// working directory or absolute), taken exactly; program paths ("\" separated, any letter
// case) are turned into host paths by resolve_path (program_path.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace campofix::platform {

enum class OpenMode {
  read_shared,        // read only; others may read and write too (the viewer)
  read_write,         // existing file, read and write
  read_write_locked,  // existing file, read and write, exclusive lock (Errc::busy when held)
  read_locked,        // existing file, read only, the same lock as read_write_locked takes
  create,             // create or truncate, read and write
  create_new,         // create, failing with Errc::exists when the name is taken
};

inline bool read_only_mode(OpenMode mode) {
  return mode == OpenMode::read_shared || mode == OpenMode::read_locked;
}

enum class FileKind { none, file, directory, other };

struct DirEntry {
  std::string name;  // as stored; opaque, never split again
  FileKind kind = FileKind::none;
};

// An open file. Offsets are absolute; there is no shared cursor. The lock of a
// read_write_locked or read_locked open lasts as long as the object.
class File {
 public:
  virtual ~File() = default;
  virtual Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  virtual Status write_at(std::uint64_t offset, const void* data, std::size_t count) = 0;
  virtual Result<std::uint64_t> size() = 0;
  virtual Status truncate(std::uint64_t size) = 0;
  virtual Status sync() = 0;  // data on disk before it returns
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) = 0;
  virtual FileKind kind(const std::string& path) = 0;
  // Entries of a directory in the order the host gives them, "." and ".." left out.
  virtual Result<std::vector<DirEntry>> list(const std::string& directory) = 0;
  virtual Status remove(const std::string& path) = 0;  // a file
  virtual Status make_directory(const std::string& path) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;  // replaces `to`
  virtual Status sync_directory(const std::string& directory) = 0;
};

}  // namespace campofix::platform
