// The paths the repair builds. Program paths ("\" separated) are what the run log shows
// and what the table engine is given; host paths are what FileSystem takes. The backup
// directory is VDIR + "ok" (found ignoring letter case); VDIR ends with "\".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::repair {

inline constexpr std::string_view kBackupDirectory = "ok";
// The backup directory as the line of a failed copy spells it.
inline constexpr std::string_view kCheckedBackupDirectory = "OK";
inline constexpr std::string_view kTablePattern = "*.DBF";

// The program paths the run log shows: VDIR + "ok" (the directory made), XNOVARQ =
// VDIR + "ok\" + name (the backup copy), and VDIR + "OK\" + name (the copy checked).
std::string backup_directory_path(const std::string& VDIR);
std::string backup_copy_path(const std::string& VDIR, const std::string& name);
std::string backup_check_path(const std::string& VDIR, const std::string& name);

// Host path of the company directory VDIR; nullopt when it cannot name one.
std::optional<std::string> company_host_path(platform::FileSystem& fs, const std::string& VDIR);
// Host path of VDIR + "ok": the directory on disk when one exists in any letter case,
// else the path at which to make it.
std::optional<std::string> backup_host_path(platform::FileSystem& fs, const std::string& VDIR);

// An entry of a company directory or of its backup directory.
struct TakenName {
  bool in_backup = false;  // in the backup directory, else in the company directory
  std::string name;        // as on disk
  std::string host;        // its host path
  platform::FileKind kind = platform::FileKind::none;
};

// What stands at a company directory's name when the run comes to it.
enum class CompanyPlace {
  held,       // a directory, held for the run
  missing,    // nothing, or no directory: a company without tables
  link,       // a link, which is followed only where the operator typed the path
  no_access,  // it could not be held (a directory above it may not be searched)
};

// A company's directories, resolved and held once per company by the scan and handed to
// each rebuild: VDIR as the program shows it and the host paths it names. While this lives
// the company directory, and its backup directory once that is one, are held
// (FileSystem::hold_directory): every later call below them reaches the directories held
// here, whatever is put at their names meanwhile, and follows no link.
struct CompanyDirectories {
  std::string VDIR;                    // ends with "\"
  std::string host;                    // company_host_path(VDIR), held or not; "" for none
  std::optional<std::string> company;  // `host`, once held; else none
  std::optional<std::string> backup;   // backup_host_path(VDIR), when company is held
  CompanyPlace place = CompanyPlace::missing;
  std::unique_ptr<platform::Hold> company_hold;
  std::unique_ptr<platform::Hold> backup_hold;  // while the backup directory is one
  // Every entry of both that is no plain file (a link, a directory, a FIFO), as listed
  // once for the company: the other letter-case spellings of the names a conversion works
  // under are sought among them, so that a look at a table lists no directory of
  // thousands of names again.
  std::vector<TakenName> odd_entries;
  // The plain files of the company directory whose name another one there has in another
  // letter case (T.DBF and t.dbf): a program path cannot tell them apart.
  std::vector<std::string> spelled_twice;
};
// The company directory of VDIR is held without following a link, unless VDIR is the
// operator's own path (a table named by path: a root), taken as typed.
CompanyDirectories resolve_company(platform::FileSystem& fs, const std::string& VDIR);
// Holds the backup directory (made since, or there from the start); false when it is no
// directory of the company's own (a link, a file) or cannot be held.
bool hold_backup(platform::FileSystem& fs, CompanyDirectories& directories);

// The entry of `name` in the company directory (or its backup directory) when it is no
// plain file: the exact spelling looked at now, another spelling among the odd entries
// (and looked at again, in case it went since).
std::optional<TakenName> odd_entry(platform::FileSystem& fs, const CompanyDirectories& directories,
                                   bool in_backup, std::string_view name);

}  // namespace campofix::repair
