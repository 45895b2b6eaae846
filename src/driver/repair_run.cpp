#include "driver/repair_run.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "driver/company_loop.h"
#include "driver/divergence_file.h"
#include "driver/driver_texts.h"
#include "driver/json_report.h"
#include "driver/main_procedure.h"
#include "driver/named_tables.h"
#include "driver/repair_report.h"
#include "driver/run_form.h"
#include "driver/run_lock.h"
#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/console/cp850.h"
#include "platform/console/headless_terminal.h"
#include "platform/context.h"
#include "platform/errors/noting_error_handler.h"
#include "platform/program_exit.h"
#include "platform/table/table_engine.h"

namespace campofix::driver {
namespace {

std::string progress_line(int company) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %03d", std::string(driver_texts::kFirma).c_str(), company);
  return text;
}

}  // namespace

int run_repair(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
               std::ostream& out, std::ostream& err, const RepairSurroundings& surroundings) {
  const RunLock run_lock = lock_working_directory(fs);
  if (!run_lock.refusal.empty()) {
    err << platform::cp850_to_utf8(run_lock.refusal) << '\n';
    return platform::exit_status::kUsage;
  }
  platform::HeadlessTerminal terminal;
  platform::CallChain chain;
  platform::Console console(terminal, chain);
  platform::NotingErrorHandler alerts;
  platform::TableEngine tables(fs, alerts, clock);
  platform::Context context{console, tables, alerts, fs, clock, chain, std::max(1, options.jobs)};
  DivergenceFile divergences(fs, alerts);
  RepairReport report(out, alerts, fs, &divergences);
  if (options.json) report.set_quiet();
  RepairEnd end;

  platform::CallFrame frame(chain, "MAIN");
  RunVars vars;
  vars.VEMPINI = options.first.value_or(kFirstCompany);
  vars.VEMPFIM = options.last.value_or(kFirstCompany);
  vars.VCONF = "S";
  bool interrupted = false;
  const auto stopped = [&](const std::string& before) {
    // A report no one reads any more (a pipe closed early, a full disk) ends the run before
    // the next company, as other tools end at a closed pipe; its status says so.
    if (!out) return true;
    if (!surroundings.stop_requested || !surroundings.stop_requested()) return false;
    interrupted = true;
    end.stop_signal = surroundings.stop_signal ? surroundings.stop_signal() : 0;
    end.stopped_at = before;
    report.interrupted(*end.stop_signal, before);
    return true;
  };
  // Tables named by path: each directory that holds one a company of its own.
  const NamedTables named = sort_named_tables(fs, options.tables);
  end.refused_paths = named.refused;
  const auto convert_named = [&] {
    platform::LineOutput& log = context.console.out();
    if (!named.refused.empty()) log.write_line(driver_texts::kRule);
    for (const RefusedPath& refused : named.refused) {
      log.write_line(refused_log_line(refused));
      report.refused_path(refused_line(refused));
    }
    for (const NamedDirectory& directory : named.directories) {
      if (stopped(directory.host)) return;
      if (surroundings.progress != nullptr) *surroundings.progress << directory.host << std::endl;
      report.begin_company("", directory.host);
      convert_named_directory(context, vars, directory, &divergences, &report);
      report.end_company();
    }
  };
  const bool log_whole = run_logged(context, vars, &divergences, [&] {
    if (!options.tables.empty()) {
      convert_named();
      return;
    }
    for (int company = vars.VEMPINI; company <= vars.VEMPFIM; ++company) {
      const std::string name = std::string(driver_texts::kCompanyPrefix) + std::to_string(company);
      if (stopped(name)) return;
      if (surroundings.progress != nullptr) {
        *surroundings.progress << progress_line(company) << std::endl;
      }
      report.begin_company(name);
      convert_company(context, vars, company, &divergences, &report, true);
      report.end_company();
    }
  });
  report.run_alerts();
  report.divergences(divergences.summary());
  report.totals();
  // A run log that lacks lines, or an audit of the values not kept that lacks rows, is a
  // record of the repair that cannot be trusted.
  const bool divergences_whole = divergences.lacking() == 0;
  const int status = report.status() | (interrupted ? platform::exit_status::kInterrupted : 0) |
                     (log_whole && divergences_whole ? 0 : platform::exit_status::kCouldNotLook);
  if (options.json) {
    end.run_log_whole = log_whole;
    end.divergence_rows = divergences.rows();
    end.divergence_tables = divergences.tables();
    end.divergence_lacking = divergences.lacking();
    write_repair_json(out, options, status, report, end);
  }
  return status;
}

}  // namespace campofix::driver
