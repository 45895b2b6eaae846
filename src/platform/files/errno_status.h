// The one mapping from errno to Status.
#pragma once

#include "platform/status.h"

namespace campofix::platform {

Status status_from_errno(int error_number);

}  // namespace campofix::platform
