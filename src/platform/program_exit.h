// The one way a procedure ends the program: thrown after the lines that explain it have
// been written (Quit in an alert: status 1; Alt+C or Ctrl+Break at a key read: status 0).
// main.cpp catches it, closes the run log, restores the terminal and returns the status.
#pragma once

namespace campofix::platform {

struct ProgramExit {
  int status = 0;
};

}  // namespace campofix::platform
