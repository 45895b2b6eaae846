// The directories a file system holds (FileSystem::hold_directory), by the host path each
// was held under, with the host's handle of each (a descriptor, a node): which one a path
// lies in, and what lies below it. Paths are compared by their components: "" and "." are
// dropped, ".." is kept (on a disk it climbs where links lead, never by the text). Safe to
// use from several threads (the copies taken beside a rebuild).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/program_path.h"

namespace campofix::platform {

struct PathParts {
  bool absolute = false;
  std::vector<std::string> names;
};
PathParts path_parts(std::string_view path);

template <class Handle>
class HeldPaths {
 public:
  struct Found {
    std::optional<Handle> handle;    // none: the path lies in no held directory
    std::vector<std::string> below;  // the names after the held directory's
  };

  std::uint64_t add(std::string_view path, Handle handle) {
    const std::lock_guard lock(mutex_);
    held_.push_back({++last_id_, path_parts(path), std::move(handle)});
    return last_id_;
  }
  void remove(std::uint64_t id) {
    const std::lock_guard lock(mutex_);
    std::erase_if(held_, [id](const Held& held) { return held.id == id; });
  }

  // The nearest held directory that `path` is or lies in.
  Found find(std::string_view path) const {
    const PathParts parts = path_parts(path);
    const std::lock_guard lock(mutex_);
    const Held* nearest = nullptr;
    for (const Held& held : held_) {
      if (held.parts.absolute != parts.absolute || held.parts.names.size() > parts.names.size() ||
          !std::equal(held.parts.names.begin(), held.parts.names.end(), parts.names.begin())) {
        continue;
      }
      if (nearest == nullptr || held.parts.names.size() > nearest->parts.names.size()) {
        nearest = &held;
      }
    }
    if (nearest == nullptr) return {};
    return {nearest->handle,
            std::vector<std::string>(
                parts.names.begin() + static_cast<std::ptrdiff_t>(nearest->parts.names.size()),
                parts.names.end())};
  }

  // The last name of a held directory that is `directory` + a name equal to `name` ignoring
  // letter case.
  std::optional<std::string> name_in(std::string_view directory, std::string_view name) const {
    const PathParts parent = path_parts(directory);
    const std::lock_guard lock(mutex_);
    for (const Held& held : held_) {
      const std::vector<std::string>& names = held.parts.names;
      if (held.parts.absolute != parent.absolute || names.size() != parent.names.size() + 1 ||
          !std::equal(parent.names.begin(), parent.names.end(), names.begin()) ||
          !equal_ignoring_case(names.back(), name)) {
        continue;
      }
      return names.back();
    }
    return std::nullopt;
  }

 private:
  struct Held {
    std::uint64_t id;
    PathParts parts;
    Handle handle;
  };
  mutable std::mutex mutex_;
  std::vector<Held> held_;
  std::uint64_t last_id_ = 0;
};

}  // namespace campofix::platform
