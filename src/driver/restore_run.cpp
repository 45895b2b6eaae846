#include "driver/restore_run.h"

#include <memory>
#include <string>

#include "driver/company_loop.h"
#include "driver/driver_texts.h"
#include "driver/json_report.h"
#include "driver/named_tables.h"
#include "driver/restore_report.h"
#include "driver/run_lock.h"
#include "driver/run_vars.h"
#include "driver/unattended_texts.h"
#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/console/cp850.h"
#include "platform/console/headless_terminal.h"
#include "platform/context.h"
#include "platform/errors/noting_error_handler.h"
#include "platform/files/scratch_file_system.h"
#include "platform/program_exit.h"
#include "platform/table/table_engine.h"
#include "repair/repair_paths.h"
#include "repair/restore.h"
#include "repair/temporary_files.h"

namespace campofix::driver {

int run_restore(platform::FileSystem& disk, platform::Clock& clock, const Options& options,
                std::ostream& out, std::ostream& err, const RepairSurroundings& surroundings) {
  const RunLock run_lock = lock_working_directory(disk);
  if (!run_lock.refusal.empty()) {
    err << platform::cp850_to_utf8(run_lock.refusal) << '\n';
    return platform::exit_status::kUsage;
  }
  std::unique_ptr<platform::ScratchFileSystem> scratch;
  if (options.dry_run) {
    scratch =
        std::make_unique<platform::ScratchFileSystem>(disk, std::string(repair::kRebuildTable));
  }
  platform::FileSystem& fs = scratch ? *scratch : disk;
  platform::HeadlessTerminal terminal;
  platform::CallChain chain;
  platform::Console console(terminal, chain);
  platform::NotingErrorHandler alerts;
  platform::TableEngine tables(
      fs, alerts, clock,
      options.dry_run ? platform::TableAccess::read_only : platform::TableAccess::read_write);
  platform::Context context{console, tables, alerts, fs, clock, chain};
  const repair::RestoreChoice choice{options.dry_run, options.force};

  platform::CallFrame frame(chain, "MAIN");
  RunVars vars;
  std::vector<RestoredCompany> companies;
  RepairEnd end;
  const auto stopped = [&](const std::string& before) {
    // A report no one reads any more (a pipe closed early, a full disk) ends the run before
    // the next company, as other tools end at a closed pipe; its status says so.
    if (!out) return true;
    if (!surroundings.stop_requested || !surroundings.stop_requested()) return false;
    end.stop_signal = surroundings.stop_signal ? surroundings.stop_signal() : 0;
    end.stopped_at = before;
    if (!options.json) {
      out << platform::cp850_line_to_utf8(std::string(unattended_texts::kInterrupted) +
                                          std::to_string(*end.stop_signal) +
                                          std::string(unattended_texts::kInterruptedBefore) +
                                          before + std::string(unattended_texts::kInterruptedRest))
          << '\n';
    }
    return true;
  };
  if (!options.tables.empty()) {
    // Tables named by path: each directory a company of its own, with only their copies.
    const NamedTables named = sort_named_tables(disk, options.tables);
    end.refused_paths = named.refused;
    if (!options.json) {
      for (const RefusedPath& refused : named.refused) {
        out << platform::cp850_line_to_utf8(refused_line(refused)) << '\n';
      }
    }
    for (const NamedDirectory& directory : named.directories) {
      if (stopped(directory.host)) break;
      if (surroundings.progress != nullptr) *surroundings.progress << directory.host << std::endl;
      enter_named_directory(tables, directory);
      RestoredCompany restored;
      restored.directory = directory.host;
      restored.found = repair::restore_company(context, directory.VDIR, choice, &directory.choice);
      restored.alerts = alerts.take();
      if (!options.json) write_restored_company(out, restored, options.dry_run);
      companies.push_back(std::move(restored));
    }
  }
  for (int company = options.first.value_or(1); options.tables.empty() && company <= *options.last;
       ++company) {
    const std::string name = std::string(driver_texts::kCompanyPrefix) + std::to_string(company);
    if (stopped(name)) break;
    if (surroundings.progress != nullptr) *surroundings.progress << name << std::endl;
    const CompanyPaths paths = enter_company(tables, vars.VDIR1, company);
    RestoredCompany restored;
    restored.name = name;
    restored.directory = repair::company_host_path(fs, paths.VDIR).value_or(std::string());
    restored.found = repair::restore_company(context, paths.VDIR, choice);
    restored.alerts = alerts.take();
    if (!options.json) write_restored_company(out, restored, options.dry_run);
    companies.push_back(std::move(restored));
  }
  const int status = restore_status(companies) |
                     (end.stop_signal ? platform::exit_status::kInterrupted : 0) |
                     (end.refused_paths.empty() ? 0 : platform::exit_status::kLeftDamaged);
  if (options.json) {
    write_restore_json(out, options, status, companies, end);
  } else {
    write_restore_total(out, companies, options.dry_run, end.refused_paths.size());
  }
  return status;
}

}  // namespace campofix::driver
