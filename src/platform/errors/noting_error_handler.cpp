/*
 * Answers each error with Default at once and stores its text until take() collects it.
 */
#include "platform/errors/noting_error_handler.h"

#include <utility>

namespace campofix::platform {

Choice NotingErrorHandler::handle(const EngineError& error) {
  std::string note = error.message();
  if (const std::string os = error.os_line(); !os.empty()) note += " " + os;
  notes_.push_back(std::move(note));
  return Choice::use_default;
}

// The exchange leaves an empty list behind for the next errors.
std::vector<std::string> NotingErrorHandler::take() { return std::exchange(notes_, {}); }

}  // namespace campofix::platform
