// The default error handler: an alert box with the message and the choices "Quit", then
// "Retry" and "Default" where the error allows them, chosen by first letter or by
// Left/Right and Enter. It gives back the screen it covered. Quit writes the message, an
// empty line and one "Called from " line per procedure of the call chain (innermost first)
// as output lines, writes the same lines to "error.log" in the working directory
// (replacing an older one; whole or not at all), and throws ProgramExit{exit_status::kQuit}.
#pragma once

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/errors/error_handler.h"
#include "platform/files/file_system.h"

namespace campofix::platform {

class DefaultErrorHandler final : public ErrorHandler {
 public:
  DefaultErrorHandler(Console& console, FileSystem& fs);
  Choice handle(const EngineError& error) override;

 private:
  [[noreturn]] void quit(const EngineError& error);
  std::vector<std::string> quit_lines(const EngineError& error) const;

  Console& console_;
  FileSystem& fs_;
};

}  // namespace campofix::platform
