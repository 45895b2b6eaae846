// REWIND looks at the chunk that ends 2 bytes before the position: those 2 bytes are taken
// to be the terminator of the line just before it. Each terminator found in the chunk, from
// its end backwards, moves the result back by one line; the chunk is cut as the handle
// moves, so it always ends where the handle stands.
#include "viewer/line_reader.h"

#include <array>

namespace campofix::viewer {

namespace {

constexpr std::int64_t kTerminatorSize = static_cast<std::int64_t>(XFIMLINHA.size());

}  // namespace

std::string FREADLINE(SeekableFile& HANDLE, std::int64_t limit) {
  const std::int64_t start = HANDLE.seek(0, SeekFrom::current);
  std::string chunk(static_cast<std::size_t>(limit > 0 ? limit : 0), '\0');
  const std::int64_t n = HANDLE.read(chunk.data(), limit);
  chunk.resize(static_cast<std::size_t>(n));
  const std::size_t k = chunk.find(XFIMLINHA);
  if (k == std::string::npos) return {};
  HANDLE.seek(start + static_cast<std::int64_t>(k) + kTerminatorSize, SeekFrom::start);
  chunk.resize(k);
  return chunk;
}

std::int64_t REWIND(SeekableFile& HANDLE, std::int64_t count, std::int64_t position) {
  std::array<char, kChunkSize> buffer{};
  int passes = 0;
  while (count > 0) {
    if (++passes > kMaxRewindPasses) break;
    std::int64_t length = 0;
    bool reached_file_start = false;
    if (position >= kChunkSize + kTerminatorSize) {
      HANDLE.seek(-(kChunkSize + kTerminatorSize), SeekFrom::current);
      length = HANDLE.read(buffer.data(), kChunkSize);
    } else {
      HANDLE.seek(-position, SeekFrom::current);
      length = HANDLE.read(buffer.data(), position - kTerminatorSize);
      reached_file_start =
          std::string_view(buffer.data(), static_cast<std::size_t>(length)).find(XFIMLINHA) ==
          std::string_view::npos;
    }
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(length));

    while (count > 0) {
      const std::size_t t = chunk.rfind(XFIMLINHA);
      if (t == std::string_view::npos) break;
      position = HANDLE.seek(-static_cast<std::int64_t>(chunk.size() - t), SeekFrom::current);
      chunk = chunk.substr(0, t);
      --count;
    }

    if (reached_file_start) return HANDLE.seek(0, SeekFrom::start);
    position = HANDLE.seek(kTerminatorSize, SeekFrom::current);
  }
  return position;
}

}  // namespace campofix::viewer
