/*
 * Repairs a range of companies or the tables named by path with no form, by handing a command
 * object to the unattended loop while the run lock is held. For each company the command opens an
 * entry in the report, passes the report to the conversion as its observer, and closes the entry.
 * finish writes the last lines and copies the divergence counts, which status and write_json then
 * read, so it has to run before them.
 */
#include "driver/repair_run.h"

#include <string>
#include <vector>

#include "driver/company_loop.h"
#include "driver/divergence_file.h"
#include "driver/driver_texts.h"
#include "driver/json_report.h"
#include "driver/main_procedure.h"
#include "driver/named_tables.h"
#include "driver/repair_report.h"
#include "driver/run_vars.h"
#include "platform/call_chain.h"
#include "platform/program_exit.h"

namespace campofix::driver {
namespace {

class RepairCommand final : public UnattendedCommand {
 public:
  RepairCommand(HeadlessPlatform& headless, const Options& options, ReportLines& lines)
      : headless_(headless),
        options_(options),
        divergences_(headless.context().fs, headless.alerts()),
        report_(lines, headless.alerts(), headless.context().fs, &divergences_) {
    // A bound that was not given falls back to kFirstCompany.
    vars_.VEMPINI = options.first.value_or(kFirstCompany);
    vars_.VEMPFIM = options.last.value_or(kFirstCompany);
    // The answer an operator types in the form to confirm the run.
    vars_.VCONF = "S";
  }

  // The run log as the form's confirmed run makes it.
  void around_companies(const std::function<void()>& companies) override {
    files_.run_log_whole = run_logged(headless_.context(), vars_, &divergences_, companies);
  }

  void refused(const std::vector<RefusedPath>& refused) override {
    platform::LineOutput& log = headless_.context().console.out();
    // The rule is written once, and only when a path was refused, so a run without refusals leaves
    // no trace of this step in the log.
    if (!refused.empty()) log.write_line(driver_texts::kRule);
    for (const RefusedPath& path : refused) {
      log.write_line(refused_log_line(path));
      report_.refused_path(refused_line(path));
    }
  }

  bool run_company(const CompanyTarget& company) override {
    platform::Context& context = headless_.context();
    if (company.named != nullptr) {
      report_.begin_company("", company.named->host);
      convert_named_directory(context, vars_, *company.named, &divergences_, &report_);
    } else {
      report_.begin_company(company.name);
      convert_company(context, vars_, company.number, &divergences_, &report_, true);
    }
    // Must come before the return: it gives a company passed over its name as directory, so false
    // is left for a directory that does not exist.
    report_.end_company();
    return !report_.companies().back().directory.empty();
  }

  void finish(const RunEnd& /*end*/) override {
    // Takes the alerts still waiting, so that they stand before the summary and the totals close
    // the report.
    report_.run_alerts();
    report_.divergences(divergences_.summary());
    report_.totals();
    files_.divergence_rows = divergences_.rows();
    files_.divergence_tables = divergences_.tables();
    files_.divergence_lacking = divergences_.lacking();
  }

  // A run log that lacks lines, or an audit of the values not kept that lacks rows, is a
  // record of the repair that cannot be trusted.
  int status(const RunEnd& /*end*/) const override {
    // One lacking row is enough: a run that repaired every table then ends as kRepaired |
    // kCouldNotLook.
    return report_.status() | (files_.run_log_whole && files_.divergence_lacking == 0
                                   ? 0
                                   : platform::exit_status::kCouldNotLook);
  }

  void write_json(std::ostream& out, int status, const RunEnd& end) const override {
    write_repair_json(out, options_, status, report_, end, files_);
  }

 private:
  HeadlessPlatform& headless_;
  const Options& options_;
  // Declared before report_, which holds a pointer to it.
  DivergenceFile divergences_;
  RepairReport report_;
  RunVars vars_;
  RepairFiles files_;
};

}  // namespace

int run_repair(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
               std::ostream& out, std::ostream& err, const Surroundings& surroundings) {
  return run_locked(fs, err, [&] {
    // Built inside the lambda, so that the platform, the log and the report come into being only
    // under the lock.
    HeadlessPlatform headless(fs, clock, platform::TableAccess::read_write, options.jobs);
    platform::CallFrame frame(headless.context().chain, "MAIN");
    ReportLines lines(out, options.json);
    RepairCommand command(headless, options, lines);
    return run_unattended(command, headless, companies_of(fs, options), options, out, lines,
                          surroundings);
  });
}

}  // namespace campofix::driver
