// The program's exit statuses, every one of them named here and nowhere else, and the one
// way a procedure ends the program: ProgramExit, thrown after the lines that explain it
// have been written (Quit in an alert, Alt+C or Ctrl+Break at a key read). main.cpp
// catches it, closes the run log, restores the terminal and returns the status.
#pragma once

namespace campofix::platform {

namespace exit_status {

// The form's run (no arguments). Alt+C, Ctrl+Break and "N" end it as done.
inline constexpr int kDone = 0;
inline constexpr int kQuit = 1;  // Quit in an alert

// The commands (--check, --repair): bits combined as fsck(8) combines its own, so a script
// tests each with `status & bit`. 0 alone: nothing to do.
inline constexpr int kNothingToDo = 0;
// tables rebuilt; --check: tables with repeated names, or a header a repair would mend
inline constexpr int kRepaired = 1;
// tables with repeated names refused or left as they are; --check: also a header damaged
// so that only a person can mend it (its lengths, memo references, version byte)
inline constexpr int kLeftDamaged = 4;
// tables or directories passed over (in use, unreadable); --repair: also a run log that lacks
// lines or a divergencias.csv that lacks rows (it could not be made, or a write was given up),
// as fsck's 8 is its operational error
inline constexpr int kCouldNotLook = 8;
inline constexpr int kInterrupted = 32;  // stopped by a signal before the last company

// Statuses that stand alone, never combined with the bits above (as today's scripts read
// them): nothing was touched, or the run ended where it was.
// A usage error; no usable terminal; another run holds the directory.
inline constexpr int kUsage = 2;
inline constexpr int kInternalFailure = 3;  // an unexpected failure

}  // namespace exit_status

struct ProgramExit {
  int status = exit_status::kDone;
};

}  // namespace campofix::platform
