// Files that live in memory, for tests and benchmarks: one over a byte string, and one of
// any size whose bytes are computed from their offset, so a 1 GB file costs no memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "viewer/seekable_file.h"

namespace campofix::viewer {

class MemoryFile final : public SeekableFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::int64_t seek(std::int64_t offset, SeekFrom from) override;
  std::int64_t read(char* buffer, std::int64_t count) override;

 private:
  std::string bytes_;
  std::int64_t offset_ = 0;
};

class GeneratedFile final : public SeekableFile {
 public:
  using ByteAt = std::function<char(std::int64_t offset)>;  // called for 0 <= offset < size
  GeneratedFile(std::int64_t size, ByteAt byte_at) : size_(size), byte_at_(std::move(byte_at)) {}
  std::int64_t seek(std::int64_t offset, SeekFrom from) override;
  std::int64_t read(char* buffer, std::int64_t count) override;

 private:
  std::int64_t size_;
  ByteAt byte_at_;
  std::int64_t offset_ = 0;
};

}  // namespace campofix::viewer
