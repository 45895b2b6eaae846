// The plain copy every file system can make, and the names of the ways a copy is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files/file_system.h"

namespace campofix::platform {

// Reads `from` from its start in large chunks and writes each at the same offset of `to`,
// asking the disk to start writing behind it; nothing is synced. The bytes copied go to
// `meter` (may be null) after each chunk.
Status copy_by_reading(File& from, File& to, Meter* meter);

// Reads until `count` bytes are in `buffer` or the file ends; the bytes read.
Result<std::size_t> read_full(File& file, std::uint64_t offset, char* buffer, std::size_t count);

// "clone", "kernel" or "read/write", as the manual page names them.
std::string_view copy_method_name(CopyMethod method);

}  // namespace campofix::platform
