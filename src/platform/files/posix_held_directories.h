// The directories a PosixFileSystem holds, each a descriptor opened once (O_PATH, so one the
// run may search but not read is held too), and where a call on a path acts: a path below
// none is taken as given (AT_FDCWD); one below a held directory is walked from its
// descriptor, a component at a time, no link followed (O_NOFOLLOW, AT_SYMLINK_NOFOLLOW).
#pragma once

#include <fcntl.h>

#include <memory>
#include <string>

#include "platform/files/file_system.h"
#include "platform/files/held_paths.h"

namespace campofix::platform {

// A descriptor closed with the object.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release();
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Where a call acts: `name` in `directory` (AT_FDCWD and the path itself, below no hold).
struct Place {
  int directory = AT_FDCWD;
  std::string name;   // "." for a held directory itself
  bool held = false;  // below a hold: no link is followed
  Descriptor walked;  // the directory walked to below the hold, when it is not the held one
  int open_flags() const { return held ? O_NOFOLLOW : 0; }
  // For fstatat and the like: a link is not followed below a hold nor where it is not asked.
  int at_flags(Links links) const {
    return held || links == Links::not_followed ? AT_SYMLINK_NOFOLLOW : 0;
  }
};

class PosixHeldDirectories {
 public:
  Result<Place> place_of(const std::string& path) const;
  Result<std::unique_ptr<Hold>> hold(const std::string& path, Links links);
  std::optional<std::string> name_in(const std::string& directory, std::string_view name) const {
    return held_->name_in(directory, name);
  }

 private:
  std::shared_ptr<HeldPaths<int>> held_ = std::make_shared<HeldPaths<int>>();
};

}  // namespace campofix::platform
