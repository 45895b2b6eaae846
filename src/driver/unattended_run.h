// What the commands without a terminal share (--check, --repair --yes, --restore): the
// platform of a run that has none (a HeadlessTerminal under the console, every alert noted
// and answered Default, never a key awaited), the companies it works (a range, or the
// directories of tables named by path), the loop over them with its stops, and the one way
// its report is said (ReportLines: text lines, or with --json one document at the end). A
// command is an UnattendedCommand: how it runs one company and hands its report on, and how
// it ends; a new command is one such class and the function that starts it.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/named_tables.h"
#include "driver/options.h"
#include "driver/report_lines.h"
#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/console/headless_terminal.h"
#include "platform/console/status_line.h"
#include "platform/context.h"
#include "platform/errors/noting_error_handler.h"
#include "platform/files/file_system.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"

namespace campofix::driver {

// What whoever started a run without a terminal gives it beside the disk and the clock.
struct Surroundings {
  // Where the company and the table being worked, with how far the work has come, show as
  // it goes, when someone watches (standard error when it is a terminal); else null.
  platform::StatusLine* status_line = nullptr;
  std::function<bool()> stop_requested;  // asked before each company; may be empty
  std::function<int()> stop_signal;      // the signal that asked
};

// The platform of a run without a terminal, on `fs`; the table engine opens tables as
// `access` says.
class HeadlessPlatform {
 public:
  HeadlessPlatform(platform::FileSystem& fs, platform::Clock& clock, platform::TableAccess access,
                   int jobs = 1);
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  platform::Context& context() { return context_; }
  platform::NotingErrorHandler& alerts() { return alerts_; }

 private:
  platform::HeadlessTerminal terminal_;
  platform::CallChain chain_;
  platform::Console console_;
  platform::NotingErrorHandler alerts_;
  platform::TableEngine tables_;
  platform::Context context_;
};

// The companies a run works: the numbers of a range, or the directories of tables named by
// path with the paths refused before any look.
struct CompanyList {
  std::vector<int> numbers;
  NamedTables named;
  bool working_directory_readable = true;  // it could be listed, where it had to be
};
// --first to --last, or the tables named by path (options.tables), as the options say.
CompanyList companies_of(platform::FileSystem& fs, const Options& options);

// One company of the run.
struct CompanyTarget {
  int number = 0;                         // of the range; 0 for a named directory
  const NamedDirectory* named = nullptr;  // the directory of tables named by path
  std::string name;                       // "firma3"; "" for a named directory
  std::string shown;                      // as a stop names it: "firma3", or the directory as named
};

// The companies of `companies` in the order a run works them: the named directories, then the
// numbers; each names its directory in `companies`, which must outlive them.
std::vector<CompanyTarget> targets_of(const CompanyList& companies);

// What the run knows once its companies are done.
struct RunEnd {
  std::optional<int> stop_signal;         // the run was stopped by it
  std::optional<std::string> stopped_at;  // before this company
  std::vector<RefusedPath> refused_paths;
  bool working_directory_readable = true;
  bool company_found = false;  // a company directory (or a named one) was there
  // No company directory of the range (without one: none at all) was there, so no table was
  // looked at: said, and kCouldNotLook, as for a directory that could not be looked into.
  bool no_company_directory = false;
};

class UnattendedCommand {
 public:
  virtual ~UnattendedCommand() = default;
  // Around the companies (the repair's run log); by default only them.
  virtual void around_companies(const std::function<void()>& companies) { companies(); }
  // The tables named by path refused before any look, once, before the first company.
  virtual void refused(const std::vector<RefusedPath>& refused) = 0;
  // Runs one company and hands its report on (its lines said, what the end needs kept). True
  // when its directory was there.
  virtual bool run_company(const CompanyTarget& company) = 0;
  // After the last company, or the stop: the report's last lines.
  virtual void finish(const RunEnd& end) = 0;
  // The bits of platform/program_exit.h for what was done (kInterrupted apart).
  virtual int status(const RunEnd& end) const = 0;
  // The --json document.
  virtual void write_json(std::ostream& out, int status, const RunEnd& end) const = 0;
};

// Runs `command` over `companies` on `headless`: each in turn until a stop (a report `out` no
// longer takes, or surroundings.stop_requested), said in `lines`; a range in which no company
// directory was there, said too; then the report's end, and with --json the document on
// `out`. How far the work has come shows on surroundings.status_line, taken away before each
// line of the report. Returns the exit status.
int run_unattended(UnattendedCommand& command, HeadlessPlatform& headless,
                   const CompanyList& companies, const Options& options, std::ostream& out,
                   ReportLines& lines, const Surroundings& surroundings);

// Runs `run` while the run lock on the working directory is held (run_lock.h); one that cannot
// be taken is said on `err`, kUsage, and nothing is touched.
int run_locked(platform::FileSystem& fs, std::ostream& err, const std::function<int()>& run);

}  // namespace campofix::driver
