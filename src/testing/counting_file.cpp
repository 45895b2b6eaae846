/*
 * Counts calls as they are passed to the inner file; `largest` takes the size asked for, `bytes`
 * what the read returned.
 */
#include "testing/counting_file.h"

#include <algorithm>

namespace campofix::viewer {

std::int64_t CountingFile::seek(std::int64_t offset, SeekFrom from) {
  ++counts_.seeks;
  return inner_->seek(offset, from);
}

std::int64_t CountingFile::read(char* buffer, std::int64_t count) {
  ++counts_.reads;
  counts_.largest = std::max(counts_.largest, count);
  const std::int64_t n = inner_->read(buffer, count);
  counts_.bytes += n;
  return n;
}

}  // namespace campofix::viewer
