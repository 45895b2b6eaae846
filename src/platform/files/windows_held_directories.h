// The directories a WindowsFileSystem holds: each a handle opened once without
// FILE_SHARE_DELETE, so that while it is held Windows lets no one rename, remove or replace
// the directory, and its path keeps naming it. Below a held directory nothing is followed:
// each directory on the way to a name must be no reparse point (a symbolic link, a
// junction), and the calls open the name itself with FILE_FLAG_OPEN_REPARSE_POINT. Paths are
// the absolute "\\?\" forms of windows_path.h, compared ignoring letter case as Windows
// compares names. Safe to use from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::platform {

class WindowsHeldDirectories {
 public:
  WindowsHeldDirectories();
  ~WindowsHeldDirectories();
  WindowsHeldDirectories(const WindowsHeldDirectories&) = delete;
  WindowsHeldDirectories& operator=(const WindowsHeldDirectories&) = delete;

  // Whether `path` is a held directory or lies below one; the failure when a directory
  // between that one and the last name is a reparse point.
  enum class Place { outside, held, below };
  Result<Place> place_of(const std::wstring& path) const;
  // `follow`: a reparse point at `path` itself is followed (the operator's own path).
  Result<std::unique_ptr<Hold>> hold(const std::wstring& path, bool follow);
  // The last name of a held directory that is `path` ignoring letter case, as held.
  std::optional<std::wstring> held_as(const std::wstring& path) const;

  struct Held;
  struct Shared;  // the held directories, under a lock, shared with each hold

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace campofix::platform
