// What the in-use probe costs a table open: locked opens of one small table, each with its
// flock, its record lock and the look through /proc for other processes holding the file,
// against plain shared opens of the same file. Prints the processes and descriptors the
// probe went through.
// Usage: locked_open_bench <directory> <opens>
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/file_tools.h"
#include "platform/files/posix_file_system.h"

namespace {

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

double seconds_for(campofix::platform::FileSystem& fs, const std::string& path, OpenMode mode,
                   int opens) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < opens; ++i) {
    if (!fs.open(path, mode)) std::exit(1);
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
  const double locked = seconds_for(fs, path, OpenMode::read_write_locked, opens);
  const double shared = seconds_for(fs, path, OpenMode::read_shared, opens);
  std::printf("locked open %.3f ms, shared open %.3f ms (%d opens; %d processes, %d descriptors)\n",
              locked * 1000 / opens, shared * 1000 / opens, opens, processes, descriptors);
  return 0;
}
