// The first 32 bytes of a table file, read in one place: the version, the record count, the
// header and record lengths and the code-page mark. Whatever reads a table's header (the
// open, the read back of a rebuild, the restore's comparison, the look at a table that did
// not open) takes its figures from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/status.h"

namespace campofix::platform {

inline constexpr std::size_t kFixedHeader = 32;
inline constexpr std::size_t kDescriptorSize = 32;
// Bytes 1-7, the date of the last change (year - 1900, month, day) and the record count,
// written in one piece over the header of a table that changed.
inline constexpr std::uint64_t kHeaderUpdateOffset = 1;
inline constexpr std::size_t kHeaderUpdateSize = 7;
// Bytes 12-31 hold no figure of dBASE III's: reserved, where later writers keep marks
// (byte 29, the code page, among them).
inline constexpr std::size_t kReservedOffset = 12;

struct HeaderStart {
  std::uint8_t version = 0;
  std::uint32_t count = 0;
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
  std::uint8_t code_page = 0;  // byte 29: the code page a writer marked the text with
};

// The figures of `bytes`, a file's first 32 bytes or more; nullopt when there are fewer.
std::optional<HeaderStart> parse_header_start(std::string_view bytes);

// Of the file at host path `path`, opened only for reading; Errc::corrupt when it is shorter
// than 32 bytes.
Result<HeaderStart> read_header_start(FileSystem& fs, const std::string& path);

// A dBASE III PLUS table's version byte: 0x03, or 0x83 with a memo file. Any other is
// another program's format (FoxPro 0x30, 0xF5, dBASE IV 0x8B, FoxBASE 0x02, ...).
bool dbase3_version(std::uint8_t version);

}  // namespace campofix::platform
