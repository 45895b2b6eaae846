// `campofix --check`: the scan and the analysis of a repair run over the company
// directories, on a read-only view of the disk, reported on `out`. The directories are
// every firma<N> present or, with a range, each number from --first (default 1) to --last
// (default: the last firma<N> present), a missing one with its own line.
#pragma once

#include <ostream>

#include "driver/options.h"
#include "driver/unattended_run.h"
#include "platform/files/file_system.h"
#include "platform/time/clock.h"

namespace campofix::driver {

// Nothing reaches `fs` but reads: every call that could change the disk is refused on
// the way. Returns the bits of platform/program_exit.h: kRepaired when a table has
// repeated names, kCouldNotLook when a table, a company directory or the working
// directory could not be looked at (passed over, unreadable, held by a repair run), so
// that 0 always means "nothing to repair" and never "could not tell"; kInterrupted when
// `surroundings` asked it to stop before its last company.
int run_check(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
              std::ostream& out, const Surroundings& surroundings = {});

}  // namespace campofix::driver
