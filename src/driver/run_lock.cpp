#include "driver/run_lock.h"

namespace campofix::driver {

RunLock lock_working_directory(platform::FileSystem& fs) {
  auto hold = fs.lock_directory(".");
  if (hold) return {false, std::move(hold).value()};
  return {hold.status().code() == platform::Errc::busy, nullptr};
}

}  // namespace campofix::driver
