// A host path as the wide-character Win32 calls take it: absolute, "\" separated, with the
// "\\?\" (or "\\?\UNC\") prefix that lifts the MAX_PATH limit and turns off the calls'
// own rewriting of names.
#pragma once

#include <string>

#include "platform/status.h"

namespace campofix::platform {

// Errc::invalid for a path that is not UTF-8.
Result<std::wstring> win32_path(const std::string& host_path);

}  // namespace campofix::platform
