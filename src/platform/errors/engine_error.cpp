/*
 * Builds an alert's two lines from the error's fields; an os_code of 0 makes the second one empty.
 */
#include "platform/errors/engine_error.h"

namespace campofix::platform {

std::string EngineError::message() const {
  return "Error " + subsystem + "/" + std::to_string(sub_code) + "  " + description + ": " + target;
}

std::string EngineError::os_line() const {
  if (os_code == 0) return {};
  return "(DOS Error " + std::to_string(os_code) + ")";
}

}  // namespace campofix::platform
