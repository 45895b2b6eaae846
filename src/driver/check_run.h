// `campofix --check`: the scan and the analysis of a repair run over the company
// directories, on a read-only view of the disk, reported on `out`. The directories are
// every firma<N> present or, with a range, each number from --first (default 1) to --last
// (default: the last firma<N> present), a missing one with its own line.
#pragma once

#include <ostream>

#include "driver/options.h"
#include "platform/files/file_system.h"
#include "platform/time/clock.h"

namespace campofix::driver {

// The check's exit statuses, those of `fsck -n` and `diff`.
inline constexpr int kCheckClean = 0;
inline constexpr int kCheckNeedsRepair = 1;

// Nothing reaches `fs` but reads: every call that could change the disk is refused on
// the way. Returns kCheckClean or kCheckNeedsRepair.
int run_check(platform::FileSystem& fs, platform::Clock& clock, const Options& options,
              std::ostream& out);

}  // namespace campofix::driver
