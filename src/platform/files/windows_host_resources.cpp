// The affinity mask of the process. The Windows heap keeps the blocks a program frees for
// its next requests on its own, so there is nothing to tell it.
#include <windows.h>

#include <bit>

#include "platform/files/host_resources.h"

namespace campofix::platform {

int usable_cores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  const int count = std::popcount(static_cast<unsigned long long>(process));
  return count > 0 ? count : 1;
}

void keep_freed_memory() {}

}  // namespace campofix::platform
