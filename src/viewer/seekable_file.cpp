/*
 * Gives a file with positional reads a moving offset. seek_target does the arithmetic; RealFile
 * keeps the offset and advances it by the bytes a read returns. Failures in seek and read show as
 * no movement or no bytes, while open passes on a status.
 */
#include "viewer/seekable_file.h"

#include <utility>

namespace campofix::viewer {

std::int64_t seek_target(std::int64_t current, std::int64_t size, std::int64_t offset,
                         SeekFrom from) {
  std::int64_t base = 0;
  switch (from) {
    case SeekFrom::start:
      base = 0;
      break;
    case SeekFrom::current:
      base = current;
      break;
    case SeekFrom::end:
      // With the size unknown there is no base to count from, so the offset stays.
      if (size < 0) return current;
      base = size;
      break;
  }
  const std::int64_t target = base + offset;
  // A target before the start is refused, not cut to 0: from 3, moving by -5 stays at 3. A target
  // past the end is accepted.
  return target < 0 ? current : target;
}

platform::Result<std::unique_ptr<SeekableFile>> RealFile::open(platform::FileSystem& fs,
                                                               const std::string& host_path) {
  auto file = fs.open(host_path, platform::OpenMode::read_shared);
  if (!file) return file.status();
  return std::unique_ptr<SeekableFile>(std::make_unique<RealFile>(std::move(file).value()));
}

std::int64_t RealFile::seek(std::int64_t offset, SeekFrom from) {
  std::int64_t size = -1;
  if (from == SeekFrom::end) {
    auto known = file_->size();
    if (known) size = static_cast<std::int64_t>(known.value());
  }
  offset_ = seek_target(offset_, size, offset, from);
  return offset_;
}

std::int64_t RealFile::read(char* buffer, std::int64_t count) {
  // REWIND asks for position - 2 bytes, which is -2 at offset 0; cast to an unsigned size that
  // would be huge.
  if (count < 1) return 0;
  auto got =
      file_->read_at(static_cast<std::uint64_t>(offset_), buffer, static_cast<std::size_t>(count));
  // A failed read counts as reading nothing, as the end of the data.
  if (!got) return 0;
  const auto n = static_cast<std::int64_t>(got.value());
  offset_ += n;
  return n;
}

}  // namespace campofix::viewer
