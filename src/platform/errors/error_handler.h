// Where engine and file errors go. handle() returns Retry or Default; Quit never returns:
// it writes its lines and error.log and throws ProgramExit{exit_status::kQuit}. Sharing violations
// are not handed here: they fail quietly where they happen.
#pragma once

#include "platform/errors/engine_error.h"

namespace campofix::platform {

enum class Choice { retry, use_default };

class ErrorHandler {
 public:
  virtual ~ErrorHandler() = default;
  virtual Choice handle(const EngineError& error) = 0;
};

}  // namespace campofix::platform
