// The reports of --check, --repair and --restore as one JSON document (with --json), UTF-8, in the
// shape doc/campofix-report.schema.json describes: the format version, the program's
// version, the arguments, the exit status, and per company and per table what was found
// and what was done. Every key the schema names is present; a value that is not known is
// null. Names and paths (code page 850 bytes) are given as the characters they show.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "driver/named_tables.h"
#include "driver/options.h"
#include "driver/repair_report.h"
#include "driver/restore_report.h"
#include "driver/unattended_run.h"
#include "repair/check_scan.h"

namespace campofix::driver {

inline constexpr int kJsonFormatVersion = 1;

// One company directory as the check found it: `name` as asked for ("firma3"); "" for the
// directory of tables named by path (null in the document).
struct CheckedCompany {
  std::string name;
  repair::CompanyFinding finding;
};

// `end` says what the run knew at its end: its stop, the tables named by path refused, the
// working directory's reading.
void write_check_json(std::ostream& out, const Options& options, int status, const RunEnd& end,
                      const std::vector<CheckedCompany>& companies);

// What the repair wrote beside the tables: the run log and divergencias.csv.
struct RepairFiles {
  bool run_log_whole = true;  // converte.txt holds every line the run gave it
  std::uint64_t divergence_rows = 0;
  std::uint64_t divergence_tables = 0;
  std::uint64_t divergence_lacking = 0;  // the values divergencias.csv lacks
};

void write_repair_json(std::ostream& out, const Options& options, int status,
                       const RepairReport& report, const RunEnd& end, const RepairFiles& files);

void write_restore_json(std::ostream& out, const Options& options, int status,
                        const std::vector<RestoredCompany>& companies, const RunEnd& end);

}  // namespace campofix::driver
