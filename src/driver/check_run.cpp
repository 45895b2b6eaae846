#include "driver/check_run.h"

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/check_report.h"
#include "driver/company_loop.h"
#include "driver/company_range.h"
#include "driver/driver_texts.h"
#include "driver/json_report.h"
#include "driver/named_tables.h"
#include "driver/run_vars.h"
#include "platform/errors/noting_error_handler.h"
#include "platform/files/program_path.h"
#include "platform/files/read_only_file_system.h"
#include "platform/program_exit.h"
#include "platform/table/table_engine.h"
#include "repair/check_scan.h"

namespace campofix::driver {
namespace {

// A check repairs nothing: its status says what a repair would do.
int check_status(const CheckReport& report) {
  int status = platform::exit_status::kNothingToDo;
  if (report.needs_repair() || report.header_repairable()) {
    status |= platform::exit_status::kRepaired;
  }
  if (report.header_left_damaged()) status |= platform::exit_status::kLeftDamaged;
  if (report.could_not_look()) status |= platform::exit_status::kCouldNotLook;
  return status;
}

// The number N of a working-directory entry the company loop would reach as firma<N>
// (letter case ignored, as paths are resolved), or -1 when it names no company of the range.
int company_number(std::string_view name) {
  const std::string_view prefix = driver_texts::kCompanyPrefix;
  if (name.size() <= prefix.size() || name.size() > prefix.size() + kCompanyPicture.size() ||
      !platform::equal_ignoring_case(name.substr(0, prefix.size()), prefix)) {
    return -1;
  }
  const std::string_view digits = name.substr(prefix.size());
  if (digits.size() > 1 && digits.front() == '0') return -1;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number >= kFirstCompany && number <= kLastCompany ? number : -1;
}

// None when the working directory cannot be listed.
std::optional<std::set<int>> present_companies(platform::FileSystem& fs) {
  std::set<int> numbers;
  auto entries = fs.list(".");
  if (!entries) return std::nullopt;
  for (const platform::DirEntry& entry : entries.value()) {
    const int number = company_number(entry.name);
    if (number >= 0 && fs.kind(entry.name) == platform::FileKind::directory) numbers.insert(number);
  }
  return numbers;
}

// The tables named by path: each directory that holds one a company of its own.
int check_named(platform::FileSystem& disk, platform::TableEngine& tables,
                platform::NotingErrorHandler& alerts, const Options& options, std::ostream& out) {
  std::ostringstream unshown;
  CheckReport report(options.json ? unshown : out);
  const NamedTables named = sort_named_tables(disk, options.tables);
  for (const RefusedPath& refused : named.refused) report.refused_path(refused_line(refused));
  std::vector<CheckedCompany> checked;
  for (const NamedDirectory& directory : named.directories) {
    enter_named_directory(tables, directory);
    const repair::CompanyFinding company =
        repair::check_company(disk, tables, alerts, directory.VDIR, &directory.choice);
    report.company(directory.host, company);
    if (options.json) checked.push_back({"", company});
  }
  report.totals();
  const int status = check_status(report);
  if (options.json) write_check_json(out, options, status, true, checked, named.refused);
  return status;
}

}  // namespace

int run_check(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
              std::ostream& out) {
  platform::ReadOnlyFileSystem disk(fs);
  platform::NotingErrorHandler alerts;
  platform::TableEngine tables(disk, alerts, clock, platform::TableAccess::read_only);
  if (!options.tables.empty()) return check_named(disk, tables, alerts, options, out);
  // With --json the text is only counted, and the findings kept for the document.
  std::ostringstream unshown;
  CheckReport report(options.json ? unshown : out);
  std::vector<CheckedCompany> checked;
  const std::optional<std::set<int>> present = present_companies(disk);
  std::set<int> numbers = present.value_or(std::set<int>{});
  if (!present) report.working_directory_unreadable();
  if (options.first || options.last) {
    // Up to --last, or else up to the last directory present: each gap gets its line.
    const int first = options.first.value_or(kFirstCompany);
    const int last = options.last ? *options.last : (numbers.empty() ? 0 : *numbers.rbegin());
    numbers.clear();
    for (int n = first; n <= last; ++n) numbers.insert(n);
  }

  const RunVars vars;
  bool any = false;
  for (const int number : numbers) {
    const CompanyPaths paths = enter_company(tables, vars.VDIR1, number);
    const repair::CompanyFinding company = repair::check_company(disk, tables, alerts, paths.VDIR);
    any = any || !company.directory.empty();
    const std::string name = std::string(driver_texts::kCompanyPrefix) + std::to_string(number);
    report.company(name, company);
    if (options.json) checked.push_back({name, company});
  }
  if (!any && present) report.no_companies();
  report.totals();
  const int status = check_status(report);
  if (options.json) write_check_json(out, options, status, present.has_value(), checked);
  return status;
}

}  // namespace campofix::driver
