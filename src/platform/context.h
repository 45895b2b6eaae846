// The shared context: one struct of references, built in main.cpp or by a test and
// passed down. No globals.
#pragma once

#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/errors/error_handler.h"
#include "platform/files/file_system.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"

namespace campofix::platform {

struct Context {
  Console& console;
  TableEngine& tables;
  ErrorHandler& errors;
  FileSystem& fs;
  Clock& clock;
  CallChain& chain;
};

}  // namespace campofix::platform
