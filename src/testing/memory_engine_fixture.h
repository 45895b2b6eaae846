// What the table engine's own tests share: an engine over an in-memory disk, its alerts
// answered by a script and recorded, the clock fixed at 2026-12-22.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors/engine_error.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_errors.h"

namespace campofix::test_support {

class MemoryEngineFixture : public ::testing::Test {
 protected:
  std::string file(const std::string& path) { return fs_.contents(path).value(); }
  // The sub-code of every alert raised so far, in order.
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const platform::EngineError& e : errors_.seen()) out.push_back(e.sub_code);
    return out;
  }

  platform::MemoryFileSystem fs_;
  ScriptedErrors errors_;
  platform::VirtualClock clock_{{2026, 12, 22}};
  platform::TableEngine engine_{fs_, errors_, clock_};
};

}  // namespace campofix::test_support
