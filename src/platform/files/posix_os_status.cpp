/*
 * On POSIX the system's code is an errno, so status_from_errno maps it.
 */
#include "platform/files/errno_status.h"
#include "platform/files/os_status.h"

namespace campofix::platform {

Status status_from_os_code(int os_code) { return status_from_errno(os_code); }

}  // namespace campofix::platform
