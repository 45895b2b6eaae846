// The error handler of the interop tools: prints each engine error to stderr, takes
// Default, and remembers that one came.
#pragma once

#include <iostream>

#include "platform/errors/error_handler.h"

namespace campofix::tools {

class PrintingErrors final : public platform::ErrorHandler {
 public:
  platform::Choice handle(const platform::EngineError& error) override {
    std::cerr << error.message() << ' ' << error.os_line() << '\n';
    any_ = true;
    return platform::Choice::use_default;
  }
  bool any() const { return any_; }

 private:
  bool any_ = false;
};

}  // namespace campofix::tools
