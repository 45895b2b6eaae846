// The calendar date in the local time zone, as Windows keeps it.
#include <windows.h>

#include "platform/time/clock.h"

namespace campofix::platform {

CalendarDate RealClock::today() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay};
}

}  // namespace campofix::platform
