// Tables named by path on the command line (--check, --repair --yes, --restore PATH...):
// each directory that holds one is a company of its own, its VDIR the directory as the
// operator wrote it (a root of program paths, named_file.h), and its tables the ones named
// there, in place of a listing. A path is refused before any look when it names no file,
// nothing, a link, what is not a plain file, or a file that is not *.DBF: the same tables a
// company's listing leaves out; and a table in a directory named ok (as the file system names
// it, whatever the path's spelling), a backup copy: the way back from a repair is never
// itself repaired.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/table/table_engine.h"
#include "repair/company_tables.h"

namespace campofix::driver {

enum class NamedRefusal { not_a_name, missing, link, not_plain_file, not_table, backup_copy };

struct RefusedPath {
  std::string path;  // as given
  NamedRefusal why = NamedRefusal::missing;
};

struct NamedDirectory {
  std::string VDIR;            // the directory as given, "/" ended
  std::string host;            // its host path
  repair::NamedChoice choice;  // the names given there; whether it is the working directory
};

struct NamedTables {
  std::vector<NamedDirectory> directories;  // in the order first named
  std::vector<RefusedPath> refused;         // in the order given
};

// Looks at each path once (links not followed); reads only. A directory that is the working
// directory, by whatever path, is told so (its lock is the run's).
NamedTables sort_named_tables(platform::FileSystem& fs, const std::vector<std::string>& paths);

// Entering a named directory: VDIR becomes the engine's default directory and no other
// directory is searched (a directory's name may hold the search path's separators).
void enter_named_directory(platform::TableEngine& tables, const NamedDirectory& directory);

// ": " + why + ", recusada", after the path as given (stdout).
std::string refused_line(const RefusedPath& refused);
// The run-log line of --repair.
std::string refused_log_line(const RefusedPath& refused);
// The JSON word of the refusal.
std::string_view refusal_word(NamedRefusal why);

}  // namespace campofix::driver
