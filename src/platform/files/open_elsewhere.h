// Whether another process of this machine has a file open or mapped, asked without touching
// any file of theirs (a file system that does not answer cannot hang the look):
// - first a write lease (F_SETLEASE F_WRLCK) through the one descriptor of ours on the file,
//   let go at once: the kernel grants it only while no other open of the file exists, in any
//   process of any user, a mapping whose descriptor was closed included. It needs that
//   descriptor to be this process's only open of the file, and the running user to own the
//   file or have CAP_LEASE.
// - else (or where the file system takes no lease) /proc/<pid>/fdinfo/<n> and
//   /proc/<pid>/maps of every other process, read as text and compared by device and
//   inode, until a time bound. A process whose entries may not be read (another user's, to
//   an ordinary user), or a look cut short by the bound, makes the answer unknown.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::platform {

// The descriptors one file system has open, by device and inode, so that the question can
// be asked through our own open of the file.
class OpenDescriptors {
 public:
  void add(dev_t device, ino_t inode, int fd);
  void remove(dev_t device, ino_t inode, int fd);
  std::vector<int> of(dev_t device, ino_t inode) const;

 private:
  mutable std::mutex mutex_;
  std::multimap<std::pair<dev_t, ino_t>, int> fds_;
};

// `ours`: this process's descriptors on the file (device, inode); `name` in the directory
// `directory` (a descriptor, or AT_FDCWD) opens one when there is none, a link at it followed
// only when `follow`. The /proc look stops after `bound`.
Holders holders_of(int directory, const char* name, bool follow, dev_t device, ino_t inode,
                   const std::vector<int>& ours, std::chrono::milliseconds bound);

// The /proc look alone (what is asked where no lease can be taken), for the file open at
// `fd` in this process.
Holders holders_in_proc(int fd, ino_t inode, std::chrono::milliseconds bound);

}  // namespace campofix::platform
