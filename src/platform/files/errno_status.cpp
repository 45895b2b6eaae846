/*
 * Sorts errno values into the few kinds callers act on, keeping the number itself in the Status
 * for display.
 */
#include "platform/files/errno_status.h"

#include <cerrno>

namespace campofix::platform {

Status status_from_errno(int error_number) {
  switch (error_number) {
    case 0:
      return Status::ok();
    case ENOENT:
      return {Errc::not_found, error_number};
    case EEXIST:
    case ENOTEMPTY:
      return {Errc::exists, error_number};
    case EACCES:
    case EPERM:
    case EROFS:
      return {Errc::access, error_number};
    case EBUSY:
    // EAGAIN has no label of its own: where the two values are equal, a second label would not
    // compile.
    case EWOULDBLOCK:  // flock(LOCK_NB) on a held lock; same value as EAGAIN on Linux
    case ETXTBSY:
      return {Errc::busy, error_number};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return {Errc::no_space, error_number};
    case EISDIR:
      return {Errc::is_directory, error_number};
    case ENOTDIR:
      return {Errc::not_directory, error_number};
    case EINVAL:
    case ENAMETOOLONG:
    case EBADF:
      return {Errc::invalid, error_number};
    // Numbers not listed above, such as EIO or EMFILE, count as a plain I/O failure.
    default:
      return {Errc::io, error_number};
  }
}

}  // namespace campofix::platform
