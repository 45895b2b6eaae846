// The affinity mask of the process, and glibc's thresholds for giving memory back (trim)
// and for mapping a block on its own (mmap): the buffers of a run are at most a few MiB, so
// with both raised they stay in the heap and are used again by the next table.
#include <sched.h>

#include "platform/files/host_resources.h"
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace campofix::platform {

int usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

void keep_freed_memory() {
#ifdef __GLIBC__
  (void)mallopt(M_MMAP_THRESHOLD, 16 << 20);
  (void)mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace campofix::platform
