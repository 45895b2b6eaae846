// What a console program owes its operator on Windows from its first line to its last,
// beside its screen (windows_terminal.h). While a ConsoleSession lives:
// - std::cout and std::cerr show their UTF-8 text on a console as text (ConsoleText);
// - the command line is the one Windows keeps wide (GetCommandLineW, CommandLineToArgvW),
//   in UTF-8 words, so that a path with letters outside the ANSI code page arrives as typed;
// - when the console is the program's alone (started by a double-click, its window closes
//   with it), the end waits for a key once the program has shown a line there, so that the
//   line is read before the window goes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/console/windows_console_text.h"

namespace campofix::platform {

class ConsoleSession {
 public:
  ConsoleSession();
  ~ConsoleSession();  // the wait, after everything else the program has shown
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // The words of the command line, the program's name first, as main() takes them.
  int argc() const { return static_cast<int>(words_.size()); }
  const char* const* argv() const { return pointers_.data(); }

 private:
  ConsoleText out_;
  ConsoleText errors_;
  bool console_alone_ = false;
  std::vector<std::string> words_;
  std::vector<const char*> pointers_;  // into words_, ended by nullptr
};

}  // namespace campofix::platform
