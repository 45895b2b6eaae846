// A table file the operator named on the command line, as the program takes it: the host
// directory that holds it and its name there. The directory is the operator's own choice of
// path and is kept as given (relative or absolute, ".." included); it becomes the root of the
// program paths of that table (program_path.h). Each host has its half of the rule, and of
// how a path is shown (posix_named_file.cpp, windows_named_file.cpp); nothing above the
// platform asks which.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace campofix::platform {

struct NamedFile {
  std::string directory;  // host path, "/" separated; "." when the argument names none
  std::string name;       // one component: no separator, neither "." nor ".."
  // The program path text of the directory: a root ("/" ended), to which names are joined.
  std::string program_directory() const;
};

// Errc::invalid for what names no file the program can reach by a name of its own: an empty
// argument, a NUL byte, no file name (a separator, "." or ".." at the end) or a name a
// program path cannot carry: on POSIX one holding "\"; on Windows a drive alone, a name
// holding ":", a wildcard or a control character, ending with "." or a blank, or a device
// name (CON, NUL, COM1...).
Result<NamedFile> named_file(std::string_view argument);

// A host or program path as the operator types one on this host, for the texts that show
// it: on Windows with "\" between all its parts (no Windows name holds "/"), elsewhere as it
// is (a POSIX name may hold "\").
std::string shown_path(std::string_view path);

}  // namespace campofix::platform
