// An ErrorHandler for a run that must never wait for a key: each error is kept as the
// text its alert would show (the message, and the operating-system line after a blank)
// and answered with Default, so the failed operation is given up.
#pragma once

#include <string>
#include <vector>

#include "platform/errors/error_handler.h"

namespace campofix::platform {

class NotingErrorHandler final : public ErrorHandler {
 public:
  Choice handle(const EngineError& error) override;
  // The texts kept since the last take(), in order; they are then forgotten.
  std::vector<std::string> take();

 private:
  std::vector<std::string> notes_;
};

}  // namespace campofix::platform
