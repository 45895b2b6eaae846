// The names the rebuild works under, and their removal. The rebuilt table is made as
// kRebuildTable in the company directory (the engine puts its memo beside it as
// kRebuildMemo); copies are written as kBackupPart in their directory and renamed into
// place. None matches *.DBF, so no scan lists them, and the base name is no
// valid alias, so the rebuild memo can never be the memo of a table the scan repairs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::repair {

inline constexpr std::string_view kRebuildTable = "~campofix-rebuild.tmp";
inline constexpr std::string_view kRebuildMemo = "~campofix-rebuild.dbt";
inline constexpr std::string_view kBackupPart = "~campofix-backup.tmp";

// Removes what an interrupted run left in a company directory and its backup directory
// (host paths; either may be missing). Only plain files go, as names; a link is never
// followed nor removed.
void remove_leftovers(platform::FileSystem& fs, const std::string& company_directory,
                      const std::string& backup_directory);

// Frees the temporary names of one conversion for exclusive creates: a plain file under one
// of them (a leftover of ours) is removed as a name. The first name held by anything else
// (a link, a directory, a FIFO) is left alone and returned as the run log shows it, VDIR +
// name, or VDIR + "ok\" + name in the backup directory; nullopt when all are free.
std::optional<std::string> free_temporary_names(platform::FileSystem& fs, const std::string& VDIR,
                                                const std::string& company_directory,
                                                const std::string& backup_directory);

// Removes the files it was told about when it goes out of scope, a ProgramExit unwinding
// through it included, unless released. Removal failures are ignored: the next run's
// remove_leftovers takes what stays.
class TemporaryFiles {
 public:
  explicit TemporaryFiles(platform::FileSystem& fs) : fs_(fs) {}
  ~TemporaryFiles();
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  // `name` inside the host directory `directory`, found ignoring letter case at removal.
  void add(std::string directory, std::string_view name);
  void remove_now();
  void release() { files_.clear(); }

 private:
  platform::FileSystem& fs_;
  std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace campofix::repair
