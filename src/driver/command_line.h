// What the program does when it was given words: the help, the version, a usage error,
// the check, the unattended repair or the restore. None of them needs a terminal; all of them end
// with an exit status.
#pragma once

#include <ostream>

#include "driver/options.h"
#include "driver/unattended_run.h"
#include "platform/files/file_system.h"
#include "platform/time/clock.h"

namespace campofix::driver {

// Returns the status of platform/program_exit.h. Preconditions: options.command is not
// Command::form. A usage error writes its two lines to `err` and touches nothing. Output that
// cannot be written (a full disk, a closed pipe) is an internal failure, said on `err`.
// `surroundings` serve the commands without a terminal (unattended_run.h).
int run_command(const Options& options, platform::FileSystem& fs, platform::Clock& clock,
                std::ostream& out, std::ostream& err, const Surroundings& surroundings = {});

}  // namespace campofix::driver
