// The handler runs on a thread of its own that Windows starts, and can be given nothing, so
// what it notes lives in the one flag below.
#include "platform/console/windows_stop_signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace campofix::platform {
namespace {

std::atomic<int> asked{0};

BOOL WINAPI note_stop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  int expected = 0;
  // A second key finds the flag set and is left to the default handler: the end.
  return asked.compare_exchange_strong(expected, event == CTRL_C_EVENT ? SIGINT : SIGBREAK) ? TRUE
                                                                                            : FALSE;
}

}  // namespace

StopSignals::StopSignals() {
  asked = 0;
  installed_ = SetConsoleCtrlHandler(note_stop, TRUE) != 0;
}

StopSignals::~StopSignals() {
  if (installed_) SetConsoleCtrlHandler(note_stop, FALSE);
}

bool StopSignals::requested() const { return asked != 0; }
int StopSignals::signal_number() const { return asked; }

bool standard_error_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace campofix::platform
