// A file that passes every call on to another and counts what it served, so tests and
// benchmarks can hold the viewer to its bound on reading. The counts live with the
// caller, so they outlive the file when its owner closes it.
#pragma once

#include <cstdint>
#include <memory>

#include "viewer/seekable_file.h"

namespace campofix::viewer {

struct ReadCounts {
  std::int64_t reads = 0;    // read calls
  std::int64_t bytes = 0;    // bytes those calls gave back
  std::int64_t seeks = 0;    // seek calls
  std::int64_t largest = 0;  // the largest count one read asked for
  bool closed = false;       // the file has been closed (destroyed)
};

class CountingFile final : public SeekableFile {
 public:
  CountingFile(std::unique_ptr<SeekableFile> inner, ReadCounts& counts)
      : inner_(std::move(inner)), counts_(counts) {}
  ~CountingFile() override { counts_.closed = true; }
  CountingFile(const CountingFile&) = delete;
  CountingFile& operator=(const CountingFile&) = delete;

  std::int64_t seek(std::int64_t offset, SeekFrom from) override;
  std::int64_t read(char* buffer, std::int64_t count) override;

 private:
  std::unique_ptr<SeekableFile> inner_;
  ReadCounts& counts_;
};

}  // namespace campofix::viewer
