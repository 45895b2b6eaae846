// The one mapping from a Windows error code (GetLastError) to Status.
#pragma once

#include <cstdint>

#include "platform/status.h"

namespace campofix::platform {

Status status_from_windows_error(std::uint32_t error);

}  // namespace campofix::platform
