#include "platform/files/open_elsewhere.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace campofix::platform {
namespace {

bool is_process(const char* name) {
  if (*name == '\0') return false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

bool holds(const std::string& fd_directory, dev_t device, ino_t inode) {
  DIR* fds = ::opendir(fd_directory.c_str());
  if (fds == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    struct stat info {};
    const std::string link = fd_directory + "/" + entry->d_name;
    if (::stat(link.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode) {
      found = true;
      break;
    }
  }
  ::closedir(fds);
  return found;
}

}  // namespace

bool open_in_another_process(dev_t device, ino_t inode) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  const std::string self = std::to_string(::getpid());
  bool found = false;
  while (const dirent* entry = ::readdir(proc)) {
    if (!is_process(entry->d_name) || self == entry->d_name) continue;
    if (holds(std::string("/proc/") + entry->d_name + "/fd", device, inode)) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

}  // namespace campofix::platform
