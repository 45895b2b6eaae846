/*
 * handle() turns each error into one line of text and appends it to notes_, without waiting for
 * anyone. take() hands the whole list over and leaves an empty one to be filled again.
 */
#include "platform/errors/noting_error_handler.h"

#include <utility>

namespace campofix::platform {

std::vector<std::string> texts_of(const std::vector<NotedAlert>& alerts) {
  std::vector<std::string> texts;
  for (const NotedAlert& alert : alerts) texts.push_back(alert.text);
  return texts;
}

Choice NotingErrorHandler::handle(const EngineError& error) {
  std::string note = error.message();
  if (const std::string os = error.os_line(); !os.empty()) note += " " + os;
  notes_.push_back({std::move(note), error.subsystem, error.sub_code});
  return Choice::use_default;
}

std::vector<NotedAlert> NotingErrorHandler::take() { return std::exchange(notes_, {}); }

}  // namespace campofix::platform
