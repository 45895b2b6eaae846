// How a scan reaches the tables of a company directory, the repair run's and the check's
// alike: the directory's lock, which tells that another run is working there, and the
// listing of its tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/status.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

// The company directory's lock, held while the caller keeps `hold`. `in_use`: another run
// holds it (a scan passes the company over). `no_access`: it could not be taken for another
// reason (a directory that may be searched and written but not read, mode 0311): a scan
// that lists the company finds that out from its listing; one of tables named there passes
// the company over, as does the restore. Neither: the company has no directory to lock.
struct CompanyLock {
  bool in_use = false;
  bool no_access = false;
  std::unique_ptr<platform::Hold> hold;
};
// `held_by_run`: the directory is the run's working directory, whose lock the run holds
// already (a lock of its own would find that one); nothing is taken.
CompanyLock lock_company(platform::FileSystem& fs, const CompanyDirectories& directories,
                         bool held_by_run = false);

// Tables the operator named by path in one directory, looked at in place of its listing.
struct NamedChoice {
  std::vector<std::string> tables;  // plain *.DBF files when named, each once, in that order
  bool held_by_run = false;         // the directory is the working directory (lock_company)
};

// Fills `names` with the company's *.DBF tables. A company directory that is missing (or no
// directory) holds none; one that cannot be listed, or listed but not searched (its names
// could not be opened), gives the failure.
platform::Status list_company_tables(platform::FileSystem& fs,
                                     const CompanyDirectories& directories,
                                     std::vector<std::string>& names);

}  // namespace campofix::repair
