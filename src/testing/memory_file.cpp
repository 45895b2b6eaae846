/*
 * Both files keep a position that seek moves through seek_target and read advances by the bytes it
 * delivered. They differ only in where the bytes come from: a stored string or a function of the
 * offset.
 */
#include "testing/memory_file.h"

#include <algorithm>
#include <cstring>

namespace campofix::viewer {

namespace {

// With size 10, offset 8 and count 5 this gives 2. A position at or past the end, or a count below
// 1, gives 0, so read then leaves the position alone.
std::int64_t count_available(std::int64_t offset, std::int64_t size, std::int64_t count) {
  if (count < 1 || offset >= size) return 0;
  return std::min(count, size - offset);
}

}  // namespace

std::int64_t MemoryFile::seek(std::int64_t offset, SeekFrom from) {
  offset_ = seek_target(offset_, static_cast<std::int64_t>(bytes_.size()), offset, from);
  return offset_;
}

std::int64_t MemoryFile::read(char* buffer, std::int64_t count) {
  const std::int64_t n = count_available(offset_, static_cast<std::int64_t>(bytes_.size()), count);
  std::memcpy(buffer, bytes_.data() + offset_, static_cast<std::size_t>(n));
  offset_ += n;
  return n;
}

std::int64_t GeneratedFile::seek(std::int64_t offset, SeekFrom from) {
  offset_ = seek_target(offset_, size_, offset, from);
  return offset_;
}

std::int64_t GeneratedFile::read(char* buffer, std::int64_t count) {
  const std::int64_t n = count_available(offset_, size_, count);
  for (std::int64_t i = 0; i < n; ++i) buffer[i] = byte_at_(offset_ + i);
  offset_ += n;
  return n;
}

}  // namespace campofix::viewer
