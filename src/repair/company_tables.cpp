/*
 * Takes a company directory's lock and lists its table names, reducing the file system's failures
 * to the few outcomes a scan tells apart.
 */
#include "repair/company_tables.h"

#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"

namespace campofix::repair {

CompanyLock lock_company(platform::FileSystem& fs, const CompanyDirectories& directories,
                         bool held_by_run) {
  if (!directories.company || held_by_run) return {};
  auto lock = fs.lock_directory(*directories.company);
  if (!lock) {
    // Only `busy` counts as another run; any other failure sets `no_access`, so a failed lock sets
    // exactly one of the two flags.
    const bool busy = lock.status().code() == platform::Errc::busy;
    return {busy, !busy, nullptr};
  }
  return {false, false, std::move(lock).value()};
}

platform::Status list_company_tables(platform::FileSystem& fs,
                                     const CompanyDirectories& directories,
                                     std::vector<std::string>& names) {
  names.clear();
  if (directories.place == CompanyPlace::no_access) return platform::Status(platform::Errc::access);
  if (!directories.company) return platform::Status::ok();
  const std::string& company = *directories.company;
  platform::Status status = platform::Status::ok();
  // A listing alone does not show that its names can be opened, so "." inside the directory is
  // looked up too, and `names` is filled only when both succeed.
  auto tables = platform::list_matching(fs, company, kTablePattern);
  if (!tables) {
    status = tables.status();
  } else if (auto self = fs.info(platform::host_child(company, "."), platform::Links::follow);
             !self) {
    status = self.status();
  } else {
    names = std::move(tables).value();
  }
  if (status.code() == platform::Errc::not_found ||
      status.code() == platform::Errc::not_directory) {
    return platform::Status::ok();
  }
  return status;
}

}  // namespace campofix::repair
