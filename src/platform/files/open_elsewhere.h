// Whether another process of this machine has a file open, as fuser finds it: every
// descriptor under /proc/<pid>/fd is compared by device and inode. Processes whose
// descriptors the host does not let us read are not seen.
#pragma once

#include <sys/types.h>

namespace campofix::platform {

bool open_in_another_process(dev_t device, ino_t inode);

}  // namespace campofix::platform
