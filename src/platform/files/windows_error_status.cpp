/*
 * Sorts Windows error codes into the few Errc kinds callers act on, keeping the raw number in the
 * Status for reporting. Both entry points go through the same switch, so a code gets one meaning
 * whichever is called.
 */
#include "platform/files/windows_error_status.h"

#include <windows.h>

#include "platform/files/os_status.h"

namespace campofix::platform {

Status status_from_windows_error(std::uint32_t error) {
  const int code = static_cast<int>(error);
  switch (error) {
    // Success carries no number; zero is also what the test expects from os_error().
    case ERROR_SUCCESS:
      return Status::ok();
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST:
      return {Errc::not_found, code};
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
      return {Errc::exists, code};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED:
      return {Errc::access, code};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
      return {Errc::busy, code};
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, which the headers lack
    case ERROR_FILE_TOO_LARGE:
      return {Errc::no_space, code};
    case ERROR_DIRECTORY:
      return {Errc::not_directory, code};
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_HANDLE:
    case ERROR_NO_UNICODE_TRANSLATION:
      return {Errc::invalid, code};
    // Codes with no case above land here with their number kept: 1117 becomes io with os_error
    // 1117.
    default:
      return {Errc::io, code};
  }
}

// The cast undoes the one that made the code an int, so even a value above the int range comes
// back as the same 32 bits.
Status status_from_os_code(int os_code) {
  return status_from_windows_error(static_cast<std::uint32_t>(os_code));
}

}  // namespace campofix::platform
