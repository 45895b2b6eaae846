// Every file of a file system, by host path, with its bytes: two trees compare equal when a
// run wrote nothing, or when two runs left the same files behind.
#pragma once

#include <map>
#include <string>

#include "platform/files/file_system.h"

namespace campofix::test_support {

enum class Directories {
  left_out,  // only files count
  listed,    // each directory is an entry too ("d/" with no bytes), so an empty one shows
};

std::map<std::string, std::string> file_tree(platform::FileSystem& fs,
                                             Directories directories = Directories::left_out);

}  // namespace campofix::test_support
