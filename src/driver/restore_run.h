// `campofix --restore --first N --last M [--dry-run] [--force]`: the way back from a repair
// (repair/restore.h) over that range, with no form and no terminal. Alerts are answered as the
// unattended repair answers them (repair_run.h): Default, each kept for the report on `out`.
// It writes no run log: converte.txt stays the record of the repair it undoes (the form's run
// makes it anew, so lines appended to it would not last), and what each restore replaced is
// kept in the backup directory under a name that says so; the report on stdout says what was
// done. With --dry-run the disk is only read: the rebuilds made again for the comparison are
// made in memory, where only what differs from the table in place is kept.
#pragma once

#include <ostream>

#include "driver/options.h"
#include "driver/unattended_run.h"
#include "platform/files/file_system.h"
#include "platform/time/clock.h"

namespace campofix::driver {

// Preconditions: options.command is Command::restore. Takes the run lock on the working
// directory first; when it cannot (another run holds it) that is said on `err` (status kUsage)
// and nothing is touched. Returns the bits of platform/program_exit.h (restore_report.h says
// which).
int run_restore(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
                std::ostream& out, std::ostream& err, const Surroundings& surroundings);

}  // namespace campofix::driver
