#include "repair/temporary_files.h"

#include "platform/files/program_path.h"
#include "repair/replacement.h"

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

namespace {

struct WorkName {
  bool in_backup;
  std::string_view name;
};
constexpr WorkName kWorkNames[] = {{true, kBackupPart},
                                   {false, kBackupPart},
                                   {false, kRebuildTable},
                                   {false, kRebuildMemo},
                                   {false, kReplaceJob}};

}  // namespace

std::optional<TakenName> taken_temporary_name(platform::FileSystem& fs,
                                              const std::string& company_directory,
                                              const std::string& backup_directory) {
  for (const WorkName& n : kWorkNames) {
    const std::string name(n.name);
    const std::string path =
        platform::host_child(n.in_backup ? backup_directory : company_directory, name);
    auto entry = fs.info(path, platform::Links::not_followed);
    if (entry && entry.value().kind != platform::FileKind::file) {
      return TakenName{n.in_backup, name, path};
    }
  }
  return std::nullopt;
}

void remove_plain_temporaries(platform::FileSystem& fs, const std::string& company_directory,
                              const std::string& backup_directory) {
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

void TemporaryFiles::remove_now() {
  for (const auto& [directory, name] : files_) remove_named(fs_, directory, name);
  files_.clear();
}

}  // namespace campofix::repair
