// The whole program's platform in-process, for tests: a virtual clock, a scripted 25x80
// terminal, the console, an in-memory file system, the default error handler and the table
// engine, with a platform::Context referencing them. Two lines set a test up:
//   test_support::TestContext t;
//   repair::CHECASTRU(t.ctx, ".\\firma7\\");
// With options the engine and the context run on another file system (a FaultyFileSystem
// over a MemoryFileSystem the test owns; `memory`, file() and put_file() are then unused)
// or answer errors from a script (ScriptedErrors) instead of the alert.
#pragma once

#include <string>
#include <string_view>

#include "platform/alert/default_error_handler.h"
#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/context.h"
#include "platform/table/table_engine.h"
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

struct TestContext {
  TestContext() : TestContext(TestContextOptions{}) {}
  explicit TestContext(TestContextOptions options);
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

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
  platform::TableEngine tables;
  CapturedLog log;
  platform::Context ctx;
};

}  // namespace campofix::test_support
