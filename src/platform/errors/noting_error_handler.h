// An ErrorHandler for a run that must never wait for a key: each error is kept as the
// text its alert would show (the message, and the operating-system line after a blank),
// with who raised it and its code, and answered with Default, so the failed operation is
// given up.
#pragma once

#include <string>
#include <vector>

#include "platform/errors/error_handler.h"

namespace campofix::platform {

struct NotedAlert {
  std::string text;       // "Error DBF/1001  Open error: .\firma1\X.DBF (DOS Error 13)"
  std::string subsystem;  // "DBF", "FILE"
  int code = 0;           // the sub-code: 1001, 1004, ...
  bool operator==(const NotedAlert&) const = default;
};

// The texts alone, in order.
std::vector<std::string> texts_of(const std::vector<NotedAlert>& alerts);

class NotingErrorHandler final : public ErrorHandler {
 public:
  Choice handle(const EngineError& error) override;
  // The alerts kept since the last take(), in order; they are then forgotten.
  std::vector<NotedAlert> take();

 private:
  std::vector<NotedAlert> notes_;
};

}  // namespace campofix::platform
