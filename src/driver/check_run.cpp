#include "driver/check_run.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver/check_report.h"
#include "driver/checks_ahead.h"
#include "driver/company_loop.h"
#include "driver/company_range.h"
#include "driver/driver_texts.h"
#include "driver/json_report.h"
#include "driver/named_tables.h"
#include "driver/run_vars.h"
#include "driver/unattended_run.h"
#include "platform/files/program_path.h"
#include "platform/files/read_only_file_system.h"
#include "platform/program_exit.h"
#include "repair/check_scan.h"

namespace campofix::driver {
namespace {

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

// The companies of a check: those named by path; else every firma<N> present or, with a
// range, each number from --first (default 1) to --last (default: the last one present).
CompanyList checked_companies(platform::FileSystem& disk, const Options& options) {
  if (!options.tables.empty()) return companies_of(disk, options);
  CompanyList companies;
  const std::optional<std::set<int>> present = present_companies(disk);
  companies.working_directory_readable = present.has_value();
  std::set<int> numbers = present.value_or(std::set<int>{});
  if (options.first || options.last) {
    // Up to --last, or else up to the last directory present: each gap gets its line.
    const int first = options.first.value_or(kFirstCompany);
    const int last = options.last ? *options.last : (numbers.empty() ? 0 : *numbers.rbegin());
    numbers.clear();
    for (int n = first; n <= last; ++n) numbers.insert(n);
  }
  companies.numbers.assign(numbers.begin(), numbers.end());
  return companies;
}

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

class CheckCommand final : public UnattendedCommand {
 public:
  // With `ahead`, the companies are looked at on its workers and only said here.
  CheckCommand(platform::FileSystem& disk, HeadlessPlatform& headless, const Options& options,
               ReportLines& lines, ChecksAhead* ahead)
      : disk_(disk), headless_(headless), options_(options), report_(lines), ahead_(ahead) {}

  void working_directory_unreadable() { report_.working_directory_unreadable(); }

  void refused(const std::vector<RefusedPath>& refused) override {
    for (const RefusedPath& path : refused) report_.refused_path(refused_line(path));
  }

  bool run_company(const CompanyTarget& company) override {
    repair::CompanyFinding found =
        ahead_ != nullptr ? ahead_->next() : check_target(disk_, headless_, company);
    report_.company(company.named != nullptr ? company.named->host : company.name, found);
    const bool exists = !found.directory.empty();
    if (options_.json) checked_.push_back({company.name, std::move(found)});
    return exists;
  }

  void finish(const RunEnd& /*end*/) override { report_.totals(); }

  int status(const RunEnd& /*end*/) const override { return check_status(report_); }

  void write_json(std::ostream& out, int status, const RunEnd& end) const override {
    write_check_json(out, options_, status, end, checked_);
  }

 private:
  platform::FileSystem& disk_;
  HeadlessPlatform& headless_;
  const Options& options_;
  CheckReport report_;
  ChecksAhead* ahead_;
  std::vector<CheckedCompany> checked_;  // with --json, for the document
};

}  // namespace

int run_check(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
              std::ostream& out, const Surroundings& surroundings) {
  platform::ReadOnlyFileSystem disk(fs);
  HeadlessPlatform headless(disk, clock, platform::TableAccess::read_only);
  ReportLines lines(out, options.json);
  const CompanyList companies = checked_companies(disk, options);
  // The companies of a range several at once, each on a worker, their findings said in
  // company order; directories named by path (which may be one directory named two ways, or
  // lie below another's) one after another.
  const std::vector<CompanyTarget> targets = targets_of(companies);
  std::optional<ChecksAhead> ahead;
  if (options.jobs > 1 && options.tables.empty() && targets.size() > 1) {
    ahead.emplace(disk, clock, targets, std::min(options.jobs, static_cast<int>(targets.size())));
  }
  CheckCommand command(disk, headless, options, lines, ahead ? &*ahead : nullptr);
  if (!companies.working_directory_readable) command.working_directory_unreadable();
  return run_unattended(command, headless, companies, options, out, lines, surroundings);
}

}  // namespace campofix::driver
