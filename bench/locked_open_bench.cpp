// What the in-use probes cost: locked opens of one small table, each with its flock and
// its record lock, plain shared opens of the same file, and the look for other processes
// holding it open (open_elsewhere, made only for a table to be converted) with the table
// open as a run has it: by a lease, and by the look through /proc that is asked where no
// lease can be taken. Prints the processes and descriptors that look went through.
// Usage: locked_open_bench <directory> <opens>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/file_tools.h"
#include "platform/files/open_elsewhere.h"
#include "platform/files/posix_file_system.h"

namespace {

using campofix::platform::Holders;
using campofix::platform::OpenMode;

int count_entries(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return 0;
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

template <class Step>
double seconds_for(int times, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) {
    if (!step()) std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: locked_open_bench <directory> <opens>\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/T.DBF";
  const int opens = std::atoi(argv[2]);
  campofix::platform::PosixFileSystem fs;
  if (!campofix::platform::write_whole(fs, path, std::string(4096, ' '))) return 1;
  int processes = 0;
  int descriptors = 0;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    ++processes;
    descriptors += count_entries(std::string("/proc/") + entry->d_name + "/fd");
  }
  if (proc != nullptr) ::closedir(proc);
  const auto opened = [&](OpenMode mode) {
    return [&fs, &path, mode] { return bool(fs.open(path, mode)); };
  };
  const double locked = seconds_for(opens, opened(OpenMode::read_write_locked));
  const double shared = seconds_for(opens, opened(OpenMode::read_shared));
  double leased = 0;
  {
    auto table = fs.open(path, OpenMode::read_locked);
    if (!table) return 1;
    leased = seconds_for(opens, [&] { return fs.open_elsewhere(path) == Holders::none; });
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 1;
  const int fd = ::open(path.c_str(), O_RDONLY);
  Holders seen = Holders::none;
  const double in_proc = seconds_for(opens, [&] {
    seen = campofix::platform::holders_in_proc(fd, info.st_ino, std::chrono::seconds(10));
    return seen != Holders::some;
  });
  ::close(fd);
  std::printf(
      "locked open %.3f ms, shared open %.3f ms, look for other holders by lease %.3f ms, "
      "through /proc %.3f ms (%s) (%d each; %d processes, %d descriptors)\n",
      locked * 1000 / opens, shared * 1000 / opens, leased * 1000 / opens, in_proc * 1000 / opens,
      seen == Holders::none ? "none" : "cannot tell of some", opens, processes, descriptors);
  return 0;
}
