// Verified copy on the real disk: throughput and peak memory for a file of the given size.
// Usage: copy_verified_bench <directory> <megabytes>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/file_copy.h"
#include "platform/files/file_tools.h"
#include "platform/files/posix_file_system.h"

using campofix::platform::OpenMode;
using campofix::platform::PosixFileSystem;

// Writes a patterned source file, then times one verified copy of it and reports the result. The
// source is filled in its own scope, so its handle is gone before the copy starts. Both files are
// removed after the report even if the copy failed, but a failure while filling the source returns
// earlier and leaves it behind.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <directory> <megabytes>\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  // Text that is not a number parses as 0, giving an empty source.
  const std::uint64_t megabytes = std::strtoull(argv[2], nullptr, 10);
  PosixFileSystem fs;
  const std::string from = directory + "/source.dbf";
  const std::string to = directory + "/copy.dbf";
  {
    auto file = fs.open(from, OpenMode::create);
    if (!file) return 1;
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31 + 7);
    for (std::uint64_t i = 0; i < megabytes; ++i) {
      // Neighbouring chunks differ in their first byte, the index modulo 256: chunk 257 starts
      // with 1.
      chunk[0] = static_cast<char>(i);
      if (!file.value()->write_at(i << 20, chunk.data(), chunk.size())) return 1;
    }
    // Synced before the clock starts, so the source's pending writes are not charged to the copy.
    if (!file.value()->sync()) return 1;
  }
  auto start = std::chrono::steady_clock::now();
  const auto status = campofix::platform::copy_verified(fs, from, to);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  // The peak is for the whole process, the 1 MiB fill buffer included.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("copy_verified %llu MiB: %.3f s, %.0f MiB/s, peak RSS %ld KiB, %s\n",
              static_cast<unsigned long long>(megabytes), seconds,
              static_cast<double>(megabytes) / seconds, usage.ru_maxrss,
              status ? std::string(campofix::platform::copy_method_name(status.value())).c_str()
                     : "FAILED");
  (void)fs.remove(from);
  (void)fs.remove(to);
  return status ? 0 : 1;
}
