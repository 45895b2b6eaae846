// The reports of --check, --repair and --restore as one JSON document (with --json), UTF-8, in the
// shape doc/campofix-report.schema.json describes: the format version, the program's
// version, the arguments, the exit status, and per company and per table what was found
// and what was done. Every key the schema names is present; a value that is not known is
// null. Names and paths (code page 850 bytes) are given as the characters they show.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/named_tables.h"
#include "driver/options.h"
#include "driver/repair_report.h"
#include "driver/restore_report.h"
#include "repair/check_scan.h"

namespace campofix::driver {

inline constexpr int kJsonFormatVersion = 1;

// One company directory as the check found it: `name` as asked for ("firma3"); "" for the
// directory of tables named by path (null in the document).
struct CheckedCompany {
  std::string name;
  repair::CompanyFinding finding;
};

void write_check_json(std::ostream& out, const Options& options, int status,
                      bool working_directory_readable, const std::vector<CheckedCompany>& companies,
                      const std::vector<RefusedPath>& refused_paths = {});

struct RepairEnd {
  std::optional<int> stop_signal;         // the run was stopped by it
  std::optional<std::string> stopped_at;  // before this company
  bool run_log_whole = true;              // converte.txt holds every line the run gave it
  std::uint64_t divergence_rows = 0;
  std::uint64_t divergence_tables = 0;
  std::uint64_t divergence_lacking = 0;    // the values divergencias.csv lacks
  std::vector<RefusedPath> refused_paths;  // tables named by path refused before any look
};

void write_repair_json(std::ostream& out, const Options& options, int status,
                       const RepairReport& report, const RepairEnd& end);

// `end` as for the repair; its run log and divergence counts are not used (a restore writes
// neither file).
void write_restore_json(std::ostream& out, const Options& options, int status,
                        const std::vector<RestoredCompany>& companies, const RepairEnd& end);

}  // namespace campofix::driver
