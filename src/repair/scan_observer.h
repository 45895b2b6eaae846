// What became of a company's tables, told to a caller that reports the run as it happens
// (the unattended repair) while the scan writes its run-log lines as ever. The calls come
// in order: company_passed_over alone, or listed and then table for each listed table
// (after backup_taken when its backup copies were taken).
#pragma once

#include <cstddef>

#include "repair/backup.h"
#include "repair/control_totals.h"
#include "repair/repair_paths.h"
#include "repair/table_look.h"

namespace campofix::repair {

// Why nothing was done in a company directory.
enum class PassedOver {
  in_use,     // another run holds it
  link,       // its name is a link (the program made the name: it follows none)
  no_access,  // it cannot be locked, so no run could see this one there
};

class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  // Nothing was done in the company directory.
  virtual void company_passed_over(PassedOver why) = 0;
  // The listing is done: `tables` listed, or `readable` false when the directory could
  // not be read and was passed over after its alert.
  virtual void listed(const CompanyDirectories& directories, std::size_t tables, bool readable) = 0;
  // One table, after what the scan did with it: `look` as the scan acted on it,
  // `converted` when it was rebuilt and is in place, with the control totals of the table
  // and of its rebuild (else null).
  virtual void table(const TableLook& look, bool converted, const RebuildTotals* totals) = 0;
  // Before table(), for a table whose backup copies this run took: how they were made.
  virtual void backup_taken(const BackupMethods& /*methods*/) {}
};

}  // namespace campofix::repair
