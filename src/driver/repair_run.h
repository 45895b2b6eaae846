// `campofix --repair --first N --last M --yes`: the form's confirmed run over that range
// with no form, no viewer and no terminal. The run log, the backups, the rebuilds and
// divergencias.csv are those of the form's run over the same tree, byte for byte. Every
// alert is answered by one stated policy, never by a key: the alert's Default (the step
// that failed is given up and the run goes on, as the operator's Default would), and each
// alert with its answer is in the report on `out`. Where an alert offers no Default (no
// alert of the engine or of the run's files is such) it is answered Default all the same:
// Retry could wait forever, and Quit would leave the remaining companies undone.
#pragma once

#include <ostream>

#include "driver/options.h"
#include "driver/unattended_run.h"
#include "platform/files/file_system.h"
#include "platform/time/clock.h"

namespace campofix::driver {

// Preconditions: options.command is Command::repair. Takes the run lock on the working
// directory first; another run holding it is said on `err` (status kUsage) and nothing is
// touched. Returns the bits of platform/program_exit.h: kRepaired, kLeftDamaged,
// kCouldNotLook, kInterrupted (stopped before its last company), or kNothingToDo. A report
// that `out` no longer takes ends the run before the next company (run_command adds
// kCouldNotLook and says so on `err`).
int run_repair(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
               std::ostream& out, std::ostream& err, const Surroundings& surroundings);

}  // namespace campofix::driver
