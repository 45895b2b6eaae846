// MAIN, the program's one entry: the run form, and when the operator confirms it the
// run: the run log, the company loop, then the run log shown in the viewer. Returns the
// exit status (0). A ProgramExit (Quit in an alert, Alt+C, Ctrl+Break) propagates, and
// the run log is ended with 0x1A on the way out.
#pragma once

#include <functional>

#include "driver/divergence_file.h"
#include "driver/run_vars.h"
#include "platform/context.h"
#include "repair/scan_observer.h"

namespace campofix::driver {

// Values the rebuilds do not keep exactly go to `divergences` when given (the program's
// "divergencias.csv"; its summary is for stdout once the terminal is restored). What became of
// each table is told to `observer` when given (the tables refused for their header, whose line
// is for stdout too).
int MAIN(platform::Context& context, DivergenceFile* divergences = nullptr,
         repair::ScanObserver* observer = nullptr);

// The confirmed run with the form's values: the run log created (or emptied) in the
// working directory and made the only target of line output, the screen cleared in
// "W/B", the companies VEMPINI..VEMPFIM, the log ended, the colour "b/w" and the viewer
// on the log. A divergencias.csv of an earlier run is continued. Returns the exit status.
int run_and_show(platform::Context& context, RunVars& vars, DivergenceFile* divergences = nullptr,
                 repair::ScanObserver* observer = nullptr);

// What every confirmed run does around its companies, the form's and the unattended one's:
// VARQ named in the working directory, the run log created (or emptied) and made the only
// target of line output while `companies` runs, the divergences written out (a log line
// says how many values divergencias.csv lacks, if any), then the log ended with 0x1A (also
// when a ProgramExit leaves). A divergencias.csv of an earlier run is continued. False when
// the log lacks lines: it could not be made, or a write or its flush was given up (RunLog).
[[nodiscard]] bool run_logged(platform::Context& context, RunVars& vars,
                              DivergenceFile* divergences, const std::function<void()>& companies);

}  // namespace campofix::driver
