#include "driver/main_procedure.h"

#include <functional>
#include <string>

#include "driver/company_loop.h"
#include "driver/driver_texts.h"
#include "driver/run_form.h"
#include "driver/run_log.h"
#include "platform/call_chain.h"
#include "platform/files/program_path.h"
#include "platform/program_exit.h"
#include "viewer/viewer.h"

namespace campofix::driver {
namespace {

// Line output goes to the run log only while this lives; it detaches before the log
// closes, so nothing writes to a closed log.
class LogOnly {
 public:
  LogOnly(platform::LineOutput& out, RunLog& log) : out_(out) {
    out_.attach_log(&log);
    out_.set_screen_copy(false);
    out_.set_log_copy(true);
  }
  ~LogOnly() { out_.attach_log(nullptr); }
  LogOnly(const LogOnly&) = delete;
  LogOnly& operator=(const LogOnly&) = delete;

 private:
  platform::LineOutput& out_;
};

}  // namespace

int MAIN(platform::Context& context, DivergenceFile* divergences, repair::ScanObserver* observer) {
  platform::CallFrame frame(context.chain, "MAIN");
  RunVars vars;
  if (!run_form(context, vars)) return platform::exit_status::kDone;
  return run_and_show(context, vars, divergences, observer);
}

// The log lives in this scope only: it is ended with 0x1A when the last company is done
// or when a ProgramExit leaves through here.
bool run_logged(platform::Context& context, RunVars& vars, DivergenceFile* divergences,
                const std::function<void()>& companies) {
  vars.VARQ = platform::join_program_path(vars.VDIR, kRunLogName);
  {
    RunLog log(context.fs, context.errors, vars.VARQ);
    LogOnly only(context.console.out(), log);
    companies();
    if (divergences != nullptr) {
      divergences->flush();
      // The values the audit file lacks are in no file: the log says how many.
      if (const std::string line = divergences->log_line(); !line.empty()) {
        context.console.out().write_line(line);
      }
    }
    log.close();
    return log.whole();
  }
}

int run_and_show(platform::Context& context, RunVars& vars, DivergenceFile* divergences,
                 repair::ScanObserver* observer) {
  // The form's run ends as it always did: the log's alerts said what it lacks.
  (void)run_logged(context, vars, divergences, [&] {
    context.console.set_colour(driver_texts::kRunColour);
    context.console.clear();
    context.console.set_cursor(0, 0);
    run_companies(context, vars, divergences, observer);
  });
  context.console.set_colour(driver_texts::kViewerColour);
  viewer::READTEXT(context.console, context.fs, vars.VARQ);
  return platform::exit_status::kDone;
}

}  // namespace campofix::driver
