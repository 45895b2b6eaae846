// The names a conversion works under, and their removal. The rebuilt table is made as
// kRebuildTable in the company directory, a mended or new memo file as kMendedMemo beside it;
// copies are written as kBackupPart in their directory and renamed into place. None matches *.DBF,
// so no scan lists them, and the base name is no valid alias. Like every program path they are
// found ignoring letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_system.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

inline constexpr std::string_view kRebuildTable = "~campofix-rebuild.tmp";
inline constexpr std::string_view kBackupPart = "~campofix-backup.tmp";
inline constexpr std::string_view kMendedMemo = "~campofix-memo.tmp";

// Removes what an interrupted run left in a company directory and its backup directory
// (host paths; either may be missing): the plain files under the work names in any letter
// case, as names. A link is never followed nor removed.
void remove_leftovers(platform::FileSystem& fs, const std::string& company_directory,
                      const std::string& backup_directory);

// The first name one conversion works under, in any letter case, that holds anything but a
// plain file (a link, a directory, a FIFO): such an entry is never written through nor
// removed, and the table is not converted. kMendedMemo is one of them only for a conversion
// that mends the memo file (`memo`). Only reads the disk (odd_entry).
std::optional<TakenName> taken_temporary_name(platform::FileSystem& fs,
                                              const CompanyDirectories& directories,
                                              bool memo = false);

// Removes, as names, the plain files under those names as spelled (leftovers of ours that
// appeared since the scan's start), so that the exclusive creates of a conversion find
// them free.
void remove_plain_temporaries(platform::FileSystem& fs, const std::string& company_directory,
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
