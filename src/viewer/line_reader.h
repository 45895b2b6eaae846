// Reading a file by lines without loading it: forwards one line at a time, backwards by a
// number of lines, both in chunks of 512 bytes. The handle's offset is the only state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/seekable_file.h"

namespace campofix::viewer {

// Only this pair ends a line; a lone CR or a lone LF is an ordinary byte of it.
inline constexpr std::string_view XFIMLINHA = "\r\n";
inline constexpr std::int64_t kChunkSize = 512;
inline constexpr int kMaxRewindPasses = 5;

// The line that starts at the handle's offset S. With a terminator in the `limit` bytes
// read there, gives the bytes before it and leaves the handle just past its LF; without
// one (a line longer than 510 bytes, an unended last line, the end of the file) gives the
// empty text and leaves the handle after the bytes read.
std::string FREADLINE(SeekableFile& HANDLE, std::int64_t limit = kChunkSize);

// Moves the handle back `count` lines from `position`, where the caller has just put it
// (a line start or the end of the file), and gives the start of the line found. Reads at
// most five chunks: with longer lines it moves back fewer lines than asked, and none when
// a line of more than 510 bytes lies just before `position` (unless that reaches the start
// of the file). Runs into the start of the file at offset 0. A count below 1 gives
// `position` back untouched.
std::int64_t REWIND(SeekableFile& HANDLE, std::int64_t count, std::int64_t position);

}  // namespace campofix::viewer
