// What the unattended repair did, company by company and table by table, gathered from
// the scan as it happens (a ScanObserver) with each alert the run's policy answered, and
// written as report lines (report_lines.h): one per company directory, one per table with
// something to say, the alerts and their answers, and the counts at the end. The run log is
// written as ever, by the scan; this is the report beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/divergence_file.h"
#include "driver/report_lines.h"
#include "platform/errors/noting_error_handler.h"
#include "platform/files/file_system.h"
#include "repair/check_scan.h"
#include "repair/scan_observer.h"

namespace campofix::driver {

// What became of one table, as the exit status counts it (a table of another format, left
// as it is, adds nothing to it and is counted apart).
enum class TableOutcome { nothing, rebuilt, left_damaged, passed_over, other_format };

struct TableResult {
  repair::TableLook look;  // as the scan acted on it
  bool converted = false;
  std::vector<platform::NotedAlert> alerts;  // each answered with Default
  std::vector<repair::DuplicatedName> duplicates;
  // The rows it gave divergencias.csv (none unless it was rebuilt); unknown without the file.
  std::optional<std::uint64_t> divergence_rows;
  std::optional<repair::RebuildTotals> totals;  // of a table rebuilt
  repair::BackupMethods backup;  // how this run's backup copies were made; none when not taken
  TableOutcome outcome() const;
};

struct CompanyResult {
  std::string name;         // "firma3", as asked for
  std::string directory;    // host path; empty when the directory does not exist
  bool in_use = false;      // another run holds it
  bool link = false;        // its name is a link, which a company's is not followed
  bool no_access = false;   // tables named there, in a directory that cannot be locked
  bool unreadable = false;  // it could not be listed (after its alert)
  bool passed_over() const { return in_use || link || no_access || unreadable; }
  int tables = 0;
  std::vector<platform::NotedAlert> alerts;  // the company's own, outside any table
  std::vector<TableResult> results;          // every listed table, in the scan's order
};

class RepairReport final : public repair::ScanObserver {
 public:
  // `divergences` (may be null) is asked for the rows of each table rebuilt.
  RepairReport(ReportLines& out, platform::NotingErrorHandler& alerts, platform::FileSystem& fs,
               const DivergenceFile* divergences)
      : out_(out), alerts_(alerts), fs_(fs), divergences_(divergences) {}

  // Around each company's scan. `directory`: of tables named by path (`name` ""), its host
  // path as named.
  void begin_company(const std::string& name, const std::string& directory = "");
  void end_company();
  // The alerts of the run outside any company (the run log's, the divergence file's).
  void run_alerts();
  void divergences(const std::string& summary);  // UTF-8, empty when none
  // A table named by path and refused before any look: its line (code page 850); it counts
  // as refused.
  void refused_path(const std::string& cp850);
  void totals();

  void company_passed_over(repair::PassedOver why) override;
  void listed(const repair::CompanyDirectories& directories, std::size_t tables,
              bool readable) override;
  void table(const repair::TableLook& look, bool converted,
             const repair::RebuildTotals* totals) override;
  void backup_taken(const repair::BackupMethods& methods) override { backup_ = methods; }

  // The bits of platform/program_exit.h for what was done (kInterrupted not included).
  int status() const;
  const std::vector<CompanyResult>& companies() const { return companies_; }
  const std::vector<platform::NotedAlert>& alerts() const { return run_alerts_; }

 private:
  void line(const std::string& cp850);
  void write_company(const CompanyResult& company);

  ReportLines& out_;
  platform::NotingErrorHandler& alerts_;
  platform::FileSystem& fs_;
  const DivergenceFile* divergences_;
  repair::BackupMethods backup_;  // told by the scan for the next table
  std::vector<CompanyResult> companies_;
  std::vector<platform::NotedAlert> run_alerts_;
  std::size_t refused_paths_ = 0;
};

}  // namespace campofix::driver
