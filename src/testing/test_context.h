// The whole program's platform in-process, for tests: the AlertContext (a virtual clock, a
// scripted 25x80 terminal, the console, an in-memory file system, the default error
// handler, a captured log) with the table engine on it and a platform::Context referencing
// them. Two lines set a test up:
//   test_support::TestContext t;
//   repair::CHECASTRU(t.ctx, ".\\firma7\\");
// With options the engine and the context run on another file system (a FaultyFileSystem
// over a MemoryFileSystem the test owns; `memory`, file() and put_file() are then unused)
// or answer errors from a script (ScriptedErrors) instead of the alert.
#pragma once

#include "platform/context.h"
#include "platform/table/table_engine.h"
#include "testing/alert_context.h"

namespace campofix::test_support {

struct TestContext : AlertContext {
  TestContext() : TestContext(TestContextOptions{}) {}
  explicit TestContext(TestContextOptions options);

  platform::TableEngine tables;
  platform::Context ctx;
};

}  // namespace campofix::test_support
