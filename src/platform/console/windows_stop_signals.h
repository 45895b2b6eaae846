// A run that stops between two steps when asked (the unattended repair), on Windows: while
// a StopSignals lives, the first Ctrl+C or Ctrl+Break at the console does not end the
// program but is noted, and requested() turns true; the next one ends it as ever. A closed
// console window, a log-off or a shut-down end the program at once, as Windows wants. The
// number noted is the C library's for the key: SIGINT for Ctrl+C, SIGBREAK for Ctrl+Break.
// One StopSignals at a time.
#pragma once

namespace campofix::platform {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool requested() const;
  int signal_number() const;  // the key's signal, 0 before one came

 private:
  bool installed_ = false;
};

// Whether standard error reaches a console (a person watching), not a file or a pipe.
bool standard_error_is_terminal();

}  // namespace campofix::platform
