// The platform beneath the table engine, in memory, for tests of the alert and of what
// draws on the console: a virtual clock, a scripted terminal (25x80 unless asked), the
// console, an in-memory file system (or the test's own), the default error handler and a
// captured run log. TestContext adds the table engine and the Context on top of it.
#pragma once

#include <string>
#include <string_view>

#include "platform/alert/default_error_handler.h"
#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/errors/error_handler.h"
#include "platform/time/clock.h"
#include "testing/captured_log.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_terminal.h"

namespace campofix::test_support {

struct TestContextOptions {
  int rows = 25;
  int columns = 80;
  platform::FileSystem* fs = nullptr;        // default: the context's own `memory`
  platform::ErrorHandler* errors = nullptr;  // default: the DefaultErrorHandler
};

struct AlertContext {
  AlertContext() : AlertContext(TestContextOptions{}) {}
  explicit AlertContext(TestContextOptions options);
  AlertContext(const AlertContext&) = delete;
  AlertContext& operator=(const AlertContext&) = delete;

  // Lines go to `log` only, as during a run: screen copy off, log copy on.
  void log_lines_only();
  // A file of `memory` (host path), "" when missing; put_file makes parents as needed.
  std::string file(const std::string& path) const;
  void put_file(const std::string& path, std::string_view bytes);

  platform::VirtualClock clock;
  platform::ScriptedTerminal terminal;
  platform::CallChain chain;
  platform::Console console;
  platform::MemoryFileSystem memory;
  platform::FileSystem& fs;
  platform::DefaultErrorHandler default_errors;
  platform::ErrorHandler& errors;
  CapturedLog log;
};

}  // namespace campofix::test_support
