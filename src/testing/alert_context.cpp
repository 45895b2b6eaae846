/*
 * Wires up an in-memory platform for a test, in which the caller's file system or error handler,
 * when given, takes the place of the built-in one.
 */
#include "testing/alert_context.h"

namespace campofix::test_support {

// Members are built in the order the header declares them, not the order here, so `memory` must
// stay before `fs` and `default_errors`.
AlertContext::AlertContext(TestContextOptions options)
    : terminal(options.rows, options.columns, clock),
      console(terminal, chain),
      fs(options.fs != nullptr ? *options.fs : memory),
      default_errors(console, fs),
      errors(options.errors != nullptr ? *options.errors : default_errors) {}

void AlertContext::log_lines_only() {
  console.out().attach_log(&log);
  console.out().set_screen_copy(false);
  console.out().set_log_copy(true);
}

// Reads `memory` even when the test brought its own file system.
std::string AlertContext::file(const std::string& path) const {
  auto bytes = memory.contents(path);
  return bytes ? bytes.value() : std::string();
}

void AlertContext::put_file(const std::string& path, std::string_view bytes) {
  memory.add_file(path, bytes);
}

}  // namespace campofix::test_support
