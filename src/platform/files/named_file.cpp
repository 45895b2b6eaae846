/*
 * Makes a directory text a root: "." becomes "./", while "/" stays as it is.
 */
#include "platform/files/named_file.h"

namespace campofix::platform {

std::string NamedFile::program_directory() const {
  return directory.ends_with('/') ? directory : directory + "/";
}

}  // namespace campofix::platform
