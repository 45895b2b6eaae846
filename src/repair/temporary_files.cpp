/*
 * Clears and checks the fixed names a conversion works under in the company directory and its
 * backup directory. One name table drives the removal of leftovers, the search for a taken name
 * and the clearing of plain files before a create, while TemporaryFiles keeps a list of its own
 * and removes those names when destroyed. A removal that fails is ignored here.
 */
#include "repair/temporary_files.h"

#include <vector>

#include "platform/files/program_path.h"

namespace campofix::repair {
namespace {

struct WorkName {
  bool in_backup;
  std::string_view name;
};
// kBackupPart stands twice because it is looked for in both directories.
constexpr WorkName kWorkNames[] = {
    {true, kBackupPart}, {false, kBackupPart}, {false, kRebuildTable}, {false, kMendedMemo}};

// Every letter-case variant of the name goes.
void remove_named(platform::FileSystem& fs, const std::string& directory, std::string_view name) {
  for (const std::string& found :
       platform::names_ignoring_case(fs, directory, name, platform::Entries::plain_files)) {
    (void)fs.remove(platform::host_child(directory, found));
  }
}

// The entries of `directory` under the work names of that directory, in any letter case,
// found by one listing (a company directory may hold thousands of names).
std::vector<platform::DirEntry> work_entries(platform::FileSystem& fs, const std::string& directory,
                                             bool in_backup) {
  std::vector<platform::DirEntry> found;
  auto entries = fs.list(directory);
  // A directory that cannot be listed counts as one without leftovers.
  if (!entries) return found;
  for (platform::DirEntry& entry : entries.value()) {
    for (const WorkName& n : kWorkNames) {
      if (n.in_backup == in_backup && platform::equal_ignoring_case(entry.name, n.name)) {
        // The entry is moved from here, so the break must follow: another comparison would read an
        // emptied name.
        found.push_back(std::move(entry));
        break;
      }
    }
  }
  return found;
}

}  // namespace

void remove_leftovers(platform::FileSystem& fs, const std::string& company_directory,
                      const std::string& backup_directory) {
  for (const bool in_backup : {false, true}) {
    const std::string& directory = in_backup ? backup_directory : company_directory;
    for (const platform::DirEntry& entry : work_entries(fs, directory, in_backup)) {
      // A link or directory under a work name stays where it is; only plain files go.
      if (entry.kind == platform::FileKind::file) {
        (void)fs.remove(platform::host_child(directory, entry.name));
      }
    }
  }
}

std::optional<TakenName> taken_temporary_name(platform::FileSystem& fs,
                                              const CompanyDirectories& directories, bool memo) {
  for (const WorkName& n : kWorkNames) {
    // What lies under the mended memo's name refuses a table only when its memo is to be mended.
    if (n.name == kMendedMemo && !memo) continue;
    if (auto taken = odd_entry(fs, directories, n.in_backup, n.name)) return taken;
  }
  return std::nullopt;
}

void remove_plain_temporaries(platform::FileSystem& fs, const std::string& company_directory,
                              const std::string& backup_directory) {
  // Looks up the exact spelling only, unlike remove_leftovers; a link is not followed, so it shows
  // as a link and stays.
  for (const WorkName& n : kWorkNames) {
    const std::string path = platform::host_child(
        n.in_backup ? backup_directory : company_directory, std::string(n.name));
    auto entry = fs.info(path, platform::Links::not_followed);
    // Should removing it fail, the exclusive create that follows says so.
    if (entry && entry.value().kind == platform::FileKind::file) (void)fs.remove(path);
  }
}

TemporaryFiles::~TemporaryFiles() { remove_now(); }

void TemporaryFiles::add(std::string directory, std::string_view name) {
  files_.emplace_back(std::move(directory), std::string(name));
}

// Clearing the list lets the destructor run after an explicit call without removing the same names
// again.
void TemporaryFiles::remove_now() {
  for (const auto& [directory, name] : files_) remove_named(fs_, directory, name);
  files_.clear();
}

}  // namespace campofix::repair
