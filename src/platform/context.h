// The shared context: one struct of references, built in main.cpp or by a test and
// passed down, how many threads a table's conversion may use, and who is told how far the
// work on a table has come. No globals.
#pragma once

#include <cstddef>

#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/errors/error_handler.h"
#include "platform/files/file_system.h"
#include "platform/progress.h"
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
  // --jobs: 1 works every step of a conversion on this thread, one after another; more lets
  // the backup copies be taken on a thread of their own while the rebuild is made, and the
  // rebuild's records be merged on jobs - 1 threads beside this one.
  int jobs = 1;
  // How many bytes of a table's records one of those threads merges at a time; a test makes
  // it small, so that a small table is merged in many blocks.
  std::size_t record_block_bytes = 256 * 1024;
  // Told how far each table's work has come, when someone watches (else null); the table
  // engine is told too (TableEngine::set_progress), for the reads it makes.
  Progress* progress = nullptr;
};

}  // namespace campofix::platform
