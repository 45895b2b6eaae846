#include "repair/temporary_files.h"

#include "platform/files/program_path.h"

namespace campofix::repair {
namespace {

// Every letter-case variant of the name goes.
void remove_named(platform::FileSystem& fs, const std::string& directory, std::string_view name) {
  for (const std::string& found :
       platform::names_ignoring_case(fs, directory, name, platform::Entries::plain_files)) {
    (void)fs.remove(platform::host_child(directory, found));
  }
}

}  // namespace

void remove_leftovers(platform::FileSystem& fs, const std::string& company_directory,
                      const std::string& backup_directory) {
  remove_named(fs, company_directory, kRebuildTable);
  remove_named(fs, company_directory, kRebuildMemo);
  remove_named(fs, company_directory, kBackupPart);
  remove_named(fs, backup_directory, kBackupPart);
}

TemporaryFiles::~TemporaryFiles() { remove_now(); }

void TemporaryFiles::add(std::string directory, std::string_view name) {
  files_.emplace_back(std::move(directory), std::string(name));
}

void TemporaryFiles::remove_now() {
  for (const auto& [directory, name] : files_) remove_named(fs_, directory, name);
  files_.clear();
}

}  // namespace campofix::repair
