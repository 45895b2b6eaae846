// Operations built on FileSystem that several rooms need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::platform {

// Names of the plain files of `directory` (host path) matching `pattern` ("*" and "?",
// letter case ignored); no directories, no hidden names (leading "."), sorted ignoring
// letter case. A missing directory gives an empty list.
std::vector<std::string> list_matching(FileSystem& fs, const std::string& directory,
                                       std::string_view pattern);

bool wildcard_match(std::string_view pattern, std::string_view name);  // case ignored

// Copies `from` to `to` (host paths; `to` created or replaced), flushes it and its
// directory to disk, and reads both back to check they are equal. On any failure the
// partial copy is removed and the failure returned.
Status copy_verified(FileSystem& fs, const std::string& from, const std::string& to);

// True when the files at host paths `a` and `b` hold the same bytes, read in fixed chunks.
Result<bool> same_bytes(FileSystem& fs, const std::string& a, const std::string& b);

// Whole-file helpers for small files (logs, tests).
Result<std::string> read_whole(FileSystem& fs, const std::string& path);
Status write_whole(FileSystem& fs, const std::string& path, std::string_view bytes);

}  // namespace campofix::platform
