// A run that stops between two steps when asked (the unattended repair). While a
// StopSignals lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT do not end the program: the
// first one is noted, requested() turns true, and that signal's earlier action is put
// back, so a second one ends the program as ever (the tables are safe at every moment; a
// stop between steps only leaves the report whole). A signal ignored when the program
// started stays ignored. One StopSignals at a time; the destructor puts back every action
// it replaced.
#pragma once

#include <csignal>

namespace campofix::platform {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool requested() const;
  int signal_number() const;  // the signal that asked, 0 before one did

 private:
  static constexpr int kCount = 4;
  struct sigaction earlier_[kCount] {};
  bool installed_[kCount] = {};
};

}  // namespace campofix::platform
