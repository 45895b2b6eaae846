// The one table from the operating system's own error code (errno on POSIX, the Windows
// error code on Windows: the number a Status carries and "(DOS Error n)" shows) to the
// program's kind of failure. Each host builds its own half.
#pragma once

#include "platform/status.h"

namespace campofix::platform {

Status status_from_os_code(int os_code);

}  // namespace campofix::platform
