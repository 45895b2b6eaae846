// What the restore did (or, with --dry-run, would do), company by company and table by
// table, written as report lines (report_lines.h): one per company directory, one per
// copy in its backup directory that has something to say, and for each copy put back (or, with
// --dry-run, to be) its control totals, from the table in place to the copy; the alerts and
// their answers, and the counts at the end; and the exit status's bits.
#pragma once

#include <string>
#include <vector>

#include "driver/report_lines.h"
#include "platform/errors/noting_error_handler.h"
#include "repair/restore.h"

namespace campofix::driver {

struct RestoredCompany {
  std::string name;       // "firma3", as asked for
  std::string directory;  // host path of the company directory
  repair::RestoreCompany found;
  std::vector<platform::NotedAlert> alerts;  // each answered with Default
};

// What became of one copy, as the exit status and the counts take it (one of another format,
// left as it is, adds nothing to the status and is counted apart).
enum class RestoreOutcome { nothing, restored, refused, passed_over, other_format };
RestoreOutcome restore_outcome(const repair::RestoreResult& result);

// The words for one copy, code page 850; empty when it has nothing to say.
std::string restore_words(const repair::RestoreResult& result, bool dry_run);

// The copies in ok the company's results are of (a table named by path may have none).
std::size_t copies_in_backup(const repair::RestoreCompany& company);
// Nothing was done there: another run holds it, its name is a link, it cannot be locked.
bool passed_over(const repair::RestoreCompany& company);

// The lines of one company, and the total line of the run; `refused_paths` tables named by
// path were refused before any look.
void write_restored_company(ReportLines& out, const RestoredCompany& company, bool dry_run);
void write_restore_total(ReportLines& out, const std::vector<RestoredCompany>& companies,
                         bool dry_run, std::size_t refused_paths = 0);

// The bits of platform/program_exit.h (kInterrupted not included): kRepaired for tables
// restored (or, with --dry-run, that would be), kLeftDamaged for those refused or failed,
// kCouldNotLook for those and companies passed over.
int restore_status(const std::vector<RestoredCompany>& companies);

}  // namespace campofix::driver
