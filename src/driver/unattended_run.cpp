// The loop every command without a terminal runs: the tables named by path refused first,
// then each company in turn, asked before each one whether to stop.
#include "driver/unattended_run.h"

#include <algorithm>

#include "driver/company_range.h"
#include "driver/driver_texts.h"
#include "driver/progress_display.h"
#include "driver/run_lock.h"
#include "driver/shown_path.h"
#include "driver/unattended_texts.h"
#include "platform/console/cp850.h"
#include "platform/program_exit.h"

namespace campofix::driver {
namespace {

// The companies a run over a range looked for, as its line says none was there.
std::string companies_looked_for(const Options& options) {
  // With only one bound given, the other is the end of the permitted range: --first 8 alone reads
  // "firma8 a firma999".
  if (!options.first && !options.last) return std::string(unattended_texts::kEveryCompany);
  const auto directory = [](int number) {
    return std::string(driver_texts::kCompanyPrefix) + std::to_string(number);
  };
  const int first = options.first.value_or(kFirstCompany);
  const int last = options.last.value_or(kLastCompany);
  return directory(first) + (last == first
                                 ? std::string()
                                 : std::string(unattended_texts::kCompaniesTo) + directory(last));
}

}  // namespace

// The members are built in the order the class declares them, each after those it is handed: the
// console after terminal_ and chain_, the table engine after alerts_, the context last. A job
// count of zero or less becomes 1.
HeadlessPlatform::HeadlessPlatform(platform::FileSystem& fs, platform::Clock& clock,
                                   platform::TableAccess access, int jobs)
    : console_(terminal_, chain_),
      tables_(fs, alerts_, clock, access),
      context_{console_, tables_, alerts_, fs, clock, chain_, std::max(1, jobs)} {}

std::vector<CompanyTarget> targets_of(const CompanyList& companies) {
  std::vector<CompanyTarget> targets;
  for (const NamedDirectory& directory : companies.named.directories) {
    // The target points into companies.named.directories, so changing that vector while targets
    // are in use would leave the pointer dangling. Number 0 and the empty name mark a directory
    // that came from a path.
    targets.push_back({0, &directory, "", directory.host});
  }
  for (const int number : companies.numbers) {
    const std::string name = std::string(driver_texts::kCompanyPrefix) + std::to_string(number);
    targets.push_back({number, nullptr, name, name});
  }
  return targets;
}

CompanyList companies_of(platform::FileSystem& fs, const Options& options) {
  CompanyList companies;
  // Tables named by path take the place of a range: numbers stays empty here even if bounds were
  // given too.
  if (!options.tables.empty()) {
    companies.named = sort_named_tables(fs, options.tables);
    return companies;
  }
  for (int n = options.first.value_or(kFirstCompany); n <= options.last.value_or(kFirstCompany);
       ++n) {
    companies.numbers.push_back(n);
  }
  return companies;
}

int run_unattended(UnattendedCommand& command, HeadlessPlatform& headless,
                   const CompanyList& companies, const Options& options, std::ostream& out,
                   ReportLines& lines, const Surroundings& surroundings) {
  // Declared ahead of watched and around, which hold a pointer to it, so that it is destroyed
  // after both. Without a status line it stays empty and they get null.
  std::optional<ProgressDisplay> progress;
  if (surroundings.status_line != nullptr) {
    progress.emplace(headless.context().clock, *surroundings.status_line, ProgressPace{});
  }
  const Watched watched(headless.context(), progress ? &*progress : nullptr);
  const ReportLines::Around around(lines, progress ? &*progress : nullptr);
  RunEnd end;
  end.refused_paths = companies.named.refused;
  end.working_directory_readable = companies.working_directory_readable;
  // A report no one reads any more (a pipe closed early, a full disk) ends the run before
  // the next company, as other tools end at a closed pipe; its status says so.
  const auto stopped = [&](const std::string& before) {
    // The report stream is tested before the signal, and this stop leaves stop_signal and
    // stopped_at unset: no interruption is recorded for it.
    if (!out) return true;
    if (!surroundings.stop_requested || !surroundings.stop_requested()) return false;
    // Set even when no signal number can be had: 0 still fills the optional, and it is its being
    // filled that later counts as an interruption.
    end.stop_signal = surroundings.stop_signal ? surroundings.stop_signal() : 0;
    end.stopped_at = before;
    lines.line(std::string(unattended_texts::kInterrupted) + std::to_string(*end.stop_signal) +
               std::string(unattended_texts::kInterruptedBefore) + before +
               std::string(unattended_texts::kInterruptedRest));
    return true;
  };
  // The return at a stop leaves only the inner function, so whatever the command does after its
  // companies, and the end of the report below, still run.
  command.around_companies([&] {
    command.refused(end.refused_paths);
    for (const CompanyTarget& target : targets_of(companies)) {
      if (stopped(target.shown)) return;
      if (progress) progress->company(shown_host_path(target.shown));
      // run_company stands left of the || on purpose: the other way round, the first company found
      // would keep the later ones from being run.
      end.company_found = command.run_company(target) || end.company_found;
    }
  });
  // Nothing of the line outlasts the companies: the report's end, or the document, follows.
  if (progress) progress->hide();
  // A run cut short cannot tell that no company was there, as the rest of the range was never
  // tried.
  const bool looked_through = !end.stop_signal && out;
  end.no_company_directory = looked_through && options.tables.empty() && !end.company_found &&
                             end.working_directory_readable;
  if (end.no_company_directory) {
    lines.line(std::string(unattended_texts::kNoCompanies) + companies_looked_for(options) +
               std::string(unattended_texts::kHere));
  }
  // The order matters: finish needs no_company_directory settled, and the status is worked out
  // after finish so that the document can carry the same value the program returns.
  command.finish(end);
  const bool unseen = !end.working_directory_readable || end.no_company_directory;
  // Each condition adds its own bits to the command's, so an interrupted run still reports what it
  // had done by then.
  const int status = command.status(end) |
                     (end.stop_signal ? platform::exit_status::kInterrupted : 0) |
                     (unseen ? platform::exit_status::kCouldNotLook : 0);
  if (options.json) command.write_json(out, status, end);
  return status;
}

int run_locked(platform::FileSystem& fs, std::ostream& err, const std::function<int()>& run) {
  // The lock object lives until this function returns, thus through the whole of run(); as a
  // temporary it would be gone before the work began.
  const RunLock run_lock = lock_working_directory(fs);
  if (!run_lock.refusal.empty()) {
    err << platform::cp850_to_utf8(run_lock.refusal) << '\n';
    return platform::exit_status::kUsage;
  }
  return run();
}

}  // namespace campofix::driver
