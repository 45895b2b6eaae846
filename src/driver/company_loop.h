// The loop over the company numbers VEMPINI..VEMPFIM: for each company the progress
// display, a wait of at most 0.1 s that a key ends (the key is thrown away), the company
// directory as the engine's default directory and search path, the two header lines and
// the table scan. No company when VEMPINI > VEMPFIM. A table worked on for more than about a
// second shows how far its work has come on the run screen's status line
// (screen_status_line.h), gone again when the table is done.
#pragma once

#include <string>

#include "driver/divergence_file.h"
#include "driver/named_tables.h"
#include "driver/run_vars.h"
#include "platform/context.h"
#include "repair/scan_observer.h"

namespace campofix::driver {

// The company directory without its trailing "\": VDIR1 + "firma" + N, N in decimal
// with no leading zeros (".\firma7").
std::string company_directory(const std::string& VDIR1, int company);

// Entering company N, as the repair's loop and the check both do: M_PAT (the company
// directory) becomes the engine's default directory and search path, and VDIR is M_PAT
// with its trailing "\".
struct CompanyPaths {
  std::string M_PAT;
  std::string VDIR;
};
CompanyPaths enter_company(platform::TableEngine& tables, const std::string& VDIR1, int company);

// Leaves M_PAT and VDIR naming the last company processed. Lines go wherever line output
// is switched (the run log, during a run).
// The rows of what the rebuilds did not keep exactly go to `divergences` when given,
// written out after each company; what became of each table is told to `observer` (may be
// null).
void run_companies(platform::Context& context, RunVars& vars, DivergenceFile* divergences = nullptr,
                   repair::ScanObserver* observer = nullptr);

// One company of a run, without the progress display and the pause: the company directory
// as the engine's default directory and search path, M_PAT and VDIR set, the two header
// lines, the scan (what became of each table told to `observer`, may be null; headers
// mended when `mend_headers`, see CHECASTRU) and the divergences written out.
void convert_company(platform::Context& context, RunVars& vars, int company,
                     DivergenceFile* divergences = nullptr,
                     repair::ScanObserver* observer = nullptr, bool mend_headers = false);

// The directory of tables named by path, as the unattended repair converts a company (headers
// mended): its two header lines with the directory as named, and the scan of those tables;
// their rows in divergencias.csv name the directory as their company.
void convert_named_directory(platform::Context& context, RunVars& vars,
                             const NamedDirectory& directory, DivergenceFile* divergences,
                             repair::ScanObserver* observer);

}  // namespace campofix::driver
