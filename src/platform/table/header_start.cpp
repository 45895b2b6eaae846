/*
 * Decodes the fixed start of a table header from bytes in memory, and fetches those bytes from
 * disk for a caller that has only a path. The path version passes on whatever it could read, so
 * the length check in the in-memory parser decides for both.
 */
#include "platform/table/header_start.h"

namespace campofix::platform {
namespace {

std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    // Goes from the highest byte down: 41 00 (hex) gives 0x0041, 65. The cast keeps bytes of 0x80
    // and up from sign-extending.
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

}  // namespace

std::optional<HeaderStart> parse_header_start(std::string_view bytes) {
  if (bytes.size() < kFixedHeader) return std::nullopt;
  HeaderStart start;
  start.version = static_cast<std::uint8_t>(bytes[0]);
  start.count = little_endian(bytes, 4, 4);
  start.header_length = little_endian(bytes, 8, 2);
  start.record_length = little_endian(bytes, 10, 2);
  start.code_page = static_cast<std::uint8_t>(bytes[29]);
  return start;
}

Result<HeaderStart> read_header_start(FileSystem& fs, const std::string& path) {
  auto file = fs.open(path, OpenMode::read_shared);
  if (!file) return file.status();
  std::string bytes(kFixedHeader, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto got = file.value()->read_at(done, bytes.data() + done, bytes.size() - done);
    if (!got) return got.status();
    // A read may give fewer bytes than asked, so the loop goes on; zero means the end of the file.
    if (got.value() == 0) break;
    done += got.value();
  }
  const std::optional<HeaderStart> start = parse_header_start(bytes.substr(0, done));
  if (!start) return Status(Errc::corrupt);
  return *start;
}

bool dbase3_version(std::uint8_t version) { return version == 0x03 || version == 0x83; }

}  // namespace campofix::platform
