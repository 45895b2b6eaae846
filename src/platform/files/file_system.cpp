// What a file system that keeps no access lists does.
#include "platform/files/file_system.h"

#include <cerrno>

namespace campofix::platform {

Result<std::string> FileSystem::access_list(const std::string& /*path*/) { return std::string(); }

Status FileSystem::set_access_list(const std::string& /*path*/, const std::string& list) {
  return list.empty() ? Status::ok() : Status(Errc::io, EOPNOTSUPP);
}

}  // namespace campofix::platform
