// The calendar date in the local time zone, as the host keeps it.
#include <ctime>

#include "platform/time/clock.h"

namespace campofix::platform {

CalendarDate RealClock::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace campofix::platform
