/*
 * Takes the conversion through a range of numbered companies, or through one directory named by
 * path. Each pass first points the table engine at the directory, then stores the paths in the
 * run's variables, writes the heading lines and hands over to the scan. The divergence file is
 * optional: when there is one, it is told the company before the scan and flushed after it.
 */
#include "driver/company_loop.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "driver/driver_texts.h"
#include "driver/progress_display.h"
#include "driver/screen_status_line.h"
#include "platform/call_chain.h"
#include "platform/files/named_file.h"
#include "platform/files/program_path.h"
#include "repair/scan.h"

namespace campofix::driver {
namespace {

constexpr int kProgressRow = 10;
constexpr int kLabelColumn = 10;
constexpr int kNumberColumn = 20;
constexpr double kPauseSeconds = 0.1;
// The screen of a table shorter than this is what it always was.
constexpr std::int64_t kProgressDelayMs = 1000;
constexpr std::int64_t kProgressIntervalMs = 250;

// Pads for the screen only: company 7 shows as 007, while its directory name takes the plain 7. A
// number above 999 keeps its digits, and the buffer has room for a 32-bit int with its sign.
std::string three_digits(int company) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", company);
  return text;
}

void show_progress(platform::Console& console, int company) {
  console.write_at(kProgressRow, kLabelColumn, driver_texts::kFirma);
  console.write_at(kProgressRow, kNumberColumn, three_digits(company));
}

}  // namespace

std::string company_directory(const std::string& VDIR1, int company) {
  return platform::join_program_path(
      VDIR1, std::string(driver_texts::kCompanyPrefix) + std::to_string(company));
}

// Changes the engine's state as well as returning paths: default directory and search path both
// move to this company, so it has to run before its tables are opened, and the next call replaces
// both.
CompanyPaths enter_company(platform::TableEngine& tables, const std::string& VDIR1, int company) {
  CompanyPaths paths;
  paths.M_PAT = company_directory(VDIR1, company);
  tables.set_default_directory(paths.M_PAT);
  tables.set_search_path(paths.M_PAT);
  paths.VDIR = platform::join_program_path(paths.M_PAT, "");
  return paths;
}

void run_companies(platform::Context& context, RunVars& vars, DivergenceFile* divergences,
                   repair::ScanObserver* observer) {
  // A table that takes long shows how far its work has come, in a place of its own.
  ScreenStatusLine line(context.console);
  // The order of these three matters: each is given the one before it, and destruction in reverse
  // ends the watching before the display and the line it relies on.
  ProgressDisplay progress(context.clock, line, {kProgressDelayMs, kProgressIntervalMs});
  const Watched watched(context, &progress);
  // Both ends are included, so 3 to 5 converts three companies; a start above the end converts
  // none.
  for (int company = vars.VEMPINI; company <= vars.VEMPFIM; ++company) {
    show_progress(context.console, company);
    // The result is dropped, so a key pressed here does not end the loop.
    context.console.wait_key_for(kPauseSeconds);
    convert_company(context, vars, company, divergences, observer);
  }
}

void convert_company(platform::Context& context, RunVars& vars, int company,
                     DivergenceFile* divergences, repair::ScanObserver* observer,
                     bool mend_headers) {
  CompanyPaths paths = enter_company(context.tables, vars.VDIR1, company);
  // The caller's variables keep this company's paths after the return, until another conversion
  // replaces them.
  vars.M_PAT = std::move(paths.M_PAT);
  vars.VDIR = std::move(paths.VDIR);
  platform::LineOutput& out = context.console.out();
  out.write_line(driver_texts::kRule);
  out.write_line(std::string(driver_texts::kConverting) + vars.VDIR);
  if (divergences != nullptr) divergences->set_company(company);
  repair::CHECASTRU(context, vars.VDIR, divergences, observer, mend_headers);
  if (divergences != nullptr) divergences->flush();
}

void convert_named_directory(platform::Context& context, RunVars& vars,
                             const NamedDirectory& directory, DivergenceFile* divergences,
                             repair::ScanObserver* observer) {
  enter_named_directory(context.tables, directory);
  vars.M_PAT = directory.VDIR;
  vars.VDIR = directory.VDIR;
  platform::LineOutput& out = context.console.out();
  out.write_line(driver_texts::kRule);
  // Only the text shown goes through shown_path; the scan below gets VDIR as it stands.
  out.write_line(std::string(driver_texts::kConverting) + platform::shown_path(vars.VDIR));
  if (divergences != nullptr) {
    divergences->set_company_directory(platform::shown_path(directory.host));
  }
  // Header mending is always on for a named directory, whereas convert_company leaves it to its
  // caller.
  repair::CHECASTRU(context, vars.VDIR, divergences, observer, true, &directory.choice);
  if (divergences != nullptr) divergences->flush();
}

}  // namespace campofix::driver
