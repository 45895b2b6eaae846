#include "platform/files/windows_path.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows_wide.h"

namespace campofix::platform {

Result<std::wstring> win32_path(const std::string& host_path) {
  auto wide = wide_from_utf8(host_path);
  if (!wide || wide->empty()) return Status(Errc::invalid, ERROR_INVALID_NAME);
  std::replace(wide->begin(), wide->end(), L'/', L'\\');
  if (wide->rfind(L"\\\\?\\", 0) == 0) return *std::move(wide);
  // The full path resolves "." and ".." and the working directory, which the prefix would
  // otherwise take as names.
  DWORD size = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (size == 0) return Status(Errc::invalid, static_cast<int>(GetLastError()));
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(wide->c_str(), size, full.data(), nullptr);
  full.resize(size);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace campofix::platform
