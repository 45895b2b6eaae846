// An engine or file failure the operator must see, as the alert shows it:
// "Error " + subsystem + "/" + sub_code + "  " + description + ": " + target
// and "(DOS Error " + os_code + ")" on a second line when os_code is not 0.
#pragma once

#include <string>

#include "platform/status.h"

namespace campofix::platform {

struct EngineError {
  std::string subsystem;    // "DBF", "FILE": a short word per reporting room
  int sub_code = 0;         // 1001 open, 1002 memo open, 1010 alias, 1011 alias in use, ...
  std::string description;  // "Open error", "Corruption detected", ...
  std::string target;       // the file name, or the operation when there is no file
  int os_code =
      0;  // the operating system's own code (errno, or the Windows error code), 0 for none
  bool can_retry = false;
  bool can_default = true;
  // The kind of failure os_code stands for, as the file system found it, so that no caller
  // need read the host's numbers again.
  Errc cause = Errc::io;

  std::string message() const;  // the first line
  std::string os_line() const;  // "(DOS Error 13)", or "" when os_code is 0
};

// Every sub-code a room reports, in one table.
inline constexpr int kOpenError = 1001;
inline constexpr int kMemoOpenError = 1002;
inline constexpr int kNoAlias = 1003;
inline constexpr int kCreateError = 1004;
inline constexpr int kReadError = 1005;
inline constexpr int kWriteError = 1006;
inline constexpr int kIllegalAlias = 1010;
inline constexpr int kAliasInUse = 1011;
inline constexpr int kCorruption = 1012;
inline constexpr int kDataType = 1020;
inline constexpr int kDataWidth = 1021;
inline constexpr int kArgumentError = 1099;

// The descriptions more than one room reports: the table engine, the run log and the
// divergence file.
inline constexpr const char* kCreateErrorText = "Create error";
inline constexpr const char* kWriteErrorText = "Write error";

}  // namespace campofix::platform
