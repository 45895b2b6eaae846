/*
 * Runs the restore as one command of the shared unattended run. run_restore takes the run lock,
 * sets up the platform and hands a RestoreCommand to run_unattended, which drives it through its
 * overrides. run_company restores one company, writes its lines and adds the result to companies_;
 * the total, the status and the JSON are all made from that list, so they are complete only after
 * the last company.
 */
#include "driver/restore_run.h"

#include <memory>
#include <string>
#include <vector>

#include "driver/company_loop.h"
#include "driver/json_report.h"
#include "driver/named_tables.h"
#include "driver/restore_report.h"
#include "driver/run_vars.h"
#include "platform/call_chain.h"
#include "platform/files/scratch_file_system.h"
#include "platform/program_exit.h"
#include "repair/repair_paths.h"
#include "repair/restore.h"
#include "repair/temporary_files.h"

namespace campofix::driver {
namespace {

// Holds references to the platform, the options and the lines, so these must outlive it;
// run_restore keeps them in the same scope.
class RestoreCommand final : public UnattendedCommand {
 public:
  RestoreCommand(HeadlessPlatform& headless, const Options& options, ReportLines& lines)
      : headless_(headless), options_(options), lines_(lines) {}

  void refused(const std::vector<RefusedPath>& refused) override {
    for (const RefusedPath& path : refused) lines_.line(refused_line(path));
  }

  bool run_company(const CompanyTarget& company) override {
    platform::Context& context = headless_.context();
    const repair::RestoreChoice choice{options_.dry_run, options_.force};
    RestoredCompany restored;
    restored.name = company.name;
    // Tables named by path bring their own directory and a choice of tables; a numbered company is
    // entered first, as the lookups after it need the paths that gives.
    if (company.named != nullptr) {
      enter_named_directory(context.tables, *company.named);
      restored.directory = company.named->host;
      restored.found =
          repair::restore_company(context, company.named->VDIR, choice, &company.named->choice);
    } else {
      const CompanyPaths paths = enter_company(context.tables, vars_.VDIR1, company.number);
      restored.directory = repair::company_host_path(context.fs, paths.VDIR).value_or("");
      restored.found = repair::restore_company(context, paths.VDIR, choice);
    }
    // Taken after restore_company, so that alerts raised during it are told with this company.
    restored.alerts = headless_.alerts().take();
    write_restored_company(lines_, restored, options_.dry_run);
    companies_.push_back(std::move(restored));
    // `restored` has been moved from by now, so the flag is read from the stored element. False
    // means the company has no directory.
    return !companies_.back().found.no_directory;
  }

  void finish(const RunEnd& end) override {
    write_restore_total(lines_, companies_, options_.dry_run, end.refused_paths.size());
  }

  int status(const RunEnd& end) const override {
    // restore_status sees only companies, so paths refused beforehand add their bit here.
    return restore_status(companies_) |
           (end.refused_paths.empty() ? 0 : platform::exit_status::kLeftDamaged);
  }

  void write_json(std::ostream& out, int status, const RunEnd& end) const override {
    write_restore_json(out, options_, status, companies_, end);
  }

 private:
  HeadlessPlatform& headless_;
  const Options& options_;
  ReportLines& lines_;
  const RunVars vars_;
  std::vector<RestoredCompany> companies_;
};

}  // namespace

int run_restore(platform::FileSystem& disk, platform::Clock& clock, const Options& options,
                std::ostream& out, std::ostream& err, const Surroundings& surroundings) {
  return run_locked(disk, err, [&] {
    // Declared before `headless`, which refers to it, so that it is destroyed after it. It stays
    // null in a real restore, which works on the disk itself.
    std::unique_ptr<platform::ScratchFileSystem> scratch;
    if (options.dry_run) {
      scratch =
          std::make_unique<platform::ScratchFileSystem>(disk, std::string(repair::kRebuildTable));
    }
    HeadlessPlatform headless(
        scratch ? *scratch : disk, clock,
        options.dry_run ? platform::TableAccess::read_only : platform::TableAccess::read_write);
    platform::CallFrame frame(headless.context().chain, "MAIN");
    ReportLines lines(out, options.json);
    RestoreCommand command(headless, options, lines);
    return run_unattended(command, headless, companies_of(disk, options), options, out, lines,
                          surroundings);
  });
}

}  // namespace campofix::driver
