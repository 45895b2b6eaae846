/*
 * Sorts paths given by the operator into directories with their tables, or into refusals with a
 * reason. A path is split into directory and name, checked for a backup directory, then looked up
 * on the file system, and the first check that fails decides the reason. What passes is grouped by
 * directory, and enter_named_directory later points the table engine at one such group. The
 * remaining functions word a refusal for stdout, for the run log and for the JSON.
 */
#include "driver/named_tables.h"

#include <algorithm>

#include "driver/named_texts.h"
#include "platform/files/file_tools.h"
#include "platform/files/named_file.h"
#include "platform/files/program_path.h"
#include "repair/repair_paths.h"
#include "repair/repair_texts.h"

namespace campofix::driver {
namespace {

// Gives nullopt when the path may be used. The kind is judged before the name, so a directory
// called X.DBF is not_plain_file and not a table. A lookup that yields no entry counts as missing.
std::optional<NamedRefusal> refusal_of(platform::FileSystem& fs, const std::string& host,
                                       const std::string& name) {
  auto entry = fs.info(host, platform::Links::not_followed);
  if (!entry) return NamedRefusal::missing;
  switch (entry.value().kind) {
    case platform::FileKind::none:
      return NamedRefusal::missing;
    case platform::FileKind::link:
      return NamedRefusal::link;
    case platform::FileKind::directory:
    case platform::FileKind::other:
      return NamedRefusal::not_plain_file;
    case platform::FileKind::file:
      break;
  }
  if (!platform::wildcard_match(repair::kTablePattern, name)) return NamedRefusal::not_table;
  return std::nullopt;
}

// Links are followed on both sides, so a link to the working directory matches it too. If either
// lookup fails the answer is false.
bool is_working_directory(platform::FileSystem& fs, const std::string& directory) {
  auto here = fs.info(".", platform::Links::follow);
  auto there = fs.info(directory, platform::Links::follow);
  return here && there && platform::same_file(here.value(), there.value());
}

// The directory is a backup directory: its name as the file system gives it (every link,
// "." and ".." resolved: "ok/.", a link to ok) or as typed is the backup directory's, in any
// letter case.
bool in_backup_directory(platform::FileSystem& fs, const std::string& directory) {
  // A colon ends a prefix just as a slash does: "firma1/ok" and "C:ok" both leave "ok". With
  // neither, the whole text is the name.
  const std::size_t slash = directory.find_last_of("/:");
  const std::string_view typed =
      std::string_view(directory).substr(slash == std::string::npos ? 0 : slash + 1);
  const auto stored = fs.stored_name(directory);
  // Either name is enough: the typed one still decides when the file system gives no stored name.
  return platform::equal_ignoring_case(typed, repair::kBackupDirectory) ||
         (stored && platform::equal_ignoring_case(stored.value(), repair::kBackupDirectory));
}

}  // namespace

NamedTables sort_named_tables(platform::FileSystem& fs, const std::vector<std::string>& paths) {
  NamedTables sorted;
  for (const std::string& path : paths) {
    auto file = platform::named_file(path);
    if (!file) {
      sorted.refused.push_back({path, NamedRefusal::not_a_name});
      continue;
    }
    const platform::NamedFile& named = file.value();
    // Asked before refusal_of, so a path inside a backup directory is reported as backup_copy even
    // when the file is missing or is a link.
    if (in_backup_directory(fs, named.directory)) {
      sorted.refused.push_back({path, NamedRefusal::backup_copy});
      continue;
    }
    if (auto why = refusal_of(fs, platform::host_child(named.directory, named.name), named.name)) {
      sorted.refused.push_back({path, *why});
      continue;
    }
    const std::string VDIR = named.program_directory();
    // A linear search over a vector keeps the directories in the order first named, which a sorted
    // map would lose.
    auto directory = std::find_if(sorted.directories.begin(), sorted.directories.end(),
                                  [&](const NamedDirectory& d) { return d.VDIR == VDIR; });
    if (directory == sorted.directories.end()) {
      // The insertion may move the vector's elements, so the iterator is taken afresh from insert.
      // The working directory test then runs once per entry, not once per table.
      directory = sorted.directories.insert(sorted.directories.end(),
                                            NamedDirectory{VDIR, named.directory, {}});
      directory->choice.held_by_run = is_working_directory(fs, named.directory);
    }
    std::vector<std::string>& tables = directory->choice.tables;
    // A name repeated in one directory is kept once, so its table is not worked twice. The
    // comparison is exact, letter case included. Refused paths are not merged this way: each is
    // listed as often as it was given.
    if (std::find(tables.begin(), tables.end(), named.name) == tables.end()) {
      tables.push_back(named.name);
    }
  }
  return sorted;
}

void enter_named_directory(platform::TableEngine& tables, const NamedDirectory& directory) {
  tables.set_default_directory(directory.VDIR);
  tables.set_search_path("");
}

// A new NamedRefusal needs a case here, in refused_log_line and in refusal_word; without one,
// `why` would stay empty and the line would give no reason.
std::string refused_line(const RefusedPath& refused) {
  std::string_view why;
  switch (refused.why) {
    case NamedRefusal::not_a_name:
      why = named_texts::kNotAName;
      break;
    case NamedRefusal::missing:
      why = named_texts::kNamedMissing;
      break;
    case NamedRefusal::link:
      why = named_texts::kNamedLink;
      break;
    case NamedRefusal::not_plain_file:
      why = named_texts::kNamedNotFile;
      break;
    case NamedRefusal::not_table:
      why = named_texts::kNamedNotTable;
      break;
    case NamedRefusal::backup_copy:
      why = named_texts::kNamedBackupCopy;
      break;
  }
  return refused.path + ": " + std::string(why) + std::string(named_texts::kRefused);
}

// The log's phrases carry their own leading space and closing comma, so the path is joined to them
// with nothing between: " Arquivo " + path + " \x82 um link," and then kNotConverted.
std::string refused_log_line(const RefusedPath& refused) {
  std::string_view why;
  switch (refused.why) {
    case NamedRefusal::not_a_name:
      why = named_texts::kLogNotAName;
      break;
    case NamedRefusal::missing:
      why = named_texts::kLogMissing;
      break;
    case NamedRefusal::link:
      why = named_texts::kLogLink;
      break;
    case NamedRefusal::not_plain_file:
      why = named_texts::kLogNotFile;
      break;
    case NamedRefusal::not_table:
      why = named_texts::kLogNotTable;
      break;
    case NamedRefusal::backup_copy:
      why = named_texts::kLogBackupCopy;
      break;
  }
  return std::string(named_texts::kNamedLogLead) + refused.path + std::string(why) +
         std::string(repair::texts::kNotConverted);
}

// The views point at string literals, so they stay valid however long the caller keeps them.
std::string_view refusal_word(NamedRefusal why) {
  switch (why) {
    case NamedRefusal::not_a_name:
      return "not_a_name";
    case NamedRefusal::missing:
      return "missing";
    case NamedRefusal::link:
      return "link";
    case NamedRefusal::not_plain_file:
      return "not_plain_file";
    case NamedRefusal::not_table:
      return "not_table";
    case NamedRefusal::backup_copy:
      return "backup_copy";
  }
  // Reached only by a value outside the enumerators; every named reason has returned above.
  return "missing";
}

}  // namespace campofix::driver
