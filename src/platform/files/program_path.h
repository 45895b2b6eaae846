// Program paths: built with "\" as the separator (".\firma7\OK\CLIENTES.DBF") and resolved
// on the host one component at a time, ignoring letter case (an exact match first).
//
// A program path starts at the working directory, or at a root: the host directory of a
// table the operator named on the command line (named_file.h), taken as the operator gave
// it, "..", absolute or not. As text a root is the part up to the last "/": the program's own
// paths and the names a listing gives never hold one, so only such a table's paths have a
// root ("/srv/dados/ok\CLIENTES.DBF" is CLIENTES.DBF in ok under /srv/dados).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::platform {

inline constexpr char kProgramSeparator = '\\';

// A program path as text: `directory` + "\" + `name`, with no second "\" when `directory`
// (or the "/" of its root) already ends it. An empty directory gives the name alone; an
// empty name gives the directory ended by "\" (".\firma7" gives ".\firma7\").
std::string join_program_path(std::string_view directory, std::string_view name);

// A program path split into components. A component added with `child` is opaque: a
// name that came from a directory listing is never split at "\" or "/" again.
class ProgramPath {
 public:
  ProgramPath() = default;
  // The root up to the last "/", the rest split at "\"; "." and "" dropped.
  static ProgramPath parse(std::string_view text);
  ProgramPath child(std::string name) const;  // one opaque component
  ProgramPath parent() const;                 // the root stays
  const std::vector<std::string>& components() const { return components_; }
  bool empty() const { return components_.empty(); }
  const std::string& last() const { return components_.back(); }
  // The host directory it starts at, ended by "/"; "" for the working directory.
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::vector<std::string> components_;
};

// The host path the program path names: each component that exists is replaced by its
// name on disk (a held directory's as held first, FileSystem::held_name, then the exact
// match, then ignoring letter case); the first component that
// does not exist and all after it are kept as given, so a file can be created there.
// The walk starts at the root (its host path as given), else at "."; so the empty path is
// the root or ".". A component that is ".." or holds "/" is refused (Errc::invalid): only
// the operator's own root may climb.
Result<std::string> resolve_path(FileSystem& fs, const ProgramPath& path);

// Host path of `name` inside the host directory `directory`, for names taken from a listing.
std::string host_child(const std::string& directory, const std::string& name);

// Letter case ignored for ASCII letters only: names are code page 850 bytes.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// Which entries a lookup ignoring letter case looks at.
enum class Entries { any, plain_files };

// The names of the entries of the host directory `directory` equal to `name` ignoring
// letter case: the exact spelling first when it is among them, then the others in byte
// order. The one rule by which a program path finds its names on disk, and by which the
// repair finds a table's memo file, its backup copy and its own temporary files. A
// directory that cannot be listed has none.
std::vector<std::string> names_ignoring_case(FileSystem& fs, const std::string& directory,
                                             std::string_view name, Entries which);

// The first of names_ignoring_case; when the exact spelling is there it is taken without
// listing the directory.
std::optional<std::string> find_ignoring_case(FileSystem& fs, const std::string& directory,
                                              std::string_view name, Entries which);

}  // namespace campofix::platform
