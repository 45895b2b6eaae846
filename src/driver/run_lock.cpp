/*
 * Locks the current directory and returns either the hold or a refusal line, telling a busy lock
 * apart from every other failure.
 */
#include "driver/run_lock.h"

#include "driver/driver_texts.h"

namespace campofix::driver {

RunLock lock_working_directory(platform::FileSystem& fs) {
  auto hold = fs.lock_directory(".");
  if (hold) return {{}, std::move(hold).value()};
  return {hold.status().code() == platform::Errc::busy ? driver_texts::kAnotherRun
                                                       : driver_texts::kCannotLock,
          nullptr};
}

}  // namespace campofix::driver
