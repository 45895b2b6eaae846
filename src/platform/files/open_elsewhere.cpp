#include "platform/files/open_elsewhere.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace campofix::platform {

void OpenDescriptors::add(dev_t device, ino_t inode, int fd) {
  std::lock_guard<std::mutex> guard(mutex_);
  fds_.emplace(std::make_pair(device, inode), fd);
}

void OpenDescriptors::remove(dev_t device, ino_t inode, int fd) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto [first, last] = fds_.equal_range(std::make_pair(device, inode));
  for (auto it = first; it != last; ++it) {
    if (it->second == fd) {
      fds_.erase(it);
      return;
    }
  }
}

std::vector<int> OpenDescriptors::of(dev_t device, ino_t inode) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<int> fds;
  auto [first, last] = fds_.equal_range(std::make_pair(device, inode));
  for (auto it = first; it != last; ++it) fds.push_back(it->second);
  return fds;
}

namespace {

using Clock = std::chrono::steady_clock;

// What a lease says: none or some, or nothing (not ours to take, or no leases here).
std::optional<Holders> holders_by_lease(int fd) {
  // A lease being broken signals its holder, SIGIO by default, which would end the program
  // if another process opened the file in the moment it is held: SIGURG is ignored unless
  // handled, and nothing here handles it.
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return std::nullopt;
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
    return Holders::none;
  }
  if (errno == EAGAIN || errno == EBUSY) return Holders::some;
  return std::nullopt;
}

bool is_number(const char* name) {
  if (*name == '\0') return false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

// A small text file of /proc read whole (fdinfo, mountinfo, maps): empty on failure, with
// `denied` set when the host refused it.
std::string read_text(const std::string& path, bool& denied) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    denied = denied || errno == EACCES || errno == EPERM;
    return text;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) denied = denied || errno == EACCES || errno == EPERM;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The number after `key` at the start of a line of `text` (fdinfo's "mnt_id:", "ino:").
std::optional<unsigned long long> field(const std::string& text, const char* key) {
  const std::string wanted = std::string("\n") + key;
  const std::string lines = "\n" + text;
  const std::size_t at = lines.find(wanted);
  if (at == std::string::npos) return std::nullopt;
  const char* value = lines.c_str() + at + wanted.size();
  char* end = nullptr;
  const unsigned long long number = std::strtoull(value, &end, 10);
  if (end == value) return std::nullopt;
  return number;
}

// "major:minor" of the file system of each mount this process sees, by mount id.
std::map<unsigned long long, std::string> mount_devices() {
  std::map<unsigned long long, std::string> devices;
  bool denied = false;
  const std::string text = read_text("/proc/self/mountinfo", denied);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    unsigned long long id = 0, parent = 0;
    unsigned major = 0, minor = 0;
    if (std::sscanf(text.c_str() + start, "%llu %llu %u:%u", &id, &parent, &major, &minor) == 4) {
      devices[id] = std::to_string(major) + ":" + std::to_string(minor);
    }
    start = end + 1;
  }
  return devices;
}

// A line of /proc/<pid>/maps naming the file: its device (hex major:minor) and inode.
bool maps_name(const std::string& maps, const std::string& device, ino_t inode) {
  std::size_t start = 0;
  while (start < maps.size()) {
    std::size_t end = maps.find('\n', start);
    if (end == std::string::npos) end = maps.size();
    unsigned major = 0, minor = 0;
    unsigned long long node = 0;
    if (std::sscanf(maps.c_str() + start, "%*s %*s %*s %x:%x %llu", &major, &minor, &node) == 3 &&
        node == inode && std::to_string(major) + ":" + std::to_string(minor) == device) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

struct Target {
  unsigned long long mount = 0;
  std::string device;  // "major:minor"
  ino_t inode = 0;
  std::map<unsigned long long, std::string> devices;
};

bool fdinfo_names(const std::string& info, const Target& target) {
  const auto node = field(info, "ino:");
  const auto mount = field(info, "mnt_id:");
  if (!node || !mount || *node != target.inode) return false;
  if (*mount == target.mount) return true;
  auto it = target.devices.find(*mount);
  return it != target.devices.end() && it->second == target.device;
}

// One process: its open files, then its mappings.
Holders holders_in_process(const std::string& pid, const Target& target) {
  const std::string base = "/proc/" + pid;
  bool denied = false;
  DIR* fds = ::opendir((base + "/fdinfo").c_str());
  if (fds == nullptr) {
    if (errno == EACCES || errno == EPERM) return Holders::unknown;
    return Holders::none;  // gone meanwhile
  }
  bool found = false;
  while (const dirent* entry = ::readdir(fds)) {
    if (!is_number(entry->d_name)) continue;
    if (fdinfo_names(read_text(base + "/fdinfo/" + entry->d_name, denied), target)) {
      found = true;
      break;
    }
  }
  ::closedir(fds);
  if (found) return Holders::some;
  if (maps_name(read_text(base + "/maps", denied), target.device, target.inode)) {
    return Holders::some;
  }
  return denied ? Holders::unknown : Holders::none;
}

}  // namespace

Holders holders_in_proc(int fd, ino_t inode, std::chrono::milliseconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  bool denied = false;
  Target target;
  target.inode = inode;
  const auto mount = field(read_text("/proc/self/fdinfo/" + std::to_string(fd), denied), "mnt_id:");
  target.devices = mount_devices();
  if (!mount || target.devices.count(*mount) == 0) return Holders::unknown;
  target.mount = *mount;
  target.device = target.devices[*mount];

  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return Holders::unknown;
  const std::string self = std::to_string(::getpid());
  Holders answer = Holders::none;
  while (const dirent* entry = ::readdir(proc)) {
    if (!is_number(entry->d_name) || self == entry->d_name) continue;
    if (Clock::now() > deadline) {
      answer = Holders::unknown;
      break;
    }
    const Holders here = holders_in_process(entry->d_name, target);
    if (here == Holders::some) {
      answer = here;
      break;
    }
    if (here == Holders::unknown) answer = here;
  }
  ::closedir(proc);
  return answer;
}

Holders holders_of(int directory, const char* name, bool follow, dev_t device, ino_t inode,
                   const std::vector<int>& ours, std::chrono::milliseconds bound) {
  if (ours.size() > 1) return holders_in_proc(ours.front(), inode, bound);
  int fd = ours.empty() ? -1 : ours.front();
  if (fd < 0) {
    // O_NONBLOCK: a lease another holder keeps (a file server's) fails the open at once.
    fd = ::openat(directory, name,
                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
      if (errno == EWOULDBLOCK) return Holders::some;
      return errno == ENOENT ? Holders::none : Holders::unknown;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_dev != device || info.st_ino != inode ||
        !S_ISREG(info.st_mode)) {
      ::close(fd);
      return Holders::none;
    }
  }
  std::optional<Holders> answer = holders_by_lease(fd);
  if (!answer) answer = holders_in_proc(fd, inode, bound);
  if (ours.empty()) ::close(fd);
  return *answer;
}

}  // namespace campofix::platform
