/*
 * Reads milliseconds from the steady clock, which changes to the system time never move; only
 * differences between readings mean anything.
 */
#include "platform/time/clock.h"

#include <chrono>

namespace campofix::platform {

std::int64_t RealClock::now_ms() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

}  // namespace campofix::platform
